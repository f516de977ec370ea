#pragma once

#include "engine/Lexer.h"
#include "engine/PieceWriter.h"
#include "engine/TrackTimes.h"

#include <cstdint>
#include <string>
#include <string_view>

// The tracks and routes cut into parts, and into how many.
struct PartCuts {
    int64_t tracks = 0;
    int64_t trackParts = 0;
    int64_t routes = 0;
    int64_t routeParts = 0;
};

// The limits a run cuts by; 0: no such limit.
struct CutLimits {
    int64_t bytes = 0;
    // Waypoints, routes and tracks (and parts of them) in a piece.
    int64_t elements = 0;
    int64_t trackPoints = 0;
    int64_t routePoints = 0;
    // Tracks cut by their points' times.
    TrackTimes times{};

    bool countsTags() const {
        return elements > 0 || trackPoints > 0 || routePoints > 0 || times.any();
    }
    bool cutsTracks() const { return trackPoints > 0 || times.any(); }
};

// The cutter: takes the lexer's tokens, decides where pieces end and where
// tracks and routes are cut into parts, and hands the bytes to the writer.
//
// A piece ends right after the first end tag ("</wpt>", "</rte>", "</trk>")
// that brings it to its size or its count of waypoints, routes and tracks:
// where only blanks follow that tag on its line, after the line; where more
// follows, after the tag, the rest of the line being the next line. After
// such an end tag the input is held back until the next waypoint, route or
// track starts: if the input ends first (blank lines and "</gpx>", a
// comment), no piece is cut, so no piece lacks a waypoint, route or track.
//
// A track is cut after the point that brings its part to the limit, where
// another point follows, by the same placement: the part is closed with
// "</trkseg>" and "</trk>" lines, and the next part opens with what stands in
// the track before its first segment (its name with " (2)", " (3)", ...
// added) and a "<trkseg>" line. Where the segment ends there and a point of
// a later segment follows, the part is cut after the segment's end tag
// instead, and the next segment opens the next part. A route is cut the same way between
// two points, and its next part repeats the last point of the part before.
// A part counts as a waypoint, route or track for the pieces.
//
// The header, which opens every later piece, is the input up to the first
// start of a waypoint, route or track. It is held up to 16 MiB: a longer one
// raises (a file of nothing but a header would be held whole otherwise).
class Cutter {
public:
    // Counts take in empty elements ("<wpt ... />") as well.
    Cutter(PieceWriter& writer, const CutLimits& limits)
        : writer(writer), limits(limits), lexer(limits.countsTags()), clock(limits.times) {}

    // The next bytes of the input.
    void scan(const char* bytes, size_t n);
    // The input has ended.
    void endOfInput();
    // Whether a piece ended or a track or route was cut.
    bool cutAny() const { return cuts > 0; }
    // Whether a waypoint, route or track began: the header is complete.
    bool sawElement() const { return headerComplete; }
    const PartCuts& partCuts() const { return cutCounts; }
    // The points of tracks without a readable time, where tracks are cut by
    // times.
    int64_t untimedPoints() const { return untimed; }

private:
    // What is held back after an end tag until the bytes after it decide.
    enum class Hold { No, PieceAtTag, PieceAtLineEnd, TrackPoint, TrackSegment, RoutePoint };
    // What is done where a cut is decided.
    enum class Cut { None, Piece, TrackPart, TrackSegments, RoutePart };

    // The track or route being read, when its points are limited.
    struct Part {
        bool open = false;
        bool route = false;
        // What stands in it before its first segment or point, from its
        // start tag on, and where its name's end tag is in it.
        std::string before;
        bool beforeTaken = false;
        bool beforeTooLong = false;
        size_t nameEnd = std::string::npos;
        // A route's last point (from "<rtept" to "</rtept>").
        std::string point;
        bool inPoint = false;
        bool pointTooLong = false;
        int number = 1;
        int64_t points = 0;
        bool warned = false;
    };

    void take(const Lexer::Token& token, const char* bytes);
    void write(const char* bytes, size_t n);
    void startOf(TagName name, size_t carried, int64_t startInLine);
    void endOf(TagName name);
    void partEnded();
    void pointEnded(int64_t limit, Hold hold);
    // ofInput: the input's line end, not one the cut puts in.
    void endLine(const Lexer::Token& lineEnd, bool ofInput = true);
    void completeHeader(int64_t startInLine);
    void addHeaderLine(std::string_view line);
    void requireHeaderBound() const;
    void nextPiece();
    bool pieceFull(int64_t lineEndToCome) const;
    void cut(Cut what);
    void insertLine(std::string_view line);
    void openPart(Cut what);

    void seekTime(const char* bytes, size_t n);
    void pointWithoutTime();
    bool timed() const { return limits.times.any() && !part.route; }
    bool atPointLimit() const;
    bool byTime() const {
        return (holding == Hold::TrackPoint || holding == Hold::TrackSegment) && timed();
    }
    int timeDecides();

    void startHolding(Hold what);
    size_t hold(const char* block, size_t at, size_t n);
    size_t holdUpToTagEnd(const char* block, size_t at, size_t n);
    int heldDecides();
    bool heldInsideSection();
    void decide(bool cutHere);

    PieceWriter& writer;
    const CutLimits limits;
    Lexer lexer;
    int cuts = 0;
    PartCuts cutCounts;

    // The input's lines before its first start of a waypoint, route or
    // track, joined with CR LF, and while it is not complete, the bytes of
    // the line being scanned.
    std::string header;
    bool headerStarted = false;
    bool headerComplete = false;
    std::string headerLine;

    Part part;

    Hold holding = Hold::No;
    std::string held;
    // Among the bytes held back, a comment or CDATA section is open, its
    // closing bytes counted from this size of held on: nothing in it decides.
    bool heldInSection = false;
    TagName heldSection = TagName::Comment;
    size_t heldSectionFrom = 0;
    bool sawNonBlank = false;
    bool lineEndFirst = false;
    // The line held back at its end, for the header once the piece is cut.
    std::string heldHeaderLine;
    // The cut to make at the current line's end.
    Cut cutAtLineEnd = Cut::None;
    // The input has ended: nothing more is cut.
    bool atEnd = false;

    // Tracks by times: the decision, the point whose <time> is sought and
    // the bytes of it so far, the points without a readable time, and
    // whether a hold passed its bound.
    TrackClock clock;
    bool seeking = false;
    std::string pointBytes;
    int64_t untimed = 0;
    bool holdWarned = false;
};
