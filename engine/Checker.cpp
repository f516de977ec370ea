#include "engine/Checker.h"

#include "engine/Avx2.h"
#include "runtime/Text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Enough bytes after what was carried to decide it: the longest thing
// decided, a character reference "&#x10FFFF;" with leading zeros, is
// shorter.
constexpr size_t lookahead = 16;
constexpr size_t maxReferenceDigits = 8;
// A name is read up to this many bytes, and shown up to this many
// characters.
constexpr size_t maxNameBytes = 240;
constexpr size_t maxNameCharacters = 60;
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

bool isControl(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The byte after a tag's name that ends it.
bool endsName(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
}

// Whether bytes begin with what, then (where delimited) a byte that ends a
// name: 1 yes, 0 no, -1 the bytes are too short to tell. Where no more
// bytes come, their end ends a name.
int startsWith(std::string_view bytes, std::string_view what, bool delimited, bool more) {
    const size_t n = std::min(bytes.size(), what.size());
    if (bytes.substr(0, n) != what.substr(0, n)) {
        return 0;
    }
    if (bytes.size() < what.size()) {
        return more ? -1 : 0;
    }
    if (!delimited) {
        return 1;
    }
    if (bytes.size() == what.size()) {
        return more ? -1 : 1;
    }
    return endsName(bytes[what.size()]) ? 1 : 0;
}

enum class Markup {
    None,
    Undecided,
    Waypoint,
    Route,
    Track,
    RoutePoint,
    TrackPoint,
    Name,
    ElementEnd,
    CommentOpens,
    CDataOpens,
};

struct Pattern {
    std::string_view bytes;
    bool delimited;
    Markup what;
};

constexpr Pattern markups[] = {
    {"<wpt", true, Markup::Waypoint},
    {"<rte", true, Markup::Route},
    {"<trk", true, Markup::Track},
    {"<rtept", true, Markup::RoutePoint},
    {"<trkpt", true, Markup::TrackPoint},
    {"<name>", false, Markup::Name},
    {"</wpt", true, Markup::ElementEnd},
    {"</rte", true, Markup::ElementEnd},
    {"</trk", true, Markup::ElementEnd},
    {"<!--", false, Markup::CommentOpens},
    {"<![CDATA[", false, Markup::CDataOpens},
};

struct Found {
    Markup what = Markup::None;
    size_t length = 1;
};

// The bytes begin with these (as many as the literal has) and a byte that
// ends a name.
template <size_t N> inline bool named(const char* bytes, const char (&name)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) {
        if (bytes[i] != name[i]) {
            return false;
        }
    }
    return endsName(bytes[N - 1]);
}

template <size_t N> inline bool begins(const char* bytes, const char (&with)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) {
        if (bytes[i] != with[i]) {
            return false;
        }
    }
    return true;
}

// What the bytes from a "<" on begin, where at least markupLookahead bytes
// are there.
constexpr size_t markupLookahead = 10;
inline Found markupFast(const char* b, bool inSection) {
    const auto found = [inSection](Markup what, size_t length) {
        const bool ofElement = what == Markup::Waypoint || what == Markup::Route ||
                               what == Markup::Track || what == Markup::ElementEnd;
        if (inSection) {
            return ofElement ? Found{Markup::Waypoint, length} : Found{};
        }
        return Found{what, length};
    };
    switch (b[1]) {
    case 'w':
        return named(b + 2, "pt") ? found(Markup::Waypoint, 4) : Found{};
    case 'r':
        return named(b + 2, "te")     ? found(Markup::Route, 4)
               : named(b + 2, "tept") ? found(Markup::RoutePoint, 6)
                                      : Found{};
    case 't':
        return named(b + 2, "rk")     ? found(Markup::Track, 4)
               : named(b + 2, "rkpt") ? found(Markup::TrackPoint, 6)
                                      : Found{};
    case 'n':
        return begins(b + 2, "ame>") ? found(Markup::Name, 6) : Found{};
    case '/':
        return named(b + 2, "wpt") || named(b + 2, "rte") || named(b + 2, "trk")
                   ? found(Markup::ElementEnd, 5)
                   : Found{};
    case '!':
        return begins(b + 2, "--")        ? found(Markup::CommentOpens, 4)
               : begins(b + 2, "[CDATA[") ? found(Markup::CDataOpens, 9)
                                          : Found{};
    default:
        return {};
    }
}

// What the bytes from a "<" on begin; inSection: only the tags of
// waypoints, routes and tracks count, as Waypoint.
Found markupAt(std::string_view bytes, bool more, bool inSection) {
    if (bytes.size() >= markupLookahead) {
        return markupFast(bytes.data(), inSection);
    }
    // Most bytes after a "<" begin none of them.
    if (const char c = bytes.size() > 1 && bytes[1] == '/' ? (bytes.size() > 2 ? bytes[2] : 'w')
                       : bytes.size() > 1                  ? bytes[1]
                                                           : 'w';
        c != 'w' && c != 'r' && c != 't' && c != 'n' && c != '!') {
        return {};
    }
    bool undecided = false;
    for (const Pattern& pattern : markups) {
        const bool ofElement = pattern.what == Markup::Waypoint || pattern.what == Markup::Route ||
                               pattern.what == Markup::Track || pattern.what == Markup::ElementEnd;
        if (inSection && !ofElement) {
            continue;
        }
        const int match = startsWith(bytes, pattern.bytes, pattern.delimited, more);
        if (match > 0) {
            return {inSection ? Markup::Waypoint : pattern.what, pattern.bytes.size()};
        }
        undecided = undecided || match < 0;
    }
    return undecided ? Found{Markup::Undecided, 0} : Found{};
}

// The length of the entity or character reference the bytes from an "&"
// begin, 0 where they begin none, -1 where they are too short to tell.
int64_t entityAt(std::string_view bytes, bool more) {
    static constexpr std::string_view entities[] = {"&lt;", "&gt;", "&amp;", "&quot;", "&apos;"};
    bool undecided = false;
    for (const std::string_view entity : entities) {
        const int match = startsWith(bytes, entity, false, more);
        if (match > 0) {
            return static_cast<int64_t>(entity.size());
        }
        undecided = undecided || match < 0;
    }
    if (bytes.size() < 2 || bytes[1] != '#') {
        return undecided || (bytes.size() < 2 && more) ? -1 : 0;
    }
    const bool hex = bytes.size() > 2 && bytes[2] == 'x';
    const size_t first = hex ? 3 : 2;
    for (size_t i = first; i < bytes.size() && i <= first + maxReferenceDigits; ++i) {
        const char c = bytes[i];
        if (c == ';') {
            return i > first ? static_cast<int64_t>(i + 1) : 0;
        }
        const bool digit =
            (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit) {
            return 0;
        }
    }
    return more && bytes.size() <= first + maxReferenceDigits ? -1 : 0;
}

// A name as the log shows it: entities read, blanks joined, cut short after
// `most` characters, valid UTF-8 (other bytes of a file that is not UTF-8
// shown as "?").
std::string shownName(std::string_view raw, bool utf8, size_t most) {
    static constexpr std::pair<std::string_view, char> entities[] = {
        {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string text;
    size_t characters = 0;
    for (size_t i = 0; i < raw.size(); ++characters) {
        if (characters == most) {
            text += "…";
            break;
        }
        const auto c = static_cast<unsigned char>(raw[i]);
        bool read = false;
        for (const auto& [entity, character] : entities) {
            if (raw.substr(i, entity.size()) == entity) {
                text += character;
                i += entity.size();
                read = true;
                break;
            }
        }
        if (read) {
            continue;
        }
        if (c < 0x20) {
            if (!text.empty() && text.back() != ' ') {
                text += ' ';
            }
            ++i;
        } else if (c < 0x80) {
            text += raw[i++];
        } else if (const int length = utf8 ? Utf8SequenceLength(raw.substr(i), false) : 0;
                   length > 0) {
            text.append(raw.substr(i, static_cast<size_t>(length)));
            i += static_cast<size_t>(length);
        } else {
            text += utf8 ? replacementCharacter : "?";
            ++i;
        }
    }
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

#if defined(__GNUC__) && defined(__x86_64__)
// How many "\n" the first n / 32 * 32 bytes hold, 32 bytes at a time.
__attribute__((target("avx2"))) int64_t lineFeedsAvx2(const char* bytes, size_t n) {
    int64_t count = 0;
    const __m256i lf = _mm256_set1_epi8('\n');
    for (size_t at = 0; at + 32 <= n;) {
        // Up to 255 blocks of 32 counted bytewise, then summed.
        __m256i counts = _mm256_setzero_si256();
        const size_t blocks = std::min<size_t>((n - at) / 32, 255);
        for (size_t k = 0; k < blocks; ++k, at += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at));
            counts = _mm256_sub_epi8(counts, _mm256_cmpeq_epi8(v, lf));
        }
        const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
        count += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                 _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3);
    }
    return count;
}
#endif

// How many "\n" the bytes hold.
int64_t lineFeeds(const char* bytes, size_t n) {
    int64_t count = 0;
    size_t at = 0;
#if defined(__GNUC__) && defined(__x86_64__)
    if (hasAvx2) {
        count = lineFeedsAvx2(bytes, n);
        at = n / 32 * 32;
    }
#endif
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    while (at + 16 <= n) {
        // Up to 255 blocks of 16 counted bytewise, then summed.
        __m128i counts = _mm_setzero_si128();
        const size_t blocks = std::min<size_t>((n - at) / 16, 255);
        for (size_t k = 0; k < blocks; ++k, at += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(v, lf));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    return count + std::count(bytes + at, bytes + n, '\n');
}

#if defined(__GNUC__) && defined(__x86_64__)
// A table for oneOf(): at each byte's last four bits, the one byte of the
// set with those bits, or a byte without them (i ^ 1) where none is.
constexpr std::array<char, 16> setTable(std::string_view set) {
    std::array<char, 16> table{};
    for (size_t i = 0; i < 16; ++i) {
        table[i] = static_cast<char>(i ^ 1);
    }
    for (const char c : set) {
        table[static_cast<unsigned char>(c) & 0x0F] = c;
    }
    return table;
}
#endif

// Finds the bytes that need a look: "<"; "&" outside a section and ">" in
// one; a control character; a byte that is not ASCII in a UTF-8 file. It
// looks at up to 256 bytes at a time, and keeps what it found in them as
// one bit a byte. With SSE2 (or AVX2, where the processor has it), two kinds
// of bytes are left out that need none: a "<" that begins no tag looked for
// (no "n", "r", "t", "w" or "!" after it, nor one of the first four after
// "</"; the search with SSE2 lets all of "n" to "w" through), and the
// non-ASCII bytes of 64 that all are whole sequences of two bytes.
class EventFinder {
public:
    EventFinder(const char* data, size_t n, bool utf8) : data(data), n(n), utf8(utf8) {}

    // The first such byte from p on, or n.
    size_t next(size_t p, bool inSection) {
        while (true) {
            if (found(p, inSection)) {
                return p;
            }
            if (p + wordBytes + 2 > n) {
                break;
            }
            const size_t count = std::min(maxWords, (n - 2 - p) / wordBytes);
            from = p;
            words = count;
            wordsInSection = inSection;
            fill(p, inSection, count);
        }
        words = 0;
        for (; p < n; ++p) {
            if (isEvent(static_cast<unsigned char>(data[p]), inSection)) {
                return p;
            }
        }
        return n;
    }

private:
    static constexpr size_t wordBytes = 64;
    static constexpr size_t maxWords = 4;

    // Whether the bits kept show the next byte from p on (p moves to it), or
    // else p moves past them.
    bool found(size_t& p, bool inSection) const {
        if (words == 0 || inSection != wordsInSection || p >= from + words * wordBytes) {
            return false;
        }
        for (size_t w = (p - from) / wordBytes; w < words; ++w) {
            const size_t start = from + w * wordBytes;
            const uint64_t rest = p > start ? bits[w] & (~uint64_t{0} << (p - start)) : bits[w];
            if (rest != 0) {
                p = start + static_cast<size_t>(__builtin_ctzll(rest));
                return true;
            }
        }
        p = from + words * wordBytes;
        return false;
    }

    bool isEvent(unsigned char c, bool inSection) const {
        return c == '<' || c == (inSection ? '>' : '&') || isControl(c) || (c >= 0x80 && utf8);
    }

    // Keeps the bits of `count` words from at on (2 bytes more are there).
    void fill(size_t at, bool inSection, size_t count) {
#if defined(__SSE2__)
#if defined(__GNUC__) && defined(__x86_64__)
        if (hasAvx2) {
            fillAvx2(at, inSection, count);
            return;
        }
#endif
        fillSse2(at, inSection, count);
#else
        for (size_t w = 0; w < count; ++w) {
            bits[w] = 0;
            for (size_t k = 0; k < wordBytes; ++k) {
                const auto c = static_cast<unsigned char>(data[at + w * wordBytes + k]);
                bits[w] |= static_cast<uint64_t>(isEvent(c, inSection)) << k;
            }
        }
#endif
    }

    // The bits of a word: what needs a look, and its non-ASCII bytes unless
    // they are all whole sequences of two bytes.
    static uint64_t wordBits(uint64_t looked, uint64_t high, uint64_t leads,
                             uint64_t continuations) {
        const bool wholePairs =
            continuations == (leads << 1) && (leads >> 63) == 0 && high == (leads | continuations);
        return looked | (wholePairs ? 0 : high);
    }

#if defined(__SSE2__)
    // Bytes from `low` to `low + span`.
    static __m128i within(__m128i v, char low, char span) {
        const __m128i above = _mm_sub_epi8(v, _mm_set1_epi8(low));
        return _mm_cmpeq_epi8(_mm_min_epu8(above, _mm_set1_epi8(span)), above);
    }

    static uint64_t bitsOf(__m128i hit, size_t k) {
        return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(hit))) << k;
    }

    void fillSse2(size_t at, bool inSection, size_t count) {
        const __m128i lt = _mm_set1_epi8('<');
        const __m128i bang = _mm_set1_epi8('!');
        const __m128i slash = _mm_set1_epi8('/');
        const __m128i second = _mm_set1_epi8(inSection ? '>' : '&');
        const __m128i tab = _mm_set1_epi8('\t');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        for (size_t w = 0; w < count; ++w) {
            uint64_t looked = 0;
            uint64_t high = 0;
            uint64_t leads = 0;
            uint64_t continuations = 0;
            for (size_t k = 0; k < wordBytes; k += 16) {
                const char* bytes = data + at + w * wordBytes + k;
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
                const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 1));
                const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2));
                const __m128i named = _mm_or_si128(
                    _mm_or_si128(within(next, 'n', 'w' - 'n'), _mm_cmpeq_epi8(next, bang)),
                    _mm_and_si128(_mm_cmpeq_epi8(next, slash), within(after, 'n', 'w' - 'n')));
                const __m128i tags = _mm_and_si128(_mm_cmpeq_epi8(v, lt), named);
                const __m128i blanks =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                                 _mm_cmpeq_epi8(v, cr));
                const __m128i controls = _mm_andnot_si128(blanks, within(v, 0, 0x1F));
                looked |= bitsOf(
                    _mm_or_si128(_mm_or_si128(tags, _mm_cmpeq_epi8(v, second)), controls), k);
                if (utf8) {
                    high |= bitsOf(v, k);
                    leads |= bitsOf(within(v, '\xC2', 0xDF - 0xC2), k);
                    continuations |= bitsOf(within(v, '\x80', 0xBF - 0x80), k);
                }
            }
            bits[w] = wordBits(looked, high, leads, continuations);
        }
    }

#if defined(__GNUC__) && defined(__x86_64__)
    // The same, 32 bytes at a time.
    __attribute__((target("avx2"))) static __m256i within(__m256i v, char low, char span) {
        const __m256i above = _mm256_sub_epi8(v, _mm256_set1_epi8(low));
        return _mm256_cmpeq_epi8(_mm256_min_epu8(above, _mm256_set1_epi8(span)), above);
    }

    __attribute__((target("avx2"))) static uint64_t bitsOf(__m256i hit, size_t k) {
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hit))) << k;
    }

    // The bytes of v in the set of `table`, whose bytes all differ in their
    // last four bits.
    __attribute__((target("avx2"))) static __m256i oneOf(__m256i v,
                                                         const std::array<char, 16>& table) {
        const __m128i half = _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data()));
        const __m256i lookup = _mm256_broadcastsi128_si256(half);
        const __m256i low = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
        return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(lookup, low), v);
    }

    // The bytes after "<" that begin a tag looked for, those after "</", and
    // the blanks among the control characters.
    static constexpr std::array<char, 16> startTable = setTable("nrtw!");
    static constexpr std::array<char, 16> endTable = setTable("nrtw");
    static constexpr std::array<char, 16> blankTable = setTable("\t\n\r");

    __attribute__((target("avx2"))) void fillAvx2(size_t at, bool inSection, size_t count) {
        const __m256i lt = _mm256_set1_epi8('<');
        const __m256i slash = _mm256_set1_epi8('/');
        const __m256i second = _mm256_set1_epi8(inSection ? '>' : '&');
        for (size_t w = 0; w < count; ++w) {
            uint64_t looked = 0;
            uint64_t high = 0;
            uint64_t leads = 0;
            uint64_t continuations = 0;
            for (size_t k = 0; k < wordBytes; k += 32) {
                const char* bytes = data + at + w * wordBytes + k;
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
                const __m256i next =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 1));
                const __m256i after =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 2));
                const __m256i named = _mm256_or_si256(
                    oneOf(next, startTable),
                    _mm256_and_si256(_mm256_cmpeq_epi8(next, slash), oneOf(after, endTable)));
                const __m256i tags = _mm256_and_si256(_mm256_cmpeq_epi8(v, lt), named);
                const __m256i blanks = oneOf(v, blankTable);
                const __m256i controls = _mm256_andnot_si256(blanks, within(v, 0, 0x1F));
                looked |= bitsOf(
                    _mm256_or_si256(_mm256_or_si256(tags, _mm256_cmpeq_epi8(v, second)), controls),
                    k);
                // Most runs of 32 bytes are ASCII.
                if (const uint64_t highHere = utf8 ? bitsOf(v, k) : 0; highHere != 0) {
                    high |= highHere;
                    leads |= bitsOf(within(v, '\xC2', 0xDF - 0xC2), k);
                    continuations |= bitsOf(within(v, '\x80', 0xBF - 0x80), k);
                }
            }
            bits[w] = wordBits(looked, high, leads, continuations);
        }
    }

#endif
#endif

    const char* const data;
    const size_t n;
    const bool utf8;
    // The bits kept: `words` words of 64 bytes from `from` on.
    size_t from = 0;
    size_t words = 0;
    bool wordsInSection = false;
    uint64_t bits[maxWords] = {};
};

} // namespace

PieceCounts& PieceCounts::operator+=(const PieceCounts& other) {
    waypoints += other.waypoints;
    routes += other.routes;
    tracks += other.tracks;
    routePoints += other.routePoints;
    trackPoints += other.trackPoints;
    return *this;
}

bool readsAsUtf8(std::string_view fileStart) {
    if (fileStart.substr(0, 2) == "\xFF\xFE" || fileStart.substr(0, 2) == "\xFE\xFF") {
        return false;
    }
    if (fileStart.substr(0, 3) == "\xEF\xBB\xBF") {
        return true;
    }
    if (fileStart.substr(0, 5) != "<?xml") {
        return true;
    }
    const std::string_view declaration = fileStart.substr(0, fileStart.find("?>"));
    const size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) {
        return true;
    }
    const size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos) {
        return true;
    }
    const size_t end = declaration.find(declaration[quote], quote + 1);
    std::string name(declaration.substr(quote + 1, end - quote - 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "utf-8" || name == "utf8";
}

void Checker::take(const char* bytes, size_t n, ByteSink* out) {
    size_t at = 0;
    if (!carry_.empty()) {
        at = takeCarried(bytes, n, out);
    }
    if (at < n) {
        const size_t stop = scan(bytes, at, n, n, true, out);
        keepCarry(bytes, stop, n);
    }
}

// What was carried, with the first bytes after it: only what begins in the
// carried bytes is decided here (or, when these are all the bytes there
// are, everything); the rest is scanned in place.
size_t Checker::takeCarried(const char* bytes, size_t n, ByteSink* out) {
    const size_t carried = carry_.size();
    const size_t taken = std::min(n, lookahead);
    buffer_ = carry_;
    carry_.clear();
    buffer_.append(bytes, taken);
    const bool all = taken == n;
    const size_t stop =
        scan(buffer_.data(), 0, buffer_.size(), all ? buffer_.size() : carried, true, out);
    if (all) {
        keepCarry(buffer_.data(), stop, buffer_.size());
        return n;
    }
    return stop - carried;
}

void Checker::keepCarry(const char* bytes, size_t from, size_t n) {
    carry_.assign(bytes + from, n - from);
}

// What was carried is decided as it stands.
void Checker::resolveCarry(ByteSink* out) {
    if (carry_.empty()) {
        return;
    }
    buffer_ = std::move(carry_);
    carry_.clear();
    scan(buffer_.data(), 0, buffer_.size(), buffer_.size(), false, out);
}

void Checker::lineEnd(ByteSink* out, bool ofInput) {
    resolveCarry(out);
    if (capturing_ && !name_.empty() && name_.back() != ' ') {
        name_ += ' ';
    }
    lines_ += ofInput ? 1 : 0;
    next_ += 2;
    tail_[0] = '\r';
    tail_[1] = '\n';
}

void Checker::finish(ByteSink* out) {
    resolveCarry(out);
}

PieceCounts Checker::takeCounts() {
    return std::exchange(counts_, PieceCounts{});
}

// Scans data from `from` up to n, deciding what begins before eventsBefore;
// more: bytes may follow n. Returns where it stopped: n, or where something
// begins that is not decided (or is at or past eventsBefore).
size_t Checker::scan(const char* data, size_t from, size_t n, size_t eventsBefore, bool more,
                     ByteSink* out) {
    data_ = data;
    out_ = out;
    base_ = next_ - static_cast<int64_t>(from);
    written_ = from;
    counted_ = from;
    captureFrom_ = from;
    size_t stop = n;
    EventFinder events(data, n, utf8_);
    for (size_t p = from; p < n;) {
        const size_t event = events.next(p, section_ != Section::None);
        if (event >= eventsBefore || event == n) {
            stop = std::min(event, n);
            break;
        }
        const size_t used = handle(event, n, more);
        if (used == 0) {
            stop = event;
            break;
        }
        p = event + used;
    }
    lines_ += lineFeeds(data + counted_, stop - counted_);
    if (capturing_) {
        settleCapture(stop);
    }
    if (capturing_ && name_.size() < maxNameBytes) {
        name_.append(data + captureFrom_, std::min(stop - captureFrom_, maxNameBytes));
    }
    if (mend_ && stop > written_) {
        out->put(data + written_, stop - written_);
    }
    const char last = stop >= 1 ? data[stop - 1] : tail_[1];
    tail_[0] = stop >= 2 ? data[stop - 2] : tail_[stop == 1 ? 1 : 0];
    tail_[1] = last;
    next_ = base_ + static_cast<int64_t>(stop);
    return stop;
}

// Looks at the byte at p: returns how many bytes it decided, 0 for none yet.
size_t Checker::handle(size_t p, size_t n, bool more) {
    const auto c = static_cast<unsigned char>(data_[p]);
    if (c == '<') {
        return section_ == Section::None ? tag(p, n, more) : tagInSection(p, n, more);
    }
    if (c == '&') {
        return ampersand(p, n, more);
    }
    if (c == '>') {
        return sectionEnd(p);
    }
    if (c >= 0x80) {
        return highByte(p, n, more);
    }
    flaw(Flaw::Control, p);
    replace(p, 1, " ");
    return 1;
}

size_t Checker::tag(size_t p, size_t n, bool more) {
    const Found found = markupAt(std::string_view(data_ + p, n - p), more, false);
    if (found.what == Markup::Undecided) {
        return 0;
    }
    // A name ends at the next "<" (of a comment or CDATA section too).
    if (capturing_) {
        settleCapture(p + 1);
    }
    switch (found.what) {
    case Markup::Waypoint:
        ++counts_.waypoints;
        enterElement("wpt", p);
        break;
    case Markup::Route:
        ++counts_.routes;
        enterElement("rte", p);
        break;
    case Markup::Track:
        ++counts_.tracks;
        enterElement("trk", p);
        break;
    case Markup::RoutePoint:
        ++counts_.routePoints;
        nameSought_ = false;
        break;
    case Markup::TrackPoint:
        ++counts_.trackPoints;
        nameSought_ = false;
        break;
    case Markup::Name:
        if (nameSought_ && role_ == Role::Input) {
            nameSought_ = false;
            capturing_ = true;
            captureFrom_ = p + found.length;
            name_.clear();
        }
        break;
    case Markup::ElementEnd:
        leaveElement();
        break;
    case Markup::CommentOpens:
    case Markup::CDataOpens:
        section_ = found.what == Markup::CommentOpens ? Section::Comment : Section::CData;
        sectionFrom_ = base_ + static_cast<int64_t>(p + found.length);
        break;
    case Markup::None:
    case Markup::Undecided:
        break;
    }
    return found.length;
}

size_t Checker::tagInSection(size_t p, size_t n, bool more) {
    const Found found = markupAt(std::string_view(data_ + p, n - p), more, true);
    if (found.what == Markup::Undecided) {
        return 0;
    }
    if (found.what != Markup::None) {
        flaw(Flaw::TagInSection, p);
    }
    return found.length;
}

// A ">" in a section: it closes the section after "--" (a comment) or "]]"
// (a CDATA section) that stand after what opened it.
size_t Checker::sectionEnd(size_t p) {
    const char closing = section_ == Section::Comment ? '-' : ']';
    if (base_ + static_cast<int64_t>(p) - 2 >= sectionFrom_ && byteBefore(p, 1) == closing &&
        byteBefore(p, 2) == closing) {
        section_ = Section::None;
    }
    return 1;
}

size_t Checker::ampersand(size_t p, size_t n, bool more) {
    const int64_t length = entityAt(std::string_view(data_ + p, n - p), more);
    if (length < 0) {
        return 0;
    }
    if (length > 0) {
        return static_cast<size_t>(length);
    }
    flaw(Flaw::Ampersand, p);
    replace(p, 1, "&amp;");
    return 1;
}

size_t Checker::highByte(size_t p, size_t n, bool more) {
    const int length = Utf8SequenceLength(std::string_view(data_ + p, n - p), more);
    if (length < 0) {
        return 0;
    }
    if (length > 0) {
        return static_cast<size_t>(length);
    }
    flaw(Flaw::NotUtf8, p);
    replace(p, 1, replacementCharacter);
    return 1;
}

void Checker::flaw(Flaw kind, size_t p) {
    if (role_ != Role::Input) {
        return;
    }
    const auto k = static_cast<size_t>(kind);
    FlawsOfKind& found = flaws_[k];
    if (found.count++ > 0) {
        return;
    }
    found.line = lineAt(p);
    if (!inElement_) {
        return;
    }
    if (nameKnown_) {
        found.holder = name_;
    } else {
        awaiting_[k] = true;
    }
}

// With mending, the byte at p (and n - 1 after it) is passed on as `with`.
void Checker::replace(size_t p, size_t n, std::string_view with) {
    if (!mend_) {
        return;
    }
    if (p > written_) {
        out_->put(data_ + written_, p - written_);
    }
    out_->put(with.data(), with.size());
    written_ = p + n;
    if (role_ == Role::Input) {
        ++mended_;
    }
}

int64_t Checker::lineAt(size_t p) {
    lines_ += lineFeeds(data_ + counted_, p - counted_);
    counted_ = p;
    return lines_ + 1;
}

char Checker::byteBefore(size_t p, size_t back) const {
    return p >= back ? data_[p - back] : tail_[2 - (back - p)];
}

void Checker::enterElement(const char* tag, size_t p) {
    if (role_ != Role::Input) {
        return;
    }
    leaveElement();
    inElement_ = true;
    elementTag_ = tag;
    elementLine_ = lineAt(p);
    nameSought_ = true;
}

Checker::OpenElement Checker::openElement() const {
    if (!inElement_) {
        return {};
    }
    return {elementTag_, elementLine_, nameKnown_ ? name_ : std::string()};
}

void Checker::leaveElement() {
    inElement_ = false;
    nameSought_ = false;
    capturing_ = false;
    nameKnown_ = false;
    name_.clear();
    awaiting_.fill(false);
}

// Where a "<" stands from where the name began up to end, the name ends at
// the first: the bytes looked at leave out most "<".
void Checker::settleCapture(size_t end) {
    if (const void* lt = std::memchr(data_ + captureFrom_, '<', end - captureFrom_)) {
        endCapture(static_cast<size_t>(static_cast<const char*>(lt) - data_));
    }
}

// The element's name ends at p.
void Checker::endCapture(size_t p) {
    capturing_ = false;
    if (p > captureFrom_ && name_.size() < maxNameBytes) {
        name_.append(data_ + captureFrom_, std::min(p - captureFrom_, maxNameBytes));
    }
    name_ = shownName(name_, utf8_, maxNameCharacters);
    nameKnown_ = true;
    for (size_t k = 0; k < flawKinds; ++k) {
        if (awaiting_[k]) {
            flaws_[k].holder = name_;
            awaiting_[k] = false;
        }
    }
}
