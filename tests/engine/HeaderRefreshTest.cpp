#include "engine/SplitEngine.h"
#include "support/EngineTest.h"

using namespace std::string_literals;

namespace {

struct RefreshCase {
    const char* name;
    std::string header;
    std::string refreshed;
};

class HeaderRefreshTest : public EngineTest, public ::testing::WithParamInterface<RefreshCase> {};

const std::string decl = "<?xml version=\"1.0\"?>\r\n<gpx version=\"1.0\">\r\n";

TEST_P(HeaderRefreshTest, WritesTheStampIntoTheLastTimeElement) {
    const RefreshCase& c = GetParam();
    EXPECT_EQ(refreshHeader(report, c.header, fixedClock), c.refreshed);
    EXPECT_EQ(report.status, fixedStamp);
    EXPECT_EQ(runLog(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Values, HeaderRefreshTest,
    ::testing::Values(
        // 23 characters: replaced one for one.
        RefreshCase{"Exact", decl + "<time>2011-09-03T08:59:26.481</time>",
                    decl + "<time>2024-03-07T09:05:01.042</time>"},
        // Longer values give way whole: no tail of an old fraction or zone
        // claims what the stamp does not say.
        RefreshCase{"Longer", decl + "<time>2011-09-03T08:59:26.4810513Z</time>",
                    decl + "<time>2024-03-07T09:05:01.042</time>"},
        RefreshCase{"WithZone", decl + "<time>2015-08-02T20:52:06+10:00</time>",
                    decl + "<time>2024-03-07T09:05:01.042</time>"},
        // No fraction: the whole value is replaced, the closing tag survives.
        RefreshCase{"Shorter", decl + "<time>2012-03-10T08:10:33Z</time>",
                    decl + "<time>2024-03-07T09:05:01.042</time>"},
        RefreshCase{"Empty", decl + "<time></time>", decl + "<time>2024-03-07T09:05:01.042</time>"},
        // Only the last time element is refreshed.
        RefreshCase{
            "TwoTimes",
            decl +
                "<time>2001-01-01T00:00:00Z</time>\r\n<metadata><time>2002-02-02T00:00:00Z</time>",
            decl + "<time>2001-01-01T00:00:00Z</time>\r\n<metadata><time>2024-03-07T09:05:01.042</"
                   "time>"},
        // A tag near the end without its closing tag: written only up to the end.
        RefreshCase{"AtTheEnd", decl + "<time>2011-09", decl + "<time>2024-03"}),
    [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const RefreshCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_F(HeaderRefreshTest, HeaderWithoutTimeIsLoggedAndKept) {
    // The second one's tag starts after the ninth-last byte, too late to count.
    for (const std::string& header : {decl + "<desc>no time</desc>", "<gpx><time>12"s}) {
        SCOPED_TRACE(header);
        EXPECT_EQ(refreshHeader(report, header, fixedClock), header);
        EXPECT_EQ(report.status, fixedStamp);
    }
    EXPECT_EQ(runLog(), std::vector<std::string>(2, "CHYBA: nenašel <time> v hlavičce ..."));
}

TEST_F(HeaderRefreshTest, StampUsesColonsAndPadsEveryField) {
    const Clock early = [] { return DateTime{987, 1, 2, 3, 4, 5, 6}; };
    EXPECT_EQ(refreshHeader(report, "<time>2000-01-01T00:00:00Z</time>", early),
              "<time>0987-01-02T03:04:05.006</time>");
}

} // namespace
