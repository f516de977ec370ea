/*
 * Runs the built program with various arguments and checks what a caller can observe: exit status,
 * standard output, standard error and the files left on disk. Tests work in the fixture's
 * temporary directory, so the inputs they write and the pieces made beside them stay apart from
 * the test data. Expected texts are the program's Czech messages and have to change together with
 * them.
 */
#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

// The real program as a process, without a display (console mode).
namespace {

class CommandLineTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }
    TempDir dir;
};

TEST_F(CommandLineTest, VersionAndHelp) {
    const auto version = runProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "dortelgpx 0.0.0.2\n");
    const auto help = runProgram({"--help"}, RunOptions().with("DISPLAY", ""));
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("použití: dortelgpx"), std::string::npos) << help.out;
    // The blank after "--join" matters: without it the search would also be met by "--join-name".
    for (const char* option :
         {"--size KB", "--output SLOŽKA", "--join ", "--join-name JMÉNO", "--skip-duplicates"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

TEST_F(CommandLineTest, OptionsGoBeforeOrAfterTheFile) {
    std::filesystem::create_directory(path("out"));
    writeFile(path("c.gpx"), readFile(TEST_DATA_DIR "/caches.gpx"));
    // The size given later wins: 1 KiB gives three pieces.
    const auto result = runProgram({"--size=7", path("c.gpx"), "1", "--output", path("out")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Nastavení : výstupní složka " + path("out") + "\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(listPieces(path("out/c.gpx")).size(), 3u);
    // The output folder replaces the input's own folder, so no first piece may appear beside the
    // input.
    EXPECT_FALSE(std::filesystem::exists(path("c000.gpx")));
}

TEST_F(CommandLineTest, SplitsAndEndsWithStatus0) {
    writeFile(path("my caches.gpx"), readFile(TEST_DATA_DIR "/caches.gpx"));
    const auto result = runProgram({path("my caches.gpx"), "1"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(lastLine(result.out), "Hotovo ...");
    EXPECT_NE(result.out.find("Zvolen soubor : " + path("my caches.gpx") + "\n"),
              std::string::npos);
    // Later pieces start with the header repeated from the input, so the XML declaration must open
    // all three.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(readFile(path("my caches00" + std::to_string(i) + ".gpx")).substr(0, 5), "<?xml");
    }
}

TEST_F(CommandLineTest, WithoutDisplayItRunsInTheConsole) {
    // 13 bytes, far below the piece size: nothing is cut, yet that counts as success with status
    // 0.
    writeFile(path("a.gpx"), "<gpx>\n</gpx>\n");
    const auto result = runProgram(
        {path("a.gpx")},
        RunOptions().with("QT_QPA_PLATFORM", "").with("DISPLAY", "").with("WAYLAND_DISPLAY", ""));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(lastLine(result.out),
              "Soubor a.gpx je menší, než požadovaná velikost, není co krájet :-)");
}

TEST_F(CommandLineTest, StatusTellsWhatWentWrong) {
    // Status 2 goes with a command line that is refused, status 1 with a run that fails later,
    // such as on a missing input or a size that is no number.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // a part of standard error
    };
    // 5 + 4995 = 5000 bytes, more than the 1 KiB asked for below, so the run gets past the
    // "nothing to cut" exit. With size "0" the file is still larger than the limit, which lets the
    // zero size reach its own error.
    writeFile(path("b.gpx"), "<gpx>" + std::string(4995, 'b'));
    const std::vector<Case> cases = {
        {{}, 2, "použití: dortelgpx"},
        {{path("b.txt")}, 2, "Soubor : " + path("b.txt") + " nemá příponu .gpx"},
        {{path("missing.gpx")}, 1, path("missing.gpx")},
        {{path("b.gpx"), "pět"}, 1, "pět"},
        {{path("b.gpx"), "0"}, 1, "0 kb"},
        {{path("b.gpx"), "--bogus"}, 2, "Neznámý přepínač : --bogus"},
        {{"--size", "5 MB", path("b.gpx")}, 2, "přepínače --size : „5 MB“"},
        {{path("b.gpx"), "1", "--output", path("none")}, 1, "„" + path("none") + "“"},
    };
    for (const Case& c : cases) {
        // back() on an empty vector is undefined, so the case without arguments needs its own
        // label.
        SCOPED_TRACE(c.args.empty() ? std::string("no arguments") : c.args.back());
        const auto result = runProgram(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
    }
    // Checked once after all cases: the failures with b.gpx must come before a first piece is
    // created beside it.
    EXPECT_FALSE(std::filesystem::exists(path("b000.gpx")));
}

TEST_F(CommandLineTest, WithoutArgumentsItGreetsAndPrompts) {
    const auto result = runProgram({});
    EXPECT_EQ(result.status, 2);
    // rfind() with position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the version line open.
    EXPECT_EQ(result.out.rfind("\nver : 0.002 / ", 0), 0u) << result.out;
    EXPECT_EQ(lastLine(result.out), "Zvol GPX soubor který chceš rozdělit na menší části");
}

} // namespace
