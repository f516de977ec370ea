// The scan: reads the input's bytes into the pieces (see SplitRun.h).

#include "engine/SplitRun.h"
#include "engine/Tags.h"

#include <algorithm>
#include <cstring>

namespace {

// What follows an end tag that would end a piece is held back up to this
// many bytes until a waypoint, route or track starts; past them the piece
// ends after all.
constexpr size_t maxHeldBack = 65536;
// The last bytes of a line kept: enough for any tag.
constexpr size_t tailLength = 8;

// The length of the longest start of the bytes in which every CR is followed
// by an LF and every LF preceded by a CR (a CR last is let through: only its
// LF can tell). Checked 64 bytes at a time, which compilers vectorise.
size_t crLfOnlyPrefix(const char* bytes, size_t n) {
    if (n == 0 || bytes[0] == '\n') {
        return 0;
    }
    constexpr size_t chunk = 64;
    size_t at = 0;
    // Pairs (at + k, at + k + 1) with both bytes inside the n.
    while (at + chunk < n) {
        unsigned char mismatch = 0;
        for (size_t k = 0; k < chunk; ++k) {
            mismatch |= (bytes[at + k] == '\r') ^ (bytes[at + k + 1] == '\n');
        }
        if (mismatch) {
            break;
        }
        at += chunk;
    }
    for (; at + 1 < n; ++at) {
        if ((bytes[at] == '\r') != (bytes[at + 1] == '\n')) {
            return at;
        }
    }
    return n;
}

size_t offset(const void* hit, const char* block, size_t otherwise) {
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - block) : otherwise;
}

// What the bytes from a "<" begin with, the tag's first bytes being `before`
// (from an earlier read) followed by those of block from `from` on, up to
// `end`; `used` tells how many of the block's bytes it took.
TagKind peek(std::string_view before, const char* block, size_t from, size_t end, size_t& used) {
    char bytes[endTagLength];
    std::copy(before.begin(), before.end(), bytes);
    used = std::min(endTagLength - before.size(), end - from);
    std::copy(block + from, block + from + used, bytes + before.size());
    return tagAt(std::string_view(bytes, before.size() + used));
}

} // namespace

// Where the next CR and LF of a block are, each searched again only once
// passed.
struct SplitRun::LineEnds {
    const char* block;
    size_t n;
    size_t cr = 0;
    size_t lf = 0;
    bool crKnown = false;
    bool lfKnown = false;

    size_t next(char c, size_t at, size_t& found, bool& known) const {
        if (!known || found < at) {
            found = offset(std::memchr(block + at, c, n - at), block, n);
            known = true;
        }
        return found;
    }
    size_t nextCR(size_t at) { return next('\r', at, cr, crKnown); }
    size_t nextLF(size_t at) { return next('\n', at, lf, lfKnown); }
};

void SplitRun::scan(const char* bytes, size_t n) {
    LineEnds ends{bytes, n};
    size_t at = 0;
    while (at < n) {
        if (holding != Holding::No) {
            at = hold(bytes, at, n);
        } else if (afterCR) {
            // The LF of a CR LF pair, also when the pair is split between
            // two reads, belongs to no line.
            afterCR = false;
            at += bytes[at] == '\n' ? 1 : 0;
        } else {
            at = step(bytes, at, ends);
        }
    }
}

// One step of the scan from at: returns where it stopped.
size_t SplitRun::step(const char* block, size_t at, LineEnds& ends) {
    const size_t cr = ends.nextCR(at);
    const size_t lf = ends.nextLF(at);
    if (lineLength == 0 && headerComplete && inPiece < limit) {
        // Whole lines that can neither end the piece nor belong to the header
        // need no look at each: they are copied many at a time.
        size_t copied = at;
        if (lf == cr + 1) {
            copied = copyCrLfLines(block, at, ends.n);
        } else if (lf < cr) {
            copied = copyLfLines(block, at, cr);
        }
        if (copied > at) {
            return copied;
        }
    }
    const size_t end = std::min(cr, lf);
    if (at < end) {
        if (headerComplete && limit - inPiece > 3) {
            return copyLinePart(block, at, end);
        }
        return look(block, at, end, end < ends.n);
    }
    // A line end.
    if (!headerComplete && !lineHasNul && tagAt(undecidedTag()) == TagKind::StartName) {
        completeHeader(static_cast<size_t>(lineLength) - startNameLength);
    }
    afterCR = block[end] == '\r';
    endLine();
    return end + 1;
}

// Copies the whole lines from at on that end in CR LF and keep the piece
// below its limit straight from the block: each is written as it stands and
// counted with its own length. Returns where the copy stopped.
size_t SplitRun::copyCrLfLines(const char* block, size_t at, size_t n) {
    const auto room = static_cast<uint64_t>(limit - inPiece - 1);
    const size_t span =
        crLfOnlyPrefix(block + at, static_cast<size_t>(std::min<uint64_t>(room, n - at)));
    const size_t lastLF = std::string_view(block + at, span).rfind('\n');
    if (lastLF == std::string_view::npos) {
        return at;
    }
    const size_t end = at + lastLF + 1;
    piece.write(block + at, end - at);
    counted(static_cast<int64_t>(end - at));
    return end;
}

// Copies the lines from at on that end in a lone LF before end (where no CR
// is) and keep the piece below its limit, each ended with CR LF. Returns
// where the copy stopped.
size_t SplitRun::copyLfLines(const char* block, size_t at, size_t end) {
    const int64_t room = limit - inPiece;
    int64_t copied = 0;
    while (const void* hit = std::memchr(block + at, '\n', end - at)) {
        const size_t n = offset(hit, block, end) - at;
        if (copied + static_cast<int64_t>(n) + 2 >= room) {
            break;
        }
        piece.writeLine(block + at, n);
        copied += static_cast<int64_t>(n) + 2;
        at += n + 1;
    }
    counted(copied);
    return at;
}

// Copies bytes of a line, up to end, as long as no end tag among them can
// bring the piece to its size: however long the line, it is streamed.
size_t SplitRun::copyLinePart(const char* block, size_t at, size_t end) {
    const auto room = static_cast<uint64_t>(limit - inPiece - 3);
    const size_t stop = at + static_cast<size_t>(std::min<uint64_t>(room, end - at));
    write(block + at, stop - at);
    return stop;
}

// Looks at the bytes of a line, up to end (the line's end when lineEnds), for
// the tags that end a piece or the header; returns where it stopped: at the
// end, after an end tag that would end the piece, or at the start that ends
// the header.
size_t SplitRun::look(const char* block, size_t at, size_t end, bool lineEnds) {
    // Searches in a line look only up to its first NUL byte.
    const size_t searchEnd =
        lineHasNul ? at : offset(std::memchr(block + at, 0, end - at), block, end);
    const bool endsLine = searchEnd < end || lineEnds;
    const auto isStart = [&](TagKind kind, size_t tagEnd) {
        return !headerComplete && (kind == TagKind::Start ||
                                   (kind == TagKind::StartName && tagEnd == searchEnd && endsLine));
    };
    const auto undecided = [&](TagKind kind, size_t tagEnd) {
        return (kind == TagKind::TooShort || kind == TagKind::StartName) && tagEnd == searchEnd &&
               !endsLine;
    };
    // A tag begun in the bytes before.
    if (const std::string_view before = undecidedTag(); !before.empty()) {
        size_t used = 0;
        const TagKind kind = peek(before, block, at, searchEnd, used);
        if (kind == TagKind::End) {
            return endTag(block, at, at + used);
        }
        if (isStart(kind, at + used)) {
            completeHeader(static_cast<size_t>(lineLength) - before.size());
        } else if (undecided(kind, at + used)) {
            write(block + at, end - at);
            return end;
        }
    }
    for (size_t p = at; p < searchEnd; ++p) {
        p = offset(std::memchr(block + p, '<', searchEnd - p), block, searchEnd);
        if (p == searchEnd) {
            break;
        }
        size_t used = 0;
        const TagKind kind = peek({}, block, p, searchEnd, used);
        if (kind == TagKind::End) {
            write(block + at, p - at);
            return endTag(block, p, p + used);
        }
        if (isStart(kind, p + used)) {
            write(block + at, p - at);
            completeHeader(static_cast<size_t>(lineLength));
            return p;
        }
        if (undecided(kind, p + used)) {
            break;
        }
    }
    write(block + at, end - at);
    return end;
}

// An end tag, from..end: once it brings the piece to its size, what follows
// is held back until it tells whether the piece ends here.
size_t SplitRun::endTag(const char* block, size_t from, size_t end) {
    write(block + from, end - from);
    if (!atEnd && inPiece + 2 >= limit) {
        startHolding(true);
    }
    return end;
}

// The first start of a waypoint, route or track is at this offset of the
// line: the bytes before it, unless blanks only, are the header's last line.
void SplitRun::completeHeader(size_t startInLine) {
    headerLine.resize(startInLine);
    if (headerLine.find_first_not_of(" \t") != std::string::npos) {
        addHeaderLine(headerLine);
    }
    headerComplete = true;
    headerLine.clear();
}

// The bytes of a tag at the end of the line's bytes so far that the bytes to
// come decide, or nothing.
std::string_view SplitRun::undecidedTag() const {
    if (lineHasNul) {
        return {};
    }
    const size_t lt = tail.rfind('<');
    if (lt == std::string::npos) {
        return {};
    }
    const std::string_view tag = std::string_view(tail).substr(lt);
    const TagKind kind = tagAt(tag);
    return kind == TagKind::TooShort || kind == TagKind::StartName ? tag : std::string_view();
}

// Writes bytes of the current line.
void SplitRun::write(const char* bytes, size_t n) {
    if (n == 0) {
        return;
    }
    piece.write(bytes, n);
    if (!headerComplete) {
        headerLine.append(bytes, n);
    }
    lineHasNul = lineHasNul || std::memchr(bytes, 0, n);
    size_t last = n;
    while (last > 0 && isBlank(bytes[last - 1])) {
        --last;
    }
    if (last > 0) {
        std::string ending = last < tailLength ? tail : std::string();
        ending.append(bytes + last - std::min(last, tailLength), std::min(last, tailLength));
        endsWithTag = !lineHasNul && endsWithEndTag(ending);
    }
    tail.append(bytes + n - std::min(n, tailLength), std::min(n, tailLength));
    tail.erase(0, tail.size() - std::min(tail.size(), tailLength));
    lineLength += static_cast<int64_t>(n);
    counted(static_cast<int64_t>(n));
}

// Ends the current line. A line that ends with an end tag and blanks ends
// the piece once it brings it to its size.
void SplitRun::endLine() {
    piece.write("\r\n", 2);
    counted(2);
    const bool endedByTag = endsWithTag;
    std::string line = std::move(headerLine);
    headerLine.clear();
    lineLength = 0;
    tail.clear();
    lineHasNul = false;
    endsWithTag = false;
    if (cutAtLineEnd) {
        cutAtLineEnd = false;
        nextPiece();
    } else if (!atEnd && endedByTag && inPiece >= limit) {
        heldHeaderLine = std::move(line);
        startHolding(false);
        return;
    }
    // The line that ends a piece joins the header after the piece change.
    addHeaderLine(line);
}

void SplitRun::startHolding(bool atTag) {
    holding = atTag ? Holding::AtTag : Holding::AtLineEnd;
    held.clear();
    sawNonBlank = false;
    lineEndFirst = false;
}

// Holds back the bytes from at on until a waypoint, route or track starts
// among them (or there are too many): then the piece ends.
size_t SplitRun::hold(const char* block, size_t at, size_t n) {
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
bool SplitRun::heldEndsWithStart() const {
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
void SplitRun::confirmCut() {
    const Holding was = holding;
    holding = Holding::No;
    const std::string bytes = std::move(held);
    held.clear();
    if (was == Holding::AtTag) {
        cutAtLineEnd = true;
        if (!lineEndFirst) {
            endLine();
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
void SplitRun::endOfInput() {
    atEnd = true;
    if (holding != Holding::No) {
        holding = Holding::No;
        const std::string bytes = std::move(held);
        held.clear();
        scan(bytes.data(), bytes.size());
    }
    if (lineLength > 0) {
        endLine();
    }
}
