// The console toolkit's log: every line reaches a pipe when it is made, not
// when the buffer of standard output fills or the program ends.

#include "controls/ConsoleToolkit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// What can be read from the pipe now, without waiting.
std::string readable(int fd) {
    std::string got;
    char buffer[256];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

TEST(ConsoleLogTest, EveryLineReachesAPipeWhenItIsMade) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    // A pipe, as standard output is in `dortelgpx ... | tee log`: the C
    // library buffers it whole.
    std::FILE* out = fdopen(fds[1], "w");
    ASSERT_NE(out, nullptr);
    {
        ConsoleToolkit toolkit(out, nullptr);
        const std::unique_ptr<FormView> form = toolkit.createForm("Form1", {});
        const std::unique_ptr<MemoView> memo = form->createMemo("Memo1");
        memo->addLine("Vytváření souboru : a000.gpx");
        EXPECT_EQ(readable(fds[0]), "Vytváření souboru : a000.gpx\n");
        memo->addLine("Soubor : a000.gpx vytvořen ...");
        memo->addLine("");
        EXPECT_EQ(readable(fds[0]), "Soubor : a000.gpx vytvořen ...\n\n");
    }
    std::fclose(out);
    close(fds[0]);
}

} // namespace
