#pragma once

#include "engine/Tags.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The lexer: finds in the input's bytes, read block by block, what the cut
// rules look at, and hands them on as tokens with their offsets in the block.
//
// A line ends at CR or LF; the LF of a CR LF pair, also when the pair is split
// between two blocks, belongs to no line. Only the part of a line before its
// first NUL byte is searched. In it the lexer finds the end tags and the
// starts of Tags.h, also when a tag is split between two blocks, but none in
// a comment or a CDATA section, which may span lines: such a section ends at
// the first "-->" ("]]>") after what opened it. A line is never held
// whole: only its last few bytes are kept.
//
// The caller tells at each step how many bytes (as they will be written, a
// line end as CR LF) may go by before a tag matters; within them the lexer
// looks at nothing but line ends and hands on many lines at a time.
//
// Where asked to, the lexer also finds where a waypoint, route, track or
// point written as an empty element ("<trkpt lat=... />") ends: at the ">"
// that ends its start tag, which it then hands on as that element's end tag.
// It then looks at every byte: the caller may pass none by.
class Lexer {
public:
    explicit Lexer(bool emptyElements = false) : emptyElements(emptyElements) {}

    struct Token {
        enum class Kind {
            Text,    // bytes of the current line
            Lines,   // whole lines, each ended by CR LF (crLf) or by LF
            EndTag,  // bytes of the current line, the last of which end the
                     // end tag `name`
            Start,   // bytes of the current line up to the end of the start
                     // `name` (the byte after the name with it, where there
                     // is one); the start begins at startInLine of the line
            LineEnd, // the current line ends; endedByTag: with the end tag of
                     // a waypoint, route or track followed by nothing but
                     // blanks; startInLine (else -1): with a start name,
                     // which is a start there
        };
        Kind kind = Kind::Text;
        size_t from = 0;
        size_t to = 0;
        bool crLf = false;
        TagName name = TagName::Wpt;
        int64_t startInLine = -1;
        // Start: where its "<" is in the block, or `from` where the tag's
        // first `carried` bytes came before.
        size_t tagFrom = 0;
        size_t carried = 0;
        bool endedByTag = false;
    };

    // One block of the input, with where its next CR and LF are, each
    // searched again only once passed.
    class Block {
    public:
        Block(const char* bytes, size_t n) : bytes(bytes), n(n) {}
        const char* const bytes;
        const size_t n;

    private:
        friend class Lexer;
        size_t next(char c, size_t at, size_t& found, bool& known);
        size_t nextCR(size_t at) { return next('\r', at, cr, crKnown); }
        size_t nextLF(size_t at) { return next('\n', at, lf, lfKnown); }
        size_t cr = 0;
        size_t lf = 0;
        bool crKnown = false;
        bool lfKnown = false;
    };

    // The next token of the block from at (at < block.n; a token may be empty
    // where the LF of a CR LF pair was all there was). quiet: how many bytes
    // may be written before a tag matters (0: every tag matters).
    Token next(Block& block, size_t at, int64_t quiet);

    // Ends the current line where it stands, also where no line end is (the
    // rest of the line is a line of its own; the input has ended).
    Token cutLine();
    // Whether bytes of the current line have come.
    bool inLine() const { return lineLength_ > 0; }

private:
    Token lines(Block& block, size_t at, size_t cr, size_t lf, int64_t quiet) const;
    Token look(const Block& block, size_t at, size_t end, bool lineEnds);
    Token take(Token::Kind kind, const Block& block, size_t from, size_t to);
    Token start(const Block& block, size_t from, size_t tagFrom, size_t carried, const Tag& tag,
                size_t searchEnd);
    void consume(const char* bytes, size_t n);
    std::string_view undecidedTag() const;
    Token startTagEnd(const Block& block, size_t at, size_t searchEnd, size_t end);
    Token sectionEnd(const Block& block, size_t at, size_t searchEnd, size_t end);
    char byteBefore(const Block& block, size_t at, size_t position, size_t back) const;
    size_t beforeSection(const Block& block, size_t at, size_t to) const;
    size_t linesBeforeSection(const Block& block, size_t at, size_t to) const;
    void opened(TagName name, bool closed);

    // The current line: its length so far, its last bytes, whether it has
    // had a NUL (after which nothing in it is looked for) and whether it ends
    // with an end tag and blanks.
    int64_t lineLength_ = 0;
    std::string tail;
    bool hasNul = false;
    bool endsWithTag = false;
    // The last line ended with a CR: an LF next is the pair's.
    bool afterCR = false;
    // In a comment or CDATA section (TagName::Comment, TagName::CData), whose
    // closing bytes count from this offset of the line on.
    bool inSection = false;
    TagName section = TagName::Comment;
    int64_t sectionFrom = 0;
    // Empty elements are looked for, and the start tag of this one is open.
    const bool emptyElements;
    bool startOpen = false;
    TagName openName = TagName::Wpt;
};
