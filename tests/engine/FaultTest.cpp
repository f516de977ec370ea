// Faults around a run: each ends in an error naming the file and the reason,
// status 1 in console mode, the input unchanged, every piece finished before
// the fault complete under its name, and no temporary file left.

#include "engine/PieceName.h"
#include "engine/SplitEngine.h"
#include "runtime/Files.h"
#include "support/EngineTest.h"
#include "support/Guarantee.h"
#include "support/RunProgram.h"
#include "support/SplitRules.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string header = gpxHeader();

std::string waypoints(int count, size_t descBytes) {
    return gpxWaypoints(count, descBytes);
}

// The number of the piece named "in<digits>.gpx", or -1 for another name.
int pieceNumber(const std::string& name) {
    const size_t digits = name.size() - 6;
    if (name.size() < 9 || name.rfind("in", 0) != 0 || !name.ends_with(".gpx") ||
        name.find_first_not_of("0123456789", 2) != 2 + digits) {
        return -1;
    }
    return std::stoi(name.substr(2, digits));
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
        const auto pieces = FaultTest::pieces(folder);
        fs::remove_all(folder);
        return pieces;
    }
    static std::vector<std::string> pieces(const std::string& folder) {
        return listPiecesAtFixedTime(folder + "/in.gpx");
    }
    // What a failed or killed run left beside its input: the pieces 0 to
    // made - 1, each whole (well-formed, and the reference's piece of its
    // number), nothing else of a piece's name and no temporary file; other
    // folders are the test's. Returns "" or what is wrong.
    static std::string checkLeft(const std::string& folder,
                                 const std::vector<std::string>& reference, size_t made) {
        std::map<int, std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "in.gpx" || entry.is_directory()) {
                continue;
            }
            const int number = pieceNumber(name);
            if (number < 0) {
                return "a file that is no piece was left: " + name;
            }
            found[number] = readFile(entry.path().string());
        }
        if (found.size() != made || (made > 0 && found.rbegin()->first != int(made) - 1)) {
            return std::to_string(found.size()) + " pieces left, " + std::to_string(made) +
                   " expected";
        }
        for (const auto& [number, bytes] : found) {
            if (!wellFormed(bytes)) {
                return "piece " + std::to_string(number) + " is not well-formed";
            }
            const std::string piece = number > 0 ? withFixedTime(bytes) : bytes;
            if (size_t(number) >= reference.size() || piece != reference[number]) {
                return "piece " + std::to_string(number) + " is not the reference's";
            }
        }
        return "";
    }
};

// A file-size limit makes a write fail as a full disk does (the program
// ignores SIGXFSZ): in the first piece, in the middle of a later one, or only
// at its final flush.
TEST_F(FaultTest, FullDiskEndsTheRunWithThePiecesBeforeComplete) {
    struct Case {
        const char* name;
        size_t hugeDesc;  // one waypoint this large lands in piece 2
        uint64_t maxFile; // bytes a file may hold
        size_t made;      // the pieces made before the fault
    };
    for (const Case c :
         {Case{"firstPiece", 3u << 20, 50000, 0}, Case{"midPiece", 3u << 20, 2u << 20, 2},
          Case{"atClose", (1u << 20) + 50000, (1u << 20) + 20000, 2}}) {
        SCOPED_TRACE(c.name);
        const std::string input = header + waypoints(250, 900) + waypoints(1, c.hugeDesc) +
                                  waypoints(100, 900) + "</gpx>\r\n";
        const auto reference = referencePieces(input, "100");
        ASSERT_GT(reference.size(), 3u);
        const std::string folder = folderWith(c.name, input);
        const RunResult run =
            runProgram({"in.gpx", "100"}, RunOptions().in(folder).fileSizeLimit(c.maxFile));
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::string notMade = "„in00" + std::to_string(c.made) + ".gpx“ nebyl vytvořen.";
        EXPECT_NE(run.err.find(notMade), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(strerror(EFBIG)), std::string::npos) << run.err;
        EXPECT_EQ(readFile(folder + "/in.gpx"), input);
        EXPECT_EQ(checkLeft(folder, reference, c.made), "");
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
    EXPECT_NE(run.err.find("„in000.gpx.part“"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("„in000.gpx“ nebyl vytvořen."), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(strerror(EACCES)), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder + "/in.gpx"), input);
    EXPECT_EQ(filesIn(folder), 1u);
}

TEST_F(FaultTest, UnwritableOutputFolderEndsTheRunAndCreatesNothing) {
    const std::string input = header + waypoints(20, 300) + "</gpx>\r\n";
    ::chmod(dir.path().c_str(), 0755);
    const std::string binary = runnableCopy(dir.path());
    const std::string folder = folderWith("input", input);
    fs::create_directory(path("closed"));
    ::chmod(path("closed").c_str(), 0555);
    const RunResult run = runProgram({"in.gpx", "1", "--output", path("closed")},
                                     RunOptions().in(folder).asNobody().program(binary));
    ::chmod(path("closed").c_str(), 0755);
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("„" + path("closed") + "/in000.gpx.part“"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(strerror(EACCES)), std::string::npos) << run.err;
    EXPECT_EQ(filesIn(path("closed")), 0u);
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
    EXPECT_NE(run.err.find("„in002.gpx“: " + std::string(strerror(EISDIR))), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("„in002.gpx“ nebyl vytvořen."), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder + "/in.gpx"), input);
    EXPECT_EQ(checkLeft(folder, reference, 2), "");
    EXPECT_TRUE(fs::is_empty(folder + "/in002.gpx"));
}

// Only the pieces made before the fault are named to the engine's report.
TEST_F(FaultTest, PiecesBeforeTheFaultAreTheOnesNamedAsMade) {
    const std::string input = header + waypoints(20, 300) + "</gpx>\r\n";
    const std::string folder = folderWith("named", input);
    fs::create_directory(folder + "/in002.gpx");
    splitFile(folder + "/in.gpx", "1");
    EXPECT_NE(errorText(), "");
    EXPECT_EQ(report.made,
              (std::vector<std::string>{folder + "/in000.gpx", folder + "/in001.gpx"}));
}

// A killed run leaves its temporary file behind: the next run replaces it.
// Anything else of that name is not the program's, and stays.
TEST_F(FaultTest, TemporaryNameOfAKilledRunIsTakenOver) {
    const std::string input = header + waypoints(20, 300) + "</gpx>\r\n";
    const auto reference = referencePieces(input, "1");
    const std::string folder = folderWith("leftover", input);
    writeFile(folder + "/in001.gpx.part", "<gpx><wpt lat=\"1\"");
    fs::permissions(folder + "/in001.gpx.part", fs::perms::owner_read);
    RunResult run = runProgram({"in.gpx", "1"}, RunOptions().in(folder));
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(checkLeft(folder, reference, reference.size()), "");

    fs::create_directory(folder + "/in000.gpx.part");
    writeFile(folder + "/in000.gpx.part/mine.txt", "kept");
    run = runProgram({"in.gpx", "1"}, RunOptions().in(folder));
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("„in000.gpx.part“"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(folder + "/in000.gpx.part/mine.txt"), "kept");
}

// A run replaces the pieces it makes, and only those: the later pieces of an
// earlier run at a smaller size stay as they were.
TEST_F(FaultTest, PiecesOfAnEarlierLongerRunThatAreNotMadeAgainStay) {
    const std::string input = header + waypoints(20, 300) + "</gpx>\r\n";
    const std::string folder = folderWith("earlier", input);
    ASSERT_EQ(runProgram({"in.gpx", "1"}, RunOptions().in(folder)).status, 0);
    const auto earlier = pieceNames(folder + "/in.gpx");
    ASSERT_GT(earlier.size(), 3u);
    const std::string last = readFile(earlier.back());
    ASSERT_EQ(runProgram({"in.gpx", "3"}, RunOptions().in(folder)).status, 0);
    const auto reference = referencePieces(input, "3");
    ASSERT_LT(reference.size(), earlier.size());
    for (size_t k = 0; k < reference.size(); ++k) {
        const std::string piece = readFile(earlier[k]);
        EXPECT_EQ(k > 0 ? withFixedTime(piece) : piece, reference[k]) << "piece " << k;
    }
    EXPECT_EQ(readFile(earlier.back()), last);
    EXPECT_EQ(filesIn(folder), earlier.size() + 1);
}

// A run killed at any moment leaves whole pieces under pieces' names: each
// is complete and flushed before it gets its name. The next run finishes the
// job over what is left.
TEST_F(FaultTest, RunKilledAnywhereLeavesOnlyWholePieces) {
    const std::string input = header + waypoints(12000, 600) + "</gpx>\r\n";
    const auto started = std::chrono::steady_clock::now();
    const auto reference = referencePieces(input, "64");
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    ASSERT_GT(reference.size(), 50u);
    const std::string folder = folderWith("killed", input);
    const auto bytesWritten = [&] {
        uintmax_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::error_code ec; // a temporary file may be renamed meanwhile
            const uintmax_t size = entry.file_size(ec);
            bytes += ec || entry.path().filename() == "in.gpx" ? 0 : size;
        }
        return bytes;
    };
    // After so many bytes of pieces, then after random times within the time
    // a whole run takes.
    std::vector<std::function<bool()>> moments;
    for (const uintmax_t share : {0, 1, 3, 10, 40, 70, 97}) {
        const uintmax_t bytes = input.size() * share / 100;
        moments.emplace_back([=] { return bytesWritten() > bytes; });
    }
    std::mt19937 random(4711);
    for (int k = 0; k < 8; ++k) {
        const auto delay = std::chrono::microseconds(random() % runTime.count());
        using Time = std::chrono::steady_clock::time_point;
        moments.emplace_back([delay, start = std::optional<Time>()]() mutable {
            const Time now = std::chrono::steady_clock::now();
            start = start.value_or(now);
            return now - *start >= delay;
        });
    }
    int killed = 0;
    for (size_t m = 0; m < moments.size(); ++m) {
        SCOPED_TRACE("moment " + std::to_string(m));
        removePieces(folder + "/in.gpx");
        const RunResult run =
            runProgram({"in.gpx", "64"}, RunOptions().in(folder).killWhen(moments[m]));
        killed += run.killed;
        const size_t made = pieceNames(folder + "/in.gpx").size();
        // The piece being flushed when the kill came and the one being
        // written meanwhile, if they had begun: at most two temporary files.
        for (int ahead : {0, 1}) {
            fs::remove(OutputTextFile::partName(pieceName(folder + "/in.gpx", int(made) + ahead)));
        }
        EXPECT_EQ(checkLeft(folder, reference, made), "");
        if (!run.killed) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(made, reference.size());
        }
    }
    EXPECT_GT(killed, 0);
    const RunResult run = runProgram({"in.gpx", "64"}, RunOptions().in(folder));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(checkLeft(folder, reference, reference.size()), "");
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
