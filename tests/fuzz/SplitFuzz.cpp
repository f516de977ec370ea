// Coverage-guided fuzz target for the split engine: every input, at the
// limits its first bytes give (see fuzzCase), must give pieces that pass
// checkPieces, and the checker must find and mend the same in it whether
// it comes whole or in pieces of a few bytes (their length from the first
// byte). A failure prints what is wrong and aborts, so the fuzzer keeps the
// input.

#include "support/CheckBytes.h"
#include "support/SplitRules.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TempDir* folder = new TempDir;
    const FuzzCase c = fuzzCase(data, size);
    const std::string fault = splitAndCheck(folder->path(), c.input, c.limits);
    if (!fault.empty()) {
        std::fprintf(stderr, "limits %lld B, %lld, %lld, %lld, %zu bytes: %s\n",
                     static_cast<long long>(c.limits.bytes),
                     static_cast<long long>(c.limits.elements),
                     static_cast<long long>(c.limits.trackPoints),
                     static_cast<long long>(c.limits.routePoints), c.input.size(), fault.c_str());
        std::abort();
    }
    const size_t step = size > 0 ? 1 + data[0] % 17 : 1;
    const std::string checked = checkDifference(checkBytes(c.input, step, step % 2 == 0),
                                                checkBytes(c.input, c.input.size() + 1, true));
    if (!checked.empty()) {
        std::fprintf(stderr, "checked in pieces of %zu bytes: %s\n", step, checked.c_str());
        std::abort();
    }
    return 0;
}
