// Inputs at the edges: empty and header-only files, one huge line, sizes at
// the edges of the size field's rules, awkward paths. Where the command line
// matters they go through the real program.

#include "support/EngineTest.h"
#include "support/RunProgram.h"
#include "support/SplitRules.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const std::string header = gpxHeader();

class EdgeInputTest : public EngineTest {
protected:
    // Runs the program on folder/name with the size; the folder is made anew.
    RunResult runOn(const std::string& name, const std::string& input, const std::string& size) {
        fs::remove_all(folder);
        fs::create_directory(folder);
        writeFile(folder + "/" + name, input);
        // A name that begins with "--" would be an option: it follows "--".
        if (name.starts_with("--")) {
            return runProgram({"--", name, size}, RunOptions().in(folder));
        }
        return runProgram({name, size}, RunOptions().in(folder));
    }
    // The pieces the program made of folder/name, at the fixed time.
    std::vector<std::string> piecesOf(const std::string& name) const {
        return listPiecesAtFixedTime(folder + "/" + name);
    }
    const std::string folder = path("run");
};

// What is too small to cut, or has no waypoint, is still handled whole.
TEST_F(EdgeInputTest, EmptyAndHeaderOnlyFiles) {
    struct Case {
        const char* name;
        std::string input;
        bool pieces;
    };
    std::string longHeader = header;
    for (int i = 0; i < 40; ++i) {
        longHeader += "<desc>" + std::string(60, 'h') + "</desc>\n"; // LF line ends
    }
    for (const Case& c : {Case{"empty", "", false}, Case{"header", header + "</gpx>", false},
                          Case{"long header", longHeader + "</gpx>", true}}) {
        SCOPED_TRACE(c.name);
        const RunResult run = runOn("in.gpx", c.input, "1");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(folder + "/in.gpx"), c.input);
        if (c.pieces) {
            EXPECT_EQ(checkPieces(c.input, 1024, fixedStamp, piecesOf("in.gpx")), "");
            EXPECT_EQ(filesIn(folder), 2u);
        } else {
            EXPECT_NE(run.out.find("je menší, než požadovaná velikost"), std::string::npos)
                << run.out;
            EXPECT_EQ(filesIn(folder), 1u);
        }
    }
}

// A line of 20 MB is streamed into the pieces, with or without waypoint tags.
TEST_F(EdgeInputTest, OneVeryLongLine) {
    const std::string body(20 << 20, 'x');
    const std::string waypointLine =
        "<gpx><wpt lat=\"1\" lon=\"2\"><desc>" + body + "</desc></wpt>";
    fs::create_directory(folder);
    for (const std::string& input : {waypointLine, waypointLine + "\r\n</gpx>\r\n"}) {
        SCOPED_TRACE(shown(input.substr(input.size() - 20)));
        EXPECT_EQ(splitAndCheck(folder, input, 1), "");
    }
    // Without a waypoint, route or track the line is the header, which is
    // held only up to 16 MiB.
    EXPECT_NE(splitAndCheck(folder, "<gpx>" + body, 1).find("je delší než 16 MiB"),
              std::string::npos);
}

// The size field's text at the edges of its rules: values whose bytes do not
// fit in 32 bits are not wrapped, negative ones and text that is no whole
// number end the run with an error that names the text, and nothing is made.
TEST_F(EdgeInputTest, SizesAtTheEdgesOfTheFieldsRules) {
    struct Case {
        const char* size;
        int status;
        bool pieces;
    };
    const std::string input = gpxFixture(30);
    for (const Case& c :
         {Case{"2147483647", 0, false}, Case{"$7FFFFFFF", 0, false}, Case{"-2147483648", 1, false},
          Case{"$80000000", 1, false}, Case{"0x", 1, false}, Case{"+", 1, false},
          Case{"5 ", 1, false}, Case{"0", 1, false}, Case{" 5", 0, true}}) {
        SCOPED_TRACE(std::string("size \"") + c.size + "\"");
        const RunResult run = runOn("in.gpx", input, c.size);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        EXPECT_EQ(readFile(folder + "/in.gpx"), input);
        if (c.pieces) {
            EXPECT_EQ(checkPieces(input, 5 * 1024, fixedStamp, piecesOf("in.gpx")), "");
        } else {
            EXPECT_EQ(filesIn(folder), 1u);
        }
        if (c.status == 1) {
            const std::string named =
                c.size == std::string("0") ? "nesmí být 0 kb" : std::string("„") + c.size + "“";
            EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
        } else if (!c.pieces) {
            EXPECT_NE(run.out.find("je menší"), std::string::npos) << run.out;
        }
    }
}

// File names are bytes: blanks, quotes, a newline, bytes that are not UTF-8
// and leading dashes (after "--" where they make an option's) reach the
// pieces' names unchanged.
TEST_F(EdgeInputTest, AwkwardPathsAreSplitBesideTheInput) {
    const std::string input = gpxFixture(20);
    for (const std::string stem : {"a b", "q\"uo'te", "new\nline", "caf\xe9", "-dash", "--x"}) {
        SCOPED_TRACE(shown(stem));
        const RunResult run = runOn(stem + ".gpx", input, "1");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(readFile(folder + "/" + stem + ".gpx"), input);
        const auto pieces = piecesOf(stem + ".gpx");
        EXPECT_EQ(checkPieces(input, 1024, fixedStamp, pieces), "");
        EXPECT_EQ(filesIn(folder), pieces.size() + 1);
    }
}

// A path longer than 259 bytes is split like any other; a piece name longer
// than the system allows for one name ends the run with an error naming it.
TEST_F(EdgeInputTest, LongPaths) {
    const std::string input = gpxFixture(20);
    const std::string deep = folder + "/" + std::string(100, 'a') + "/" + std::string(100, 'b') +
                             "/" + std::string(100, 'c');
    fs::create_directories(deep);
    writeFile(deep + "/in.gpx", input);
    ASSERT_GT((deep + "/in.gpx").size(), 259u);
    RunResult run = runProgram({deep + "/in.gpx", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(checkPieces(input, 1024, fixedStamp, listPiecesAtFixedTime(deep + "/in.gpx")), "");

    const std::string stem(251, 'n'); // the input's name has 255 bytes, a piece's 258
    run = runOn(stem + ".gpx", input, "1");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(stem + "000.gpx"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(strerror(ENAMETOOLONG)), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder + "/" + stem + ".gpx"), input);
    EXPECT_EQ(filesIn(folder), 1u);
}

} // namespace
