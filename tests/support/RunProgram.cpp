/*
 * Runs a program as a child process under the given options and reports its exit status, its
 * output and whether the caller's condition had it killed. The options are turned into argument
 * and environment lists before the fork; the child then applies folder, file size limit and user,
 * in that order, and executes the program. Meanwhile the parent polls for the child's end, the
 * kill condition and the deadline, and reads the captured output from files after the child is
 * gone.
 */
#include "support/RunProgram.h"

#include "support/TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The tests' environment with the additions, in console mode. Another user
// may not be able to read the leak checker's suppressions file, which would
// stop the program.
std::vector<std::string> environment(const RunOptions& options, bool otherUser) {
    // Changes are applied in order and a later one replaces an earlier one of the same name, so
    // the caller's variables, added last, win over these defaults. For example,
    // with("QT_QPA_PLATFORM", "") removes the "offscreen" set here.
    std::vector<std::pair<std::string, std::string>> changes{{"QT_QPA_PLATFORM", "offscreen"}};
    if (otherUser) {
        changes.emplace_back("LSAN_OPTIONS", "");
    }
    changes.insert(changes.end(), options.env.begin(), options.env.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        env.emplace_back(*e);
    }
    for (const auto& [name, value] : changes) {
        // Old entries go first, so a name never stands twice in the environment.
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
        if (!value.empty()) {
            env.push_back(name + "=" + value);
        }
    }
    return env;
}

// Points into the strings without copying them: the vector must not change or go away before
// execve.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

RunResult runProgram(const std::vector<std::string>& args, const RunOptions& options) {
    const std::string& workDir = options.workDir;
    const TempDir capture;
    const std::string outPath = capture.file("out");
    const std::string errPath = capture.file("err");
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> argStrings{options.binary.empty() ? DORTELGPX_BINARY : options.binary};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    const bool dropPrivileges = options.nobody && ::geteuid() == 0;
    std::vector<std::string> envStrings = environment(options, dropPrivileges);
    std::vector<char*> argv = pointers(argStrings);
    std::vector<char*> envp = pointers(envStrings);
    uid_t uid = 0;
    gid_t gid = 0;
    if (dropPrivileges) {
        // Looked up before the fork, as getpwnam is a library call that may allocate or take
        // locks.
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            return {};
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }

    // Between fork and exec only system calls: the test program has threads.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) {
            ::_exit(126);
        }
        // Soft and hard limit are the same, so the program can't raise its own limit once it is
        // unprivileged. The limit stays in force across execve.
        if (options.maxFileSize > 0) {
            const rlimit limit{options.maxFileSize, options.maxFileSize};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (dropPrivileges &&
            (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outFd);
    ::close(errFd);
    RunResult result;
    int status = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
    // A kill condition is polled more often, so the kill lands close to the moment it becomes
    // true.
    const auto pause = std::chrono::milliseconds(options.killCondition ? 1 : 5);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        // Called on this thread between two polls, so a slow condition also delays the check of
        // the deadline.
        const bool kill = options.killCondition && options.killCondition();
        if (kill || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // It may have ended by itself just before.
            if (WIFSIGNALED(status)) {
                // Reached when a signal ended the child. If it had exited first, status holds its
                // real exit code, which is used below, and killed stays false. It also stays false
                // when the deadline alone caused the kill.
                status = -1;
                result.killed = kill;
            }
            break;
        }
        std::this_thread::sleep_for(pause);
    }
    // A crash by signal is not an exit either, so it leaves -1 in the result, with killed false.
    if (status != -1 && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

std::string runnableCopy(const std::string& folder) {
    const fs::path copy = fs::path(folder) / "dortelgpx";
    fs::copy_file(DORTELGPX_BINARY, copy, fs::copy_options::overwrite_existing);
    // Replaces the copied permissions with 0755: everyone may read and run the copy, and its owner
    // may also write.
    fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return copy.string();
}
