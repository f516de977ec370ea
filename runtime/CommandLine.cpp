/*
 * Cuts a command line into strings in one pass, and keeps them beside an array of pointers into
 * their text that serves as argv.
 */
#include "runtime/CommandLine.h"

#ifdef _WIN32
#include "runtime/Text.h"

#include <windows.h>
#endif

namespace {

bool isSeparator(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> args;
    size_t i = 0;
    for (;;) {
        while (i < line.size() && isSeparator(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            return args;
        }
        std::string arg;
        bool quoted = false;
        // The line a" b"c d gives two arguments: a bc, and d.
        for (; i < line.size() && (quoted || !isSeparator(line[i])); ++i) {
            if (line[i] == '"') {
                quoted = !quoted;
            } else {
                arg += line[i];
            }
        }
        args.push_back(std::move(arg));
    }
}

ProgramArguments::ProgramArguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argc;
    (void)argv;
    values_ = SplitCommandLine(WideToUtf8(GetCommandLineW()));
#else
    values_.assign(argv, argv + argc);
#endif
    // Pointers are taken once values_ is complete: growth would move the strings, and short ones
    // may hold their text inside themselves.
    for (std::string& value : values_) {
        pointers_.push_back(value.data());
    }
    argc_ = static_cast<int>(values_.size());
    // The closing null that C expects after the last argument; argc_ leaves it out.
    pointers_.push_back(nullptr);
}
