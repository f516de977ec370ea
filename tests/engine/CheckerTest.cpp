// The checker on its own: what it finds does not depend on how the bytes
// come, and what it counts and mends byte by byte.

#include "engine/Checker.h"
#include "support/CheckBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void expectSame(const CheckResult& got, const CheckResult& want) {
    EXPECT_EQ(checkDifference(got, want), "");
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
    "<wpt/><wpt\n></wpt><trkpt\tlat=\"3\"/><!----><![CDATA[]]><name>N\x04</name>&amp\n"
    // A name ended by a tag that is not looked for, and a flaw far after it.
    "<wpt><name>Q<b>bold</b>" +
    std::string(70, 'z') + "\x05</name></wpt>\n</gpx>";

TEST(CheckerTest, FindsTheSameHoweverTheBytesCome) {
    const CheckResult whole = checkBytes(mixed, mixed.size(), true);
    for (const bool lineEnds : {true, false}) {
        for (size_t step = 1; step <= 80; ++step) {
            SCOPED_TRACE("step " + std::to_string(step) + (lineEnds ? ", line ends" : ""));
            expectSame(checkBytes(mixed, step, lineEnds), whole);
            if (HasFailure()) {
                return;
            }
        }
    }
}

TEST(CheckerTest, CountsFlawsAndMendsByteByByte) {
    const CheckResult got = checkBytes(mixed, mixed.size(), true);
    EXPECT_EQ(got.counts.waypoints, 4);
    EXPECT_EQ(got.counts.routes, 1);
    EXPECT_EQ(got.counts.tracks, 1);
    EXPECT_EQ(got.counts.routePoints, 2);
    EXPECT_EQ(got.counts.trackPoints, 2);
    const auto& flaws = got.flaws;
    // \x02 on line 2 (in no waypoint), \x01, \x03 in the CDATA section, \x04,
    // \x05.
    EXPECT_EQ(flaws[size_t(Flaw::Control)].count, 5);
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
    EXPECT_EQ(got.mended, 5 + 3 + 6);
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_NE(got.out.find("<gpx> <!-- <wpt> & -->"), std::string::npos) << got.out;
    EXPECT_NE(
        got.out.find("<name>Mlýn &amp; pila " + fffd +
                     "</name><desc>a&amp;b &#x1F; &#12; "
                     "&amp;nbsp;&quot;&apos;&lt;&gt;   \xC3\xA1\xE2\x82\xAC\xF0\x9F\x98\x80 " +
                     fffd + fffd + fffd + " " + fffd + fffd + "</desc><![CDATA[ &   </wpt> ]]]]>"),
        std::string::npos)
        << got.out;
    EXPECT_NE(got.out.find("<name>N </name>&amp;amp\n"), std::string::npos) << got.out;
}

// The name ends at the first "<" after it, also one that begins no tag
// looked for, and also when the bytes are looked at many at a time.
TEST(CheckerTest, NameEndsAtTheFirstTagAfterIt) {
    const std::string input =
        "<gpx><wpt><name>Q<b>bold</b>" + std::string(70, 'z') + "\x05</name></wpt></gpx>";
    for (const size_t step : {input.size(), size_t{1}}) {
        EXPECT_EQ(checkBytes(input, step, true).flaws[size_t(Flaw::Control)].holder, "Q");
    }
}

TEST(CheckerTest, WithoutMendingPassesNothingAndMendsNothing) {
    const CheckResult got = checkBytes(mixed, 7, true, false);
    EXPECT_EQ(got.out, std::string(std::count(mixed.begin(), mixed.end(), '\n'), '\n'));
    EXPECT_EQ(got.mended, 0);
    expectSame(CheckResult{got.counts, got.flaws, 0, ""},
               CheckResult{got.counts, checkBytes(mixed, mixed.size(), true).flaws, 0, ""});
}

TEST(CheckerTest, FileThatIsNotUtf8HasNoBytesOfOtherEncodingsFound) {
    const CheckResult got =
        checkBytes("<wpt><name>Kl\xE1\x9Aterec</name>\x01</wpt>", 5, true, true, false);
    EXPECT_EQ(got.flaws[size_t(Flaw::NotUtf8)].count, 0);
    EXPECT_EQ(got.flaws[size_t(Flaw::Control)].count, 1);
    EXPECT_EQ(got.flaws[size_t(Flaw::Control)].holder, "Kl??terec");
    EXPECT_EQ(got.out, "<wpt><name>Kl\xE1\x9Aterec</name> </wpt>");
}

TEST(CheckerTest, EncodingIsReadFromTheDeclaration) {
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
