/*
 * Tells a text's encoding from its first bytes and turns UTF-16 or UTF-32 into UTF-8 block by
 * block. DetectEncoding only reports the length of a byte-order mark; convert() treats a mark like
 * any other character, so a caller who does not want it in the output has to skip it. Between
 * calls pending_ holds part of a unit and high_ a waiting surrogate, so blocks must come in order,
 * with finish() after the last one.
 */
#include "runtime/Transcode.h"

#include <cstdint>

namespace {

constexpr uint32_t replacement = 0xFFFD;

bool isUtf32(TextEncoding encoding) {
    return encoding == TextEncoding::Utf32LE || encoding == TextEncoding::Utf32BE;
}

bool startsWith(std::string_view text, std::string_view what) {
    return text.substr(0, what.size()) == what;
}

} // namespace

TextEncoding DetectEncoding(std::string_view start, size_t& bomLength) {
    struct Mark {
        std::string_view bytes;
        TextEncoding encoding;
    };
    // UTF-32LE's mark begins with UTF-16LE's: it is looked for first.
    static const Mark marks[] = {
        {std::string_view("\xFF\xFE\x00\x00", 4), TextEncoding::Utf32LE},
        {std::string_view("\x00\x00\xFE\xFF", 4), TextEncoding::Utf32BE},
        {std::string_view("\xFF\xFE", 2), TextEncoding::Utf16LE},
        {std::string_view("\xFE\xFF", 2), TextEncoding::Utf16BE},
        {std::string_view("\xEF\xBB\xBF", 3), TextEncoding::Utf8},
    };
    for (const Mark& mark : marks) {
        if (startsWith(start, mark.bytes)) {
            bomLength = mark.bytes.size();
            return mark.encoding;
        }
    }
    bomLength = 0;
    // "<" as each encoding writes it.
    static const Mark lessThan[] = {
        {std::string_view("<\x00\x00\x00", 4), TextEncoding::Utf32LE},
        {std::string_view("\x00\x00\x00<", 4), TextEncoding::Utf32BE},
        {std::string_view("<\x00", 2), TextEncoding::Utf16LE},
        {std::string_view("\x00<", 2), TextEncoding::Utf16BE},
    };
    // The four-byte forms stand first because UTF-32LE's also begins with UTF-16LE's. A start of
    // only two or three bytes cannot match them, so UTF-32LE would then be taken for UTF-16LE.
    for (const Mark& mark : lessThan) {
        if (startsWith(start, mark.bytes)) {
            return mark.encoding;
        }
    }
    return TextEncoding::Utf8;
}

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return "UTF-16LE";
    case TextEncoding::Utf16BE:
        return "UTF-16BE";
    case TextEncoding::Utf32LE:
        return "UTF-32LE";
    case TextEncoding::Utf32BE:
        return "UTF-32BE";
    case TextEncoding::Utf8:
        break;
    }
    return "UTF-8";
}

// Reads as many bytes as a unit has, so b must hold two for UTF-16 and four for UTF-32.
uint32_t Transcoder::unit(const unsigned char* b) const {
    switch (encoding_) {
    case TextEncoding::Utf16LE:
        return b[0] | (uint32_t{b[1]} << 8);
    case TextEncoding::Utf16BE:
        return (uint32_t{b[0]} << 8) | b[1];
    case TextEncoding::Utf32LE:
        return b[0] | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    case TextEncoding::Utf32BE:
        return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    case TextEncoding::Utf8:
        break;
    }
    return b[0];
}

// Writes one code point in the shortest form: U+20AC becomes E2 82 AC.
void Transcoder::append(uint32_t c, std::string& out) {
    if (c >= 0xD800 && c <= 0xDFFF) {
        c = replacement;
    } else if (c > 0x10FFFF) {
        c = replacement;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void Transcoder::convert(std::string_view bytes, std::string& out) {
    // UTF-8 is passed on unchecked, and neither pending_ nor high_ is touched, so finish() has
    // nothing to report.
    if (encoding_ == TextEncoding::Utf8) {
        out.append(bytes);
        return;
    }
    const size_t width = isUtf32(encoding_) ? 4 : 2;
    out.reserve(out.size() + bytes.size());
    size_t at = 0;
    // The unit begun in an earlier block is completed first. After a block 3C, the UTF-16LE block
    // 00 2F gives "<" and leaves 2F pending.
    while (!pending_.empty() && at < bytes.size()) {
        pending_.push_back(bytes[at++]);
        if (pending_.size() == width) {
            const std::string whole = std::move(pending_);
            // The nested call must find pending_ empty to go straight to the loop below, and a
            // moved-from string need not be.
            pending_.clear();
            convert(whole, out);
        }
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (; at + width <= bytes.size(); at += width) {
        const uint32_t u = unit(data + at);
        if (high_ != 0) {
            const uint32_t high = high_;
            high_ = 0;
            if (u >= 0xDC00 && u <= 0xDFFF) {
                // D83D followed by DE00 gives 10000 + F400 + 200 in hexadecimal, which is U+1F600.
                append(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00), out);
                continue;
            }
            // The lone high surrogate is replaced, and the current unit is still handled below, as
            // it may itself begin a pair.
            append(replacement, out);
        }
        if (width == 2 && u >= 0xD800 && u <= 0xDBFF) {
            high_ = u;
            continue;
        }
        append(u, out);
    }
    // Fewer bytes than one unit are left here, possibly none.
    pending_.append(bytes.substr(at));
}

bool Transcoder::finish(std::string& out) {
    // A waiting surrogate and a cut unit together give a single U+FFFD.
    const bool cut = !pending_.empty() || high_ != 0;
    if (cut) {
        append(replacement, out);
    }
    pending_.clear();
    high_ = 0;
    return cut;
}
