#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's command line, read by its own rules: arguments are separated
// by runs of the characters 1 to 32 (blank, tab and the other control
// characters); a double quote opens a stretch that ends at the next double
// quote or at the end of the line, in which separators belong to the
// argument; the quotes are dropped, and stretches with and without quotes that
// touch make one argument. A backslash is an ordinary character, also before a
// double quote. "" gives an empty argument (the application skips it). The
// first argument is the program's name.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The program's arguments as UTF-8, its name first, with a C-style view of
// them for the entry: on Windows read from the wide command line by the rules
// above (the run time's argv is in the ANSI code page and follows other
// quoting rules), elsewhere argv as the system gave it.
class ProgramArguments {
public:
    ProgramArguments(int argc, char** argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> values_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};
