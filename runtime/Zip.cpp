#include "runtime/Zip.h"

#include "runtime/Exceptions.h"
#include "runtime/Files.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>
#include <utility>

#include <zlib.h>

namespace {

// What nextBlock() gives at most, and the blocks the packed bytes are read in.
constexpr size_t unpackedBlockSize = 1 << 18;
constexpr size_t packedBlockSize = 1 << 16;

// The records of the format (APPNOTE 4.3), their signatures and fixed sizes.
constexpr uint32_t localHeaderSignature = 0x04034b50;
constexpr uint32_t centralHeaderSignature = 0x02014b50;
constexpr uint32_t endSignature = 0x06054b50;
constexpr uint32_t zip64EndSignature = 0x06064b50;
constexpr uint32_t zip64LocatorSignature = 0x07064b50;
constexpr size_t localHeaderSize = 30;
constexpr size_t centralHeaderSize = 46;
constexpr size_t endSize = 22;
constexpr size_t zip64EndSize = 56;
constexpr size_t zip64LocatorSize = 20;
constexpr size_t maxCommentSize = 0xFFFF;
constexpr uint16_t zip64ExtraId = 0x0001;
constexpr uint16_t utf8NameFlag = 0x0800;

// CP437's upper half, the code page of names without the UTF-8 flag.
constexpr const char* cp437[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\xc2\xa0",
};

std::string cp437ToUtf8(std::string_view name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += cp437[byte - 0x80];
        }
    }
    return text;
}

// Little-endian fields at offset in bytes (which holds them).
uint16_t get16(std::string_view bytes, size_t offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t get32(std::string_view bytes, size_t offset) {
    return get16(bytes, offset) | static_cast<uint32_t>(get16(bytes, offset + 2)) << 16;
}
uint64_t get64(std::string_view bytes, size_t offset) {
    return get32(bytes, offset) | static_cast<uint64_t>(get32(bytes, offset + 4)) << 32;
}

[[noreturn]] void incomplete(const std::string& zip, const std::string& reason) {
    // TRANSLATORS: the zip's name, the reason.
    throw Exception(Format(_("Zip %s je neúplný: %s"), {PathToText(zip), reason}));
}

[[noreturn]] void damaged(const std::string& zip, const std::string& reason) {
    // TRANSLATORS: the zip's name, the reason.
    throw Exception(Format(_("Zip %s je poškozený: %s"), {PathToText(zip), reason}));
}

[[noreturn]] void damagedMember(const std::string& zip, const ZipMember& member,
                                const std::string& reason) {
    // TRANSLATORS: the member's name, the zip's name, the reason.
    throw Exception(Format(_("Soubor %s v zipu %s je poškozený: %s"),
                           {PathToText(member.name), PathToText(zip), reason}));
}

// The names of the methods that others write, for the error that refuses them.
std::string methodText(uint16_t method) {
    static const std::pair<uint16_t, const char*> names[] = {
        {9, "Deflate64"}, {12, "bzip2"}, {14, "LZMA"}, {93, "Zstandard"}, {95, "XZ"}, {98, "PPMd"},
    };
    for (const auto& [number, name] : names) {
        if (number == method) {
            return std::to_string(method) + ", " + name;
        }
    }
    return std::to_string(method);
}

// A zip opened for reading, at any offset; reads past its end raise.
class ZipFile {
public:
    explicit ZipFile(const std::string& path) : path_(path) {
        size_ = static_cast<uint64_t>(FileSizeOf(path));
        file_ = OpenForReading(path);
        if (!file_) {
            throw EInOutError(_("Soubor nelze otevřít"), path, SystemReason(errno));
        }
    }
    ~ZipFile() { std::fclose(file_); }
    ZipFile(const ZipFile&) = delete;
    ZipFile& operator=(const ZipFile&) = delete;

    uint64_t size() const { return size_; }

    // Raises unless n bytes from offset lie in the file.
    void requireWithin(uint64_t offset, uint64_t n) const {
        if (offset > size_ || n > size_ - offset) {
            incomplete(path_, _("soubor končí dříve, než udává jeho adresář"));
        }
    }

    void seek(uint64_t offset) {
        requireWithin(offset, 0);
#ifdef _WIN32
        const int failed = _fseeki64(file_, static_cast<long long>(offset), SEEK_SET);
#else
        const int failed = fseeko(file_, static_cast<off_t>(offset), SEEK_SET);
#endif
        if (failed) {
            throw EInOutError(_("Chyba při čtení souboru"), path_, SystemReason(errno));
        }
    }

    // Reads exactly n bytes at the current offset.
    void read(char* to, size_t n) {
        if (std::fread(to, 1, n, file_) != n) {
            const int err = std::ferror(file_) ? errno : EIO;
            throw EInOutError(_("Chyba při čtení souboru"), path_, SystemReason(err));
        }
    }

    std::string readAt(uint64_t offset, size_t n) {
        requireWithin(offset, n);
        seek(offset);
        std::string bytes(n, '\0');
        read(bytes.data(), n);
        return bytes;
    }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    uint64_t size_ = 0;
};

struct Directory {
    uint64_t entries = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

// Where the end of central directory record begins in tail (the end of the
// file): the last one whose comment ends the file, else the last one there.
size_t findEnd(std::string_view tail) {
    const std::string_view signature("PK\x05\x06", 4);
    size_t found = std::string_view::npos;
    for (size_t at = tail.rfind(signature); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : tail.rfind(signature, at - 1)) {
        if (tail.size() - at < endSize) {
            continue;
        }
        if (at + endSize + get16(tail, at + 20) == tail.size()) {
            return at;
        }
        if (found == std::string_view::npos) {
            found = at;
        }
    }
    return found;
}

// The ZIP64 end of central directory record that the locator before the end
// record at endOffset names, if there is a locator.
// endOffset becomes the record's offset.
void readZip64End(ZipFile& zip, const std::string& path, uint64_t& endOffset, Directory& dir) {
    if (endOffset < zip64LocatorSize) {
        return;
    }
    const std::string locator = zip.readAt(endOffset - zip64LocatorSize, zip64LocatorSize);
    if (get32(locator, 0) != zip64LocatorSignature) {
        return;
    }
    const uint64_t recordOffset = get64(locator, 8);
    const std::string record = zip.readAt(recordOffset, zip64EndSize);
    if (get32(record, 0) != zip64EndSignature) {
        damaged(path, _("chybí záznam ZIP64 konce jeho adresáře"));
    }
    dir = {get64(record, 32), get64(record, 40), get64(record, 48)};
    endOffset = recordOffset;
}

// The place and size of the central directory, from the records at the end.
Directory readEnd(ZipFile& zip, const std::string& path) {
    const uint64_t tailSize = std::min<uint64_t>(zip.size(), endSize + maxCommentSize);
    const uint64_t tailOffset = zip.size() - tailSize;
    const std::string tail = zip.readAt(tailOffset, static_cast<size_t>(tailSize));
    const size_t at = findEnd(tail);
    if (at == std::string_view::npos) {
        if (LooksLikeZip(path)) {
            incomplete(path, _("nenalezen konec jeho adresáře"));
        }
        throw Exception(
            Format(_("Soubor %s není zip (nenalezen konec jeho adresáře)"), {PathToText(path)}));
    }
    Directory dir{get16(tail, at + 10), get32(tail, at + 12), get32(tail, at + 16)};
    uint64_t endOffset = tailOffset + at;
    readZip64End(zip, path, endOffset, dir);
    // The directory lies before the records that end it.
    if (dir.offset > endOffset || dir.size > endOffset - dir.offset) {
        incomplete(path, _("soubor končí dříve, než udává jeho adresář"));
    }
    return dir;
}

// The fields of the ZIP64 extra field (0x0001) that stand for the ones the
// header has at their maximum, in the order the format gives them.
bool applyZip64Extra(std::string_view extra, ZipMember& member) {
    for (size_t at = 0; at + 4 <= extra.size();) {
        const uint16_t id = get16(extra, at);
        const size_t length = get16(extra, at + 2);
        const std::string_view data = extra.substr(at + 4, length);
        at += 4 + length;
        if (id != zip64ExtraId) {
            continue;
        }
        size_t used = 0;
        for (uint64_t* field : {&member.size, &member.packedSize, &member.localHeaderOffset}) {
            if (*field != 0xFFFFFFFF) {
                continue;
            }
            if (used + 8 > data.size()) {
                return false;
            }
            *field = get64(data, used);
            used += 8;
        }
    }
    return true;
}

// The central directory entry at offset at of dir; moves at past it.
ZipMember readEntry(std::string_view dir, size_t& at, const std::string& path, uint64_t number,
                    uint64_t entries) {
    const auto truncated = [&] {
        incomplete(path, Format(_("jeho adresář je zkrácený (záznamů %s z %s)"),
                                {std::to_string(number - 1), std::to_string(entries)}));
    };
    if (dir.size() - at < centralHeaderSize) {
        truncated();
    }
    const std::string_view header = dir.substr(at, centralHeaderSize);
    const std::string_view entryDamaged = _("záznam č. %s jeho adresáře je poškozený");
    if (get32(header, 0) != centralHeaderSignature) {
        damaged(path, Format(entryDamaged, {std::to_string(number)}));
    }
    const size_t nameSize = get16(header, 28);
    const size_t extraSize = get16(header, 30);
    const size_t commentSize = get16(header, 32);
    if (dir.size() - at - centralHeaderSize < nameSize + extraSize + commentSize) {
        truncated();
    }
    ZipMember member;
    member.flags = get16(header, 8);
    member.method = get16(header, 10);
    member.crc32 = get32(header, 16);
    member.packedSize = get32(header, 20);
    member.size = get32(header, 24);
    member.localHeaderOffset = get32(header, 42);
    const std::string_view name = dir.substr(at + centralHeaderSize, nameSize);
    member.name = (member.flags & utf8NameFlag) ? std::string(name) : cp437ToUtf8(name);
    if (!applyZip64Extra(dir.substr(at + centralHeaderSize + nameSize, extraSize), member)) {
        damaged(path, Format(entryDamaged, {std::to_string(number)}));
    }
    at += centralHeaderSize + nameSize + extraSize + commentSize;
    return member;
}

} // namespace

std::string ZipMember::baseName() const {
    return LastNamePart(name);
}

bool LooksLikeZip(const std::string& path) {
    // A pipe or a device is not opened: it may never give a byte.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FilePath(path), ec)) {
        return false;
    }
    std::FILE* file = OpenForReading(path);
    if (!file) {
        return false;
    }
    char start[4] = {};
    const bool read = std::fread(start, 1, sizeof start, file) == sizeof start;
    std::fclose(file);
    return read && get32(std::string_view(start, sizeof start), 0) == localHeaderSignature;
}

std::vector<ZipMember> ReadZipDirectory(const std::string& path) {
    ZipFile zip(path);
    const Directory dir = readEnd(zip, path);
    const std::string bytes = zip.readAt(dir.offset, static_cast<size_t>(dir.size));
    std::vector<ZipMember> members;
    members.reserve(
        static_cast<size_t>(std::min<uint64_t>(dir.entries, dir.size / centralHeaderSize)));
    size_t at = 0;
    for (uint64_t number = 1; number <= dir.entries; ++number) {
        members.push_back(readEntry(bytes, at, path, number, dir.entries));
    }
    return members;
}

// An open member: the zip, the packed bytes left to read, the inflater and
// what has been given so far.
struct ZipMemberSource::State {
    State(const std::string& path, const ZipMember& member)
        : zipPath(path), member(member), zip(path) {}
    ~State() {
        if (inflating) {
            inflateEnd(&stream);
        }
    }

    // Fills `unpacked` with the next bytes of the member; returns how many.
    size_t readStored();
    size_t inflateBlock();
    // Raises unless what was given is what the directory says.
    void checkEnd() const;

    const std::string& zipPath;
    const ZipMember& member;
    ZipFile zip;
    uint64_t packedLeft = 0;
    z_stream stream{};
    bool inflating = false;
    bool streamEnded = false;
    bool checked = false;
    std::vector<char> packed;
    std::vector<char> unpacked;
    uint64_t count = 0;
    uLong crc = crc32(0, nullptr, 0);
};

size_t ZipMemberSource::State::readStored() {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(packedLeft, unpacked.size()));
    zip.read(unpacked.data(), n);
    packedLeft -= n;
    return n;
}

size_t ZipMemberSource::State::inflateBlock() {
    stream.next_out = reinterpret_cast<Bytef*>(unpacked.data());
    stream.avail_out = static_cast<uInt>(unpacked.size());
    while (stream.avail_out > 0 && !streamEnded) {
        if (stream.avail_in == 0 && packedLeft > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(packedLeft, packed.size()));
            zip.read(packed.data(), n);
            packedLeft -= n;
            stream.next_in = reinterpret_cast<Bytef*>(packed.data());
            stream.avail_in = static_cast<uInt>(n);
        }
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            streamEnded = true;
        } else if (result == Z_BUF_ERROR) {
            // No progress: the packed bytes ended before the stream did.
            damagedMember(zipPath, member, _("data deflate jsou neúplná"));
        } else if (result != Z_OK) {
            damagedMember(zipPath, member,
                          Format(_("data deflate jsou poškozená (%s)"),
                                 {stream.msg ? stream.msg : std::to_string(result)}));
        }
    }
    return unpacked.size() - stream.avail_out;
}

void ZipMemberSource::State::checkEnd() const {
    if (count != member.size) {
        damagedMember(zipPath, member,
                      Format(_("velikost nesouhlasí (%s b. místo %s b.)"),
                             {std::to_string(count), std::to_string(member.size)}));
    }
    if (crc != member.crc32) {
        damagedMember(zipPath, member, _("CRC-32 nesouhlasí"));
    }
}

ZipMemberSource::ZipMemberSource(std::string zipPath, ZipMember member)
    : zipPath_(std::move(zipPath)), member_(std::move(member)) {}

ZipMemberSource::~ZipMemberSource() = default;

void ZipMemberSource::open() {
    close();
    const auto encrypted = [&] {
        throw Exception(Format(_("Soubor %s v zipu %s je zašifrovaný"),
                               {PathToText(member_.name), PathToText(zipPath_)}));
    };
    if (member_.encrypted()) {
        encrypted();
    }
    if (member_.method != 0 && member_.method != 8) {
        // TRANSLATORS: the member's name, the zip's name, the method's number
        // (and name).
        throw Exception(
            Format(_("Soubor %s v zipu %s používá nepodporovanou kompresi (metoda %s)"),
                   {PathToText(member_.name), PathToText(zipPath_), methodText(member_.method)}));
    }
    auto state = std::make_unique<State>(zipPath_, member_);
    const std::string header = state->zip.readAt(member_.localHeaderOffset, localHeaderSize);
    if (get32(header, 0) != localHeaderSignature) {
        damagedMember(zipPath_, member_, _("chybí jeho místní hlavička"));
    }
    if (get16(header, 6) & 0x0001) {
        encrypted();
    }
    // The local name and extra field may differ in length from the central ones.
    const uint64_t dataOffset =
        member_.localHeaderOffset + localHeaderSize + get16(header, 26) + get16(header, 28);
    state->zip.requireWithin(dataOffset, member_.packedSize);
    state->zip.seek(dataOffset);
    state->packedLeft = member_.packedSize;
    state->unpacked.resize(unpackedBlockSize);
    if (member_.method == 8) {
        state->packed.resize(packedBlockSize);
        if (inflateInit2(&state->stream, -MAX_WBITS) != Z_OK) {
            throw std::bad_alloc();
        }
        state->inflating = true;
    }
    state_ = std::move(state);
}

int64_t ZipMemberSource::size() const {
    return static_cast<int64_t>(member_.size);
}

std::string_view ZipMemberSource::nextBlock() {
    if (!state_ || state_->checked) {
        return {};
    }
    State& s = *state_;
    const size_t n = member_.method == 0 ? s.readStored() : s.inflateBlock();
    if (n == 0) {
        s.checkEnd();
        s.checked = true;
        return {};
    }
    s.crc = crc32(s.crc, reinterpret_cast<const Bytef*>(s.unpacked.data()), static_cast<uInt>(n));
    s.count += n;
    return {s.unpacked.data(), n};
}

void ZipMemberSource::close() {
    state_.reset();
}
