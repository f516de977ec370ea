#include "support/SplitRules.h"

#include "split/engine/SplitEngine.h"
#include "support/RecordingReport.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <filesystem>

namespace {

const std::string crlf = "\r\n";
const std::string closing = "\r\n</gpx>\r\n";

std::string beforeNul(const std::string& line) {
    return line.substr(0, line.find('\0'));
}

bool closesWaypoint(const std::string& line) {
    return beforeNul(line).find("</wpt>") != std::string::npos;
}

bool opensWaypoint(const std::string& line) {
    const std::string text = beforeNul(line);
    for (size_t at = 0; at + 4 <= text.size(); ++at) {
        if (text.compare(at, 4, "<wpt") == 0 &&
            (at + 4 == text.size() || text[at + 4] == ' ' || text[at + 4] == '\t')) {
            return true;
        }
    }
    return false;
}

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The header as the input's lines build it up: lines are joined until the
// first waypoint start; a piece change refreshes what has been joined so far.
class Header {
public:
    void add(const std::string& line) {
        if (complete_) {
            return;
        }
        if (opensWaypoint(line)) {
            complete_ = true;
            return;
        }
        if (started_) {
            text_ += crlf;
        }
        text_ += line;
        started_ = true;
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

std::string piece(size_t index) {
    return "piece " + std::to_string(index) + ": ";
}

} // namespace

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
    if (close != std::string::npos && close - value <= stamp.size()) {
        return header.substr(0, value) + stamp + header.substr(close);
    }
    std::string result = header;
    for (size_t i = 0; i < stamp.size() && value + i < result.size(); ++i) {
        result[value + i] = stamp[i];
    }
    return result;
}

std::string checkPieces(const std::string& input, int64_t limit, const std::string& stamp,
                        const std::vector<std::string>& pieces) {
    if (static_cast<int64_t>(input.size()) <= limit) {
        return pieces.empty() ? "" : "an input no larger than the limit gave pieces";
    }
    if (pieces.empty()) {
        return "an input larger than the limit gave no piece";
    }
    const std::vector<std::string> lines = inputLines(input);
    Header header;
    std::string nextHeader; // what the next piece opens with
    size_t next = 0;        // the input line the next piece line must be
    for (size_t k = 0; k < pieces.size(); ++k) {
        const bool last = k + 1 == pieces.size();
        std::string body = pieces[k];
        if (k > 0) {
            if (!startsWith(body, nextHeader + crlf)) {
                return piece(k) + "does not open with the header " + shown(nextHeader + crlf) +
                       " but " + shown(body);
            }
            body.erase(0, nextHeader.size() + crlf.size());
        }
        if (!last) {
            if (!endsWith(body, closing)) {
                return piece(k) + "does not end with an empty line and </gpx>: " +
                       shown(body.substr(body.size() > 40 ? body.size() - 40 : 0));
            }
            body.erase(body.size() - closing.size());
        }
        int64_t counted = 0;
        bool closed = false;
        for (size_t at = 0; at < body.size();) {
            const size_t end = body.find(crlf, at);
            if (end == std::string::npos) {
                return piece(k) +
                       "ends with bytes that are no whole line: " + shown(body.substr(at));
            }
            const std::string line = body.substr(at, end - at);
            at = end + crlf.size();
            if (closed) {
                return piece(k) + "goes on after input line " + std::to_string(next - 1) +
                       ", which brings it to the limit and closes a waypoint";
            }
            if (next >= lines.size()) {
                return piece(k) + "holds a line the input does not have: " + shown(line);
            }
            if (line != lines[next]) {
                return piece(k) + "line " + std::to_string(next) + " of the input is " +
                       shown(lines[next]) + " but the piece holds " + shown(line);
            }
            counted += static_cast<int64_t>(line.size()) + 2;
            closed = counted >= limit && closesWaypoint(line);
            if (closed) {
                // The piece changes before the closing line joins the header.
                nextHeader = header.refresh(stamp);
            }
            header.add(line);
            ++next;
        }
        if (!last && !closed) {
            return piece(k) + "is closed after input line " + std::to_string(next) +
                   ", although no line closing a waypoint brought it to the limit";
        }
        if (last && closed) {
            return piece(k) + "is the last, but input line " + std::to_string(next - 1) +
                   " closes it and no further piece follows";
        }
    }
    if (next != lines.size()) {
        return "the input's lines from line " + std::to_string(next) + " of " +
               std::to_string(lines.size()) + " are in no piece: " + shown(lines[next]);
    }
    return "";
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
