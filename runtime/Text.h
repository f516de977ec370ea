#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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

// The path of the file name in the folder: a folder separator between them
// unless the folder ends with one.
std::string JoinPath(std::string_view folder, std::string_view name);

// The last part of a name stored in an archive ("a/b.gpx", "C:\\x.gpx",
// "../y.gpx"): after any "/" or "\\" and a drive letter; "" for ".", ".."
// or a name ending in a folder separator. What such a name may be written
// as, never outside a folder.
std::string LastNamePart(std::string_view name);
// The name of the folder such a name stands in ("" for none, "." or "..").
std::string FolderNamePart(std::string_view name);

// The text without XML's white space (blank, tab, CR, LF) around it.
std::string_view TrimXmlSpace(std::string_view text);

// Upper-cases the letters a to z; every other byte stays as it is.
std::string UpperCase(std::string_view text);

// A path as UTF-8 text for display: paths are held as UTF-8 (on Linux a file
// name's bytes are taken as such), so only bytes that are not UTF-8 change.
std::string PathToText(std::string_view path);

// A path held as UTF-8 as the system's file calls take it (on Windows a wide
// name, so that every name is reached whatever the code page).
std::filesystem::path FilePath(const std::string& path);

// A text of the C run time or the system (in the ANSI code page on Windows)
// as UTF-8 text.
std::string SystemText(std::string_view text);

// The system's reason for the error number err, as UTF-8 text.
std::string SystemReason(int err);
// The same for an error code: an error number, or on Windows also one of the
// system's own codes (as the file system library reports them).
std::string ErrorReason(const std::error_code& ec);

// The length of the well-formed UTF-8 sequence at the start of bytes (1 for
// ASCII), or 0 where it is none: cut short, overlong, a surrogate or above
// U+10FFFF; -1 where it is cut short by the end of bytes and more may come.
int Utf8SequenceLength(std::string_view bytes, bool more);

#ifdef _WIN32
// Between the UTF-8 held inside and the system's wide texts.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view wide);
#endif
