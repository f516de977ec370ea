#include "runtime/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The command line as the program reads it on Windows: separators are the
// characters 1 to 32, quotes group and are dropped, a backslash is ordinary.
// Where the system's CommandLineToArgvW reads a line otherwise, the case says so.
struct LineCase {
    const char* what;
    std::string line;
    std::vector<std::string> args;
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << c.what;
}

class SplitCommandLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(SplitCommandLineTest, FollowsTheProgramsRules) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args);
}

using Args = std::vector<std::string>;

INSTANTIATE_TEST_SUITE_P(
    Rules, SplitCommandLineTest,
    ::testing::Values(
        LineCase{"plain", "dortelgpx.exe caches.gpx 1000",
                 Args{"dortelgpx.exe", "caches.gpx", "1000"}},
        LineCase{"runs of blanks, tabs and control characters", "  a.exe \t\x01 b.gpx\r\n 50 ",
                 Args{"a.exe", "b.gpx", "50"}},
        LineCase{"quoted program and argument with blanks",
                 "\"C:\\Program Files\\Dortel GPX\\dortelgpx.exe\" \"C:\\mapy\\moje kešky.gpx\"",
                 Args{"C:\\Program Files\\Dortel GPX\\dortelgpx.exe", "C:\\mapy\\moje kešky.gpx"}},
        LineCase{"touching stretches make one argument", "a x\"y z\"w", Args{"a", "xy zw"}},
        LineCase{"quote left open runs to the end", "a \"b c ", Args{"a", "b c "}},
        // CommandLineToArgvW would read \" as a quote character and keep going.
        LineCase{"backslash before a quote is ordinary", "a \"C:\\dir\\\" 1000",
                 Args{"a", "C:\\dir\\", "1000"}},
        // CommandLineToArgvW reads "" inside quotes as one quote character.
        LineCase{"doubled quote inside quotes closes and reopens", "a \"x\"\"y\"", Args{"a", "xy"}},
        LineCase{"empty argument stays empty for the application to skip", "a \"\" 1000",
                 Args{"a", "", "1000"}},
        LineCase{"UTF-8 bytes pass unchanged", "a žluťoučký\xC2\xA0kůň.gpx",
                 Args{"a", "žluťoučký\xC2\xA0kůň.gpx"}},
        LineCase{"nothing", "", Args{}}));
