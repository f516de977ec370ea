#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Text in UTF-16 or UTF-32 turned into UTF-8 as its bytes come, block by
// block: a unit or a surrogate pair split between two blocks waits for the
// rest. A unit that is no character (a lone surrogate, a value past
// U+10FFFF) becomes U+FFFD.

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

// The encoding of a text that begins with start: by its byte-order mark, or
// without one by the zero bytes around its first "<" (XML's own rule, so a
// GPX file is told by "<?xml" or "<gpx"); UTF-8 otherwise. bomLength: the
// mark's bytes (0 where there is none).
TextEncoding DetectEncoding(std::string_view start, size_t& bomLength);

// Its name, as an XML declaration gives it ("UTF-16LE").
const char* EncodingName(TextEncoding encoding);

class Transcoder {
public:
    explicit Transcoder(TextEncoding encoding) : encoding_(encoding) {}
    // Appends the UTF-8 of bytes to out.
    void convert(std::string_view bytes, std::string& out);
    // The text has ended: bytes of a unit cut short become U+FFFD; returns
    // whether there were any.
    bool finish(std::string& out);

private:
    uint32_t unit(const unsigned char* bytes) const;
    void append(uint32_t codePoint, std::string& out);

    const TextEncoding encoding_;
    // Bytes of a unit not yet whole, and a high surrogate waiting for its
    // low one (0: none).
    std::string pending_;
    uint32_t high_ = 0;
};
