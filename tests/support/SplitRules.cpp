#include "support/SplitRules.h"

#include "engine/SplitEngine.h"
#include "support/RecordingReport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

const std::string crlf = "\r\n";
constexpr size_t maxHeldBack = 65536;

// A line of the input: its bytes, where they start in the input, and where
// the input goes on after its line end (the input's size for a last line
// without one).
struct Line {
    std::string text;
    size_t start;
    size_t after;
    bool ended;
};

std::vector<Line> linesOf(const std::string& input) {
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c != '\r' && c != '\n') {
            continue;
        }
        lines.push_back({input.substr(start, i - start), start, i + 1, true});
        start = i + 1 + (c == '\r' && i + 1 < input.size() && input[i + 1] == '\n' ? 1 : 0);
        i = start - 1;
    }
    if (start < input.size()) {
        lines.push_back({input.substr(start), start, input.size(), false});
    }
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where the end tags in the text end, in order.
std::vector<size_t> endTagEnds(const std::string& text) {
    std::vector<size_t> ends;
    for (const char* tag : {"</wpt>", "</rte>", "</trk>"}) {
        for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
            ends.push_back(at + 6);
        }
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

// Where the first start of a waypoint, route or track is in the text, from
// `from` on.
size_t firstStart(const std::string& text, size_t from) {
    for (size_t at = from; at + 4 <= text.size(); ++at) {
        if (text[at] != '<') {
            continue;
        }
        const std::string name = text.substr(at, 4);
        if (name != "<wpt" && name != "<rte" && name != "<trk") {
            continue;
        }
        if (at + 4 == text.size() || isBlank(text[at + 4]) || text[at + 4] == '>') {
            return at;
        }
    }
    return std::string::npos;
}

// Whether a waypoint, route or track starts in the input from `from` on, in
// its first maxHeldBack bytes, or the input goes on past them: then a piece
// ends at what comes before. lineEndFirst tells whether the first of those
// bytes (up to where that is decided) other than blanks is a line end.
bool startFollows(const std::string& input, size_t from, bool& lineEndFirst) {
    bool sawNonBlank = false;
    lineEndFirst = false;
    for (size_t i = from; i < input.size(); ++i) {
        if (i - from == maxHeldBack) {
            return true;
        }
        const char c = input[i];
        if (!sawNonBlank && !isBlank(c)) {
            sawNonBlank = true;
            lineEndFirst = c == '\r' || c == '\n';
        }
        const bool follows = isBlank(c) || c == '>' || c == '\r' || c == '\n';
        if (i - from >= 4 && follows) {
            const std::string name = input.substr(i - 4, 4);
            if (name == "<wpt" || name == "<rte" || name == "<trk") {
                return true;
            }
        }
    }
    return false;
}

// The header as the input's lines build it up.
class Header {
public:
    bool complete() const { return complete_; }
    void add(const std::string& line) {
        if (complete_) {
            return;
        }
        text_ += (started_ ? crlf : "") + line;
        started_ = true;
    }
    // The first start is on this line, after these bytes.
    void completeWith(const std::string& before) {
        if (before.find_first_not_of(" \t") != std::string::npos) {
            add(before);
        }
        complete_ = true;
    }
    const std::string& refresh(const std::string& stamp) {
        text_ = refreshedHeader(text_, stamp);
        return text_;
    }

private:
    std::string text_;
    bool started_ = false;
    bool complete_ = false;
};

// The reference split itself.
class Splitter {
public:
    Splitter(const std::string& input, int64_t limit, const std::string& stamp)
        : input_(input), limit_(limit), stamp_(stamp) {}

    std::vector<std::string> pieces() {
        for (const Line& line : linesOf(input_)) {
            take(line);
        }
        return pieces_;
    }

private:
    enum class Cut { None, AfterTag, AfterLine };

    // One line, and after each cut inside it, the rest of it as the next line
    // (from `from` on); its searched part ends at the same NUL.
    void take(const Line& line) {
        const std::string& text = line.text;
        const std::string searched = text.substr(0, text.find('\0'));
        const std::vector<size_t> tagEnds = endTagEnds(searched);
        for (size_t from = 0;;) {
            size_t tagEnd = 0;
            Cut cut = cutIn(line, tagEnds, from, tagEnd);
            const size_t start = firstStart(searched, from);
            if (!header_.complete() && start != std::string::npos &&
                (cut != Cut::AfterTag || start < tagEnd)) {
                header_.completeWith(text.substr(from, start - from));
            }
            bool lineEndFirst = false;
            if (cut != Cut::None &&
                !startFollows(input_, cut == Cut::AfterTag ? line.start + tagEnd : line.after,
                              lineEndFirst)) {
                cut = Cut::None;
            }
            if (cut == Cut::AfterTag && !lineEndFirst) {
                const std::string part = text.substr(from, tagEnd - from);
                pieces_.back() += part + crlf;
                nextPiece();
                header_.add(part);
                from = tagEnd;
                continue;
            }
            const std::string rest = text.substr(from);
            pieces_.back() += rest + crlf;
            inPiece_ += static_cast<int64_t>(rest.size()) + 2;
            if (cut != Cut::None) {
                nextPiece();
            }
            header_.add(rest);
            return;
        }
    }

    // The first end tag on the line from `from` on that brings the piece to
    // its size.
    Cut cutIn(const Line& line, const std::vector<size_t>& tagEnds, size_t from,
              size_t& tagEnd) const {
        for (const size_t end : tagEnds) {
            if (end <= from) {
                continue;
            }
            tagEnd = end;
            if (inPiece_ + static_cast<int64_t>(end - from) + 2 >= limit_) {
                return Cut::AfterTag;
            }
            const bool blanksOnly = line.text.find_first_not_of(" \t", end) == std::string::npos;
            if (blanksOnly && line.ended &&
                inPiece_ + static_cast<int64_t>(line.text.size() - from) + 2 >= limit_) {
                return Cut::AfterLine;
            }
        }
        return Cut::None;
    }

    void nextPiece() {
        pieces_.back() += crlf + "</gpx>" + crlf;
        pieces_.push_back(header_.refresh(stamp_) + crlf);
        inPiece_ = 0;
    }

    const std::string& input_;
    int64_t limit_;
    const std::string& stamp_;
    std::vector<std::string> pieces_{1};
    Header header_;
    int64_t inPiece_ = 0;
};

} // namespace

std::vector<std::string> expectedPieces(const std::string& input, int64_t limit,
                                        const std::string& stamp) {
    if (static_cast<int64_t>(input.size()) <= limit) {
        return {};
    }
    return Splitter(input, limit, stamp).pieces();
}

std::string checkPieces(const std::string& input, int64_t limit, const std::string& stamp,
                        const std::vector<std::string>& pieces) {
    const std::vector<std::string> expected = expectedPieces(input, limit, stamp);
    for (size_t k = 0; k < std::max(expected.size(), pieces.size()); ++k) {
        const std::string prefix = "piece " + std::to_string(k) + ": ";
        if (k >= pieces.size()) {
            return prefix + "missing, expected " + shown(expected[k]);
        }
        if (k >= expected.size()) {
            return prefix + "not expected, made " + shown(pieces[k]);
        }
        const std::string& want = expected[k];
        const std::string& got = pieces[k];
        if (want == got) {
            continue;
        }
        size_t at = 0;
        while (at < want.size() && at < got.size() && want[at] == got[at]) {
            ++at;
        }
        const size_t from = at > 40 ? at - 40 : 0;
        return prefix + "differs at byte " + std::to_string(at) + " of " +
               std::to_string(got.size()) + " (expected " + std::to_string(want.size()) +
               "): expected " + shown(want.substr(from), 120) + ", made " +
               shown(got.substr(from), 120);
    }
    return "";
}

std::string shown(const std::string& bytes, size_t max) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < max; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 32 || c >= 127 || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (bytes.size() > max) {
        out += "... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return "\"" + out + "\"";
}

std::vector<std::string> inputLines(const std::string& input) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < input.size() && input[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string refreshedHeader(const std::string& header, const std::string& stamp) {
    size_t tag = std::string::npos;
    for (size_t at = 0; at + 9 <= header.size(); ++at) {
        if (header.compare(at, 6, "<time>") == 0) {
            tag = at;
        }
    }
    if (tag == std::string::npos) {
        return header;
    }
    const size_t value = tag + 6;
    const size_t close = header.find("</time>", value);
    if (close != std::string::npos) {
        return header.substr(0, value) + stamp + header.substr(close);
    }
    std::string result = header;
    for (size_t i = 0; i < stamp.size() && value + i < result.size(); ++i) {
        result[value + i] = stamp[i];
    }
    return result;
}

std::string splitAndCheck(const std::string& folder, const std::string& input, int kib) {
    namespace fs = std::filesystem;
    const std::string in = (fs::path(folder) / "in.gpx").string();
    writeFile(in, input);
    std::string fault;
    try {
        RecordingReport report;
        splitFile({in, std::to_string(kib), fixedClock}, report);
    } catch (const std::exception& e) {
        fault = std::string("the run raised: ") + e.what();
    }
    const std::vector<std::string> pieces = listPieces(in);
    if (fault.empty() && filesIn(folder) != pieces.size() + 1) {
        fault = "the folder holds files other than the input and its numbered pieces";
    }
    if (fault.empty() && readFile(in) != input) {
        fault = "the input was changed";
    }
    if (fault.empty()) {
        fault = checkPieces(input, int64_t{kib} * 1024, fixedStamp, pieces);
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::remove_all(entry.path());
    }
    return fault;
}

FuzzCase fuzzCase(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {1, {}};
    }
    return {1 + data[0] % 8, std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
}
