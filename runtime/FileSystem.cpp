#include "runtime/FileSystem.h"

#include "runtime/Text.h"

#include <cerrno>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <system_error>
#include <windows.h>
#else
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {
std::string lastErrorReason() {
    return SystemText(std::system_category().message(static_cast<int>(GetLastError())));
}
} // namespace

std::FILE* CreateNewFile(const std::string& path) {
    const int fd =
        _wsopen(FilePath(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _SH_DENYWR, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) {
        const int err = errno;
        _close(fd);
        errno = err;
    }
    return file;
}

bool RemoveFile(const std::string& path) noexcept {
    return DeleteFileW(FilePath(path).c_str()) != 0;
}

std::string SyncFile(std::FILE* file) {
    const intptr_t handle = _get_osfhandle(_fileno(file));
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(handle))) {
        return lastErrorReason();
    }
    return {};
}

std::string RenameReplacing(const std::string& from, const std::string& to) {
    if (!MoveFileExW(FilePath(from).c_str(), FilePath(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return lastErrorReason();
    }
    return {};
}

std::string SyncFolderOf(const std::string&) {
    // The rename above was written through.
    return {};
}

#else

std::FILE* CreateNewFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return file;
}

bool RemoveFile(const std::string& path) noexcept {
    return ::unlink(path.c_str()) == 0;
}

std::string SyncFile(std::FILE* file) {
    if (::fsync(::fileno(file)) != 0) {
        return SystemReason(errno);
    }
    return {};
}

std::string RenameReplacing(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return SystemReason(errno);
    }
    return {};
}

std::string SyncFolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    std::string reason;
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        reason = SystemReason(errno);
    }
    ::close(fd);
    return reason;
}

#endif
