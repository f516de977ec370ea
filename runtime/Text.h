#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Text services of the run time. Strings are byte strings; texts shown to the
// user are UTF-8.

// Reads a signed 32-bit whole number: leading blanks, an optional sign, then
// decimal digits or hexadecimal digits after "$", "x" or "0x". Anything else
// raises EConvertError naming the text.
int32_t StrToInt(std::string_view text);
// The same, with nothing for a text that is not such a number.
std::optional<int32_t> TryStrToInt(std::string_view text);

// The extension of a path: from the last "." after the last folder separator,
// dot included; empty when there is none.
std::string ExtractFileExt(std::string_view path);

// The file name part of a path, after the last folder separator.
std::string ExtractFileName(std::string_view path);

// Upper-cases the letters a to z; every other byte stays as it is.
std::string UpperCase(std::string_view text);

// A path (bytes in the system's file-name encoding) as UTF-8 text for display.
std::string PathToText(std::string_view path);

// The system's reason for the error number err, as UTF-8 text.
std::string SystemReason(int err);
