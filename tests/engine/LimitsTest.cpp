// Pieces limited by counts of waypoints, routes and tracks, and tracks and
// routes cut into parts by their points.

#include "support/EngineTest.h"
#include "support/SplitRules.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using LimitsTest = EngineTest;

// Three waypoints, a track of 7 + 3 points in two segments, a route of 6.
const std::string trip = TEST_DATA_DIR "/limits/trip.gpx";

TEST_F(LimitsTest, TracksAndRoutesCutIntoNamedPartsAndPiecesByCount) {
    elementLimit = 2;
    trackPointLimit = 3;
    routePointLimit = 3;
    writeFile(path("trip.gpx"), readFile(trip));
    const auto pieces = splitFile(path("trip.gpx"), "0");
    ASSERT_EQ(errorText(), "");
    ASSERT_EQ(pieces.size(), 5u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string name = "trip00" + std::to_string(i) + ".gpx";
        EXPECT_EQ(pieces[i], readFile(TEST_DATA_DIR "/limits/trip.2-3-3/" + name)) << name;
    }
    const auto& lines = runLog();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[2], "Nastavení : počet položek v souboru nejvýše 2, počet bodů ve stopě "
                        "nejvýše 3, počet bodů v trase nejvýše 3");
    // No size: no estimate; the piece bar follows the count.
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Vytváření souboru : " + path("trip000.gpx"));
    EXPECT_EQ(lines.back(), "Hotovo ...");
    EXPECT_EQ(report.piece.max, 2);
    EXPECT_EQ(report.piece.position, 2);
}

TEST_F(LimitsTest, SmallFileIsReadForTheLimitsAndLeftWholeWhenNoneCutsIt) {
    struct Case {
        std::string size;
        int64_t count;
        int64_t trackPoints;
        size_t pieces;
    };
    // The trip is 1191 bytes: no larger than 2 KiB. A track cut into two
    // parts gives one piece (no count).
    const Case cases[] = {
        {"2", 5, 0, 0}, {"0", 0, 10, 0}, {"2", 5, 10, 0},
        {"2", 4, 0, 2}, {"0", 0, 9, 1},  {"2", 0, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + c.size + ", count " + std::to_string(c.count) + ", track points " +
                     std::to_string(c.trackPoints));
        reset();
        elementLimit = c.count;
        trackPointLimit = c.trackPoints;
        const auto pieces = split(readFile(trip), c.size, "trip.gpx");
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(pieces.size(), c.pieces);
        EXPECT_EQ(filesInDir(), 1 + c.pieces) << "a temporary file left";
        if (c.pieces == 0) {
            EXPECT_EQ(runLog().back(),
                      "Soubor trip.gpx je menší, než požadovaná velikost, není co krájet :-)");
        }
        removePieces(path("trip.gpx"));
    }
}

TEST_F(LimitsTest, SizeAndCountTogetherEndAPieceAtWhicheverComesFirst) {
    // Waypoints of about 120 bytes: at 1 KiB a piece holds eight, at a count
    // of 4 four.
    std::string input = "<gpx>\r\n<time>2020</time>\r\n";
    for (int i = 0; i < 40; ++i) {
        input += "<wpt lat=\"1\" lon=\"" + std::to_string(i) + "\"><name>" + std::string(70, 'a') +
                 "</name></wpt>\r\n";
    }
    input += "</gpx>\r\n";
    for (const int64_t count : {4, 20}) {
        reset();
        elementLimit = count;
        const auto pieces = split(input, "1");
        EXPECT_EQ(checkPieces(input, SplitLimits{1024, count}, fixedStamp, pieces), "");
        EXPECT_EQ(pieces.size(), count == 4 ? 10u : 5u);
        removePieces(path("in.gpx"));
    }
}

TEST_F(LimitsTest, WhatIsTooLongToRepeatIsNotRepeated) {
    const std::string big(70000, 'x');
    // A track whose description before its first segment is longer than
    // what is kept for a cut: it is not cut, and the log says so.
    std::string track = "<gpx>\r\n<trk><name>T</name><desc>" + big + "</desc>\r\n<trkseg>\r\n";
    for (int i = 0; i < 5; ++i) {
        track += "<trkpt lat=\"1\" lon=\"" + std::to_string(i) + "\"></trkpt>\r\n";
    }
    track += "</trkseg></trk>\r\n</gpx>\r\n";
    trackPointLimit = 2;
    auto pieces = split(track, "0");
    EXPECT_EQ(pieces.size(), 0u);
    EXPECT_NE(std::find(runLog().begin(), runLog().end(),
                        "VAROVÁNÍ: stopa má před prvním bodem víc než 64 KiB, nebude rozdělena"),
              runLog().end());

    // A route point that long is not repeated: the next part begins with the
    // next point.
    reset();
    trackPointLimit = 0;
    routePointLimit = 2;
    const std::string route = "<gpx>\r\n<rte><name>R</name>\r\n<rtept n=\"1\"></rtept>\r\n"
                              "<rtept n=\"2\"><desc>" +
                              big +
                              "</desc></rtept>\r\n<rtept n=\"3\"></rtept>\r\n</rte>\r\n</gpx>";
    pieces = split(route, "0");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(checkPieces(route, SplitLimits{0, 0, 0, 2}, fixedStamp, pieces), "");
    EXPECT_NE(pieces[0].find("</rte>\r\n<rte><name>R (2)</name>\r\n<rtept n=\"3\">"),
              std::string::npos);
}

} // namespace
