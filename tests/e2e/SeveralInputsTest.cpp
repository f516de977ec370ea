/*
 * Runs the program with several inputs at once and holds the result against runs with a single
 * input or against counted pieces. The tests write their inputs into a temporary folder, run the
 * program, then read the log, the exit status and the pieces lying beside the inputs. Together
 * they fix what belongs to one input (its lines and pieces) and what belongs to the whole run: the
 * size, the summary line, the exit status and the warning about the number of files.
 */
#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

// Several inputs on one command line, each split as a run of its own would
// split it.
namespace {

class SeveralInputsTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }
    // Copies the real files into folder under their own names.
    void copyInto(const std::string& folder, const std::vector<std::string>& names) const {
        std::filesystem::create_directories(path(folder));
        for (const std::string& name : names) {
            writeFile(path(folder + "/" + name), readFile(REALWORLD_DIR "/" + name));
        }
    }
    // What a run logged from its first input on (the greeting left out).
    static std::string fromFirstInput(const std::string& out) {
        // The text must be in the log: otherwise find gives npos and substr throws.
        return out.substr(out.find("Zvolen soubor"));
    }
    TempDir dir;
};

TEST_F(SeveralInputsTest, EachInputGivesThePiecesAndLinesOfARunOfItsOwn) {
    const std::vector<std::string> names = {"6004539_HomeZone.gpx", "6004539_HomeZone-wpts.gpx",
                                            "challenge.gpx"};
    // Two folders with the same file names, each used as the working folder of its runs, let the
    // inputs be given by bare name. The logs then hold no differing paths and the pieces of one
    // run do not cover those of the other.
    copyInto("one", names);
    copyInto("all", names);
    // The size stands between the inputs.
    const auto all = runProgram({names[0], names[1], "20", names[2]}, RunOptions().in(path("all")));
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err, "");
    int pieces = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const auto one = runProgram({name, "20"}, RunOptions().in(path("one")));
        ASSERT_EQ(one.status, 0) << one.err;
        // The log of the single run must stand in the common one unbroken, followed by one more
        // line break.
        EXPECT_NE(all.out.find(fromFirstInput(one.out) + "\n"), std::string::npos) << all.out;
        const auto expected = listPiecesAtFixedTime(path("one/" + name));
        EXPECT_EQ(listPiecesAtFixedTime(path("all/" + name)), expected);
        pieces += static_cast<int>(expected.size());
    }
    // More than three pieces from three inputs means that at least one was really cut, so the
    // comparison is not only of files left whole.
    EXPECT_GT(pieces, 3);
    EXPECT_EQ(lastLine(all.out), "Rozděleno vstupů : 3, s chybou : 0, vytvořeno souborů celkem : " +
                                     std::to_string(pieces));
}

TEST_F(SeveralInputsTest, AFailedInputIsNamedAndTheOthersAreStillSplit) {
    writeFile(path("a.gpx"), gpxFixture(40));
    writeFile(path("c.gpx"), gpxFixture(40));
    // The missing file stands in the middle, so the pieces of c.gpx prove that the run went on
    // after the failure.
    const auto result = runProgram({path("a.gpx"), path("missing.gpx"), path("c.gpx"), "2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("CHYBA: Soubor nelze otevřít „" + path("missing.gpx") + "“"),
              std::string::npos)
        << result.out;
    // Both good inputs have the same content and so give the same number of pieces, which is why
    // the summary must say 2 * made.
    const size_t made = pieceNames(path("a.gpx")).size();
    EXPECT_GT(made, 1u);
    EXPECT_EQ(pieceNames(path("c.gpx")).size(), made);
    EXPECT_EQ(lastLine(result.out),
              "Rozděleno vstupů : 2, s chybou : 1 („" + path("missing.gpx") +
                  "“), vytvořeno souborů celkem : " + std::to_string(2 * made));
    EXPECT_NE(result.err.find("Nepodařilo se rozdělit : „" + path("missing.gpx") + "“"),
              std::string::npos)
        << result.err;
}

TEST_F(SeveralInputsTest, TheSizeIsCheckedOnceBeforeTheFirstInput) {
    writeFile(path("a.gpx"), gpxFixture(40));
    writeFile(path("b.gpx"), gpxFixture(40));
    // One size that is no number, one negative and one zero. A bare "0" could match a digit
    // elsewhere in the message, so for zero the test looks for "0 kb".
    for (const std::string size : {"pět", "-1", "0"}) {
        SCOPED_TRACE(size);
        const auto result = runProgram({path("a.gpx"), path("b.gpx"), size});
        EXPECT_EQ(result.status, 1);
        // No input was even announced, so the size was refused before any splitting began.
        EXPECT_EQ(result.out.find("Zvolen soubor"), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(size == "0" ? "0 kb" : size), std::string::npos) << result.err;
        EXPECT_FALSE(fileExists(path("a000.gpx")));
    }
}

TEST_F(SeveralInputsTest, TheReceiversFileLimitIsWarnedOfOnceForAllPieces) {
    // Each input alone makes fewer than 200 pieces; both together more.
    writeFile(path("a.gpx"), gpxFixture(600));
    writeFile(path("b.gpx"), gpxFixture(600));
    const std::string warning = "VAROVÁNÍ: Oregon 550 umí zpracovat max 200 GPX souborů !!!";
    const auto one = runProgram({path("a.gpx"), "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out.find(warning), std::string::npos);
    const size_t made = pieceNames(path("a.gpx")).size();
    // These two bounds keep the test meaningful: made must lie between 101 and 200. With 150, for
    // example, one input stays under the limit and two give 300.
    ASSERT_GT(2 * made, 200u);
    ASSERT_LE(made, 200u);
    const auto both = runProgram({path("a.gpx"), path("b.gpx"), "1"});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(lastLine(both.out), warning);
    // The first and the last place found are the same, so the warning is there once.
    EXPECT_EQ(both.out.find(warning), both.out.rfind(warning));
}

} // namespace
