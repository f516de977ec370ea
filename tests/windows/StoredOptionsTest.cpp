// Windows: the options stored for the user in the registry key
// HKEY_CURRENT_USER\Software\Dortel GPX, through the Win32 toolkit, on the
// real registry (under Wine, the test prefix's). Saved texts come back as
// they were, as string values other programs read; a missing key gives
// nothing, a missing value empty text, a value of another type "?". The
// check boxes (fix, join, skipDuplicates, trackDays) are the string "1" or
// "0"; missing or anything else reads as false.

#include "controls/win32/Win32Toolkit.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

// Failures show the texts.
void PrintTo(const OptionTexts& values, std::ostream* out) {
    *out << "{count \"" << values.count << "\", trackPoints \"" << values.trackPoints
         << "\", routePoints \"" << values.routePoints << "\", output \"" << values.output
         << "\", fix " << values.fix << ", join " << values.join << ", skipDuplicates "
         << values.skipDuplicates << ", trackDays " << values.trackDays << ", timeZone \""
         << values.timeZone << "\", trackGap \"" << values.trackGap << "\"}";
}

namespace {

constexpr const wchar_t* keyPath = L"Software\\Dortel GPX";

class StoredOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { removeKey(); }
    void TearDown() override { removeKey(); }
    static void removeKey() {
        const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, keyPath);
        ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << status;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND);
    }
    static Toolkit& toolkit() { return *win32Toolkit(); }
    // Writes a value of any type straight into the key (made if needed).
    static void setRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, keyPath, name, type, data, size),
                  ERROR_SUCCESS);
    }
    static void setString(const wchar_t* name, const std::wstring& text) {
        setRaw(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    // A stored value as another program reads it: its type and wide text.
    static std::pair<DWORD, std::wstring> readRaw(const wchar_t* name) {
        DWORD type = REG_NONE;
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, keyPath, name, RRF_RT_ANY, &type, nullptr, &size) !=
            ERROR_SUCCESS) {
            return {REG_NONE, L"(missing)"};
        }
        std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
        size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
        RegGetValueW(HKEY_CURRENT_USER, keyPath, name, RRF_RT_ANY, &type, text.data(), &size);
        text.resize(wcsnlen(text.c_str(), text.size()));
        return {type, text};
    }
};

TEST_F(StoredOptionsTest, SavedOptionsLoadAsTheyWereAsStringValues) {
    // The last replaces the ones before, also with empty texts.
    const std::vector<OptionTexts> saved{
        {"300", "10000", "250", "C:\\Mapy\\žluťoučký kůň\\GPX", true, true, true, true, "+02:00",
         "90"},
        {"1", "", "2", "\\\\server\\sdílené\\Ελληνικά 😀", false, true, false, true, "", "1"},
        {"", "", "", "", true, false, true, false, "Z", ""},
        {"abc", " 5 ", "-1", std::string(3000, 'x') + "\\ř", false, false, false, false, "+15:00",
         "0"},
    };
    for (const OptionTexts& values : saved) {
        SCOPED_TRACE(values.output);
        ASSERT_EQ(toolkit().saveOptions(values), "");
        const auto loaded = toolkit().loadOptions();
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(*loaded, values);
    }
    // Stored as REG_SZ in wide text, not as UTF-8 bytes: as regedit shows them.
    ASSERT_EQ(toolkit().saveOptions({"7", "8", "9", "C:\\Mapy\\žluťoučký kůň", true, false, false,
                                     true, "-03:30", "45"}),
              "");
    using Raw = std::pair<DWORD, std::wstring>;
    EXPECT_EQ(readRaw(L"count"), Raw(REG_SZ, L"7"));
    EXPECT_EQ(readRaw(L"trackPoints"), Raw(REG_SZ, L"8"));
    EXPECT_EQ(readRaw(L"routePoints"), Raw(REG_SZ, L"9"));
    EXPECT_EQ(readRaw(L"output"),
              Raw(REG_SZ, L"C:\\Mapy\\\u017elu\u0165ou\u010dk\u00fd k\u016f\u0148"));
    EXPECT_EQ(readRaw(L"fix"), Raw(REG_SZ, L"1"));
    EXPECT_EQ(readRaw(L"join"), Raw(REG_SZ, L"0"));
    EXPECT_EQ(readRaw(L"skipDuplicates"), Raw(REG_SZ, L"0"));
    EXPECT_EQ(readRaw(L"trackDays"), Raw(REG_SZ, L"1"));
    EXPECT_EQ(readRaw(L"timeZone"), Raw(REG_SZ, L"-03:30"));
    EXPECT_EQ(readRaw(L"trackGap"), Raw(REG_SZ, L"45"));
    ASSERT_EQ(toolkit().saveOptions({"7", "8", "9", "C:\\Mapy", false, true, true}), "");
    EXPECT_EQ(readRaw(L"fix"), Raw(REG_SZ, L"0"));
    EXPECT_EQ(readRaw(L"join"), Raw(REG_SZ, L"1"));
    EXPECT_EQ(readRaw(L"skipDuplicates"), Raw(REG_SZ, L"1"));
    EXPECT_EQ(readRaw(L"trackDays"), Raw(REG_SZ, L"0"));
    EXPECT_EQ(readRaw(L"timeZone"), Raw(REG_SZ, L""));
    EXPECT_EQ(readRaw(L"trackGap"), Raw(REG_SZ, L""));
}

TEST_F(StoredOptionsTest, NothingWhereTheKeyIsMissing) {
    EXPECT_EQ(toolkit().loadOptions(), std::nullopt);
    // Another program's key beside it is not ours.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Dortel GPX 2", L"count", REG_SZ, L"5",
                              2 * sizeof(wchar_t)),
              ERROR_SUCCESS);
    EXPECT_EQ(toolkit().loadOptions(), std::nullopt);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Dortel GPX 2");
}

TEST_F(StoredOptionsTest, MissingValuesReadAsEmptyTextAndNoFix) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(toolkit().loadOptions(), OptionTexts{});

    setString(L"routePoints", L"250");
    setString(L"output", L"D:\\GPX");
    EXPECT_EQ(toolkit().loadOptions(), (OptionTexts{"", "", "250", "D:\\GPX"}));
    setString(L"fix", L"1");
    EXPECT_EQ(toolkit().loadOptions(), (OptionTexts{"", "", "250", "D:\\GPX", true}));
    setString(L"skipDuplicates", L"1");
    EXPECT_EQ(toolkit().loadOptions(), (OptionTexts{"", "", "250", "D:\\GPX", true, false, true}));
    // The values of the tracks' times, which a version before them did not
    // write, each on its own.
    setString(L"timeZone", L"+01:00");
    EXPECT_EQ(toolkit().loadOptions(),
              (OptionTexts{"", "", "250", "D:\\GPX", true, false, true, false, "+01:00"}));
    setString(L"trackDays", L"1");
    setString(L"trackGap", L"30");
    EXPECT_EQ(toolkit().loadOptions(),
              (OptionTexts{"", "", "250", "D:\\GPX", true, false, true, true, "+01:00", "30"}));
}

// Texts that are not strings read as "?"; a check box that is not the
// string "1" or "0" as false, the default, as it reads where it is missing.
TEST_F(StoredOptionsTest, ValuesThatMakeNoSenseReadAsQuestionMarkOrNoFix) {
    const DWORD number = 300;
    const BYTE bytes[] = {'3', 0, '0', 0, 0, 0};
    const ULONGLONG wide = 300;
    const std::wstring expandable = L"%USERPROFILE%\\GPX";
    const std::wstring several = L"300\0"
                                 L"400\0";
    setRaw(L"count", REG_DWORD, &number, sizeof number);
    setRaw(L"trackPoints", REG_BINARY, bytes, sizeof bytes);
    setRaw(L"routePoints", REG_QWORD, &wide, sizeof wide);
    setRaw(L"output", REG_MULTI_SZ, several.c_str(),
           static_cast<DWORD>((several.size() + 1) * sizeof(wchar_t)));
    const DWORD one = 1;
    const DWORD minutes = 90;
    for (const wchar_t* flag : {L"fix", L"join", L"skipDuplicates", L"trackDays"}) {
        setRaw(flag, REG_DWORD, &one, sizeof one);
    }
    setRaw(L"timeZone", REG_MULTI_SZ, several.c_str(),
           static_cast<DWORD>((several.size() + 1) * sizeof(wchar_t)));
    setRaw(L"trackGap", REG_DWORD, &minutes, sizeof minutes);
    EXPECT_EQ(toolkit().loadOptions(),
              (OptionTexts{"?", "?", "?", "?", false, false, false, false, "?", "?"}));

    // One odd value among good ones spoils only itself.
    ASSERT_EQ(toolkit().saveOptions({"1", "2", "3", "E:\\", true, true, true, true, "Z", "5"}), "");
    setRaw(L"output", REG_EXPAND_SZ, expandable.c_str(),
           static_cast<DWORD>((expandable.size() + 1) * sizeof(wchar_t)));
    EXPECT_EQ(toolkit().loadOptions(),
              (OptionTexts{"1", "2", "3", "?", true, true, true, true, "Z", "5"}));
    setRaw(L"count", REG_NONE, nullptr, 0);
    setRaw(L"trackGap", REG_BINARY, bytes, sizeof bytes);
    EXPECT_EQ(toolkit().loadOptions(),
              (OptionTexts{"?", "2", "3", "?", true, true, true, true, "Z", "?"}));
    for (const wchar_t* text : {L"true", L"yes", L"2", L"01", L" 1", L"-1", L""}) {
        SCOPED_TRACE(text);
        for (const wchar_t* flag : {L"fix", L"join", L"skipDuplicates", L"trackDays"}) {
            setString(flag, text);
        }
        EXPECT_EQ(toolkit().loadOptions(),
                  (OptionTexts{"?", "2", "3", "?", false, false, false, false, "Z", "?"}));
    }
    // The bytes of the string "1", as another type.
    for (const wchar_t* flag : {L"fix", L"join", L"skipDuplicates", L"trackDays"}) {
        setRaw(flag, REG_BINARY, L"1", 2 * sizeof(wchar_t));
    }
    EXPECT_EQ(toolkit().loadOptions(),
              (OptionTexts{"?", "2", "3", "?", false, false, false, false, "Z", "?"}));
}

// Other programs may store a string without its closing NUL, with several,
// or with nothing at all.
TEST_F(StoredOptionsTest, StringsWithoutOrWithExtraClosingNulsAndEmptyData) {
    const wchar_t unclosed[] = L"400";
    const wchar_t padded[] = L"25\0\0\0";
    setRaw(L"count", REG_SZ, unclosed, 3 * sizeof(wchar_t));
    setRaw(L"trackPoints", REG_SZ, padded, sizeof padded);
    setRaw(L"routePoints", REG_SZ, nullptr, 0);
    // An odd number of bytes: the half character is dropped.
    setRaw(L"output", REG_SZ, "C\0:\0\\\0x", 7);
    EXPECT_EQ(toolkit().loadOptions(), (OptionTexts{"400", "25", "", "C:\\"}));
}

} // namespace
