#pragma once

#include <cstdint>
#include <string_view>

// An input read block by block: a file, or a member of a zip inflated as it
// is read. Errors raise (Exception and its kinds) with a text that names the
// input and the reason.
class BlockSource {
public:
    virtual ~BlockSource() = default;
    // Opens the input for reading; raises when it cannot be read.
    virtual void open() = 0;
    // The number of bytes nextBlock() gives in all (a member's size
    // unpacked); known after open().
    virtual int64_t size() const = 0;
    // The next block, empty at the end; it stays as it is until the next
    // call. Where the input is checked as a whole (a member's CRC-32 and
    // size), the call that would return the empty block raises instead when
    // the check fails.
    virtual std::string_view nextBlock() = 0;
    // Closes the input; a source closed before its end is not checked.
    virtual void close() = 0;
};
