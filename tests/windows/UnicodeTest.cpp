// Windows: names are Unicode end to end (held as UTF-8 inside, wide at the
// system), whatever the ANSI code page, and files are opened with the share
// modes a split needs.

#include "runtime/Console.h"
#include "runtime/Exceptions.h"
#include "runtime/Files.h"
#include "runtime/Text.h"
#include "window/FormFixture.h"
#include "windows/WideFiles.h"

#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

using UnicodeTest = FormTest;

TEST_F(UnicodeTest, CzechAndOtherNamesAreSplitAndLogged) {
    // Letters of no single code page together: Czech, Greek, a symbol outside
    // the basic plane.
    for (const std::string name : {"žluťoučký kůň.gpx", "Příliš αβγ \xF0\x9F\x97\xBA.gpx"}) {
        // Puts the name into each failure message of this pass. A failed ASSERT below leaves the
        // whole test, so a name after it is not tried.
        SCOPED_TRACE(name);
        start({});
        const std::string input = path(name);
        writeWide(wide(input), gpxFixture(40, 200));
        form->Edit1.setText("2");
        app->call([&] { form->delicka(input); });
        ASSERT_EQ(errorText(), "");
        // Drops the four ASCII bytes of ".gpx", so a byte count cannot cut a UTF-8 letter in half.
        const std::string stem = name.substr(0, name.size() - 4);
        ASSERT_TRUE(fs::exists(wide(path(stem + "000.gpx"))));
        ASSERT_TRUE(fs::exists(wide(path(stem + "001.gpx"))));
        std::string joined;
        // Reads the pieces in order up to the first missing number. "00" + i has three digits only
        // for i up to 9, so the input has to stay within ten pieces.
        for (int i = 0; fs::exists(wide(path(stem + "00" + std::to_string(i) + ".gpx"))); ++i) {
            joined += readWide(wide(path(stem + "00" + std::to_string(i) + ".gpx")));
        }
        EXPECT_NE(joined.find("GC39"), std::string::npos) << "the last waypoint reached a piece";
        EXPECT_EQ(runLog().front(), "Zvolen soubor : " + input);
        EXPECT_EQ(form->StatusBar1.SimpleText(), "Hotovo ... ");
    }
}

TEST_F(UnicodeTest, MissingUnicodeNameIsNamedInTheError) {
    const std::string input = path("chybí žádný.gpx");
    InputFile file;
    try {
        file.open(input);
        FAIL() << "opened a missing file";
    } catch (const EInOutError& error) {
        // Looks for the file name alone, since the path in the message starts with the test's
        // folder. An exception of another type is not caught here and fails the test.
        EXPECT_NE(std::string(error.what()).find("chybí žádný.gpx"), std::string::npos)
            << error.what();
    }
}

TEST_F(UnicodeTest, InputMayBeReadButNotWrittenByOthersDuringARun) {
    const std::string input = path("vstup ř.gpx");
    writeWide(wide(input), gpxFixture(3));
    InputFile file;
    // Stays open until both attempts below are over: its share mode is what they meet, as _wfopen
    // itself denies others nothing.
    file.open(input);
    std::FILE* reader = _wfopen(wide(input).c_str(), L"rb");
    EXPECT_NE(reader, nullptr) << "another program could not read the input";
    if (reader) {
        std::fclose(reader);
    }
    // Append mode asks for write access without emptying the file, should the open succeed.
    std::FILE* writer = _wfopen(wide(input).c_str(), L"ab");
    EXPECT_EQ(writer, nullptr) << "another program could write into the input";
    if (writer) {
        std::fclose(writer);
    }
    file.close();
}

TEST_F(UnicodeTest, PieceIsNotWrittenByOthersWhileItIsMade) {
    const std::string piece = path("díl 000.gpx");
    OutputTextFile file;
    file.create(piece);
    file.writeLine("<gpx>");
    const std::wstring part = wide(OutputTextFile::partName(piece));
    // Checked before the append below, which would create a missing file and so succeed.
    EXPECT_TRUE(fs::exists(part));
    EXPECT_FALSE(fs::exists(wide(piece))) << "the piece has its name before it is complete";
    std::FILE* writer = _wfopen(part.c_str(), L"ab");
    EXPECT_EQ(writer, nullptr) << "another program could write into the piece";
    if (writer) {
        std::fclose(writer);
    }
    // Closing gives the piece its final name, so the part name is gone afterwards.
    file.close();
    // Read in binary, so the line end is compared as the two bytes on disk. A missing piece reads
    // as "(missing)" and fails here.
    EXPECT_EQ(readWide(wide(piece)), "<gpx>\r\n");
    EXPECT_FALSE(fs::exists(part));
}

TEST(UnicodeTextTest, NamesHeldAsUtf8ShowAsTheyAre) {
    EXPECT_EQ(PathToText("C:\\mapy\\žluťoučký kůň.gpx"), "C:\\mapy\\žluťoučký kůň.gpx");
    // A byte that is not UTF-8 shows as U+FFFD, as on Linux.
    EXPECT_EQ(PathToText("p\xF8.gpx"), "p\xEF\xBF\xBD.gpx");
    // The symbol is U+1F5FA, which takes two UTF-16 units (D83D DDFA), so the round trip covers
    // surrogate pairs too.
    EXPECT_EQ(WideToUtf8(Utf8ToWide("kůň \xF0\x9F\x97\xBA")), "kůň \xF0\x9F\x97\xBA");
    // Two UTF-8 bytes become one wide character: C5 AF is U+016F. The escapes state the expected
    // value independently of the source's encoding.
    EXPECT_EQ(FilePath("kůň.gpx").wstring(), L"k\u016F\u0148.gpx");
}

TEST(UnicodeTextTest, TextToAFileIsUtf8Bytes) {
    TempDir dir;
    const std::string name = dir.file("log.txt");
    std::FILE* file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    WriteText(file, "Vytvářím : kůň\n");
    // Closed first, so that buffered bytes are on disk when the file is read back.
    std::fclose(file);
    EXPECT_EQ(readFile(name), "Vytvářím : kůň\n");
}

} // namespace
