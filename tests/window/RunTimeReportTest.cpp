#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>

// Asked by the environment, the program reports how long the split run took
// on standard error, and changes nothing else.
namespace {

TEST(RunTimeReportTest, OnlyStandardErrorDiffers) {
    const TempDir dir;
    const std::string input = dir.file("caches.gpx");
    writeFile(input, readFile(TEST_DATA_DIR "/caches.gpx"));
    const auto plain = runProgram({input, "1"});
    const std::string firstPiece = readFile(dir.file("caches000.gpx"));
    const auto reported =
        runProgram({input, "1"}, RunOptions().with("DORTELGPX_REPORT_RUN_TIME", "1"));

    EXPECT_EQ(plain.err, "");
    EXPECT_EQ(reported.status, plain.status);
    EXPECT_EQ(reported.out, plain.out);
    EXPECT_EQ(readFile(dir.file("caches000.gpx")), firstPiece);
    EXPECT_TRUE(std::regex_match(
        reported.err,
        std::regex("run-time: [0-9]+\\.[0-9]{6} s, pumps: [0-9]+, longest wait: [0-9.]+ ms, "
                   "pumping: [0-9.]+ ms\n")))
        << reported.err;
}

} // namespace
