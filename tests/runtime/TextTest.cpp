/*
 * Checks the text helpers: reading integers, taking paths apart, upper case, showing file names as
 * UTF-8 and wording system errors. Three of them are driven by tables, where each row carries an
 * input with its expected result and one parameterized test body runs for every row. File names
 * are also held against Qt's decoding, and each row says whether the two must agree.
 */
#include "runtime/Text.h"
#include "runtime/Exceptions.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace {

struct IntCase {
    const char* text;
    std::optional<int32_t> value; // nullopt: a conversion error
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ReadsOrRefuses) {
    const IntCase& c = GetParam();
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value) << c.text;
    } else {
        EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
    }
}

// Hexadecimal may fill all 32 bits and is then read as signed, so $ffffffff is -1 and $80000000 is
// INT32_MIN, while decimal 2147483648 is refused. The value counts, not the number of digits:
// $000000001 is 1, but $100000000 needs a 33rd bit. A sign goes before the prefix, as in -$10 for
// -16. Only leading blanks are skipped; a leading tab or a trailing blank is an error.
INSTANTIATE_TEST_SUITE_P(
    SizeFieldRules, StrToIntTest,
    ::testing::Values(
        IntCase{"5000", 5000}, IntCase{"0005", 5}, IntCase{"   5", 5}, IntCase{"+7", 7},
        IntCase{"-7", -7}, IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", INT32_MIN},
        IntCase{"$7FFFFFFF", 2147483647}, IntCase{"$80000000", INT32_MIN}, IntCase{"$ffffffff", -1},
        IntCase{"-$10", -16}, IntCase{"0x1f", 31}, IntCase{"0X1F", 31}, IntCase{"x10", 16},
        IntCase{"X10", 16}, IntCase{"$000000001", 1}, IntCase{" -0x10", -16},
        // refused
        IntCase{"", std::nullopt}, IntCase{" ", std::nullopt}, IntCase{"5 ", std::nullopt},
        IntCase{"\t5", std::nullopt}, IntCase{"+", std::nullopt}, IntCase{"-", std::nullopt},
        IntCase{"$", std::nullopt}, IntCase{"0x", std::nullopt}, IntCase{"x", std::nullopt},
        IntCase{"00x10", std::nullopt}, IntCase{"0$10", std::nullopt},
        IntCase{"$100000000", std::nullopt}, IntCase{"2147483648", std::nullopt},
        IntCase{"-2147483649", std::nullopt}, IntCase{"1e3", std::nullopt},
        IntCase{"12a", std::nullopt}, IntCase{"+-5", std::nullopt},
        IntCase{"99999999999999999999", std::nullopt}));

TEST(StrToIntTest, ErrorNamesTheText) {
    try {
        StrToInt("abc");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // Only the offending text is looked for, so the wording around it may change.
        EXPECT_NE(std::string(e.what()).find("abc"), std::string::npos) << e.what();
    }
}

struct PathCase {
    const char* path;
    const char* extension;
    const char* name;
};

class PathPartsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathPartsTest, SplitsAtTheLastSeparatorAndDot) {
    const PathCase& c = GetParam();
    EXPECT_EQ(ExtractFileExt(c.path), c.extension) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
}

// The extension keeps its dot and is sought in the name alone: the dot in "/my.data/caches"
// belongs to the folder and gives none. A name that is all extension, ".gpx", is returned whole by
// both functions.
INSTANTIATE_TEST_SUITE_P(Paths, PathPartsTest,
                         ::testing::Values(PathCase{"/gps/caches.gpx", ".gpx", "caches.gpx"},
                                           PathCase{"TRACK.GPX", ".GPX", "TRACK.GPX"},
                                           PathCase{"/my.data/caches", "", "caches"},
                                           PathCase{"a.b.gpx", ".gpx", "a.b.gpx"},
                                           PathCase{"/gps/.gpx", ".gpx", ".gpx"},
                                           PathCase{"dir/", "", ""},
                                           PathCase{"caches.", ".", "caches."}));

TEST(TextTest, UpperCaseChangesOnlyAToZ) {
    EXPECT_EQ(UpperCase(".gpx"), ".GPX");
    // In UTF-8 both bytes of ž lie above the ASCII range, so changing a to z alone cannot damage
    // it.
    EXPECT_EQ(UpperCase("a-z ž 1"), "A-Z ž 1");
}

// A file name's bytes shown as text: well-formed UTF-8 stays, every byte
// that does not start a well-formed sequence becomes U+FFFD. Qt's own
// decoding of file names must agree, but for a byte order mark at the start,
// which Qt drops: the program shows the name as it is.
struct DecodeCase {
    const char* what;
    std::string path;
    std::string text;
    // False demands a difference rather than allowing one: the test compares the outcome of the
    // equality with this flag, so the row also fails if Qt starts to agree.
    bool asQt = true;
};

// Lets GoogleTest describe a row by its label.
std::ostream& operator<<(std::ostream& out, const DecodeCase& c) {
    return out << c.what;
}

// U+FFFD in UTF-8. It is a macro so that it can join neighbouring string literals in the table.
#define BAD "\xEF\xBF\xBD"

class PathToTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(PathToTextTest, KeepsValidUtf8AndReplacesEachBadByte) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(PathToText(c.path), c.text);
    const std::string qt = QFile::decodeName(QByteArray::fromStdString(c.path)).toStdString();
    EXPECT_EQ(PathToText(c.path) == qt, c.asQt) << "Qt: " << qt;
}

// Replacement goes byte by byte, not once per broken sequence: E2 82 at the end gives two marks,
// because neither E2 nor the 82 left after it starts a whole sequence. F4 8F BF BF is the last
// code point and stays; F4 90 80 80 lies just above and gives four. Some literals are split before
// "a" or "b" because a hex escape would otherwise swallow those letters as further digits.
INSTANTIATE_TEST_SUITE_P(
    Utf8, PathToTextTest,
    ::testing::Values(DecodeCase{"ascii", "/gps/caches.gpx", "/gps/caches.gpx"},
                      DecodeCase{"Czech", "/mapy/Příliš žluťoučký kůň úpěl ďábelské ódy.gpx",
                                 "/mapy/Příliš žluťoučký kůň úpěl ďábelské ódy.gpx"},
                      DecodeCase{"three and four bytes",
                                 "\xE2\x82\xAC \xF0\x9F\x97\xBA \xEF\xBF\xBF \xF4\x8F\xBF\xBF",
                                 "\xE2\x82\xAC \xF0\x9F\x97\xBA \xEF\xBF\xBF \xF4\x8F\xBF\xBF"},
                      DecodeCase{"byte order mark",
                                 "\xEF\xBB\xBF"
                                 "a",
                                 "\xEF\xBB\xBF"
                                 "a",
                                 false},
                      DecodeCase{"byte order mark inside", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
                      DecodeCase{"Latin-2 name", "p\xF8\xEDli\xB9.gpx",
                                 "p" BAD BAD "li" BAD ".gpx"},
                      DecodeCase{"lone continuation bytes",
                                 "a\x80\xBF"
                                 "b",
                                 "a" BAD BAD "b"},
                      DecodeCase{"cut short at the end", "\xC5", BAD},
                      DecodeCase{"three bytes cut short at the end", "x\xE2\x82", "x" BAD BAD},
                      DecodeCase{"four bytes cut short at the end", "\xF0\x9F\x97", BAD BAD BAD},
                      DecodeCase{"cut short by a letter",
                                 "\xC5"
                                 "a\xE2\x82"
                                 "b",
                                 BAD "a" BAD BAD "b"},
                      DecodeCase{"overlong slash", "\xC0\xAF", BAD BAD},
                      DecodeCase{"overlong in two bytes", "\xC1\xBF", BAD BAD},
                      DecodeCase{"overlong in three bytes", "\xE0\x80\xAF", BAD BAD BAD},
                      DecodeCase{"overlong in four bytes", "\xF0\x80\x80\xAF", BAD BAD BAD BAD},
                      DecodeCase{"surrogate", "\xED\xA0\x80", BAD BAD BAD},
                      DecodeCase{"above U+10FFFF", "\xF4\x90\x80\x80", BAD BAD BAD BAD},
                      DecodeCase{"no lead byte", "\xF5\x80 \xFF\xFE", BAD BAD " " BAD BAD}));

#undef BAD

TEST(TextTest, SystemReasonIsTheSystemsMessage) {
    // The expected text is asked of the system too, so the test holds in any system language; Qt
    // turns it from the local encoding into UTF-8.
    EXPECT_EQ(SystemReason(ENOENT), QString::fromLocal8Bit(std::strerror(ENOENT)).toStdString());
}

} // namespace
