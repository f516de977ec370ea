/*
 * Reads 32-bit numbers from text, takes path strings apart and puts them together, and brings text
 * from the system into UTF-8. Utf8SequenceLength alone decides here what well-formed UTF-8 is;
 * validUtf8 steps through a text by its answers and serves PathToText and, outside Windows,
 * SystemText. On Windows system text goes from the ANSI code page to wide characters and then to
 * UTF-8. Error numbers pass through SystemReason into SystemText.
 */
#include "runtime/Text.h"

#include "runtime/Exceptions.h"
#include "runtime/Language.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
constexpr char separator = '\\';
#else
constexpr char separator = '/';
#endif

// On Windows the colon counts too, so the file name of "C:x.gpx" is "x.gpx" and JoinPath("C:",
// "a") gives "C:a" with nothing put between.
bool isSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == ':' || c == '/';
#else
    return c == '/';
#endif
}

size_t afterLastSeparator(std::string_view path) {
    // i stands one past the byte looked at, so the unsigned counter stops at 0 and the result is
    // where the name starts: 2 for "a/b.gpx".
    for (size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) {
            return i;
        }
    }
    return 0;
}

// Digits alone, to the end of the text, read in the given base; nothing when
// the text is empty, holds anything else or the value exceeds max.
std::optional<uint64_t> digits(std::string_view text, int base, uint64_t max) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // For an unsigned value from_chars takes no sign, so a second one, as in "--5", is refused
    // here. An overflow of 64 bits comes back in error, and a stop before end means trailing
    // characters.
    if (text.empty() || error != std::errc() || stop != end || value > max) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<int32_t> TryStrToInt(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    // A text of blanks alone becomes empty, which digits() then refuses.
    text.remove_prefix(first == std::string_view::npos ? text.size() : first);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    size_t hexPrefix = 0;
    if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) {
        hexPrefix = 1;
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hexPrefix = 2;
    }
    if (hexPrefix > 0) {
        // Eight significant digits at most, taken as 32 bits: eight of them
        // may give a negative number.
        const auto bits = digits(text.substr(hexPrefix), 16, 0xFFFFFFFFu);
        if (!bits) {
            return std::nullopt;
        }
        const auto value = static_cast<uint32_t>(*bits);
        // The sign is applied in unsigned arithmetic, which wraps: "$FFFFFFFF" gives -1, and so
        // does "-$1".
        return static_cast<int32_t>(negative ? 0u - value : value);
    }
    // The negative range reaches one further, so "-2147483648" is read while "2147483648" is not.
    // The negation below is done in 64 bits because 2147483648 does not fit in an int32_t.
    const auto value = digits(text, 10, negative ? 2147483648u : 2147483647u);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(*value)
                                         : static_cast<int64_t>(*value));
}

int32_t StrToInt(std::string_view text) {
    if (const auto value = TryStrToInt(text)) {
        return *value;
    }
    throw EConvertError(Format(_("„%s“ není platné celé číslo"), {text}));
}

std::string ExtractFileExt(std::string_view path) {
    const size_t nameStart = afterLastSeparator(path);
    const size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: in "a.b/c" the dot is at 1 and the name starts at
    // 4, so there is no extension.
    if (dot == std::string_view::npos || dot < nameStart) {
        return {};
    }
    return std::string(path.substr(dot));
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(afterLastSeparator(path)));
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    // An empty folder adds no separator, which would turn a relative name into one from the root.
    if (!path.empty() && !isSeparator(path.back())) {
        path += separator;
    }
    return path.append(name);
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

namespace {

// UTF-8 as it is, with every byte that does not start a well-formed
// sequence replaced by U+FFFD.
std::string validUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        // With more false the length is never -1, which this cast would turn into a huge number.
        const auto length = static_cast<size_t>(Utf8SequenceLength(bytes, false));
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            // Only one byte is dropped and the next is judged afresh: E2 82 41 gives two U+FFFD
            // and then "A".
            bytes.remove_prefix(1);
        } else {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

} // namespace

int Utf8SequenceLength(std::string_view bytes, bool more) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The first byte is read unchecked, so bytes must not be empty.
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    // The most common: two bytes (Latin, Greek, Cyrillic letters).
    if (lead >= 0xC2 && lead <= 0xDF && bytes.size() > 1 && (byte(1) & 0xC0) == 0x80) {
        return 2;
    }
    int length = 0;
    // The range of the second byte: narrower than 80..BF after E0, ED, F0
    // and F4, which keeps out overlong forms, surrogates and too high values.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // A two-byte lead comes here only when the test above failed; the loop below then tells a
    // missing second byte from a wrong one.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The bytes present are judged before the missing ones are reported: E2 41 is 0 whatever more
    // says, while E2 82 alone is -1 with more and 0 without.
    for (size_t i = 1; i < static_cast<size_t>(length); ++i) {
        if (i >= bytes.size()) {
            return more ? -1 : 0;
        }
        if (byte(i) < (i == 1 ? low : 0x80) || byte(i) > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

// File names are held as UTF-8 everywhere (on Windows the wide names the
// system gives are converted to it), so showing one only mends bad bytes.
std::string PathToText(std::string_view path) {
    return validUtf8(path);
}

#ifdef _WIN32
std::wstring Utf8ToWide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // Bytes that are not UTF-8 become U+FFFD, as PathToText shows them.
    std::wstring wide(static_cast<size_t>(size), L'\0');
    // One wide unit for each byte is room enough, since UTF-8 never gives more units than it has
    // bytes; the string is then cut to the count written.
    wide.resize(
        static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), size)));
    return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    // The first call, given no buffer, only counts the bytes that the second one writes.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, result.data(), length, nullptr, nullptr);
    return result;
}

std::string SystemText(std::string_view text) {
    // The C run time and the system speak the ANSI code page.
    const int size = static_cast<int>(text.size());
    std::wstring wide(text.size(), L'\0');
    wide.resize(
        static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), size)));
    return WideToUtf8(wide);
}
#else
std::string SystemText(std::string_view text) {
    return validUtf8(text);
}
#endif

std::filesystem::path FilePath(const std::string& path) {
#ifdef _WIN32
    return std::filesystem::path(Utf8ToWide(path));
#else
    return std::filesystem::path(path);
#endif
}

std::string SystemReason(int err) {
    // In the user's language.
    return SystemText(std::strerror(err));
}

std::string ErrorReason(const std::error_code& ec) {
#ifdef _WIN32
    // Values of the generic category are errno numbers, which strerror knows; any other category
    // has to explain its own code.
    if (ec.category() != std::generic_category()) {
        return SystemText(ec.message());
    }
#endif
    return SystemReason(ec.value());
}

std::string LastNamePart(std::string_view name) {
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    std::string base(name.substr(name.find_last_of("/\\") + 1));
    if (base.size() >= 2 && base[1] == ':' &&
        ((base[0] >= 'A' && base[0] <= 'Z') || (base[0] >= 'a' && base[0] <= 'z'))) {
        base.erase(0, 2);
    }
    // Tested after the drive letter is gone, so that "C:.." gives an empty name as well.
    return base == "." || base == ".." ? std::string() : base;
}

std::string FolderNamePart(std::string_view name) {
    // LastNamePart returns the tail of name or nothing, so cutting off its length leaves the
    // folder: "a/b/c.gpx" becomes "a/b/", then "a/b", and the result is "b".
    std::string_view folder = name.substr(0, name.size() - LastNamePart(name).size());
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) {
        folder.remove_suffix(1);
    }
    // The colon ends a drive here, so "C:x.gpx" has no folder name.
    folder = folder.substr(folder.find_last_of("/\\:") + 1);
    return folder == "." || folder == ".." ? std::string() : std::string(folder);
}

std::string_view TrimXmlSpace(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}
