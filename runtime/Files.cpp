#include "runtime/Files.h"

#include "runtime/Exceptions.h"
#include "runtime/FileSystem.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <share.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Small enough to stay in the processor's cache while the system copies it
// into the file, large enough to need few system calls.
constexpr size_t outputBufferSize = 1 << 18;

// The blocks that nextBlock() reads: large enough to need few system calls
// and few hand-overs between threads, small enough to stay in the cache.
constexpr size_t inputBlockSize = 1 << 18;

// How much of a file is written before the system is asked to start writing
// it to the disk: the disk then works while the rest is written, and the
// flush at the end has little left to do.
constexpr size_t writeBackStep = 1 << 20;

// Copies text to `to` with each "\n" as "\r\n", and returns where the copy
// ends; `to` has room for twice n bytes and 16 more.
char* expandLineEnds(const char* text, size_t n, char* to) {
    const char* const end = text + n;
#if defined(__SSE2__) && defined(__GNUC__)
    // 16 bytes at a time are copied; where a "\n" is among them, the copy
    // goes on after it.
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - text >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), v);
        const int lineFeeds = _mm_movemask_epi8(_mm_cmpeq_epi8(v, lf));
        if (lineFeeds == 0) {
            text += 16;
            to += 16;
            continue;
        }
        const int before = __builtin_ctz(static_cast<unsigned>(lineFeeds));
        to += before;
        *to++ = '\r';
        *to++ = '\n';
        text += before + 1;
    }
#endif
    for (; text < end; ++text) {
        if (*text == '\n') {
            *to++ = '\r';
        }
        *to++ = *text;
    }
    return to;
}

// Refuses what is not a regular file before it is opened: reading a pipe or a
// device could go on for ever, and a folder has no lines.
void requireRegularFile(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(FilePath(path), ec);
    if (ec) {
        throw EInOutError(_("Soubor nelze otevřít"), path, ErrorReason(ec));
    }
    if (std::filesystem::is_directory(status)) {
        throw EInOutError(_("Soubor nelze otevřít"), path, SystemReason(EISDIR));
    }
    if (!std::filesystem::is_regular_file(status)) {
        throw EInOutError(_("Soubor nelze otevřít"), path,
                          _("není to obyčejný soubor, jeho velikost nelze zjistit"));
    }
}

} // namespace

EInOutError::EInOutError(const std::string& what, const std::string& path,
                         const std::string& reason)
    // TRANSLATORS: what went wrong, the file's name, the system's reason.
    : Exception(Format(_("%s „%s“: %s"), {what, PathToText(path), reason})) {}

std::FILE* OpenForReading(const std::string& path) {
#ifdef _WIN32
    return _wfsopen(FilePath(path).c_str(), L"rb", _SH_DENYWR);
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

void RequireFolder(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(FilePath(path), ec);
    if (ec) {
        throw EInOutError(_("Výstupní složka není dostupná"), path, ErrorReason(ec));
    }
    if (!std::filesystem::is_directory(status)) {
        throw EInOutError(_("Výstupní složka není dostupná"), path, SystemReason(ENOTDIR));
    }
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(FilePath(path), ec);
}

InputFile::~InputFile() {
    reads_.settle();
    if (file_) {
        std::fclose(file_);
    }
}

void InputFile::open(const std::string& path) {
    close();
    path_ = path;
    requireRegularFile(path);
    file_ = OpenForReading(path);
    if (!file_) {
        throw EInOutError(_("Soubor nelze otevřít"), path, SystemReason(errno));
    }
    // Blocks go straight from the system into the caller's buffer.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    consumed_ = 0;
    next_ = 0;
    sizeAtOpen_ = FileSizeOf(path);
}

int64_t InputFile::size() const {
    return FileSizeOf(path_);
}

size_t InputFile::read(char* buffer, size_t n) {
    const size_t got = std::fread(buffer, 1, n, file_);
    if (got < n && std::ferror(file_)) {
        throw EInOutError(_("Chyba při čtení souboru"), path_, SystemReason(errno));
    }
    consumed_ += static_cast<int64_t>(got);
    if (got < n && consumed_ < sizeAtOpen_) {
        throw EInOutError(_("Chyba při čtení souboru"), path_,
                          Format(_("soubor se během čtení zkrátil, z %s b přečteno jen %s b"),
                                 {std::to_string(sizeAtOpen_), std::to_string(consumed_)}));
    }
    return got;
}

std::string_view InputFile::nextBlock() {
    if (!reading_) {
        readAhead(next_);
    }
    reading_ = false;
    reads_.wait();
    const int done = std::exchange(next_, 1 - next_);
    if (got_[done] > 0) {
        readAhead(next_);
    }
    return {blocks_[done].data(), got_[done]};
}

void InputFile::readAhead(int slot) {
    std::vector<char>& block = blocks_[slot];
    block.resize(inputBlockSize);
    reading_ = true;
    reads_.run([this, slot, bytes = block.data()] { got_[slot] = read(bytes, inputBlockSize); });
}

void InputFile::close() {
    reads_.settle();
    reading_ = false;
    if (!file_) {
        return;
    }
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) {
        throw EInOutError(_("Soubor nelze uzavřít"), path_, SystemReason(errno));
    }
}

int64_t FileSizeOf(const std::string& path) {
    requireRegularFile(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(FilePath(path), ec);
    if (ec) {
        throw EInOutError(_("Nelze zjistit velikost souboru"), path, ErrorReason(ec));
    }
    return static_cast<int64_t>(size);
}

OutputTextFile::OutputTextFile() : buffer_(outputBufferSize), spare_(outputBufferSize) {}

OutputTextFile::~OutputTextFile() {
    discard();
    // The file closed before still gets its name (or goes, on an error that
    // nobody asks for any more).
    completions_.settle();
    folderFlushes_.settle();
    for (const std::string& path : held_) {
        RemoveFile(partName(path));
    }
}

std::string OutputTextFile::partName(const std::string& path) {
    return path + ".part";
}

void OutputTextFile::create(const std::string& path) {
    discard();
    path_ = path;
    used_ = 0;
    notWrittenBack_ = 0;
    const std::string part = partName(path);
    // What a killed run left under this name is no one's piece.
    RemoveFile(part);
    file_ = CreateNewFile(part);
    if (!file_) {
        throw EInOutError(_("Soubor nelze vytvořit"), part, SystemReason(errno));
    }
    std::setvbuf(file_, nullptr, _IONBF, 0);
}

void OutputTextFile::write(const char* bytes, size_t n) {
    if (used_ + n > buffer_.size()) {
        flush();
        if (n >= buffer_.size()) {
            writeThrough(bytes, n);
            return;
        }
    }
    std::memcpy(buffer_.data() + used_, bytes, n);
    used_ += n;
}

size_t OutputTextFile::writeLines(const char* text, size_t n) {
    // In parts that fit the buffer even if they were all line ends.
    const size_t part = (buffer_.size() - 16) / 2;
    size_t written = 0;
    for (size_t at = 0; at < n; at += part) {
        const size_t length = std::min(part, n - at);
        if (used_ + 2 * length + 16 > buffer_.size()) {
            flush();
        }
        char* const start = buffer_.data() + used_;
        const auto copied = static_cast<size_t>(expandLineEnds(text + at, length, start) - start);
        used_ += copied;
        written += copied;
    }
    return written;
}

// Hands the buffer over to be written, and fills the other one meanwhile.
void OutputTextFile::flush() {
    if (used_ == 0) {
        return;
    }
    const size_t n = std::exchange(used_, 0);
    // The spare buffer has been written when this returns.
    writes_.wait();
    buffer_.swap(spare_);
    writes_.run([this, bytes = spare_.data(), n, writeBack = wroteBack(n)] {
        writeOut(bytes, n, writeBack);
    });
}

void OutputTextFile::settle() {
    flush();
    writes_.wait();
}

int64_t OutputTextFile::written() {
    settle();
    return FileSizeOf(partName(path_));
}

void OutputTextFile::readBack(int64_t from, const std::function<void(std::string_view)>& take) {
    settle();
    const std::string part = partName(path_);
    std::FILE* file = OpenWrittenForReading(part);
    if (!file) {
        throw EInOutError(_("Soubor nelze otevřít"), part, SystemReason(errno));
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closing(file, std::fclose);
    std::vector<char> block(256 * 1024);
    bool placed = false;
#ifdef _WIN32
    placed = _fseeki64(file, from, SEEK_SET) == 0;
#else
    placed = ::fseeko(file, from, SEEK_SET) == 0;
#endif
    if (!placed) {
        throw EInOutError(_("Chyba při čtení souboru"), part, SystemReason(errno));
    }
    while (const size_t got = std::fread(block.data(), 1, block.size(), file)) {
        take(std::string_view(block.data(), got));
    }
    if (std::ferror(file)) {
        throw EInOutError(_("Chyba při čtení souboru"), part, SystemReason(errno));
    }
}

void OutputTextFile::cutAt(int64_t size) {
    settle();
    if (const std::string reason = CutFile(file_, size); !reason.empty()) {
        throw EInOutError(_("Chyba při zápisu do souboru"), partName(path_), reason);
    }
}

void OutputTextFile::writeThrough(const char* bytes, size_t n) {
    writes_.wait();
    writeOut(bytes, n, wroteBack(n));
}

void OutputTextFile::writeOut(const char* bytes, size_t n, bool writeBack) const {
    if (std::fwrite(bytes, 1, n, file_) != n) {
        throw EInOutError(_("Chyba při zápisu do souboru"), path_, SystemReason(errno));
    }
    if (writeBack) {
        StartWritingBack(file_);
    }
}

// Whether, with n bytes more, the system is to be asked to start writing the
// file to the disk.
bool OutputTextFile::wroteBack(size_t n) {
    notWrittenBack_ += n;
    if (notWrittenBack_ < writeBackStep) {
        return false;
    }
    notWrittenBack_ = 0;
    return true;
}

void OutputTextFile::close() {
    if (file_) {
        flush();
        writes_.wait();
        waitCompleted();
        complete(std::exchange(file_, nullptr), path_);
    }
    waitClosed();
}

void OutputTextFile::closeInBackground() {
    if (!file_) {
        return;
    }
    flush();
    writes_.wait();
    waitCompleted();
    completingPath_ = path_;
    // Where no thread can be had, the file is completed here and now, and
    // its error raises from here.
    completions_.run(
        [this, file = std::exchange(file_, nullptr), path = path_] { complete(file, path); });
}

void OutputTextFile::waitCompleted() {
    try {
        completions_.wait();
    } catch (const EPieceError&) {
        throw;
    } catch (const Exception& error) {
        throw EPieceError(error.what(), completingPath_);
    }
}

void OutputTextFile::waitClosed() {
    waitCompleted();
    folderFlushes_.wait();
}

// Flushes file to the disk and gives it path's name, once the folder's flush
// after the name of the file before has ended; the folder's flush after this
// name then runs on a thread of its own, meanwhile the next file's flush, so
// that the system writes both in one go.
void OutputTextFile::complete(std::FILE* file, const std::string& path) {
    const std::string part = partName(path);
    if (const std::string reason = SyncFile(file); !reason.empty()) {
        std::fclose(file);
        RemoveFile(part);
        throw EInOutError(_("Soubor nelze uložit na disk"), path, reason);
    }
    if (std::fclose(file) != 0) {
        const int err = errno;
        RemoveFile(part);
        throw EInOutError(_("Soubor nelze uzavřít"), path, SystemReason(err));
    }
    if (holding_) {
        held_.push_back(path);
        return;
    }
    name(path);
}

void OutputTextFile::releaseHeld() {
    waitClosed();
    holding_ = false;
    // Named in order; on an error, the rest go with the object.
    while (!held_.empty()) {
        name(held_.front());
        held_.erase(held_.begin());
    }
    folderFlushes_.wait();
}

// Gives the completed file its name, once the folder's flush after the name
// before has ended, and flushes the folder after it in the background.
void OutputTextFile::name(const std::string& path) {
    const std::string part = partName(path);
    try {
        folderFlushes_.wait();
    } catch (const EPieceError&) {
        RemoveFile(part);
        throw;
    }
    if (const std::string reason = RenameReplacing(part, path); !reason.empty()) {
        RemoveFile(part);
        throw EInOutError(_("Soubor nelze uložit pod jeho jménem"), path, reason);
    }
    folderFlushes_.run([path] {
        if (const std::string reason = SyncFolderOf(path); !reason.empty()) {
            throw EPieceError(
                EInOutError(_("Složku souboru nelze uložit na disk"), path, reason).what(), path);
        }
    });
}

void OutputTextFile::discard() noexcept {
    if (!file_) {
        return;
    }
    writes_.settle();
    std::fclose(file_);
    file_ = nullptr;
    used_ = 0;
    RemoveFile(partName(path_));
}
