#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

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
    // "run-time: 0.000123 s, pumps: 3, longest wait: 0.4 ms, pumping: 0.1 ms"
    double seconds = -1, wait = -1, pumping = -1;
    long long pumps = -1;
    int end = 0;
    EXPECT_EQ(std::sscanf(reported.err.c_str(),
                          "run-time: %lf s, pumps: %lld, longest wait: %lf ms, pumping: %lf ms\n%n",
                          &seconds, &pumps, &wait, &pumping, &end),
              4)
        << reported.err;
    EXPECT_EQ(static_cast<size_t>(end), reported.err.size()) << reported.err;
    EXPECT_GE(seconds, 0.0);
    EXPECT_GE(pumps, 0);
    EXPECT_EQ(reported.err.find(" s,") - reported.err.find('.'), 7u) << "microseconds";
}

} // namespace
