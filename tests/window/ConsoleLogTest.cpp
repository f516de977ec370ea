// The console toolkit's log: every line reaches a pipe when it is made, not
// when the C library's buffer of standard output fills or the program ends
// (which on Windows treats line buffering as full buffering).

#include "controls/ConsoleToolkit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// A pipe whose write end is a C stream, as standard output is in
// `dortelgpx ... | tee log`, and whose read end tells what has arrived.
class Pipe {
public:
    Pipe() {
#ifdef _WIN32
        HANDLE write = nullptr;
        if (CreatePipe(&read_, &write, nullptr, 1 << 16)) {
            out_ = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(write), _O_WRONLY), "w");
        }
#else
        int fds[2];
        if (pipe(fds) == 0 && fcntl(fds[0], F_SETFL, O_NONBLOCK) == 0) {
            read_ = fds[0];
            out_ = fdopen(fds[1], "w");
        }
#endif
    }
    ~Pipe() {
        if (out_) {
            std::fclose(out_);
        }
#ifdef _WIN32
        CloseHandle(read_);
#else
        close(read_);
#endif
    }
    std::FILE* out() const {
        return out_;
    }
    // What can be read now, without waiting (line ends as LF, whatever the
    // stream's mode makes of them).
    std::string arrived() {
        std::string got;
        char buffer[256];
#ifdef _WIN32
        DWORD available = 0;
        while (PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            DWORD n = 0;
            if (!ReadFile(read_, buffer, sizeof buffer, &n, nullptr) || n == 0) {
                break;
            }
            got.append(buffer, n);
        }
#else
        ssize_t n = 0;
        while ((n = ::read(read_, buffer, sizeof buffer)) > 0) {
            got.append(buffer, static_cast<size_t>(n));
        }
#endif
        std::erase(got, '\r');
        return got;
    }

private:
#ifdef _WIN32
    HANDLE read_ = nullptr;
#else
    int read_ = -1;
#endif
    std::FILE* out_ = nullptr;
};

TEST(ConsoleLogTest, EveryLineReachesAPipeWhenItIsMade) {
    Pipe pipe;
    ASSERT_NE(pipe.out(), nullptr);
    ConsoleToolkit toolkit(pipe.out(), nullptr);
    const std::unique_ptr<FormView> form = toolkit.createForm("Form1", {});
    const std::unique_ptr<MemoView> memo = form->createMemo("Memo1");
    memo->addLine("Vytváření souboru : a000.gpx");
    EXPECT_EQ(pipe.arrived(), "Vytváření souboru : a000.gpx\n");
    memo->addLine("Soubor : a000.gpx vytvořen ...");
    memo->addLine("");
    EXPECT_EQ(pipe.arrived(), "Soubor : a000.gpx vytvořen ...\n\n");
}

} // namespace
