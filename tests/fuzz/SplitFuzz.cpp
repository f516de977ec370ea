// Coverage-guided fuzz target for the split engine: every input, at the
// limits its first bytes give (see fuzzCase), must give pieces that pass
// checkPieces. A failure prints what is wrong and aborts, so the fuzzer keeps
// the input.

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
    return 0;
}
