#pragma once

#include "runtime/BlockSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Zip archives (PKWARE's APPNOTE): the central directory read as it stands at
// the end of the file (ZIP64 included), and a member read as a stream,
// inflated with zlib as the bytes come, never unpacked whole. The same code
// on every system. Every error raises an Exception whose text names the zip
// (its path as given) and, where there is one, the member.

struct ZipMember {
    // The name as stored, in UTF-8 (converted from CP437 where the name's
    // UTF-8 flag, bit 11, is not set), with its folders ("a/b.gpx").
    std::string name;
    uint64_t packedSize = 0;
    uint64_t size = 0;
    uint32_t crc32 = 0;
    uint16_t method = 0; // 0 stored, 8 deflate
    uint16_t flags = 0;  // general purpose bit flags
    uint64_t localHeaderOffset = 0;

    bool encrypted() const { return (flags & 0x0001) != 0; }
    // The last part of the name, after any '/' or '\\' and a drive letter
    // ("C:"): what a member may be written as, never outside a folder. Empty
    // for a folder ("dir/") and for "." and "..".
    std::string baseName() const;
};

// Whether the file at path begins with a zip's local header signature
// ("PK\x03\x04"); false for a file that cannot be read and for anything
// but a regular file.
bool LooksLikeZip(const std::string& path);

// The members of the zip at path, in the order of its central directory.
// Raises when the file cannot be read, is not a zip or is cut short.
std::vector<ZipMember> ReadZipDirectory(const std::string& path);

// One member of the zip at zipPath read as a stream. open() raises for an
// encrypted member and a compression method other than stored (0) and
// deflate (8), and where its local header is missing or damaged; the read
// that reaches the member's end raises when its CRC-32 or size differs from
// the directory's, or when the deflate stream ends before its end does (a
// deflate stream found corrupt raises where it is found). Blocks are of up
// to 256 KiB.
// The file is read in blocks of a fixed size: memory does not grow with the
// member.
class ZipMemberSource : public BlockSource {
public:
    ZipMemberSource(std::string zipPath, ZipMember member);
    ~ZipMemberSource() override;
    ZipMemberSource(const ZipMemberSource&) = delete;
    ZipMemberSource& operator=(const ZipMemberSource&) = delete;

    void open() override;
    int64_t size() const override;
    std::string_view nextBlock() override;
    void close() override;

    const ZipMember& member() const { return member_; }

private:
    struct State;
    std::string zipPath_;
    ZipMember member_;
    std::unique_ptr<State> state_;
};
