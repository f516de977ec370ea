// The split copies runs of lines many at a time. Whatever the line ends, the
// pieces must be exactly those the rules give for a plain line-by-line split
// (checkPieces).

#include "support/EngineTest.h"
#include "support/SplitRules.h"

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

constexpr size_t block = 65536;
constexpr size_t limit7KiB = 7 * 1024;

// A geocaching-like input whose line ends are taken from eols in turn at
// random; with odd set, some lines hold NUL bytes, "</wpt>" after a NUL, or
// are longer than a block.
class InputMaker {
public:
    InputMaker(std::vector<std::string> eols, bool odd, unsigned seed)
        : eols_(std::move(eols)), odd_(odd), random_(seed) {}

    std::string header() {
        return line("<?xml version=\"1.0\" encoding=\"utf-8\"?>") +
               line("<gpx version=\"1.0\" creator=\"test\"") +
               line("  xmlns=\"http://www.topografix.com/GPX/1/0\">") +
               line("  <time>2011-09-03T08:59:20.6622411Z</time>");
    }

    std::string waypoint() {
        const int n = number_++;
        std::string text = line(n % 7 == 3 ? "  <wpt lon=\"14.4\" lat=\"50.1\">"
                                           : "  <wpt lat=\"50.1\" lon=\"14.4\">") +
                           line("    <name>GC" + std::to_string(1000 + n) + "</name>");
        const int descriptions = pick(1, 12);
        for (int i = 0; i < descriptions; ++i) {
            text += line("    <desc>Keška u staré lípy, přes louku k vyhlídce " +
                         std::string(static_cast<size_t>(pick(0, 120)), 'x') + "</desc>");
        }
        if (odd_ && pick(0, 9) == 0) {
            text += line("    <cmt>NUL\0 uvnitř</cmt>"s);
            text += line("    <cmt>\0</wpt></cmt>"s);
        }
        if (odd_ && pick(0, 60) == 0) {
            text += line("    <desc>" +
                         std::string(block + static_cast<size_t>(pick(0, block)), 'd') + "</desc>");
        }
        return text + line("  </wpt>");
    }

    // Waypoints up to about size bytes.
    std::string waypoints(size_t size) {
        std::string text;
        while (text.size() < size) {
            text += waypoint();
        }
        return text;
    }

    std::string line(const std::string& text) {
        return text + eols_[static_cast<size_t>(pick(0, static_cast<int>(eols_.size()) - 1))];
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::vector<std::string> eols_;
    bool odd_;
    std::mt19937 random_;
    int number_ = 0;
};

// A comment line padded so that its line end begins at offset at.
std::string paddedUpTo(const std::string& before, size_t at) {
    const std::string open = "<!--";
    const std::string close = "-->";
    return open + std::string(at - before.size() - open.size() - close.size(), '-') + close;
}

struct Case {
    const char* name;
    std::string input;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    const auto plain = [&](const char* name, std::vector<std::string> eols, bool odd, unsigned seed,
                           bool finalEol = true) {
        InputMaker maker(std::move(eols), odd, seed);
        std::string input = maker.header() + maker.waypoints(400000);
        input += finalEol ? maker.line("</gpx>") : "</gpx>";
        all.push_back({name, input});
    };
    plain("CR LF", {"\r\n"}, false, 1);
    plain("LF", {"\n"}, false, 2);
    plain("CR", {"\r"}, false, 3);
    plain("mixed", {"\r\n", "\n", "\r", "\r\r\n"}, false, 4);
    plain("mostly CR LF with a few lone LF and CR", {"\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r"},
          false, 5);
    plain("CR LF with NULs and long lines", {"\r\n"}, true, 6);
    plain("LF with NULs and long lines", {"\n"}, true, 7);
    plain("CR LF without a last line end", {"\r\n"}, false, 8, false);

    // Line ends at the end of the first block: the header is complete by
    // then, so the lines around it can be copied many at a time.
    const std::vector<std::pair<const char*, std::string>> boundaries = {
        {"CR LF split by the block end", "\r\n"},
        {"lone CR last in a block", "\r"},
        {"lone LF last in a block", "\n"},
        {"CR CR LF split by the block end", "\r\r\n"},
    };
    for (const auto& [name, eol] : boundaries) {
        // The line end begins one byte before, at or one byte after the last
        // byte of the block.
        for (const size_t at : {block - 2, block - 1, block}) {
            InputMaker maker({"\r\n"}, false, 9);
            std::string input = maker.header() + maker.waypoints(20000);
            input += paddedUpTo(input, at) + eol;
            input += maker.waypoints(300000) + maker.line("</gpx>");
            all.push_back({name, input});
        }
    }
    // The first piece's counted bytes reach a waypoint's end one byte short
    // of the limit, exactly at it, or one byte past it.
    const auto countedBytes = [](const std::string& text) {
        size_t bytes = 0;
        for (const std::string& line : inputLines(text)) {
            bytes += line.size() + 2;
        }
        return bytes;
    };
    for (const std::string eol : {"\r\n", "\n"}) {
        for (const size_t reached : {limit7KiB - 1, limit7KiB, limit7KiB + 1}) {
            InputMaker maker({eol}, false, 10);
            const std::string head = maker.header() + maker.waypoints(3000);
            const std::string last = maker.waypoint();
            const size_t padLine = reached - countedBytes(head) - countedBytes(last) - 2;
            std::string input = head + "<!--" + std::string(padLine - 7, '-') + "-->" + eol + last;
            input += maker.waypoints(300000) + maker.line("</gpx>");
            all.push_back({eol == "\n" ? "LF, limit reached at a waypoint's end"
                                       : "CR LF, limit reached at a waypoint's end",
                           input});
        }
    }
    return all;
}

using LineCopyTest = EngineTest;

TEST_F(LineCopyTest, PiecesAreThoseOfALineByLineSplit) {
    for (const Case& c : cases()) {
        for (const int limitKiB : {1, 7, 64, 150}) {
            SCOPED_TRACE(std::string(c.name) + ", limit " + std::to_string(limitKiB) + " KiB");
            reset();
            const auto pieces = split(c.input, std::to_string(limitKiB));
            ASSERT_EQ(errorText(), "");
            ASSERT_GT(pieces.size(), 1u);
            ASSERT_EQ(checkPieces(c.input, int64_t{limitKiB} * 1024, fixedStamp, pieces), "");
            EXPECT_EQ(runLog().back(), "Hotovo ...");
            removePieces(path("in.gpx"));
        }
    }
}

} // namespace
