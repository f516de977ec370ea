#pragma once

#include "engine/SplitEngine.h"
#include "runtime/Files.h"

#include <cstdint>
#include <string>
#include <string_view>

// One split of one input; its state lives as long as the run. The engine's
// own: SplitRun.cpp sets the run up, changes pieces and finishes it,
// Scan.cpp reads the input into the pieces.
//
// The input is scanned as a stream: a line is never held whole. A line ends
// at CR or LF (the LF of a CR LF pair is dropped) and is written with CR LF.
// Once a piece has reached its size, it ends right after the first end tag
// ("</wpt>", "</rte>", "</trk>") that takes it there: where only blanks follow
// that tag on its line, after the line; where more follows, after the tag,
// the rest of the line being the next line. The header, which opens every
// later piece, is the input up to the first start of a waypoint, route or
// track. After the end tag that would end a piece the input is held back
// until the next waypoint, route or track starts: if the input ends first
// (blank lines and "</gpx>", a comment), no piece is cut, so no piece lacks a
// waypoint, route or track.
class SplitRun {
public:
    SplitRun(const SplitRequest& request, SplitReport& report)
        : request(request), report(report), path(request.path), base(request.path) {}
    SplitOutcome run();

private:
    using Bar = SplitReport::Bar;
    struct LineEnds;

    // SplitRun.cpp
    bool setUp();
    void copy();
    void nextPiece();
    void finish();
    void addHeaderLine(std::string_view line);
    void log(const std::string& text) { report.log(text); }
    void pump() { report.pump(); }
    void counted(int64_t bytes);

    // Scan.cpp
    void scan(const char* bytes, size_t n);
    size_t step(const char* block, size_t at, LineEnds& ends);
    size_t copyCrLfLines(const char* block, size_t at, size_t n);
    size_t copyLfLines(const char* block, size_t at, size_t end);
    size_t copyLinePart(const char* block, size_t at, size_t end);
    size_t look(const char* block, size_t at, size_t end, bool lineEnds);
    size_t endTag(const char* block, size_t from, size_t end);
    void completeHeader(size_t startInLine);
    void write(const char* bytes, size_t n);
    void endLine();
    void startHolding(bool atTag);
    size_t hold(const char* block, size_t at, size_t n);
    bool heldEndsWithStart() const;
    void confirmCut();
    void endOfInput();
    std::string_view undecidedTag() const;

    const SplitRequest& request;
    SplitReport& report;
    const std::string& path;
    // The path the pieces are named after: the input's, or its name in the
    // output folder.
    std::string base;
    int64_t fileSize = 0;
    int64_t limit = 0;
    int64_t total = 0;
    int64_t inPiece = 0;
    int index = 0;
    InputFile input;
    OutputTextFile piece;

    // The input's lines before its first start of a waypoint, route or
    // track, joined with CR LF.
    std::string header;
    bool headerStarted = false;
    bool headerComplete = false;

    // The line being scanned: its length so far, its last bytes, and
    // whether it has had a NUL (after which nothing in it is looked for),
    // whether it ends with an end tag and blanks, and while the header is
    // not complete, its bytes.
    int64_t lineLength = 0;
    std::string tail;
    bool lineHasNul = false;
    bool endsWithTag = false;
    std::string headerLine;
    bool afterCR = false;

    // Held back after the end tag that would end a piece.
    enum class Holding { No, AtTag, AtLineEnd };
    Holding holding = Holding::No;
    std::string held;
    bool sawNonBlank = false;
    bool lineEndFirst = false;
    // The line held back at its end, for the header once the piece is cut.
    std::string heldHeaderLine;
    // The current line ends the piece at its end.
    bool cutAtLineEnd = false;
    // The input has ended: nothing more is cut.
    bool atEnd = false;
};
