#pragma once

#include "engine/Inspector.h"

#include <array>
#include <string>

// What an inspector found in some bytes, and passed on where it mended.
struct Inspection {
    PieceCounts counts;
    std::array<FlawsOfKind, flawKinds> flaws;
    int64_t mended = 0;
    std::string out;
};

// Passes the lines of input ("\n" ends one) to an inspector in pieces of at
// most `step` bytes, every line end as lineEnd() where `lineEnds`, else as a
// "\n" among the bytes.
Inspection inspect(const std::string& input, size_t step, bool lineEnds, bool mend = true,
                   bool utf8 = true);

// What differs between two inspections, or "".
std::string inspectionDifference(const Inspection& got, const Inspection& want);
