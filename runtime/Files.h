#pragma once

#include "runtime/BlockSource.h"
#include "runtime/Worker.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A file read as untyped blocks, opened for reading only. Only regular files
// are opened: a folder, a pipe or a device has no size to split by.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    void open(const std::string& path);
    int64_t size() const;
    // Reads up to n bytes; 0 at the end of the file. A file that ends before
    // the size it had when it was opened has shrunk meanwhile: that raises, so
    // a cut input never passes for a whole one.
    size_t read(char* buffer, size_t n);
    // The next block of the file, empty at the end; it stays as it is until
    // the next call. The block after it is read meanwhile, on a thread of its
    // own. Raises as read() does.
    std::string_view nextBlock();
    void close();

private:
    void readAhead(int slot);

    std::string path_;
    std::FILE* file_ = nullptr;
    int64_t sizeAtOpen_ = 0;
    int64_t consumed_ = 0;
    // nextBlock(): two blocks, one of which is being read; the next block is
    // blocks_[next_], once the read of it has ended.
    std::vector<char> blocks_[2];
    size_t got_[2] = {0, 0};
    int next_ = 0;
    bool reading_ = false;
    Worker reads_;
};

// The file at path as a BlockSource.
class FileSource : public BlockSource {
public:
    explicit FileSource(std::string path) : path_(std::move(path)) {}
    void open() override { file_.open(path_); }
    int64_t size() const override { return file_.size(); }
    std::string_view nextBlock() override { return file_.nextBlock(); }
    void close() override { file_.close(); }

private:
    std::string path_;
    InputFile file_;
};

// Opens path for reading (nullptr where it cannot be, errno saying why).
// Others may read the file meanwhile, but not write it: the input must not
// change under the run.
std::FILE* OpenForReading(const std::string& path);

// Raises, naming the folder and the system's reason, unless path is an
// existing folder.
void RequireFolder(const std::string& path);
// Whether path is an existing folder (or a link to one).
bool IsFolder(const std::string& path);

// The size in bytes of the regular file at path.
int64_t FileSizeOf(const std::string& path);

// A file written line by line, each line ended with CR LF, that is made
// whole or not at all. It is written under a temporary name beside it (its
// name with ".part" added, which no receiver or file dialog takes for a GPX
// file); close() flushes it to the disk and only then gives it its name,
// replacing any file of that name at once, and flushes the folder's entry.
// A file of its name is therefore always complete, also after a failed,
// killed or cut-off run. A temporary file left by a killed run is replaced.
// Until close() has returned, errors raise and the temporary file goes (also
// when the object goes without close()).
//
// closeInBackground() does what close() does on a thread of its own, so that
// the next file is created and written meanwhile: one file at a time, in the
// order they were closed (a close waits for the one before to have its
// name). An error of that completion raises, as an EPieceError naming its
// file, from the next closeInBackground(), close() or waitClosed(). The
// folder's flush after a name runs while the next file is flushed (the
// system then writes both at once), and ends before the next name is given.
class OutputTextFile {
public:
    OutputTextFile();
    OutputTextFile(const OutputTextFile&) = delete;
    OutputTextFile& operator=(const OutputTextFile&) = delete;
    ~OutputTextFile();

    void create(const std::string& path);
    void writeLine(const char* text, size_t n) {
        if (used_ + n + 2 <= buffer_.size()) {
            char* to = buffer_.data() + used_;
            std::memcpy(to, text, n);
            to[n] = '\r';
            to[n + 1] = '\n';
            used_ += n + 2;
        } else {
            write(text, n);
            write("\r\n", 2);
        }
    }
    void writeLine(const std::string& text) { writeLine(text.data(), text.size()); }
    // Bytes with each "\n" written as CR LF; returns how many were written.
    size_t writeLines(const char* text, size_t n);
    // Bytes as they are, without a line end.
    void write(const char* bytes, size_t n);
    void close();
    void closeInBackground();
    // Waits until the file closed in the background has its name, and the
    // folder has been flushed after it.
    void waitClosed();

    // Closes and removes the temporary file, if one is open.
    void discard() noexcept;

    // While held, a file completed is flushed to the disk but keeps its
    // temporary name, until releaseHeld() gives the held files their names in
    // order (for an input that is checked only at its end); the held files go
    // when the object goes without that.
    void holdNames() { holding_ = true; }
    void releaseHeld();

    // The temporary name under which the file at path is written.
    static std::string partName(const std::string& path);

    // Reading back the file being written: its bytes from `from` on, in
    // blocks handed to take (what was written is in the file first).
    void readBack(int64_t from, const std::function<void(std::string_view)>& take);
    // The number of bytes written.
    int64_t written();
    // Cuts the file being written after its first size bytes: what is written
    // next follows them.
    void cutAt(int64_t size);

private:
    void flush();
    void settle();
    void writeThrough(const char* bytes, size_t n);
    void writeOut(const char* bytes, size_t n, bool writeBack) const;
    bool wroteBack(size_t n);
    // Flushes file to the disk, gives it path's name and flushes the folder
    // (on a thread of its own); on an error the temporary file goes.
    void complete(std::FILE* file, const std::string& path);
    void name(const std::string& path);
    // Waits until the file closed in the background has its name; its
    // folder may still be being flushed.
    void waitCompleted();

    // Flushes the folder after each name, the last one's while the next
    // file is completed.
    Worker folderFlushes_;
    // Completes the file closed in the background, whose name is
    // completingPath_.
    Worker completions_;
    std::string completingPath_;
    // The files completed while held, waiting for their names.
    bool holding_ = false;
    std::vector<std::string> held_;
    std::string path_;
    std::FILE* file_ = nullptr;
    // The buffer being filled, and the one being written meanwhile.
    std::vector<char> buffer_;
    std::vector<char> spare_;
    size_t used_ = 0;
    // Bytes written since the system was last asked to write them back.
    size_t notWrittenBack_ = 0;
    Worker writes_;
};
