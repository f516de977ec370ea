#pragma once

#include "engine/Checker.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How the last piece of a run ends, read back from its file: a piece of a
// file cut short (a download broken off) ends inside an element or a tag, or
// without the document's end tag. Its bytes are the input's from the header
// on, so the open elements are the input's.
struct PieceEnd {
    // The root element ended, and nothing is open after it.
    bool complete = true;
    // The open elements below the root at the end, outermost first, as
    // written ("trk", "trkseg", "gpx:trkpt"); the last one's start tag may be
    // unfinished.
    std::vector<std::string> open;
    // Where the piece could end instead, with -1 for nowhere: after the
    // root's start tag or the last element that ended directly in it, or, inside a track or route,
    // after its last whole point or segment; closing: the end tags of what
    // is open there, innermost first (the root's last).
    int64_t wholeTo = -1;
    std::vector<std::string> closing;
    // Whether wholeTo lies inside the open waypoint, route or track (after
    // its last whole point).
    bool keepsPart = false;
    // What begins after wholeTo: waypoints, routes, tracks and points.
    PieceCounts leftOut;
};

// Reads a piece's bytes, block by block, from its start, and tells how it
// ends. Comments, CDATA sections, processing instructions and a DOCTYPE are
// skipped; ">" in a quoted attribute value ends no tag.
class PieceEndReader {
public:
    void take(std::string_view bytes);
    PieceEnd end() const;

private:
    enum class State {
        Text,
        Open,
        Bang,
        Name,
        InTag,
        Quote,
        Comment,
        CData,
        Instruction,
        Declaration
    };

    void tagEnded(int64_t at);
    void elementEnded(const std::string& ended, int64_t at);
    void wholeHere(int64_t at);

    State state = State::Text;
    int64_t offset = 0;
    std::vector<std::string> stack;
    bool rootEnded = false;
    // The tag being read: an end tag, its name so far, whether "/" closes it.
    bool endTag = false;
    bool emptyTag = false;
    std::string name;
    std::string bang;
    char quote = 0;
    int declarationDepth = 0;
    // The last two bytes before the current one in a section.
    char last[2] = {0, 0};
    PieceEnd found;
};

// Whether bytes (the last few of a piece) end with the root's end tag
// ("</gpx>", any prefix) and blanks: the common case, told from them alone.
bool EndsWithGpxEnd(std::string_view bytes);
