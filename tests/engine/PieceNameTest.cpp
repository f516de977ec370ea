/*
 * Checks how a piece's path is built from the input's path and the piece's number, and that the
 * same call to namePiece announces the result in the report's status. Each NameCase runs as a test
 * of its own, with a fresh fixture and report.
 */
#include "engine/SplitEngine.h"
#include "support/EngineTest.h"

namespace {

struct NameCase {
    const char* path;
    int number;
    const char* name;
};

class PieceNameTest : public EngineTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PieceNameTest, InsertsTheNumberBeforeTheExtension) {
    const NameCase& c = GetParam();
    EXPECT_EQ(namePiece(report, c.path, c.number), c.name);
    EXPECT_EQ(report.status, std::string("Vytvářím : ") + c.name);
}

// Three digits are a minimum: 7 gives 007, while 1234 keeps all four. Only the last dot of the
// file name starts an extension, so a.b.gpx becomes a.b000.gpx, and the dot in /my.data/caches is
// passed over.
INSTANTIATE_TEST_SUITE_P(Names, PieceNameTest,
                         ::testing::Values(NameCase{"/data/caches.gpx", 0, "/data/caches000.gpx"},
                                           NameCase{"/data/caches.gpx", 7, "/data/caches007.gpx"},
                                           NameCase{"/data/caches.gpx", 12, "/data/caches012.gpx"},
                                           NameCase{"/data/caches.gpx", 123, "/data/caches123.gpx"},
                                           NameCase{"/data/caches.gpx", 1234,
                                                    "/data/caches1234.gpx"},
                                           NameCase{"TRACK.GPX", 0, "TRACK000.GPX"},
                                           NameCase{"/data/caches", 0, "/data/caches000"},
                                           NameCase{"/my.data/caches", 0, "/my.data/caches000"},
                                           NameCase{"a.b.gpx", 0, "a.b000.gpx"},
                                           NameCase{"rel/dir/x y.gpx", 2, "rel/dir/x y002.gpx"}));

} // namespace
