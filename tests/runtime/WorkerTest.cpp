#include "runtime/Worker.h"
#include "runtime/Files.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Jobs run on another thread, one at a time and in order, while run()
// returns at once; wait() returns once the last has run.
TEST(WorkerTest, RunsJobsInOrderOneAtATimeOnAThreadOfItsOwn) {
    Worker worker;
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    std::atomic<bool> elsewhere = true;
    const auto caller = std::this_thread::get_id();
    for (int k = 0; k < 200; ++k) {
        worker.run([&, k] {
            mostAtOnce = std::max(mostAtOnce.load(), ++running);
            elsewhere = elsewhere && std::this_thread::get_id() != caller;
            if (k % 50 == 0) {
                std::this_thread::sleep_for(2ms);
            }
            order.push_back(k);
            --running;
        });
    }
    worker.wait();
    ASSERT_EQ(order.size(), 200u);
    for (int k = 0; k < 200; ++k) {
        EXPECT_EQ(order[size_t(k)], k);
    }
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_TRUE(elsewhere);
}

// What a job raised comes from the next run() (whose job is then not run) or
// wait(), once; settle() drops it, and the worker goes on afterwards.
TEST(WorkerTest, ErrorOfAJobRaisesOnceFromTheNextCall) {
    Worker worker;
    std::vector<std::string> ran;
    const auto failing = [&] {
        ran.push_back("failing");
        throw std::runtime_error("disk full");
    };
    worker.run(failing);
    EXPECT_THROW(worker.run([&] { ran.push_back("after"); }), std::runtime_error);
    worker.wait();
    EXPECT_EQ(ran, std::vector<std::string>{"failing"});

    worker.run(failing);
    try {
        worker.wait();
        ADD_FAILURE() << "wait() raised nothing";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk full");
    }
    worker.wait();

    worker.run(failing);
    worker.settle();
    worker.run([&] { ran.push_back("after settle"); });
    worker.wait();
    EXPECT_EQ(ran, (std::vector<std::string>{"failing", "failing", "failing", "after settle"}));
}

// A worker that goes with a failed job still waits for it, and raises
// nothing.
TEST(WorkerTest, GoesQuietlyAfterTheLastJobHasRun) {
    std::atomic<bool> ended = false;
    {
        Worker worker;
        worker.run([&] {
            std::this_thread::sleep_for(20ms);
            ended = true;
            throw std::runtime_error("ignored");
        });
    }
    EXPECT_TRUE(ended);
}

// The blocks read ahead are the file, in order, each left as it is until
// the next is asked for, whatever the file's size against theirs.
TEST(InputFileTest, BlocksReadAheadAreTheFile) {
    TempDir dir;
    for (const size_t size : {size_t{0}, size_t{1}, size_t{1} << 18, (size_t{3} << 18) + 17}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (size_t k = 0; k < size; ++k) {
            bytes[k] = static_cast<char>('a' + k * 7919 % 26);
        }
        const std::string path = dir.file("in.gpx");
        writeFile(path, bytes);
        InputFile input;
        input.open(path);
        std::string read;
        for (std::string_view block; !(block = input.nextBlock()).empty();) {
            const std::string copy(block);
            // The next block is read meanwhile, into other memory.
            std::this_thread::sleep_for(1ms);
            ASSERT_TRUE(block == copy) << "a block changed while the next was read";
            read.append(block);
        }
        EXPECT_TRUE(input.nextBlock().empty());
        input.close();
        EXPECT_EQ(read.size(), bytes.size());
        EXPECT_TRUE(read == bytes);
    }
}

// Line feeds become CR LF wherever they fall: first or last in a run of 16
// bytes, side by side, at the end, at the buffer's edge, or not at all.
TEST(OutputTextFileTest, WriteLinesEndsEveryLineWithCrLf) {
    TempDir dir;
    const auto withCrLf = [](const std::string& text) {
        std::string expected;
        for (const char c : text) {
            if (c == '\n') {
                expected += '\r';
            }
            expected += c;
        }
        return expected;
    };
    std::string long1((size_t{3} << 18) + 5, 'x');
    for (size_t k = 0; k < long1.size(); k += 1 + k % 97) {
        long1[k] = '\n';
    }
    const std::string cases[] = {"",
                                 "\n",
                                 "no line end",
                                 "\n\n\n",
                                 "0123456789abcde\n0123456789abcdef\n",
                                 "\n0123456789abcdef0123456789abcdef",
                                 std::string(40, '\n'),
                                 std::string(1 << 18, '\n'),
                                 long1};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.size());
        const std::string path = dir.file("out.gpx");
        OutputTextFile out;
        out.create(path);
        out.write("<", 1);
        EXPECT_EQ(out.writeLines(text.data(), text.size()), withCrLf(text).size());
        out.writeLine("/>", 2);
        out.close();
        std::string expected = withCrLf(text);
        expected.insert(0, 1, '<');
        expected.append("/>\r\n");
        EXPECT_TRUE(readFile(path) == expected);
    }
}

} // namespace
