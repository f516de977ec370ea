#pragma once

#include "engine/Lexer.h"
#include "engine/PieceWriter.h"

#include <cstdint>
#include <string>
#include <string_view>

// The cutter: takes the lexer's tokens and decides where pieces end, and
// hands the bytes to the writer.
//
// Once a piece has reached its size, it ends right after the first end tag
// ("</wpt>", "</rte>", "</trk>") that takes it there: where only blanks follow
// that tag on its line, after the line; where more follows, after the tag,
// the rest of the line being the next line. The header, which opens every
// later piece, is the input up to the first start of a waypoint, route or
// track. After the end tag that would end a piece the input is held back
// until the next waypoint, route or track starts: if the input ends first
// (blank lines and "</gpx>", a comment), no piece is cut, so no piece lacks a
// waypoint, route or track.
class Cutter {
public:
    Cutter(PieceWriter& writer, int64_t limit) : writer(writer), limit(limit) {}

    // The next bytes of the input.
    void scan(const char* bytes, size_t n);
    // The input has ended.
    void endOfInput();

private:
    void take(const Lexer::Token& token, const char* bytes);
    void write(const char* bytes, size_t n);
    void endLine(const Lexer::Token& lineEnd);
    void completeHeader(int64_t startInLine);
    void addHeaderLine(std::string_view line);
    void nextPiece() { writer.nextPiece(header); }
    void startHolding(bool atTag);
    size_t hold(const char* block, size_t at, size_t n);
    bool heldEndsWithStart() const;
    void confirmCut();

    PieceWriter& writer;
    const int64_t limit;
    Lexer lexer;

    // The input's lines before its first start of a waypoint, route or
    // track, joined with CR LF, and while it is not complete, the bytes of
    // the line being scanned.
    std::string header;
    bool headerStarted = false;
    bool headerComplete = false;
    std::string headerLine;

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
