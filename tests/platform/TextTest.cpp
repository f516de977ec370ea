/*
 * Pins down how text becomes a 32-bit integer and how paths and letter case are handled, mostly
 * through tables of cases. Each table row becomes a test of its own, which prints the row's text
 * when it fails. Rows that must be refused share the number table with those that must convert.
 * The tests share no state, so their order is free.
 */
#include "platform/Text.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct IntCase {
    const char* text;
    std::optional<int32_t> value; // nullopt: a conversion error
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ReadsOrRefuses) {
    const IntCase& c = GetParam();
    // Asks whether a value is expected, not whether it is nonzero, so a row expecting 0 would
    // still be a conversion.
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value) << c.text;
    } else {
        EXPECT_THROW(StrToInt(c.text), EConvertError) << c.text;
    }
}

// Hexadecimal may fill all 32 bits and wraps to negative: $80000000 is 2^31 - 2^32 = -2147483648,
// while decimal 2147483648 is refused. The value counts, not the digits: $000000001 has nine and
// passes, $100000000 needs a 33rd bit and fails. Spaces may only lead, and a sign goes before the
// prefix.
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

// A plain test can share the name because the table's suite is registered as
// SizeFieldRules/StrToIntTest.
TEST(StrToIntTest, ErrorNamesTheText) {
    try {
        StrToInt("abc");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // Searches for the text only, so the message's wording can change freely.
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

// The extension keeps its dot, and a dot in a folder's name does not count: "/my.data/caches" has
// none. A name that only starts with a dot is all extension.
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
    // The letter outside ASCII must come through with its bytes unchanged.
    EXPECT_EQ(UpperCase("a-z ž 1"), "A-Z ž 1");
}

TEST(TextTest, FileDirKeepsTheRoot) {
    EXPECT_EQ(ExtractFileDir("/usr/bin/dortelgpx"), "/usr/bin");
    // The root stays "/" because an empty result is what a bare file name gives.
    EXPECT_EQ(ExtractFileDir("/dortelgpx"), "/");
    EXPECT_EQ(ExtractFileDir("dortelgpx"), "");
}

} // namespace
