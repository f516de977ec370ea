#include "engine/Lexer.h"

#include "engine/Avx2.h"
#include "engine/Tags.h"

#include <algorithm>
#include <cstring>

namespace {

// The last bytes of a line kept: enough for any tag.
constexpr size_t tailLength = 8;

#if defined(__GNUC__) && defined(__x86_64__)
// Where crLfOnlyPrefix() below is to look on, 32 bytes at a time: the first
// of 32 in which a CR and the byte after it disagree, or where fewer than 33
// bytes are left.
__attribute__((target("avx2"))) size_t crLfPairsAvx2(const char* bytes, size_t n) {
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    size_t at = 0;
    for (; at + 32 < n; at += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 1));
        const __m256i mismatch =
            _mm256_xor_si256(_mm256_cmpeq_epi8(v, cr), _mm256_cmpeq_epi8(next, lf));
        if (!_mm256_testz_si256(mismatch, mismatch)) {
            break;
        }
    }
    return at;
}
#endif

// The length of the longest start of the bytes in which every CR is followed
// by an LF and every LF preceded by a CR (a CR last is let through: only its
// LF can tell). Checked 64 bytes at a time, which compilers vectorise, or 32
// at a time with AVX2.
size_t crLfOnlyPrefix(const char* bytes, size_t n) {
    if (n == 0 || bytes[0] == '\n') {
        return 0;
    }
    constexpr size_t chunk = 64;
    size_t at = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasAvx2) {
        at = crLfPairsAvx2(bytes, n);
    }
#endif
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
// (from an earlier block) followed by those of block from `from` on, up to
// `end`; `used` tells how many of the block's bytes it took.
Tag peek(std::string_view before, const char* block, size_t from, size_t end, size_t& used) {
    char bytes[endTagLength];
    std::copy(before.begin(), before.end(), bytes);
    used = std::min(endTagLength - before.size(), end - from);
    std::copy(block + from, block + from + used, bytes + before.size());
    return tagAt(std::string_view(bytes, before.size() + used));
}

size_t atMost(int64_t room, size_t n) {
    return static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(room), n));
}

} // namespace

size_t Lexer::Block::next(char c, size_t at, size_t& found, bool& known) {
    if (!known || found < at) {
        found = offset(std::memchr(bytes + at, c, n - at), bytes, n);
        known = true;
    }
    return found;
}

Lexer::Token Lexer::next(Block& block, size_t at, int64_t quiet) {
    if (afterCR) {
        afterCR = false;
        if (block.bytes[at] == '\n') {
            return {Token::Kind::Text, at + 1, at + 1};
        }
    }
    const size_t cr = block.nextCR(at);
    const size_t lf = block.nextLF(at);
    // Passed by unlooked-at only up to where a comment or CDATA section
    // may open.
    if (lineLength_ == 0 && quiet > 0 && !inSection) {
        Token whole = lines(block, at, cr, lf, quiet);
        whole.to = linesBeforeSection(block, at, whole.to);
        if (whole.to > at) {
            return whole;
        }
    }
    const size_t end = std::min(cr, lf);
    if (at < end) {
        if (quiet > 3 && !inSection) {
            const size_t stop = beforeSection(block, at, at + atMost(quiet - 3, end - at));
            if (stop > at) {
                return take(Token::Kind::Text, block, at, stop);
            }
        }
        return look(block, at, end, end < block.n);
    }
    afterCR = block.bytes[end] == '\r';
    Token token = cutLine();
    token.from = end;
    token.to = end + 1;
    return token;
}

// The whole lines from at on that end in CR LF, or in LF alone before the
// next CR, as many as are written within quiet bytes (a line ended by LF
// gets a CR: at most half of them).
Lexer::Token Lexer::lines(Block& block, size_t at, size_t cr, size_t lf, int64_t quiet) const {
    size_t span = 0;
    if (lf == cr + 1) {
        span = crLfOnlyPrefix(block.bytes + at, atMost(quiet - 1, block.n - at));
    } else if (lf < cr) {
        span = atMost((quiet - 1) / 2, cr - at);
    }
    const size_t lastLF = std::string_view(block.bytes + at, span).rfind('\n');
    if (lastLF == std::string_view::npos) {
        return {Token::Kind::Text, at, at};
    }
    Token token{Token::Kind::Lines, at, at + lastLF + 1};
    token.crLf = lf == cr + 1;
    return token;
}

// Looks at the bytes of a line, up to end (the line's end when lineEnds), for
// the tags that matter: up to the first end tag or start, else to the end.
Lexer::Token Lexer::look(const Block& block, size_t at, size_t end, bool lineEnds) {
    const char* bytes = block.bytes;
    // Searches in a line look only up to its first NUL byte.
    const size_t searchEnd = hasNul ? at : offset(std::memchr(bytes + at, 0, end - at), bytes, end);
    const bool endsLine = searchEnd < end || lineEnds;
    const auto isStart = [&](TagKind kind, size_t tagEnd) {
        return kind == TagKind::Start ||
               (kind == TagKind::StartName && tagEnd == searchEnd && endsLine);
    };
    const auto undecided = [&](TagKind kind, size_t tagEnd) {
        return (kind == TagKind::TooShort || kind == TagKind::StartName) && tagEnd == searchEnd &&
               !endsLine;
    };
    if (inSection) {
        return sectionEnd(block, at, searchEnd, end);
    }
    if (startOpen) {
        return startTagEnd(block, at, searchEnd, end);
    }
    // A tag begun in the bytes before.
    if (const std::string_view before = undecidedTag(); !before.empty()) {
        size_t used = 0;
        const Tag tag = peek(before, bytes, at, searchEnd, used);
        if (tag.kind == TagKind::End) {
            Token token = take(Token::Kind::EndTag, block, at, at + tag.length - before.size());
            token.name = tag.name;
            return token;
        }
        if (tag.kind == TagKind::Opens) {
            Token token = take(Token::Kind::Text, block, at, at + tag.length - before.size());
            inSection = true;
            section = tag.name;
            sectionFrom = lineLength_;
            return token;
        }
        if (isStart(tag.kind, at + used)) {
            // A start name and the line's first NUL right at `at`: nothing
            // after it is looked at again.
            hasNul = hasNul || used == 0;
            return start(block, at, at, before.size(), tag, searchEnd);
        }
        if (undecided(tag.kind, at + used)) {
            return take(Token::Kind::Text, block, at, end);
        }
    }
    for (size_t p = at; p < searchEnd; ++p) {
        p = offset(std::memchr(bytes + p, '<', searchEnd - p), bytes, searchEnd);
        if (p == searchEnd) {
            break;
        }
        size_t used = 0;
        const Tag tag = peek({}, bytes, p, searchEnd, used);
        if (tag.kind == TagKind::End) {
            Token token = take(Token::Kind::EndTag, block, at, p + tag.length);
            token.name = tag.name;
            return token;
        }
        if (tag.kind == TagKind::Opens) {
            Token token = take(Token::Kind::Text, block, at, p + tag.length);
            inSection = true;
            section = tag.name;
            sectionFrom = lineLength_;
            return token;
        }
        if (isStart(tag.kind, p + used)) {
            return start(block, at, p, 0, tag, searchEnd);
        }
        if (undecided(tag.kind, p + used)) {
            break;
        }
    }
    return take(Token::Kind::Text, block, at, end);
}

// A start whose "<" is at tagFrom, or whose first `carried` bytes came
// before: the token ends after its name and the byte that makes it a start.
Lexer::Token Lexer::start(const Block& block, size_t from, size_t tagFrom, size_t carried,
                          const Tag& tag, size_t searchEnd) {
    const int64_t startInLine =
        lineLength_ + static_cast<int64_t>(tagFrom - from) - static_cast<int64_t>(carried);
    const size_t to = std::min(tagFrom + tag.length + 1 - carried, searchEnd);
    Token token = take(Token::Kind::Start, block, from, to);
    token.name = tag.name;
    token.startInLine = startInLine;
    token.tagFrom = tagFrom;
    token.carried = carried;
    opened(tag.name, to > from && block.bytes[to - 1] == '>');
    return token;
}

// In a comment or CDATA section: up to its closing bytes, or to the end.
Lexer::Token Lexer::sectionEnd(const Block& block, size_t at, size_t searchEnd, size_t end) {
    const std::string_view closes = endTag(section);
    for (size_t p = at; p < searchEnd; ++p) {
        p = offset(std::memchr(block.bytes + p, '>', searchEnd - p), block.bytes, searchEnd);
        if (p == searchEnd) {
            break;
        }
        const int64_t inLine = lineLength_ + static_cast<int64_t>(p - at);
        if (inLine - 2 >= sectionFrom && byteBefore(block, at, p, 2) == closes[0] &&
            byteBefore(block, at, p, 1) == closes[1]) {
            inSection = false;
            return take(Token::Kind::Text, block, at, p + 1);
        }
    }
    return take(Token::Kind::Text, block, at, end);
}

// The byte `back` bytes before position of the line, from the block or, when
// before at, from the line's last bytes kept.
char Lexer::byteBefore(const Block& block, size_t at, size_t position, size_t back) const {
    if (position >= at + back) {
        return block.bytes[position - back];
    }
    const size_t fromTail = back - (position - at);
    return fromTail <= tail.size() ? tail[tail.size() - fromTail] : '\0';
}

// Where "<!" first stands in the searched part of the line's bytes
// at..to (or right at at, its "<" the line's last byte before): there a
// comment or CDATA section may open, which the bytes cannot pass unlooked-at.
size_t Lexer::beforeSection(const Block& block, size_t at, size_t to) const {
    if (hasNul) {
        return to;
    }
    if (!tail.empty() && tail.back() == '<' && block.bytes[at] == '!') {
        return at;
    }
    for (size_t p = at + 1; p < to; ++p) {
        p = offset(std::memchr(block.bytes + p, '!', to - p), block.bytes, to);
        if (p == to) {
            break;
        }
        if (block.bytes[p - 1] == '<') {
            // After a NUL of the line nothing is searched.
            return std::memchr(block.bytes + at, 0, p - at) ? to : p - 1;
        }
    }
    return to;
}

// The same for whole lines at..to: where the first line in which "<!"
// stands before any NUL begins.
size_t Lexer::linesBeforeSection(const Block& block, size_t at, size_t to) const {
    const char* bytes = block.bytes;
    for (size_t p = at + 1; p < to; ++p) {
        p = offset(std::memchr(bytes + p, '!', to - p), bytes, to);
        if (p == to) {
            break;
        }
        if (bytes[p - 1] != '<') {
            continue;
        }
        size_t lineStart = p - 1;
        while (lineStart > at && bytes[lineStart - 1] != '\n' && bytes[lineStart - 1] != '\r') {
            --lineStart;
        }
        if (!std::memchr(bytes + lineStart, 0, p - lineStart)) {
            return lineStart;
        }
    }
    return to;
}

// A start was handed on: unless the byte after its name closed it, its tag
// stays open until its ">".
void Lexer::opened(TagName name, bool closed) {
    const bool element = isElement(name) || name == TagName::Trkpt || name == TagName::Rtept;
    if (emptyElements && element && !closed) {
        startOpen = true;
        openName = name;
    }
}

// In an open start tag: up to its ">" (the end of an empty element where
// "/" stands before it), or to the end when it is not there.
Lexer::Token Lexer::startTagEnd(const Block& block, size_t at, size_t searchEnd, size_t end) {
    const char* bytes = block.bytes;
    const size_t close = offset(std::memchr(bytes + at, '>', searchEnd - at), bytes, searchEnd);
    if (close == searchEnd) {
        return take(Token::Kind::Text, block, at, end);
    }
    const char before = close > at ? bytes[close - 1] : (tail.empty() ? '\0' : tail.back());
    startOpen = false;
    if (before != '/') {
        return take(Token::Kind::Text, block, at, close + 1);
    }
    Token token = take(Token::Kind::EndTag, block, at, close + 1);
    token.name = openName;
    return token;
}

Lexer::Token Lexer::cutLine() {
    Token token{Token::Kind::LineEnd};
    token.endedByTag = endsWithTag && !inSection;
    sectionFrom = 0;
    if (const Tag tag = startOpen || inSection ? Tag{} : tagAt(undecidedTag());
        tag.kind == TagKind::StartName) {
        token.name = tag.name;
        token.startInLine = lineLength_ - static_cast<int64_t>(tag.length);
        opened(tag.name, false);
    }
    lineLength_ = 0;
    tail.clear();
    hasNul = false;
    endsWithTag = false;
    return token;
}

Lexer::Token Lexer::take(Token::Kind kind, const Block& block, size_t from, size_t to) {
    consume(block.bytes + from, to - from);
    return {kind, from, to};
}

// Bytes of the current line go by.
void Lexer::consume(const char* bytes, size_t n) {
    if (n == 0) {
        return;
    }
    hasNul = hasNul || std::memchr(bytes, 0, n);
    size_t last = n;
    while (last > 0 && isBlank(bytes[last - 1])) {
        --last;
    }
    if (last > 0) {
        std::string ending = last < tailLength ? tail : std::string();
        ending.append(bytes + last - std::min(last, tailLength), std::min(last, tailLength));
        endsWithTag = !hasNul && endsWithEndTag(ending);
    }
    tail.append(bytes + n - std::min(n, tailLength), std::min(n, tailLength));
    tail.erase(0, tail.size() - std::min(tail.size(), tailLength));
    lineLength_ += static_cast<int64_t>(n);
}

// The bytes of a tag at the end of the line's bytes so far that the bytes to
// come decide, or nothing.
std::string_view Lexer::undecidedTag() const {
    if (hasNul) {
        return {};
    }
    const size_t lt = tail.rfind('<');
    if (lt == std::string::npos) {
        return {};
    }
    const std::string_view tag = std::string_view(tail).substr(lt);
    const TagKind kind = tagAt(tag).kind;
    return kind == TagKind::TooShort || kind == TagKind::StartName ? tag : std::string_view();
}
