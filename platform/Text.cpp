#include "platform/Text.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QString>

#include <cstring>
#include <limits>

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

std::string PathToText(std::string_view path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    return QFile::decodeName(bytes).toStdString();
}

std::string TextToPath(std::string_view text) {
    const QString name = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return QFile::encodeName(name).toStdString();
}

std::string SystemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err)).toStdString();
}
