// Faults around a run: each ends in an error naming the file and the reason,
// status 1 in console mode, the input unchanged and every piece finished
// before the fault complete.

#include "split/engine/SplitEngine.h"
#include "support/EngineTest.h"
#include "support/RunProgram.h"
#include "support/SplitRules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string header = gpxHeader();

std::string waypoints(int count, size_t descBytes) {
    return gpxWaypoints(count, descBytes);
}

class FaultTest : public EngineTest {
protected:
    // A folder of its own holding "in.gpx" with the given bytes.
    std::string folderWith(const std::string& name, const std::string& input) {
        const std::string folder = path(name);
        fs::create_directory(folder);
        writeFile(folder + "/in.gpx", input);
        return folder;
    }
    // The pieces a run without faults gives.
    std::vector<std::string> referencePieces(const std::string& input, const std::string& kib) {
        const std::string folder = folderWith("reference", input);
        const RunResult run = runProgram({"in.gpx", kib}, RunOptions().in(folder));
        EXPECT_EQ(run.status, 0) << run.err;
        return pieces(folder);
    }
    static std::vector<std::string> pieces(const std::string& folder) {
        return listPiecesAtFixedTime(folder + "/in.gpx");
    }
};

// A file-size limit makes a write fail as a full disk does (the program
// ignores SIGXFSZ): in the middle of a piece, or only at its final flush.
TEST_F(FaultTest, FullDiskEndsTheRunWithThePiecesBeforeComplete) {
    struct Case {
        const char* name;
        size_t hugeDesc;  // one waypoint this large lands in piece 2
        uint64_t maxFile; // bytes a file may hold
    };
    for (const Case c : {Case{"midPiece", 3u << 20, 2u << 20},
                         Case{"atClose", (1u << 20) + 50000, (1u << 20) + 20000}}) {
        SCOPED_TRACE(c.name);
        const std::string input = header + waypoints(250, 900) + waypoints(1, c.hugeDesc) +
                                  waypoints(100, 900) + "</gpx>\r\n";
        const auto reference = referencePieces(input, "100");
        ASSERT_GT(reference.size(), 3u);
        const std::string folder = folderWith(c.name, input);
        const RunResult run =
            runProgram({"in.gpx", "100"}, RunOptions().in(folder).fileSizeLimit(c.maxFile));
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find("in002.gpx"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(strerror(EFBIG)), std::string::npos) << run.err;
        EXPECT_EQ(readFile(folder + "/in.gpx"), input);
        const auto written = pieces(folder);
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(written[0], reference[0]);
        EXPECT_EQ(written[1], reference[1]);
        fs::remove_all(path("reference"));
    }
}

TEST_F(FaultTest, UnwritableFolderEndsTheRunAndCreatesNothing) {
    const std::string input = header + waypoints(20, 300) + "</gpx>\r\n";
    ::chmod(dir.path().c_str(), 0755);
    const std::string binary = runnableCopy(dir.path());
    const std::string folder = folderWith("closed", input);
    ::chmod(folder.c_str(), 0555);
    const RunResult run =
        runProgram({"in.gpx", "1"}, RunOptions().in(folder).asNobody().program(binary));
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("in000.gpx"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(strerror(EACCES)), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder + "/in.gpx"), input);
    EXPECT_EQ(filesIn(folder), 1u);
}

TEST_F(FaultTest, PieceNameTakenByAFolderEndsTheRunAfterTheFinishedPieces) {
    const std::string input = header + waypoints(20, 300) + "</gpx>\r\n";
    const auto reference = referencePieces(input, "1");
    ASSERT_GT(reference.size(), 3u);
    const std::string folder = folderWith("taken", input);
    fs::create_directory(folder + "/in002.gpx");
    const RunResult run = runProgram({"in.gpx", "1"}, RunOptions().in(folder));
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("in002.gpx"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(strerror(EISDIR)), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder + "/in.gpx"), input);
    const auto written = pieces(folder);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], reference[0]);
    EXPECT_EQ(written[1], reference[1]);
    EXPECT_TRUE(fs::is_directory(folder + "/in002.gpx"));
    EXPECT_EQ(filesIn(folder), 4u);
}

// What is not a regular file has no size to split by and may never end: it is
// refused at once, and nothing is created.
TEST_F(FaultTest, InputThatIsNoRegularFileIsRefused) {
    const std::string folder = path("special");
    fs::create_directory(folder);
    fs::create_directory(folder + "/folder.gpx");
    ASSERT_EQ(::mkfifo((folder + "/fifo.gpx").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", folder + "/zero.gpx");
    for (const char* name : {"folder.gpx", "fifo.gpx", "zero.gpx"}) {
        SCOPED_TRACE(name);
        const RunResult run = runProgram({name, "1"}, RunOptions().in(folder).timeout(20000));
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(name), std::string::npos) << run.err;
        EXPECT_EQ(filesIn(folder), 3u);
    }
}

// The input changes under a running split. The run opens its input before it
// creates the first piece, so once that piece exists a second thread changes
// the input while it is being read.
class ChangingInputTest : public FaultTest {
protected:
    void changeWhileRead(const std::function<void(const std::string&)>& change) {
        std::atomic<bool> done = false;
        std::atomic<bool> changed = false;
        std::thread watcher([&] {
            while (!done && !fs::exists(folder + "/in000.gpx")) {
                std::this_thread::yield();
            }
            if (!done) {
                change(folder + "/in.gpx");
                changed = true;
            }
        });
        splitFile(folder + "/in.gpx", "20");
        done = true;
        watcher.join();
        ASSERT_TRUE(changed);
    }
    // Large enough that the run is still reading when the change comes.
    const std::string input = header + waypoints(40000, 500) + "</gpx>\r\n";
    const std::string folder = folderWith("changing", input);
};

TEST_F(ChangingInputTest, InputThatShrinksEndsTheRunWithAnError) {
    const auto reference = referencePieces(input, "20");
    changeWhileRead([](const std::string& file) { fs::resize_file(file, 100000); });
    EXPECT_NE(errorText().find("in.gpx"), std::string::npos) << errorText();
    EXPECT_NE(errorText().find("zkrátil"), std::string::npos) << errorText();
    // The pieces closed before the error are those of the bytes read.
    const auto written = pieces(folder);
    ASSERT_GE(written.size(), 2u);
    ASSERT_GE(reference.size(), written.size());
    for (size_t k = 0; k + 1 < written.size(); ++k) {
        EXPECT_EQ(written[k], reference[k]) << "piece " << k;
    }
}

// A removed file stays readable through the open handle: every byte still
// reaches the pieces, so the run completes.
TEST_F(ChangingInputTest, InputRemovedWhileReadIsSplitWhole) {
    changeWhileRead([](const std::string& file) { fs::remove(file); });
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(checkPieces(input, 20 * 1024, fixedStamp, pieces(folder)), "");
}

} // namespace
