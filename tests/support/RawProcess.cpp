/*
 * Starts a binary as a child process, polls it until it ends or a deadline passes, and returns its
 * exit status with what it wrote. The child's output goes to two files in a fresh temporary folder
 * instead of pipes, so a long output can't fill a pipe and block it while the parent is just
 * polling. Arguments, environment and user ids are made ready before the fork, and the files are
 * read once the child has been waited for. A separate step reads back the numbered pieces that a
 * run left on disk.
 */
#include "support/RawProcess.h"

#include "support/TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

extern char** environ;

namespace {

// The tests' environment in console mode. Another user may not be able to
// read the leak checker's suppressions file, which would stop the program.
std::vector<std::string> consoleEnvironment(bool otherUser) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The "=" in the prefix keeps variables whose names merely begin the same way.
        if (entry.rfind("QT_QPA_PLATFORM=", 0) != 0 &&
            !(otherUser && entry.rfind("LSAN_OPTIONS=", 0) == 0)) {
            env.push_back(entry);
        }
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    return env;
}

// The pointers lead into the given strings, so these must outlive the result and stay unchanged
// until execve has run. The null at the end is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

RawRun runRaw(const std::string& binary, const std::vector<std::string>& args,
              const std::string& workDir, RawLimits limits, int timeoutMs) {
    namespace fs = std::filesystem;
    const fs::path capture =
        fs::temp_directory_path() /
        ("dortelgpx-run-" + std::to_string(::getpid()) + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::create_directory(capture);
    const std::string outPath = (capture / "out").string();
    const std::string errPath = (capture / "err").string();
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> argStrings{binary};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    // When not started as root this is false even if asked for, and the program runs as the
    // current user.
    const bool dropPrivileges = limits.asNobody && ::geteuid() == 0;
    std::vector<std::string> envStrings = consoleEnvironment(dropPrivileges);
    std::vector<char*> argv = pointers(argStrings);
    std::vector<char*> envp = pointers(envStrings);
    uid_t uid = 0;
    gid_t gid = 0;
    if (dropPrivileges) {
        const passwd* nobody = ::getpwnam("nobody");
        // No such user: nothing is started, and the default result with status -1 is returned.
        if (!nobody) {
            return {};
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }

    // Between fork and exec only system calls: the test program has threads.
    const pid_t pid = ::fork();
    // The child inherits the open capture files, so it can still write to them as another user
    // although their mode is 0600. It changes folder before it gives up root, so the other user's
    // rights don't matter for that step.
    if (pid == 0) {
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) {
            ::_exit(126);
        }
        if (limits.fileSize > 0) {
            const rlimit limit{limits.fileSize, limits.fileSize};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The order matters: after setuid the process may no longer change its groups, so these go
        // first.
        if (dropPrivileges &&
            (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outFd);
    ::close(errFd);
    RawRun result;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // With WNOHANG, waitpid gives 0 while the child still runs.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal keeps the default -1. A failed setup shows as 126 and a failed
    // execve as 127.
    if (status != -1 && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    fs::remove_all(capture);
    return result;
}

std::string runnableCopy(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::path(folder) / "dortelgpx";
    fs::copy_file(DORTELGPX_BINARY, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy.string();
}

std::vector<std::string> piecesMade(const std::string& folder, const std::string& stem,
                                    const std::string& extension) {
    std::vector<std::string> found;
    // Numbers start at 000 and have three digits at least, so the eighth piece ends in 007. The
    // first number without a file ends the search, and pieces after a gap are not seen.
    for (;;) {
        char number[32];
        std::snprintf(number, sizeof number, "%03zu", found.size());
        const std::string name = folder + "/" + stem + number + extension;
        if (!std::filesystem::is_regular_file(name)) {
            return found;
        }
        std::string piece = readFile(name);
        const size_t time = piece.find("<time>");
        const std::string stamp = fixedStamp;
        // The stamp goes over the bytes just after the first "<time>", which is 6 characters long,
        // so the piece keeps its size. A piece too short to hold the whole stamp there is left as
        // it is.
        if (!found.empty() && time != std::string::npos &&
            piece.size() >= time + 6 + stamp.size()) {
            piece.replace(time + 6, stamp.size(), stamp);
        }
        found.push_back(piece);
    }
}
