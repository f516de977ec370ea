#include "engine/Cutter.h"

#include "engine/Tags.h"

namespace {

// What follows an end tag that would end a piece is held back up to this
// many bytes until a waypoint, route or track starts; past them the piece
// ends after all.
constexpr size_t maxHeldBack = 65536;

} // namespace

void Cutter::scan(const char* bytes, size_t n) {
    Lexer::Block block(bytes, n);
    size_t at = 0;
    while (at < n) {
        if (holding != Holding::No) {
            at = hold(bytes, at, n);
            continue;
        }
        // Until the header is complete, and once the piece may reach its
        // size, every tag matters.
        const int64_t quiet = headerComplete ? limit - writer.inPiece() : 0;
        const Lexer::Token token = lexer.next(block, at, quiet);
        take(token, bytes);
        at = token.to;
    }
}

void Cutter::take(const Lexer::Token& token, const char* bytes) {
    using Kind = Lexer::Token::Kind;
    const char* from = bytes + token.from;
    const size_t n = token.to - token.from;
    switch (token.kind) {
    case Kind::Lines:
        if (token.crLf) {
            writer.writeCrLfLines(from, n);
        } else {
            writer.writeLfLines(from, n);
        }
        break;
    case Kind::Text:
        write(from, n);
        break;
    case Kind::Start:
        write(from, n);
        if (!headerComplete) {
            completeHeader(token.startInLine);
        }
        break;
    case Kind::EndTag:
        // Once it brings the piece to its size, what follows is held back
        // until it tells whether the piece ends here.
        write(from, n);
        if (!atEnd && writer.inPiece() + 2 >= limit) {
            startHolding(true);
        }
        break;
    case Kind::LineEnd:
        if (!headerComplete && token.startInLine >= 0) {
            completeHeader(token.startInLine);
        }
        endLine(token);
        break;
    }
}

// Writes bytes of the current line.
void Cutter::write(const char* bytes, size_t n) {
    writer.write(bytes, n);
    if (!headerComplete) {
        headerLine.append(bytes, n);
    }
}

// Ends the current line. A line that ends with an end tag and blanks ends
// the piece once it brings it to its size.
void Cutter::endLine(const Lexer::Token& lineEnd) {
    writer.endLine();
    std::string line = std::move(headerLine);
    headerLine.clear();
    if (cutAtLineEnd) {
        cutAtLineEnd = false;
        nextPiece();
    } else if (!atEnd && lineEnd.endedByTag && writer.inPiece() >= limit) {
        heldHeaderLine = std::move(line);
        startHolding(false);
        return;
    }
    // The line that ends a piece joins the header after the piece change.
    addHeaderLine(line);
}

// The first start of a waypoint, route or track is at this offset of the
// line: the bytes before it, unless blanks only, are the header's last line.
void Cutter::completeHeader(int64_t startInLine) {
    headerLine.resize(static_cast<size_t>(startInLine));
    if (headerLine.find_first_not_of(" \t") != std::string::npos) {
        addHeaderLine(headerLine);
    }
    headerComplete = true;
    headerLine.clear();
}

void Cutter::addHeaderLine(std::string_view line) {
    if (headerComplete) {
        return;
    }
    if (headerStarted) {
        header += "\r\n";
    }
    header += line;
    headerStarted = true;
}

void Cutter::startHolding(bool atTag) {
    holding = atTag ? Holding::AtTag : Holding::AtLineEnd;
    held.clear();
    sawNonBlank = false;
    lineEndFirst = false;
}

// Holds back the bytes from at on until a waypoint, route or track starts
// among them (or there are too many): then the piece ends.
size_t Cutter::hold(const char* block, size_t at, size_t n) {
    for (size_t i = at; i < n; ++i) {
        if (held.size() == maxHeldBack) {
            confirmCut();
            return i;
        }
        const char c = block[i];
        held += c;
        if (!sawNonBlank && !isBlank(c)) {
            sawNonBlank = true;
            lineEndFirst = c == '\r' || c == '\n';
        }
        if (heldEndsWithStart()) {
            confirmCut();
            return i + 1;
        }
    }
    return n;
}

// Whether the bytes held back end with a start name and the byte that makes
// it the start of a waypoint, route or track.
bool Cutter::heldEndsWithStart() const {
    if (held.size() < startNameLength + 1) {
        return false;
    }
    const char next = held.back();
    return (isBlank(next) || next == '>' || next == '\r' || next == '\n') &&
           tagAt(std::string_view(held).substr(held.size() - startNameLength - 1,
                                               startNameLength)) == TagKind::StartName;
}

// Another waypoint, route or track follows the end tag: the piece ends at
// the tag when more than blanks follow it on its line, else at its line's
// end. The bytes held back are then scanned as they came.
void Cutter::confirmCut() {
    const Holding was = holding;
    holding = Holding::No;
    const std::string bytes = std::move(held);
    held.clear();
    if (was == Holding::AtTag) {
        cutAtLineEnd = true;
        if (!lineEndFirst) {
            endLine(lexer.cutLine());
        }
    } else {
        nextPiece();
        addHeaderLine(heldHeaderLine);
    }
    heldHeaderLine.clear();
    scan(bytes.data(), bytes.size());
}

// No waypoint, route or track follows what was held back: it stays in the
// piece, which is the last; bytes after the last line end are a last line of
// their own.
void Cutter::endOfInput() {
    atEnd = true;
    if (holding != Holding::No) {
        holding = Holding::No;
        const std::string bytes = std::move(held);
        held.clear();
        scan(bytes.data(), bytes.size());
    }
    if (lexer.inLine()) {
        endLine(lexer.cutLine());
    }
}
