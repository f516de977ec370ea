#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a piece holds: waypoints, routes and tracks (a part of a route or
// track counts as one), and the points of routes and tracks.
struct PieceCounts {
    int64_t waypoints = 0;
    int64_t routes = 0;
    int64_t tracks = 0;
    int64_t routePoints = 0;
    int64_t trackPoints = 0;

    PieceCounts& operator+=(const PieceCounts& other);
};

// The bytes for which a receiver drops a whole file, by kind.
enum class Flaw {
    Control,      // a C0 control character other than tab, CR and LF
    Ampersand,    // an "&" outside comments and CDATA sections that begins
                  // none of XML's five entities and no character reference
    NotUtf8,      // a byte of no UTF-8 sequence, in a file that is UTF-8
    TagInSection, // a start or end tag of a waypoint, route or track in a
                  // comment or CDATA section (legal, but some receivers
                  // stumble on it)
};
inline constexpr size_t flawKinds = 4;

struct FlawsOfKind {
    int64_t count = 0;
    // The first one's line (from 1), and the name of the waypoint, route or
    // track that holds it (empty: none holds it, or it has no name).
    int64_t line = 0;
    std::string holder;
};

// Where the checker passes the bytes it mended on to.
class ByteSink {
public:
    virtual void put(const char* bytes, size_t n) = 0;

protected:
    ~ByteSink() = default;
};

// Whether a file that begins with these bytes is UTF-8: its XML declaration
// says so, or it has none or one without an encoding.
bool readsAsUtf8(std::string_view fileStart);

// The checker: looks once at every byte that goes from the input into the
// pieces, in their order. It counts what each piece holds (the starts of
// waypoints, routes, tracks and points) and the flaws by kind, each kind's
// first with its line and the name of what holds it. Asked to mend, it
// passes the bytes on with a control character made a space, a bare "&"
// made "&amp;" and a byte of no UTF-8 sequence made U+FFFD; tags in comments
// and CDATA sections stay as they are.
//
// In a copy (bytes of the input written again: the header of a later piece,
// the start of a track's next part) it counts and mends but finds no flaw.
class Checker {
public:
    enum class Role { Input, Copy };
    Checker(bool utf8, bool mend, Role role = Role::Input)
        : utf8_(utf8), mend_(mend), role_(role) {}

    // Before the first bytes: whether the input is UTF-8.
    void setUtf8(bool utf8) { utf8_ = utf8; }

    // Bytes within lines: where a "\n" stands a line ends (with the CR before
    // it, if any). With mending, the bytes are passed on to out, the last few
    // perhaps only with the next call; without, out is not used.
    void take(const char* bytes, size_t n, ByteSink* out);
    // The current line ends (where not ofInput, a line end is put in that the
    // input does not have: the lines are counted as before); the line end is
    // not passed on.
    void lineEnd(ByteSink* out, bool ofInput = true);
    // No more bytes come: what is held is decided and passed on.
    void finish(ByteSink* out);

    // What the bytes held since the last call.
    PieceCounts takeCounts();
    const std::array<FlawsOfKind, flawKinds>& flaws() const { return flaws_; }
    // How many bytes of the input were mended.
    int64_t mended() const { return mended_; }

    // The waypoint, route or track the bytes so far end in: its tag ("wpt",
    // "rte", "trk"; empty: none), the line of its start, and its name (empty
    // where it has none so far).
    struct OpenElement {
        std::string tag;
        int64_t line = 0;
        std::string name;
    };
    OpenElement openElement() const;

private:
    enum class Section { None, Comment, CData };

    void resolveCarry(ByteSink* out);
    size_t takeCarried(const char* bytes, size_t n, ByteSink* out);
    void keepCarry(const char* bytes, size_t from, size_t n);
    size_t scan(const char* data, size_t from, size_t n, size_t eventsBefore, bool more,
                ByteSink* out);
    size_t handle(size_t p, size_t n, bool more);
    size_t tag(size_t p, size_t n, bool more);
    size_t tagInSection(size_t p, size_t n, bool more);
    size_t sectionEnd(size_t p);
    size_t ampersand(size_t p, size_t n, bool more);
    size_t highByte(size_t p, size_t n, bool more);
    void flaw(Flaw kind, size_t p);
    void replace(size_t p, size_t n, std::string_view with);
    int64_t lineAt(size_t p);
    char byteBefore(size_t p, size_t back) const;
    void enterElement(const char* tag, size_t p);
    void leaveElement();
    void settleCapture(size_t end);
    void endCapture(size_t p);

    bool utf8_;
    const bool mend_;
    const Role role_;

    PieceCounts counts_;
    std::array<FlawsOfKind, flawKinds> flaws_;
    int64_t mended_ = 0;

    // The data being scanned, what of it is passed on, counted for lines
    // and captured for a name, and its offset in the input.
    const char* data_ = nullptr;
    ByteSink* out_ = nullptr;
    size_t written_ = 0;
    size_t counted_ = 0;
    size_t captureFrom_ = 0;
    int64_t base_ = 0;
    int64_t next_ = 0;
    // Complete lines before data_[counted_].
    int64_t lines_ = 0;
    // The bytes of something not yet decided at the end of the last bytes
    // (a tag, an entity, a UTF-8 sequence), and the two bytes before it.
    std::string carry_;
    std::string buffer_;
    char tail_[2] = {'\n', '\n'};

    Section section_ = Section::None;
    // Where the section's closing bytes may begin, in the input.
    int64_t sectionFrom_ = 0;

    // The waypoint, route or track being read, its name (once its first
    // <name> has ended) and the kinds whose first flaw waits for the name.
    bool inElement_ = false;
    const char* elementTag_ = "";
    int64_t elementLine_ = 0;
    bool nameSought_ = false;
    bool capturing_ = false;
    bool nameKnown_ = false;
    std::string name_;
    std::array<bool, flawKinds> awaiting_{};
};
