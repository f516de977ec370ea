/*
 * Runs a string through a Checker in short chunks and collects what it reports, and names the
 * first difference between two such results. Comparing runs over the same input with different
 * chunk sizes shows whether a chunk's border changes what the checker finds.
 */
#include "support/CheckBytes.h"

namespace {

class StringSink : public ByteSink {
public:
    void put(const char* bytes, size_t n) override { text.append(bytes, n); }
    std::string text;
};

} // namespace

CheckResult checkBytes(const std::string& input, size_t step, bool lineEnds, bool mend, bool utf8) {
    Checker checker(utf8, mend);
    StringSink sink;
    ByteSink* out = mend ? &sink : nullptr;
    size_t at = 0;
    while (at < input.size()) {
        const size_t lf = lineEnds ? input.find('\n', at) : std::string::npos;
        // A chunk ends at the next "\n" or after step bytes, whichever comes first, so step must
        // be at least 1. With step 4 and lineEnds, "abcdef\ng" goes in as "abcd", "ef", a line
        // end, "g".
        const size_t end = std::min(lf == std::string::npos ? input.size() : lf, at + step);
        checker.take(input.data() + at, end - at, out);
        at = end;
        if (at == lf) {
            checker.lineEnd(out);
            // Added even without mending, when the sink gets nothing else.
            sink.text += "\n";
            ++at;
        }
    }
    checker.finish(out);
    return {checker.takeCounts(), checker.flaws(), checker.mended(), sink.text};
}

std::string checkDifference(const CheckResult& got, const CheckResult& want) {
    const PieceCounts& a = got.counts;
    const PieceCounts& b = want.counts;
    if (a.waypoints != b.waypoints || a.routes != b.routes || a.tracks != b.tracks ||
        a.routePoints != b.routePoints || a.trackPoints != b.trackPoints) {
        return "counts differ";
    }
    for (size_t k = 0; k < flawKinds; ++k) {
        const FlawsOfKind& x = got.flaws[k];
        const FlawsOfKind& y = want.flaws[k];
        if (x.count != y.count || x.line != y.line || x.holder != y.holder) {
            return "flaws of kind " + std::to_string(k) + " differ: " + std::to_string(x.count) +
                   " at line " + std::to_string(x.line) + " in \"" + x.holder + "\" against " +
                   std::to_string(y.count) + " at line " + std::to_string(y.line) + " in \"" +
                   y.holder + "\"";
        }
    }
    if (got.mended != want.mended) {
        return "mended " + std::to_string(got.mended) + " against " + std::to_string(want.mended);
    }
    if (got.out != want.out) {
        return "bytes passed on differ";
    }
    return "";
}
