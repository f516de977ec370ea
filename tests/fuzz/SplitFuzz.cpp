// Coverage-guided fuzz target for the split engine: every input, at a limit
// of 1 to 8 KiB taken from its first byte, must give pieces that pass
// checkPieces. A failure prints what is wrong and aborts, so the fuzzer keeps
// the input.

#include "support/SplitRules.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TempDir* folder = new TempDir;
    const FuzzCase c = fuzzCase(data, size);
    const std::string fault = splitAndCheck(folder->path(), c.input, c.kib);
    if (!fault.empty()) {
        std::fprintf(stderr, "limit %d KiB, %zu bytes: %s\n", c.kib, c.input.size(), fault.c_str());
        std::abort();
    }
    return 0;
}
