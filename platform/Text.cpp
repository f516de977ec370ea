#include "platform/Text.h"

#include "platform/Exceptions.h"

#include <cstring>
#include <limits>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

bool isSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == ':' || c == '/';
#else
    return c == '/';
#endif
}

size_t afterLastSeparator(std::string_view path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) {
            return i;
        }
    }
    return 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

[[noreturn]] void notANumber(std::string_view text) {
    throw EConvertError("„" + std::string(text) + "“ není platné celé číslo");
}

// At most eight significant digits; the value is taken as 32 bits, so eight
// digits may give a negative number.
uint32_t readHex(std::string_view text, size_t i) {
    if (i >= text.size()) {
        notANumber(text);
    }
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0) {
            notANumber(text);
        }
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            notANumber(text);
        }
    }
    return static_cast<uint32_t>(value);
}

int32_t readDecimal(std::string_view text, size_t i, bool negative) {
    if (i >= text.size()) {
        notANumber(text);
    }
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            notANumber(text);
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > limit) {
            notANumber(text);
        }
    }
    return static_cast<int32_t>(negative ? -static_cast<int64_t>(value) : value);
}

} // namespace

int32_t StrToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    size_t hexStart = std::string_view::npos;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hexStart = i + 1;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hexStart = i + 2;
    }
    if (hexStart == std::string_view::npos) {
        return readDecimal(text, i, negative);
    }
    const uint32_t bits = readHex(text, hexStart);
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

std::string ExtractFileExt(std::string_view path) {
    const size_t nameStart = afterLastSeparator(path);
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < nameStart) {
        return {};
    }
    return std::string(path.substr(dot));
}

std::string ExtractFileName(std::string_view path) {
    return std::string(path.substr(afterLastSeparator(path)));
}

std::string ExtractFileDir(std::string_view path) {
    std::string dir(path.substr(0, afterLastSeparator(path)));
    while (dir.size() > 1 && isSeparator(dir.back())) {
        dir.pop_back();
    }
    return dir;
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

// The length of the well-formed UTF-8 sequence at the start of bytes, or 0
// when it is not one: cut short, overlong, a surrogate or above U+10FFFF.
size_t utf8SequenceLength(std::string_view bytes) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    // The range of the second byte: narrower than 80..BF after E0, ED, F0
    // and F4, which keeps out overlong forms, surrogates and too high values.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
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
    if (bytes.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// UTF-8 as it is, with every byte that does not start a well-formed
// sequence replaced by U+FFFD.
std::string validUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const size_t length = utf8SequenceLength(bytes);
        if (length == 0) {
            text += "\xEF\xBF\xBD";
            bytes.remove_prefix(1);
        } else {
            text.append(bytes.substr(0, length));
            bytes.remove_prefix(length);
        }
    }
    return text;
}

#ifdef _WIN32
// Between the ANSI code page of file names and UTF-8, through UTF-16.
std::string convert(std::string_view bytes, UINT from, UINT to) {
    if (bytes.empty()) {
        return {};
    }
    const int size = static_cast<int>(bytes.size());
    std::wstring wide(static_cast<size_t>(size), L'\0');
    wide.resize(
        static_cast<size_t>(MultiByteToWideChar(from, 0, bytes.data(), size, wide.data(), size)));
    const int wideSize = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(to, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(to, 0, wide.data(), wideSize, result.data(), length, nullptr, nullptr);
    return result;
}
#endif

} // namespace

// File names are bytes in the ANSI code page on Windows and taken as UTF-8
// everywhere else.
std::string PathToText(std::string_view path) {
#ifdef _WIN32
    return convert(path, CP_ACP, CP_UTF8);
#else
    return validUtf8(path);
#endif
}

std::string TextToPath(std::string_view text) {
#ifdef _WIN32
    return convert(text, CP_UTF8, CP_ACP);
#else
    return std::string(text);
#endif
}

std::string SystemReason(int err) {
    // In the user's language, encoded as file names are.
    return PathToText(std::strerror(err));
}
