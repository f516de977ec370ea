#include "runtime/FileSystem.h"

#include "runtime/Language.h"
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
std::string systemReason(DWORD error) {
    return ErrorReason(std::error_code(static_cast<int>(error), std::system_category()));
}

// Whether another program has the file open: a handle that shares nothing
// cannot be had then.
bool heldOpen(const std::wstring& path) {
    const HANDLE handle = CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_SHARING_VIOLATION;
    }
    CloseHandle(handle);
    return false;
}

// Whether a failed rename may succeed once another program lets go of one of
// the files: a virus scanner or the search indexer opens a file for a moment
// right after it is closed. Windows then says sharing violation, or access
// denied (as for a read-only file, which never gives way).
bool mayPass(DWORD error, const std::wstring& from, const std::wstring& to) {
    const auto readOnly = [](const std::wstring& path) {
        const DWORD attributes = GetFileAttributesW(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    };
    return error == ERROR_SHARING_VIOLATION ||
           (error == ERROR_ACCESS_DENIED && !readOnly(from) && !readOnly(to));
}

// MoveFileExW, tried again over about two seconds, with growing waits, while
// it fails as mayPass says; GetLastError() is the last try's.
bool moveReplacing(const std::wstring& from, const std::wstring& to) {
    constexpr DWORD waits[] = {10, 20, 40, 80, 160, 320, 640, 730};
    for (const DWORD wait : waits) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (!mayPass(error, from, to)) {
            SetLastError(error);
            return false;
        }
        Sleep(wait);
    }
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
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

std::FILE* OpenWrittenForReading(const std::string& path) {
    return _wfsopen(FilePath(path).c_str(), L"rb", _SH_DENYNO);
}

std::string CutFile(std::FILE* file, int64_t size) {
    if (std::fflush(file) != 0 || _chsize_s(_fileno(file), size) != 0 ||
        _fseeki64(file, 0, SEEK_END) != 0) {
        return SystemReason(errno);
    }
    return {};
}

void RemoveFile(const std::string& path) noexcept {
    const std::wstring name = FilePath(path).wstring();
    if (DeleteFileW(name.c_str())) {
        return;
    }
    // Windows deletes no read-only file, where unlink takes any: a file of
    // that kind left behind must not stand in the way of the next run, so
    // its attribute goes first, and comes back if the file stays. A folder
    // is never touched.
    if (GetLastError() != ERROR_ACCESS_DENIED) {
        return;
    }
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !(attributes & FILE_ATTRIBUTE_READONLY)) {
        return;
    }
    const DWORD writable = attributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    if (SetFileAttributesW(name.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL) &&
        !DeleteFileW(name.c_str())) {
        SetFileAttributesW(name.c_str(), attributes);
    }
}

std::string SyncFile(std::FILE* file) {
    const intptr_t handle = _get_osfhandle(_fileno(file));
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(handle))) {
        return systemReason(GetLastError());
    }
    return {};
}

void StartWritingBack(std::FILE*) noexcept {
    // Windows has no call that starts the write-back and returns: the
    // flush does it all.
}

std::string RenameReplacing(const std::string& from, const std::string& to) {
    const std::wstring target = FilePath(to).wstring();
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // Windows replaces neither a folder nor a read-only file; it says
        // only that access was denied. (Wine replaces a read-only file: it is
        // refused here first, so that it stays everywhere, as it did when it
        // could not be opened for writing.)
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            return SystemReason(EISDIR);
        }
        if (attributes & FILE_ATTRIBUTE_READONLY) {
            return _("soubor je jen pro čtení");
        }
    }
    if (!moveReplacing(FilePath(from).wstring(), target)) {
        const DWORD error = GetLastError();
        // Nor a file that another program holds open.
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) &&
            heldOpen(target)) {
            return _("soubor je otevřený v jiném programu");
        }
        return systemReason(error);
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

std::FILE* OpenWrittenForReading(const std::string& path) {
    return std::fopen(path.c_str(), "rb");
}

std::string CutFile(std::FILE* file, int64_t size) {
    if (std::fflush(file) != 0 || ::ftruncate(::fileno(file), size) != 0 ||
        ::fseeko(file, 0, SEEK_END) != 0) {
        return SystemReason(errno);
    }
    return {};
}

void RemoveFile(const std::string& path) noexcept {
    ::unlink(path.c_str());
}

std::string SyncFile(std::FILE* file) {
    if (::fsync(::fileno(file)) != 0) {
        return SystemReason(errno);
    }
    return {};
}

void StartWritingBack(std::FILE* file) noexcept {
#if defined(SYNC_FILE_RANGE_WRITE) && !defined(__EMSCRIPTEN__)
    // The whole file: what was written back already is skipped. (The C
    // library of emscripten declares the call but has none: its files are
    // in memory.)
    ::sync_file_range(::fileno(file), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)file;
#endif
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
