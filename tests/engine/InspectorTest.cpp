// The inspector on its own: what it finds does not depend on how the bytes
// come, and what it counts and mends byte by byte.

#include "engine/Inspector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StringSink : public ByteSink {
public:
    void put(const char* bytes, size_t n) override { text.append(bytes, n); }
    std::string text;
};

struct Result {
    PieceCounts counts;
    std::array<FlawsOfKind, flawKinds> flaws;
    int64_t mended = 0;
    std::string out;
};

// Passes the lines of input ("\n" ends one) to an inspector in pieces of at
// most `step` bytes, every line end as lineEnd() where `lineEnds`, else as a
// "\n" among the bytes.
Result inspect(const std::string& input, size_t step, bool lineEnds, bool mend = true,
               bool utf8 = true) {
    Inspector inspector(utf8, mend);
    StringSink sink;
    ByteSink* out = mend ? &sink : nullptr;
    size_t at = 0;
    while (at < input.size()) {
        const size_t lf = lineEnds ? input.find('\n', at) : std::string::npos;
        const size_t end = std::min(lf == std::string::npos ? input.size() : lf, at + step);
        inspector.take(input.data() + at, end - at, out);
        at = end;
        if (at == lf) {
            inspector.lineEnd(out);
            sink.text += "\n";
            ++at;
        }
    }
    inspector.finish(out);
    return {inspector.takeCounts(), inspector.flaws(), inspector.mended(), sink.text};
}

void expectSame(const Result& got, const Result& want) {
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.mended, want.mended);
    EXPECT_EQ(got.counts.waypoints, want.counts.waypoints);
    EXPECT_EQ(got.counts.routes, want.counts.routes);
    EXPECT_EQ(got.counts.tracks, want.counts.tracks);
    EXPECT_EQ(got.counts.routePoints, want.counts.routePoints);
    EXPECT_EQ(got.counts.trackPoints, want.counts.trackPoints);
    for (size_t k = 0; k < flawKinds; ++k) {
        SCOPED_TRACE("kind " + std::to_string(k));
        EXPECT_EQ(got.flaws[k].count, want.flaws[k].count);
        EXPECT_EQ(got.flaws[k].line, want.flaws[k].line);
        EXPECT_EQ(got.flaws[k].holder, want.flaws[k].holder);
    }
}

// Every kind of flaw and of tag near every other, so that any cut of the
// bytes falls into one; more than 64 bytes of plain text between, so that
// the bytes are also looked at many at a time.
const std::string mixed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx>\x02<!-- <wpt> & --><metadata/>\n"
    "<wpt lat=\"1\" lon=\"2\"><name>Mlýn &amp; pila \xE8</name><desc>a&b &#x1F; &#12; "
    "&nbsp;&quot;&apos;&lt;&gt; \x01 \xC3\xA1\xE2\x82\xAC\xF0\x9F\x98\x80 \xED\xA0\x80 \xC0\xAF"
    "</desc><![CDATA[ & \x03 </wpt> ]]]]></wpt>\n" +
    std::string(100, 'x') + "\xC5\x99\xC3\xAD" + std::string(70, 'y') +
    "\n<rte><name>R</name><rtept lat=\"1\"/><rtept lat=\"2\"></rtept></rte>"
    "<trk><name>T</name><trkseg><trkpt lat=\"1\"><name>P</name></trkpt></trkseg></trk>\n"
    "<wpt/><wpt\n></wpt><trkpt\tlat=\"3\"/><!----><![CDATA[]]><name>N\x04</name>&amp\n</gpx>";

TEST(InspectorTest, FindsTheSameHoweverTheBytesCome) {
    const Result whole = inspect(mixed, mixed.size(), true);
    for (const bool lineEnds : {true, false}) {
        for (size_t step = 1; step <= 80; ++step) {
            SCOPED_TRACE("step " + std::to_string(step) + (lineEnds ? ", line ends" : ""));
            expectSame(inspect(mixed, step, lineEnds), whole);
            if (HasFailure()) {
                return;
            }
        }
    }
}

TEST(InspectorTest, CountsFlawsAndMendsByteByByte) {
    const Result got = inspect(mixed, mixed.size(), true);
    EXPECT_EQ(got.counts.waypoints, 3);
    EXPECT_EQ(got.counts.routes, 1);
    EXPECT_EQ(got.counts.tracks, 1);
    EXPECT_EQ(got.counts.routePoints, 2);
    EXPECT_EQ(got.counts.trackPoints, 2);
    const auto& flaws = got.flaws;
    // \x02 on line 2 (in no waypoint), \x01, \x03 in the CDATA section, \x04.
    EXPECT_EQ(flaws[size_t(Flaw::Control)].count, 4);
    EXPECT_EQ(flaws[size_t(Flaw::Control)].line, 2);
    EXPECT_EQ(flaws[size_t(Flaw::Control)].holder, "");
    // "a&b", "&nbsp;", the last "&amp" without ";"; none in the comment or
    // the CDATA section.
    EXPECT_EQ(flaws[size_t(Flaw::Ampersand)].count, 3);
    EXPECT_EQ(flaws[size_t(Flaw::Ampersand)].line, 3);
    EXPECT_EQ(flaws[size_t(Flaw::Ampersand)].holder, "Mlýn & pila \xEF\xBF\xBD");
    // \xE8, the surrogate's 3 bytes, the overlong 2.
    EXPECT_EQ(flaws[size_t(Flaw::NotUtf8)].count, 6);
    EXPECT_EQ(flaws[size_t(Flaw::NotUtf8)].line, 3);
    EXPECT_EQ(flaws[size_t(Flaw::NotUtf8)].holder, "Mlýn & pila \xEF\xBF\xBD");
    // "<wpt>" in the comment, "</wpt>" in the CDATA section.
    EXPECT_EQ(flaws[size_t(Flaw::TagInSection)].count, 2);
    EXPECT_EQ(flaws[size_t(Flaw::TagInSection)].line, 2);
    EXPECT_EQ(got.mended, 4 + 3 + 6);
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_NE(got.out.find("<gpx> <!-- <wpt> & -->"), std::string::npos) << got.out;
    EXPECT_NE(
        got.out.find("<name>Mlýn &amp; pila " + fffd +
                     "</name><desc>a&amp;b &#x1F; &#12; "
                     "&amp;nbsp;&quot;&apos;&lt;&gt;   \xC3\xA1\xE2\x82\xAC\xF0\x9F\x98\x80 " +
                     fffd + fffd + fffd + " " + fffd + fffd + "</desc><![CDATA[ &   </wpt> ]]]]>"),
        std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("<name>N </name>&amp;amp\n</gpx>"), std::string::npos) << got.out;
}

TEST(InspectorTest, WithoutMendingPassesNothingAndMendsNothing) {
    const Result got = inspect(mixed, 7, true, false);
    EXPECT_EQ(got.out, std::string(std::count(mixed.begin(), mixed.end(), '\n'), '\n'));
    EXPECT_EQ(got.mended, 0);
    expectSame(Result{got.counts, got.flaws, 0, ""},
               Result{got.counts, inspect(mixed, mixed.size(), true).flaws, 0, ""});
}

TEST(InspectorTest, FileThatIsNotUtf8HasNoBytesOfOtherEncodingsFound) {
    const Result got = inspect("<wpt><name>Kl\xE1\x9Aterec</name>\x01</wpt>", 5, true, true, false);
    EXPECT_EQ(got.flaws[size_t(Flaw::NotUtf8)].count, 0);
    EXPECT_EQ(got.flaws[size_t(Flaw::Control)].count, 1);
    EXPECT_EQ(got.flaws[size_t(Flaw::Control)].holder, "Kl??terec");
    EXPECT_EQ(got.out, "<wpt><name>Kl\xE1\x9Aterec</name> </wpt>");
}

TEST(InspectorTest, EncodingIsReadFromTheDeclaration) {
    const std::pair<std::string, bool> cases[] = {
        {"<gpx>", true},
        {"<?xml version=\"1.0\"?><gpx>", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", true},
        {"<?xml version='1.0' encoding='utf-8' standalone='yes'?>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1250\"?>", true},
        {"<?xml version=\"1.0\" encoding=\"windows-1250\"?>", false},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-2\" ?>\r\n<gpx>", false},
        {"\xFF\xFE<\0?\0x\0", false},
    };
    for (const auto& [start, utf8] : cases) {
        EXPECT_EQ(readsAsUtf8(start), utf8) << start;
    }
}

} // namespace
