#pragma once

#include "engine/Checker.h"

#include <array>
#include <string>

// What an checker found in some bytes, and passed on where it mended.
struct CheckResult {
    PieceCounts counts;
    std::array<FlawsOfKind, flawKinds> flaws;
    int64_t mended = 0;
    std::string out;
};

// Passes the lines of input ("\n" ends one) to an checker in pieces of at
// most `step` bytes, every line end as lineEnd() where `lineEnds`, else as a
// "\n" among the bytes.
CheckResult checkBytes(const std::string& input, size_t step, bool lineEnds, bool mend = true,
                       bool utf8 = true);

// What differs between two checks, or "".
std::string checkDifference(const CheckResult& got, const CheckResult& want);
