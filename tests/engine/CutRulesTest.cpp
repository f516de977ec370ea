// Where pieces end on files as real programs write them: several elements on
// one line, routes and tracks, what follows the last end tag, the header's
// end in the middle of a line.

#include "support/EngineTest.h"

#include <algorithm>

namespace {

const std::string eol = "\r\n";
const std::string closing = eol + "</gpx>" + eol;
const std::string stamp = fixedStamp;

std::string lines(std::initializer_list<std::string> text) {
    std::string joined;
    for (const auto& line : text) {
        joined += line + eol;
    }
    return joined;
}

// An element of about n bytes on one line: <wpt ...>...</wpt> and so on.
std::string element(const std::string& name, size_t n) {
    const std::string open = "<" + name + " lat=\"1\" lon=\"2\"><name>";
    const std::string close = "</name></" + name + ">";
    return open + std::string(n - open.size() - close.size(), 'x') + close;
}

using CutRulesTest = EngineTest;

// MapSource writes the whole file on one line: each piece ends right after
// the end tag that takes it to its size, the header is what comes before the
// first waypoint.
TEST_F(CutRulesTest, WholeFileOnOneLineIsCutAfterEndTags) {
    const std::string head = "<?xml version=\"1.0\"?><gpx><metadata><time>2000-01-01T00:00:00Z"
                             "</time></metadata>";
    const std::string a = element("wpt", 600);
    const std::string b = element("wpt", 600);
    const std::string t = element("trk", 1500);
    const auto got = split(head + a + b + t + a + "</gpx>", "1");
    ASSERT_EQ(got.size(), 3u) << errorText();
    const std::string header =
        "<?xml version=\"1.0\"?><gpx><metadata><time>" + stamp + "</time></metadata>";
    EXPECT_EQ(got[0], lines({head + a + b}) + closing);
    EXPECT_EQ(got[1], lines({header, t}) + closing);
    EXPECT_EQ(got[2], lines({header, a + "</gpx>"}));
}

// GPS TrackMaker ends its last waypoint line with "</gpx>": the piece that
// waypoint ends is the last, with one "</gpx>".
TEST_F(CutRulesTest, LastLineWithTheClosingTagMakesNoEmptyPiece) {
    const std::string w = element("wpt", 1100);
    const auto got = split(lines({"<gpx><time>2000-01-01T00:00:00Z</time>", w, w + "</gpx>"}), "1");
    ASSERT_EQ(got.size(), 2u) << errorText();
    EXPECT_EQ(got[0], lines({"<gpx><time>2000-01-01T00:00:00Z</time>", w}) + closing);
    EXPECT_EQ(got[1], lines({"<gpx><time>" + stamp + "</time>", w + "</gpx>"}));
}

// What may follow the last end tag without making a piece of its own: blank
// lines and "</gpx>" with blanks around it. The piece that would come is
// neither made nor announced.
TEST_F(CutRulesTest, NothingButTheClosingTagFollowingMakesNoPiece) {
    const std::string w = element("wpt", 1100);
    const std::string head = "<gpx><time>2000-01-01T00:00:00Z</time>";
    for (const std::string& after : {lines({"</gpx>"}), lines({"", "  </gpx>  ", "", ""}),
                                     std::string("</gpx>"), std::string(), lines({"", ""})}) {
        SCOPED_TRACE(after);
        reset();
        removePieces(path("in.gpx"));
        const auto got = split(lines({head, w}) + w + eol + after, "1");
        ASSERT_EQ(got.size(), 2u) << errorText();
        EXPECT_EQ(got[1], lines({"<gpx><time>" + stamp + "</time>", w}) + after +
                              (after.empty() || after.back() == '\n' ? "" : eol));
        const auto log = runLog();
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) {
                                    return line.rfind("Vytváření souboru : ", 0) == 0;
                                }),
                  2);
        // The last piece made, then the summary of the two (and, where
        // "</gpx>" is missing, a warning).
        const auto total =
            std::find(log.begin(), log.end(), "Celkem    : 3 KiB, body 2, trasy 0, stopy 0");
        ASSERT_NE(total, log.end());
        EXPECT_EQ(*(total - 4), "Soubor : " + path("in001.gpx") + " vytvořen ...");
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             "VAROVÁNÍ: soubor je neúplný: chybí koncová značka </gpx>"),
                  after.find("</gpx>") == std::string::npos ? 1 : 0);
    }
}

// Routes and tracks end pieces as waypoints do; a track larger than the size
// is never cut and makes a piece of its own.
TEST_F(CutRulesTest, RoutesAndTracksEndPieces) {
    const std::string w = element("wpt", 700);
    const std::string r = element("rte", 700);
    const std::string big = "<trk><trkseg>" + std::string(5000, 'p') + "</trkseg></trk>";
    const std::string head = "<gpx><time>2000-01-01T00:00:00Z</time>";
    const std::string header = "<gpx><time>" + stamp + "</time>";
    const auto got = split(lines({head, w, r, big, w, w, "</gpx>"}), "1");
    ASSERT_EQ(got.size(), 3u) << errorText();
    EXPECT_EQ(got[0], lines({head, w, r}) + closing);
    EXPECT_EQ(got[1], lines({header, big}) + closing);
    EXPECT_EQ(got[2], lines({header, w, w, "</gpx>"}));
}

// More than blanks after the end tag: the line is cut there. Blanks alone
// keep the line whole, as they always did.
TEST_F(CutRulesTest, LineIsCutAfterTheEndTagOnlyWhenMoreThanBlanksFollow) {
    const std::string w = element("wpt", 1100);
    const std::string head = "<gpx><time>2000-01-01T00:00:00Z</time>";
    const std::string header = "<gpx><time>" + stamp + "</time>";
    auto got = split(lines({head, w + " <!-- next -->", w, "</gpx>"}), "1");
    ASSERT_EQ(got.size(), 2u) << errorText();
    EXPECT_EQ(got[0], lines({head, w}) + closing);
    EXPECT_EQ(got[1], lines({header, " <!-- next -->", w, "</gpx>"}));

    reset();
    got = split(lines({head, w + " \t ", w, "</gpx>"}), "1");
    ASSERT_EQ(got.size(), 2u) << errorText();
    EXPECT_EQ(got[0], lines({head, w + " \t "}) + closing);
    EXPECT_EQ(got[1], lines({header, w, "</gpx>"}));
}

// The header ends where the first waypoint, route or track starts, also in
// the middle of a line; blanks before it on its line are no header line.
TEST_F(CutRulesTest, HeaderEndsAtTheFirstStartOnItsLine) {
    const std::string t = element("trk", 1100);
    struct Case {
        std::string input;
        std::string header; // as a later piece opens with it
    };
    for (const Case& c : {
             Case{lines({"<gpx>", "<time>2000-01-01T00:00:00Z</time><trk>" + t.substr(5), t}),
                  "<gpx>\r\n<time>" + stamp + "</time>"},
             Case{lines({"<gpx>", "<time>2000-01-01T00:00:00Z</time>", "    " + t, t}),
                  "<gpx>\r\n<time>" + stamp + "</time>"},
             Case{lines({"<gpx><time>2000-01-01T00:00:00Z</time>",
                         "<rte>" + element("rte", 1100).substr(4), t}),
                  "<gpx><time>" + stamp + "</time>"},
         }) {
        SCOPED_TRACE(c.header);
        reset();
        const auto got = split(c.input, "1");
        ASSERT_EQ(got.size(), 2u) << errorText();
        EXPECT_EQ(got[1], lines({c.header, t}));
    }
}

} // namespace
