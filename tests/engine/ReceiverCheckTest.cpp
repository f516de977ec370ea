// What a receiver drops a whole file for: found while splitting, warned of
// in the log and the status line, and mended on request.

#include "support/EngineTest.h"
#include "support/Guarantee.h"

#include <algorithm>

namespace {

class ReceiverCheckTest : public EngineTest {
protected:
    // The flawed line as the second waypoint, split one waypoint a piece.
    std::vector<std::string> splitFixture(const struct Fixture& fixture);
};

const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                         "<gpx><time>2000-01-01T00:00:00Z</time>\r\n";
const std::string first = "<wpt lat=\"1\" lon=\"1\"><name>GC1</name></wpt>\r\n";
const std::string tail = "</gpx>\r\n";

std::string withStamp(std::string text) {
    text.replace(text.find("2000-01-01T00:00:00Z"), 20, fixedStamp);
    return text;
}

struct Fixture {
    const char* kind;
    // The second waypoint's line (line 4), or a line between the two.
    std::string line;
    std::string warning;
    // The line as mended.
    std::string mended;
};

const Fixture fixtures[] = {
    {"control character", "<wpt lat=\"2\" lon=\"2\"><name>GC2</name><desc>a\x01 b\x1F</desc></wpt>",
     "řídicí znaky : 2×, poprvé na řádku 4 v „GC2“",
     "<wpt lat=\"2\" lon=\"2\"><name>GC2</name><desc>a  b </desc></wpt>"},
    {"bare ampersand",
     "<wpt lat=\"2\" lon=\"2\"><name>Tom &amp; Jerry</name><desc>R&D &nbsp; &#169; &#xA9; "
     "&lt;</desc><cmt><![CDATA[&]]><!-- & --></cmt></wpt>",
     "znaky & mimo entitu : 2×, poprvé na řádku 4 v „Tom & Jerry“",
     "<wpt lat=\"2\" lon=\"2\"><name>Tom &amp; Jerry</name><desc>R&amp;D &amp;nbsp; &#169; "
     "&#xA9; &lt;</desc><cmt><![CDATA[&]]><!-- & --></cmt></wpt>"},
    {"not UTF-8",
     "<wpt lat=\"2\" lon=\"2\"><name>Kl\xE1\x9Aterec</name><desc>\xC5\x99\xC3</desc></wpt>",
     "bajty, které nejsou UTF-8 : 3×, poprvé na řádku 4 v „Kl\xEF\xBF\xBD\xEF\xBF\xBDterec“",
     "<wpt lat=\"2\" lon=\"2\"><name>Kl\xEF\xBF\xBD\xEF\xBF\xBDterec</name><desc>\xC5\x99"
     "\xEF\xBF\xBD</desc></wpt>"},
    {"tag in a comment, between waypoints",
     "<!-- <wpt lat=\"9\" lon=\"9\"></wpt> --><wpt lat=\"2\" lon=\"2\"><name>GC2</name></wpt>",
     "značky bodů, tras nebo stop v komentáři či CDATA : 2×, poprvé na řádku 4", ""},
};

std::vector<std::string> ReceiverCheckTest::splitFixture(const Fixture& fixture) {
    reset();
    return split(head + first + fixture.line + "\r\n" + tail, "0");
}

TEST_F(ReceiverCheckTest, EachKindIsWarnedOfWithItsCountLineAndName) {
    elementLimit = 1;
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.kind);
        const auto pieces = splitFixture(fixture);
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(pieces.size(), 2u);
        // The bytes are copied unchanged.
        EXPECT_EQ(pieces[1], withStamp(head) + fixture.line + "\r\n" + tail);
        // After the summary: the warning, how to mend it where it can be,
        // and the end.
        const auto& log = runLog();
        const auto warning = std::find(log.begin(), log.end(), "VAROVÁNÍ: " + fixture.warning);
        ASSERT_NE(warning, log.end()) << log[log.size() - 3];
        EXPECT_EQ(*(warning - 1), "");
        const bool mendable = !fixture.mended.empty();
        EXPECT_EQ(log.end() - warning, mendable ? 4 : 3);
        if (mendable) {
            EXPECT_EQ(*(warning + 1), "Přístroj může takový soubor celý odmítnout; tyto znaky "
                                      "opraví volba „Opravit chybné znaky“ (--fix).");
        }
        EXPECT_EQ(log.back(), "Hotovo ...");
        EXPECT_EQ(report.status, "Hotovo ... 1 varování");
    }
}

TEST_F(ReceiverCheckTest, MendedPiecesAreWellFormed) {
    elementLimit = 1;
    mend = true;
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.kind);
        const auto pieces = splitFixture(fixture);
        ASSERT_EQ(errorText(), "");
        ASSERT_EQ(pieces.size(), 2u);
        const std::string line = fixture.mended.empty() ? fixture.line : fixture.mended;
        EXPECT_EQ(pieces[1], withStamp(head) + line + "\r\n" + tail);
        for (const std::string& piece : pieces) {
            EXPECT_TRUE(wellFormed(piece)) << piece;
        }
        const std::string mended = fixture.mended.empty()
                                       ? "0"
                                       : fixture.warning.substr(fixture.warning.find(" : ") + 3, 1);
        EXPECT_EQ(runLog()[runLog().size() - 3], "Opraveno bajtů : " + mended);
    }
}

TEST_F(ReceiverCheckTest, EveryKindFoundIsAWarningAndTheFirstOfEachIsNamed) {
    // A control character in the header, a bare "&" in the first waypoint
    // and in the second, bytes of no UTF-8 in the second.
    const std::string input = "<gpx>\x07<time>2000-01-01T00:00:00Z</time>\n"
                              "<wpt><name>A</name><desc>&</desc></wpt>\n"
                              "<wpt><desc>\xFF &</desc><name>B</name></wpt>\n</gpx>\n";
    elementLimit = 1;
    mend = true;
    const auto pieces = split(input, "0");
    ASSERT_EQ(pieces.size(), 2u) << errorText();
    const auto& log = runLog();
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end()),
              (std::vector<std::string>{
                  "VAROVÁNÍ: řídicí znaky : 1×, poprvé na řádku 1",
                  "VAROVÁNÍ: znaky & mimo entitu : 2×, poprvé na řádku 2 v „A“",
                  "VAROVÁNÍ: bajty, které nejsou UTF-8 : 1×, poprvé na řádku 3 v „B“",
                  "Opraveno bajtů : 4",
                  "",
                  "Hotovo ...",
              }));
    EXPECT_EQ(report.status, "Hotovo ... 3 varování");
    // The header of the later piece is mended too.
    EXPECT_EQ(pieces[1].substr(0, 6), "<gpx> ");
    for (const std::string& piece : pieces) {
        EXPECT_TRUE(wellFormed(piece)) << piece;
    }
}

TEST_F(ReceiverCheckTest, FileWithoutFlawsEndsAsBefore) {
    elementLimit = 1;
    ASSERT_EQ(split(head + first + first + tail, "0").size(), 2u) << errorText();
    EXPECT_EQ(runLog().back(), "Hotovo ...");
    EXPECT_EQ(runLog()[runLog().size() - 3], "Celkem    : 1 KiB, body 2, trasy 0, stopy 0");
    EXPECT_EQ(report.status, "Hotovo ... ");
}

} // namespace

namespace {

// Lines as the input has them: a piece that ends inside a line adds a line
// end to the pieces, not to the input's count; lines ended by CR, LF or
// CR LF count one each.
TEST_F(ReceiverCheckTest, LineNumbersAreTheInputsWhereverPiecesEnd) {
    const std::string w = "<wpt><name>W</name></wpt>";
    const std::string flawed = "<wpt><name>X</name><desc>\x01</desc></wpt>";
    const std::pair<std::string, std::string> cases[] = {
        {"<gpx><time>2000-01-01T00:00:00Z</time>" + w + w + flawed + "</gpx>", "řádku 1"},
        {"<gpx><time>2000-01-01T00:00:00Z</time>\r" + w + "\n" + w + "\r\n" + flawed + "</gpx>",
         "řádku 4"},
    };
    elementLimit = 1;
    for (const auto& [input, line] : cases) {
        SCOPED_TRACE(line);
        reset();
        ASSERT_EQ(split(input, "0").size(), 3u) << errorText();
        const auto& log = runLog();
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "VAROVÁNÍ: řídicí znaky : 1×, poprvé na " + line + " v „X“"),
                  log.end())
            << log[log.size() - 4];
    }
}

} // namespace
