#pragma once

#include <cstdio>
#include <string_view>

// Writes UTF-8 text to a standard stream. In a Windows console it is written
// as wide characters, so Czech letters show whatever the console's code page;
// to a file or a pipe, and on Linux, the bytes go as they are.
void WriteText(std::FILE* stream, std::string_view text);

// A Windows program without a console of its own writes to the console of the
// program that started it, if there is one and its output is not redirected.
// Does nothing elsewhere.
void AttachParentConsole();
