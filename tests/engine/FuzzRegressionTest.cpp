// Replays the kept fuzz inputs (tests/data/fuzz/: inputs the fuzz target once
// broke the split with, and the corner cases its seed corpus starts from)
// through the same check as the fuzz target.

#include "support/EngineTest.h"
#include "support/SplitRules.h"

#include <filesystem>

namespace {

using FuzzRegressionTest = EngineTest;

TEST_F(FuzzRegressionTest, KeptInputsSplitRight) {
    namespace fs = std::filesystem;
    const std::string folder = path("run");
    fs::create_directory(folder);
    size_t replayed = 0;
    for (const auto& entry : fs::directory_iterator(TEST_DATA_DIR "/fuzz")) {
        const std::string bytes = readFile(entry.path().string());
        const FuzzCase c = fuzzCase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(splitAndCheck(folder, c.input, c.limits), "") << entry.path().filename();
        ++replayed;
    }
    EXPECT_GT(replayed, 0u) << "no kept fuzz inputs in " TEST_DATA_DIR "/fuzz";
}

} // namespace
