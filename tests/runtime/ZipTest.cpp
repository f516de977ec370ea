// The zip reader against zips that real tools made (Python's zipfile,
// Info-ZIP's zip), whole and with bytes changed where a damaged zip has them.

#include "runtime/Zip.h"
#include "runtime/Exceptions.h"
#include "runtime/Text.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The folder the file names on the right of sources are read from.
const std::string realworld = REALWORLD_DIR;

// The files the zips hold, by member name; a name ending in "/" is a folder.
const std::map<std::string, std::string> sources = {
    {"wpt.gpx", "wpt.gpx"},
    {"GC5N23T.gpx", "GC5N23T.gpx"},
    // Many blocks of 256 KiB unpacked, many packed blocks.
    {"big/HomeZone.gpx", "6004539_HomeZone.gpx"},
    {"empty.gpx", ""},
    {"folder/", ""},
};

// Makes text one word for the shell. Inside single quotes the shell expands nothing, so spaces and
// control bytes pass as they are. Only a quote itself needs care: it closes the string, adds an
// escaped quote and opens a new string, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Raises on any status but 0, so a tool that is missing or fails ends the test here and not later
// with a puzzling mismatch.
void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        throw std::runtime_error("failed: " + command);
    }
}

// Returns what the command writes to its standard output. The pipe is read to its end before
// pclose(), which waits for the command and gives its status; closing earlier could break the
// command off while it still writes.
std::string output(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        text.append(buffer, n);
    }
    if (pclose(pipe) != 0) {
        throw std::runtime_error("failed: " + command);
    }
    return text;
}

// Python's zipfile makes the zip from members "METHOD:NAME=FILE" (makezip.py).
void makeZip(const std::string& zip, const std::string& options,
             const std::vector<std::string>& members) {
    // The options go in unquoted, so that "--force-zip64 --zip64-limit 0" reaches the script as
    // three words. A caller therefore quotes an option's value itself where it needs that, as the
    // comment with spaces does.
    std::string command = "python3 " + quoted(MAKEZIP_SCRIPT) + " " + quoted(zip) + " " + options;
    for (const std::string& member : members) {
        command += " " + quoted(member);
    }
    run(command);
}

// Reads a member through the whole life of a source: open, blocks up to the empty one that marks
// the end, close. On the way it checks what holds for every member: the size announced after
// open() and the upper bound of a block, 256 << 10 = 262144 bytes.
std::string readMember(const std::string& zip, const ZipMember& member) {
    ZipMemberSource source(zip, member);
    source.open();
    EXPECT_EQ(source.size(), static_cast<int64_t>(member.size));
    std::string bytes;
    for (std::string_view block = source.nextBlock(); !block.empty(); block = source.nextBlock()) {
        EXPECT_LE(block.size(), 256u << 10);
        bytes += block;
    }
    // Asking again after the end has to give the end again, not an error or old bytes.
    EXPECT_TRUE(source.nextBlock().empty());
    source.close();
    // The second call checks that closing a closed source does no harm.
    source.close();
    return bytes;
}

// Turns a raised Exception into its text, so that tests can search it. Other exception types, such
// as the std::runtime_error of the helpers above, pass through and fail the test. The text for no
// error is compared literally in MemberErrorsNameTheMemberAndTheZip.
std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Zip numbers are little-endian: the bytes 34 12 (hex) give 0x1234. The casts to unsigned char
// matter where char is signed: 0x87 would otherwise widen to a negative number and fill the high
// byte with ones.
uint16_t get16(const std::string& bytes, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                 static_cast<unsigned char>(bytes[at + 1]) << 8);
}
void put16(std::string& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}
uint32_t get32(const std::string& bytes, size_t at) {
    // The upper half is widened to unsigned before the shift; as an int, a value of 0x8000 or more
    // would be shifted into the sign bit.
    return get16(bytes, at) | static_cast<uint32_t>(get16(bytes, at + 2)) << 16;
}
void put32(std::string& bytes, size_t at, uint32_t value) {
    put16(bytes, at, static_cast<uint16_t>(value & 0xFFFF));
    put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

// Where the local ("PK\3\4": name's length at 26, name at 30) or central
// ("PK\1\2": at 28 and 46) header of the member name begins.
size_t headerOf(const std::string& zip, const char* signature, size_t lengthAt, size_t nameAt,
                const std::string& name) {
    // The signature's bytes can also stand in packed data by chance, so a hit counts only if both
    // the length and the name fit. Comparing the length keeps a longer name that merely begins
    // with this one from matching. The search goes on one byte after a failed hit.
    for (size_t at = zip.find(signature); at != std::string::npos;
         at = zip.find(signature, at + 1)) {
        if (get16(zip, at + lengthAt) == name.size() &&
            zip.compare(at + nameAt, name.size(), name) == 0) {
            return at;
        }
    }
    throw std::runtime_error("no header of " + name);
}
size_t localHeader(const std::string& zip, const std::string& name) {
    return headerOf(zip, "PK\x03\x04", 26, 30, name);
}
size_t centralHeader(const std::string& zip, const std::string& name) {
    return headerOf(zip, "PK\x01\x02", 28, 46, name);
}

class ZipTest : public ::testing::Test {
protected:
    // Lays out the sources under src/ for the tools to pack. The parent path of "src/folder/" is
    // "src/folder", so create_directories() already makes a folder member itself, and only the
    // other names are written as files.
    void SetUp() override {
        for (const auto& [name, file] : sources) {
            const std::string path = src(name);
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            if (name.back() != '/') {
                writeFile(path, file.empty() ? "" : readFile(realworld + "/" + file));
            }
        }
    }

    std::string src(const std::string& name) const { return dir.file("src/" + name); }

    // The members of sources for makezip.py, the small GPX file stored.
    std::vector<std::string> allMembers() const {
        // Gives entries such as "stored:wpt.gpx=<path>"; a folder has no file to read, so it stays
        // "deflated:folder/". The map hands the names out sorted by byte, which puts GC5N23T.gpx
        // first and wpt.gpx last.
        std::vector<std::string> members;
        for (const auto& [name, file] : sources) {
            const char* method = name == "wpt.gpx" ? "stored:" : "deflated:";
            members.push_back(method + name + (name.back() == '/' ? "" : "=" + src(name)));
        }
        return members;
    }

    // googletest builds a new fixture object for each test, so no test sees the zips of another.
    TempDir dir;
};

TEST_F(ZipTest, MembersReadBackAsTheyWere) {
    // One way of making a zip, with the traits its result must show. The expected traits also
    // prove that the tool really wrote the variant the case is meant to cover.
    struct Layout {
        const char* label;
        std::function<void(const std::string& zip)> make;
        const char* stored; // the one member not deflated
        bool zip64End;
        bool dataDescriptors;
    };
    // The signature in the first layout's comment stands behind the real end record, so a search
    // backwards from the file's end meets the false one first and has to go on.
    const Layout layouts[] = {
        // A comment that holds the end record's signature.
        {"zipfile",
         [&](const std::string& zip) {
             makeZip(zip, "--comment " + quoted("not PK\x05\x06 the end"), allMembers());
         },
         "wpt.gpx", false, false},
        // ZIP64 sizes in the local headers only: their extra fields are
        // longer than the central ones.
        {"zipfile ZIP64 local",
         [&](const std::string& zip) { makeZip(zip, "--force-zip64", allMembers()); }, "wpt.gpx",
         false, false},
        // ZIP64 fields wherever zipfile has them (sizes and offset in the
        // central extra field 0x0001, the ZIP64 end records), from a limit
        // of 0 bytes.
        {"zipfile ZIP64",
         [&](const std::string& zip) {
             makeZip(zip, "--force-zip64 --zip64-limit 0", allMembers());
         },
         "wpt.gpx", true, false},
        {"zipfile to a pipe",
         [&](const std::string& zip) { makeZip(zip, "--stream", allMembers()); }, "wpt.gpx", false,
         true},
        // ZIP64 in the central directory (sizes in the extra field 0x0001
        // after others) and its end records, the end record's offset at
        // 0xFFFFFFFF.
        {"Info-ZIP -fz",
         [&](const std::string& zip) {
             // Info-ZIP keeps the paths as given on its command line, so it runs inside src/ to
             // store "big/HomeZone.gpx" and not the path of the temporary folder. It picks the
             // methods itself: the empty file, which has nothing to deflate, is the stored one
             // here.
             run("cd " + quoted(src("")) + " && zip -q -fz " + quoted(zip) +
                 " wpt.gpx GC5N23T.gpx big/HomeZone.gpx empty.gpx folder/");
         },
         "empty.gpx", true, false},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.label);
        const std::string zip = dir.file(std::string(layout.label) + ".zip");
        layout.make(zip);
        ASSERT_TRUE(LooksLikeZip(zip));
        // "PK\6\6" begins the ZIP64 end record. Without this check a tool that ignored its option
        // would leave the case testing a plain zip.
        EXPECT_EQ(readFile(zip).find("PK\x06\x06") != std::string::npos, layout.zip64End);

        const std::vector<ZipMember> members = ReadZipDirectory(zip);
        ASSERT_EQ(members.size(), sources.size());
        for (const ZipMember& member : members) {
            SCOPED_TRACE(member.name);
            ASSERT_EQ(sources.count(member.name), 1u);
            // A folder has no bytes to compare, and src() names a directory for it, not a file.
            if (member.name.back() == '/') {
                continue;
            }
            const std::string original = readFile(src(member.name));
            EXPECT_EQ(member.size, original.size());
            // Method 0 is stored, 8 is deflate.
            EXPECT_EQ(member.method, member.name == layout.stored ? 0 : 8);
            // Bit 3 of the flags says that the CRC and sizes follow the data in a descriptor, as a
            // writer that cannot seek back to the local header has to do it.
            EXPECT_EQ((member.flags & 0x0008) != 0, layout.dataDescriptors);
            const std::string bytes = readMember(zip, member);
            EXPECT_EQ(bytes.size(), original.size());
            // Compared inside EXPECT_TRUE so that a failure does not print two whole files; the
            // sizes just above give the first hint.
            EXPECT_TRUE(bytes == original);
        }
    }
}

// Names without the UTF-8 flag are CP437: every byte above ASCII as Python
// decodes it. Names with the flag stay as they are.
TEST_F(ZipTest, NamesAreUtf8) {
    // Python's own decoder supplies the expected text: the 128 bytes 0x80 to 0xFF decoded as
    // CP437, written out as UTF-8.
    const std::string upper = output(
        "python3 -c \"import sys; sys.stdout.buffer.write(bytes(range(128, 256)).decode('cp437')"
        ".encode())\"");
    const std::string utf8Name = "příliš žluťoučký kůň.gpx";
    // As long as the 128 bytes that later replace it, so that the zip's lengths and offsets stay
    // true. "garXon" and its replacement are likewise both 6 bytes.
    const std::string placeholder(128, '#');
    const std::string zip = dir.file("names.zip");
    makeZip(zip, "",
            {"stored:garXon.gpx=" + src("wpt.gpx"),
             "deflated:" + placeholder + "=" + src("wpt.gpx"),
             "deflated:" + utf8Name + "=" + src("GC5N23T.gpx")});
    // Python writes an ASCII name without the flag: the bytes above ASCII
    // put in its place in both headers.
    std::string bytes = readFile(zip);
    std::string cp437(128, '\0');
    for (size_t i = 0; i < cp437.size(); ++i) {
        // Runs from 0x80 at index 0 to 0xFF at index 127.
        cp437[i] = static_cast<char>(0x80 + i);
    }
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"garXon", "gar\x87on"}, {placeholder, cp437}}) {
        // Replaces every occurrence, which takes in the local and the central header. The search
        // may resume at the same place, because no replacement contains the text it replaces.
        for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at)) {
            bytes.replace(at, from.size(), to);
        }
    }
    writeFile(zip, bytes);

    const std::vector<ZipMember> members = ReadZipDirectory(zip);
    ASSERT_EQ(members.size(), 3u);
    // The index works because the members come in the order in which makeZip() got them. Byte 0x87
    // is "ç" in CP437.
    EXPECT_EQ(members[0].name, "garçon.gpx");
    EXPECT_EQ(members[1].name, upper);
    EXPECT_EQ(members[2].name, utf8Name);
    // Bit 11 is the UTF-8 flag. Python sets it itself for a name beyond ASCII, so this member
    // really takes the other way through the name decoding.
    EXPECT_NE(members[2].flags & 0x0800, 0);
    EXPECT_TRUE(readMember(zip, members[1]) == readFile(src("wpt.gpx")));
    EXPECT_TRUE(readMember(zip, members[2]) == readFile(src("GC5N23T.gpx")));
}

TEST(ZipMemberTest, BaseNameIsTheLastPartOrNothing) {
    // A slash, a backslash and a colon all end a part, whichever system made the zip: in
    // "a\b/c\d.gpx" the last backslash decides and "d.gpx" remains. A last part that is empty, "."
    // or ".." names no file and gives "".
    const std::pair<const char*, const char*> cases[] = {
        {"a/b.gpx", "b.gpx"},
        {"../x.gpx", "x.gpx"},
        {"/abs/y.gpx", "y.gpx"},
        {"C:\\z.gpx", "z.gpx"},
        {"c:z.gpx", "z.gpx"},
        {"a\\b/c\\d.gpx", "d.gpx"},
        {"plain.gpx", "plain.gpx"},
        {"dir/", ""},
        {"a/..", ""},
        {".", ""},
        {"C:", ""},
        {"", ""},
    };
    for (const auto& [name, base] : cases) {
        ZipMember member;
        member.name = name;
        EXPECT_EQ(member.baseName(), base) << name;
    }
}

// Files that are no zip or a cut one: the directory is refused, naming the
// file.
TEST_F(ZipTest, DirectoryErrorsNameTheZip) {
    const std::string whole = dir.file("whole.zip");
    makeZip(whole, "", allMembers());
    const std::string bytes = readFile(whole);
    // This zip has no comment, so the last signature in it is that of the real end record.
    const size_t end = bytes.rfind("PK\x05\x06");
    struct Case {
        const char* label;
        std::string content; // no file when empty
        bool looksLikeZip;
        const char* expected;
    };
    std::string moreEntries = bytes;
    // The end record counts its entries twice, for this disk at offset 8 and in total at 10. Both
    // go up together, from 5 to 6, so that they still agree with each other and only the directory
    // contradicts them.
    put16(moreEntries, end + 8, static_cast<uint16_t>(get16(bytes, end + 8) + 1));
    put16(moreEntries, end + 10, static_cast<uint16_t>(get16(bytes, end + 10) + 1));
    // The GPX file and the first half both lack an end record, yet get different messages: only
    // the half begins as a zip does, so it is called incomplete and the other no zip. Cutting 10
    // bytes from the middle keeps the directory and end record whole, but they now stand 10 bytes
    // before their recorded place.
    const Case cases[] = {
        {"missing", "", false, "Soubor nelze otevřít"},
        {"gpx", readFile(src("wpt.gpx")), false, "není zip (nenalezen konec jeho adresáře)"},
        {"first half", bytes.substr(0, bytes.size() / 2), true,
         "je neúplný: nenalezen konec jeho adresáře"},
        // The directory and its end after a cut in the data of the large member.
        {"middle cut out", bytes.substr(0, bytes.size() / 2) + bytes.substr(bytes.size() / 2 + 10),
         true, "je neúplný: soubor končí dříve, než udává jeho adresář"},
        {"an entry more", moreEntries, true,
         "je neúplný: jeho adresář je zkrácený (záznamů 5 z 6)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string zip = dir.file(std::string(c.label) + ".zip");
        // For "missing" nothing is written, so LooksLikeZip() must answer false for a path that
        // does not exist, and only ReadZipDirectory() raises.
        if (!c.content.empty()) {
            writeFile(zip, c.content);
        }
        EXPECT_EQ(LooksLikeZip(zip), c.looksLikeZip);
        const std::string error = errorOf([&] { ReadZipDirectory(zip); });
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find(PathToText(zip)), std::string::npos) << error;
    }
}

// A member damaged in its headers or data: open() or the read that reaches
// its end raises, naming the member and the zip.
TEST_F(ZipTest, MemberErrorsNameTheMemberAndTheZip) {
    const std::string whole = dir.file("whole.zip");
    makeZip(whole, "",
            {"stored:wpt.gpx=" + src("wpt.gpx"), "deflated:GC5N23T.gpx=" + src("GC5N23T.gpx")});
    const std::string bytes = readFile(whole);
    const auto local = [&](const std::string& zip, const std::string& name) {
        return localHeader(zip, name);
    };
    // Where the packed bytes begin: after the 30 fixed bytes of the local header, the name (length
    // at 26) and the extra field (length at 28). For the 11 letters of "GC5N23T.gpx" without an
    // extra field that is 41 bytes after the header's start.
    const auto dataOf = [&](const std::string& zip, const std::string& name) {
        const size_t at = local(zip, name);
        return at + 30 + get16(zip, at + 26) + get16(zip, at + 28);
    };
    const std::string deflated = "GC5N23T.gpx";
    // The unpacked size from the intact zip, at offset 24 of the central header; the last case
    // builds its expected message from it.
    const uint32_t deflatedSize = get32(bytes, centralHeader(bytes, deflated) + 24);
    struct Case {
        const char* label;
        std::string member;
        std::function<void(std::string&)> patch;
        // True where open() itself must raise; false where open() must succeed and only reading
        // may raise.
        bool atOpen;
        std::string expected;
    };
    // The changed stored byte keeps its length, so only the checksum can tell. In the damaged
    // deflate data the first byte becomes 0xFF, whose low three bits mean a final block of type 3.
    // The size case promises one byte more than the data unpacks to.
    const Case cases[] = {
        {"encrypted", deflated,
         [&](std::string& zip) {
             // Bit 0 of the flags marks encryption. They stand at offset 6 in the local and 8 in
             // the central header, and both are set so that the headers agree.
             for (const size_t at : {local(zip, deflated) + 6, centralHeader(zip, deflated) + 8}) {
                 put16(zip, at, get16(zip, at) | 1);
             }
         },
         true, "je zašifrovaný"},
        {"bzip2", deflated,
         [&](std::string& zip) {
             // The method stands at offset 8 in the local header and at 10 in the central one.
             put16(zip, local(zip, deflated) + 8, 12);
             put16(zip, centralHeader(zip, deflated) + 10, 12);
         },
         true, "používá nepodporovanou kompresi (metoda 12, bzip2)"},
        {"no local header", deflated,
         [&](std::string& zip) {
             // Offset 42 of the central header holds where the local header begins. One byte
             // further there is "K\3\4", not the signature.
             const size_t at = centralHeader(zip, deflated) + 42;
             put32(zip, at, get32(zip, at) + 1);
         },
         true, "je poškozený: chybí jeho místní hlavička"},
        {"stored byte changed", "wpt.gpx",
         [&](std::string& zip) { zip[dataOf(zip, "wpt.gpx") + 100] ^= 0x20; }, false,
         "je poškozený: CRC-32 nesouhlasí"},
        // A block of the reserved type 3.
        {"deflate damaged", deflated,
         [&](std::string& zip) { zip[dataOf(zip, deflated)] = '\xFF'; }, false,
         "je poškozený: data deflate jsou poškozená (invalid block type)"},
        {"deflate cut", deflated,
         [&](std::string& zip) {
             // Offset 20 of the central header holds the packed size. Halved, it ends the deflate
             // stream long before its last block is complete.
             const size_t at = centralHeader(zip, deflated) + 20;
             put32(zip, at, get32(zip, at) / 2);
         },
         false, "je poškozený: data deflate jsou neúplná"},
        {"size", deflated,
         [&](std::string& zip) { put32(zip, centralHeader(zip, deflated) + 24, deflatedSize + 1); },
         false,
         "je poškozený: velikost nesouhlasí (" + std::to_string(deflatedSize) + " b. místo " +
             std::to_string(deflatedSize + 1) + " b.)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string zip = dir.file(std::string(c.label) + ".zip");
        // Each case damages its own copy; the offsets are looked up in that copy too.
        std::string patched = bytes;
        c.patch(patched);
        writeFile(zip, patched);
        // All these changes leave the directory itself readable, so the fault must show at the
        // member and not here.
        const std::vector<ZipMember> members = ReadZipDirectory(zip);
        ASSERT_EQ(members.size(), 2u);
        const ZipMember& member = members[0].name == c.member ? members[0] : members[1];
        ASSERT_EQ(member.name, c.member);
        ZipMemberSource source(zip, member);
        std::string error = errorOf([&] { source.open(); });
        if (!c.atOpen) {
            EXPECT_EQ(error, "(no error)");
            error = errorOf([&] {
                // The blocks before the fault are of no interest. If the end comes without an
                // error, the text "(no error)" fails the checks below.
                while (!source.nextBlock().empty()) {
                }
            });
        }
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        EXPECT_NE(error.find("Soubor " + c.member + " v zipu " + PathToText(zip)),
                  std::string::npos)
            << error;
    }
}

} // namespace
