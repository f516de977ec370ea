#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The real program as a process, in console mode, with its arguments passed
// byte for byte.
struct RunOptions {
    RunOptions& in(std::string folder) {
        workDir = std::move(folder);
        return *this;
    }
    // Sets a variable of the environment; an empty value removes it.
    RunOptions& with(std::string name, std::string value) {
        env.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    // The largest file the program may write; a longer write fails as on a
    // full disk.
    RunOptions& fileSizeLimit(uint64_t bytes) {
        maxFileSize = bytes;
        return *this;
    }
    // Runs as the unprivileged user "nobody" (only when started as root).
    RunOptions& asNobody() {
        nobody = true;
        return *this;
    }
    RunOptions& timeout(int milliseconds) {
        timeoutMs = milliseconds;
        return *this;
    }
    // Kills the program (SIGKILL) as soon as `when` holds; it is asked
    // every millisecond while the program runs.
    RunOptions& killWhen(std::function<bool()> when) {
        killCondition = std::move(when);
        return *this;
    }
    // Another program, or another copy of this one.
    RunOptions& program(std::string path) {
        binary = std::move(path);
        return *this;
    }

    std::string workDir;
    std::vector<std::pair<std::string, std::string>> env;
    uint64_t maxFileSize = 0;
    bool nobody = false;
    int timeoutMs = 60000;
    std::string binary; // empty: the program built with the tests
    std::function<bool()> killCondition;
};
struct RunResult {
    int status = -1;     // the exit status, or -1 when the program was killed
    bool killed = false; // by killWhen
    std::string out;
    std::string err;
};
RunResult runProgram(const std::vector<std::string>& args,
                     const RunOptions& options = RunOptions());

// The program's binary, copied into folder with permissions that let any user
// run it (a build folder may be closed to others).
std::string runnableCopy(const std::string& folder);
