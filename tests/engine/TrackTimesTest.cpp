// Tracks cut by their points' times: the day of an instant in the system's
// local time (summer time included) or at a fixed offset, the gap between
// two points, and the cuts they make in real and made tracks.

#include "engine/TrackTimes.h"
#include "support/EngineTest.h"
#include "support/Guarantee.h"
#include "support/ZoneSet.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

GpxInstant at(const char* text) {
    const std::optional<GpxInstant> time = ParseGpxTime(text);
    EXPECT_TRUE(time) << text;
    return time.value_or(0);
}

TEST(TrackClockTest, TwoTimesAreOnOneDayOrNotInTheZoneOfTheRules) {
    struct Case {
        const char* zone;               // TZ; nullptr: the fixed offset
        std::optional<int> zoneMinutes; // the rules' fixed offset
        const char* first;
        const char* second;
        bool oneDay;
    };
    const std::vector<Case> cases = {
        // Summer time begins in Prague on 2024-03-31 at 01:00Z: the second
        // time is 00:30 on the 1st of April in summer time, but 23:30 on the
        // 31st of March at winter time's +01:00.
        {"Europe/Prague", std::nullopt, "2024-03-31T21:30:00Z", "2024-03-31T22:30:00Z", false},
        {nullptr, 60, "2024-03-31T21:30:00Z", "2024-03-31T22:30:00Z", true},
        {"Europe/Prague", std::nullopt, "2024-03-30T22:30:00Z", "2024-03-30T23:30:00Z", false},
        {"Europe/Prague", std::nullopt, "2024-03-31T00:30:00Z", "2024-03-31T01:30:00Z", true},
        // The offset of a time's own text says nothing of its day.
        {"UTC", std::nullopt, "2024-06-01T23:30:00+02:00", "2024-06-01T22:30:00Z", true},
        {"America/New_York", std::nullopt, "1901-07-04T03:00:00Z", "1901-07-04T06:00:00Z", false},
        {"UTC", std::nullopt, "1901-07-04T03:00:00Z", "1901-07-04T06:00:00Z", true},
        {nullptr, 840, "2016-07-03T09:59:00Z", "2016-07-03T10:01:00Z", false},
        {nullptr, -720, "2016-07-03T11:59:00Z", "2016-07-03T12:01:00Z", false},
        {nullptr, 0, "0001-01-01T00:00:00Z", "0001-01-01T23:59:59Z", true},
        {"Australia/Sydney", std::nullopt, "9999-12-31T12:00:00Z", "9999-12-31T12:59:00Z", true},
        {"Australia/Sydney", std::nullopt, "0001-01-01T12:00:00Z", "0001-01-01T14:30:00Z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone ? c.zone : "fixed") + " " + c.first + " " + c.second);
        const ZoneSet zone(c.zone ? c.zone : "UTC");
        TrackClock clock({true, c.zoneMinutes, 0});
        EXPECT_EQ(clock.dayOf(at(c.first)) == clock.dayOf(at(c.second)), c.oneDay);
        clock.record(at(c.first));
        EXPECT_EQ(clock.cutsBefore(at(c.second)), !c.oneDay);
    }
}

TEST(TrackClockTest, AGapCutsWhenLongerThanTheMinutesEitherWay) {
    TrackClock clock({false, std::nullopt, 10});
    EXPECT_FALSE(clock.cutsBefore(at("2024-06-01T08:00:00Z")));
    clock.record(at("2024-06-01T08:00:00Z"));
    EXPECT_FALSE(clock.cutsBefore(at("2024-06-01T08:10:00Z")));
    EXPECT_TRUE(clock.cutsBefore(at("2024-06-01T08:10:00.0000001Z")));
    // Times may step backwards in real files.
    EXPECT_FALSE(clock.cutsBefore(at("2024-06-01T07:55:00Z")));
    EXPECT_TRUE(clock.cutsBefore(at("2024-06-01T07:49:00Z")));
    // Nor across midnight where days are not asked for.
    clock.record(at("2024-06-01T23:55:00Z"));
    EXPECT_FALSE(clock.cutsBefore(at("2024-06-02T00:03:00Z")));
    clock.newTrack();
    EXPECT_FALSE(clock.cutsBefore(at("2030-01-01T00:00:00Z")));
}

// A track point with the latitude `number`, and its time (none: "").
std::string point(int number, const std::string& time) {
    return "   <trkpt lat=\"" + std::to_string(number) +
           "\" lon=\"14\">\r\n    <ele>300</ele>\r\n" +
           (time.empty() ? "" : "    <time>" + time + "</time>\r\n") + "   </trkpt>\r\n";
}

// The latitudes of the points of each track part in the pieces, as
// "1 2 3|4 5", and the names of the parts.
std::string partsOf(const std::vector<std::string>& pieces, std::string& names) {
    std::string parts;
    const std::regex tag(R"re(<trk>|<name>([^<]*)</name>|lat="(\d+)")re");
    for (const std::string& piece : pieces) {
        for (std::sregex_iterator it(piece.begin(), piece.end(), tag), end; it != end; ++it) {
            if ((*it)[0] == "<trk>") {
                parts += parts.empty() ? "" : "|";
            } else if ((*it)[1].matched) {
                names += (names.empty() ? "" : ", ") + (*it)[1].str();
            } else {
                parts += (parts.empty() || parts.back() == '|' ? "" : " ") + (*it)[2].str();
            }
        }
    }
    return parts;
}

class TrackCutTest : public EngineTest {};

TEST_F(TrackCutTest, TracksAreCutAtMidnightsAndPausesIntoNamedParts) {
    std::string gpx = "<?xml version=\"1.0\"?>\r\n<gpx version=\"1.1\">\r\n <trk>\r\n"
                      "  <name>Trip</name>\r\n  <trkseg>\r\n";
    // "-": an empty point, "<trkpt .../>".
    const std::vector<std::string> times = {"2024-06-01T23:00:00Z",
                                            "2024-06-01T23:20:00Z",
                                            "",
                                            "2024-06-01T23:50:00Z",
                                            "2024-06-02T00:10:00Z",
                                            "2024-06-02T00:40:00Z",
                                            "2024-06-02T00:35:00Z",
                                            "yesterday",
                                            "-",
                                            "2024-06-02T01:20:00Z"};
    for (size_t i = 0; i < times.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        gpx += times[i] == "-" ? "   <trkpt lat=\"" + std::to_string(number) + "\" lon=\"14\"/>\r\n"
                               : point(number, times[i]);
    }
    gpx += "  </trkseg>\r\n  <trkseg>\r\n" + point(11, "2024-06-02T03:00:00Z") +
           point(12, "2024-06-02T03:10:00Z") + "  </trkseg>\r\n </trk>\r\n</gpx>\r\n";
    struct Case {
        TrackTimes times;
        int64_t trackPoints;
        std::string parts;
    };
    const std::vector<Case> cases = {
        // A day changes before point 5, the gap passes 30 minutes before
        // point 10 (point 6 is exactly 30 after point 4, point 7 steps back,
        // points 3, 8 and 9 have no readable time) and between the segments.
        {{true, 0, 30}, 0, "1 2 3 4|5 6 7 8 9|10|11 12"},
        {{true, 0, 0}, 0, "1 2 3 4|5 6 7 8 9 10 11 12"},
        {{false, std::nullopt, 30}, 0, "1 2 3 4 5 6 7 8 9|10|11 12"},
        // At UTC+02:00 no midnight falls in the trip; at UTC-02:00 one
        // falls between the segments, at UTC+00:50 between points 1 and 2.
        {{true, 120, 0}, 0, "1 2 3 4 5 6 7 8 9 10 11 12"},
        {{true, -120, 0}, 0, "1 2 3 4 5 6 7 8 9 10|11 12"},
        {{true, 50, 0}, 0, "1|2 3 4 5 6 7 8 9 10 11 12"},
        // With a point limit, each part counts afresh.
        {{true, 0, 30}, 3, "1 2 3|4|5 6 7|8 9|10|11 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts);
        reset();
        removePieces(path("in.gpx"));
        trackTimes = c.times;
        trackPointLimit = c.trackPoints;
        elementLimit = 1;
        const auto pieces = split(gpx, "0");
        ASSERT_EQ(errorText(), "");
        const size_t parts =
            static_cast<size_t>(std::count(c.parts.begin(), c.parts.end(), '|')) + 1;
        if (parts == 1) {
            // Nothing cut: the file is left whole.
            EXPECT_TRUE(pieces.empty());
        } else {
            // Every point once, in order, in the parts given; a part a piece.
            std::string names;
            EXPECT_EQ(partsOf(pieces, names), c.parts);
            EXPECT_EQ(pieces.size(), parts);
            std::string expectedNames = "Trip";
            for (size_t n = 2; n <= parts; ++n) {
                expectedNames += ", Trip (" + std::to_string(n) + ")";
            }
            EXPECT_EQ(names, expectedNames);
            for (const std::string& piece : pieces) {
                EXPECT_TRUE(wellFormed(piece)) << piece;
            }
        }
        EXPECT_EQ(std::count(runLog().begin(), runLog().end(),
                             "VAROVÁNÍ: bodů stop bez čitelného času : 3; podle času se před nimi "
                             "stopa nedělí"),
                  parts == 1 ? 0 : 1);
    }
}

TEST_F(TrackCutTest, PastTheBoundOfAHoldNoCutByTimeIsMadeAndTheLogWarnsOnce) {
    // A waypoint first, in a piece of its own.
    std::string gpx = "<gpx version=\"1.1\">\r\n<wpt lat=\"0\" lon=\"0\"/>\r\n"
                      "<trk><name>Long</name><trkseg>\r\n";
    const std::string desc = "<desc>" + std::string(70000, 'x') + "</desc>\r\n";
    for (int day = 1; day <= 4; ++day) {
        gpx += "<trkpt lat=\"" + std::to_string(day) + "\" lon=\"0\">\r\n" + desc +
               "<time>2024-06-0" + std::to_string(day) + "T12:00:00Z</time>\r\n</trkpt>\r\n";
    }
    gpx += "</trkseg></trk>\r\n</gpx>\r\n";
    trackTimes = {true, 0, 0};
    elementLimit = 1;
    const auto pieces = split(gpx, "0");
    EXPECT_EQ(pieces.size(), 2u);
    ASSERT_EQ(errorText(), "");
    std::string names;
    // The waypoint (latitude 0), then the track whole.
    EXPECT_EQ(partsOf(pieces, names), "0|1 2 3 4");
    EXPECT_EQ(std::count(runLog().begin(), runLog().end(),
                         "VAROVÁNÍ: mezi dvěma body stopy je víc než 64 KiB: podle času tam stopa "
                         "rozdělena není"),
              1);
    EXPECT_EQ(report.status, "Hotovo ... 1 varování");
}

} // namespace
