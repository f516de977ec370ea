// The times GPX files hold, read into instants.

#include "engine/GpxTime.h"

#include <gtest/gtest.h>

namespace {

// The instant of a UTC date and time, plus ticks.
GpxInstant utc(int y, int mo, int d, int h, int mi, int s, int64_t ticks = 0) {
    // Fractions are passed as ticks of a ten-millionth of a second, so .220 is 2200000 and .5 is
    // 5000000.
    return (DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s) * ticksPerSecond + ticks;
}

TEST(GpxTimeTest, TheFormsRealFilesHold) {
    // An offset is subtracted to reach UTC, which can change the day: 22:30 at -05:00 is 03:30 on
    // the next date. A time without a zone counts as UTC, and blanks or line ends around the text
    // are ignored.
    const std::vector<std::pair<std::string, GpxInstant>> cases = {
        {"2024-06-01T08:15:30Z", utc(2024, 6, 1, 8, 15, 30)},
        {"2011-09-03T08:59:26.4810513Z", utc(2011, 9, 3, 8, 59, 26, 4810513)},
        {"2020-11-01T11:16:06.220", utc(2020, 11, 1, 11, 16, 6, 2200000)},
        {"2015-08-02T20:52:06+10:00", utc(2015, 8, 2, 10, 52, 6)},
        {"2024-01-01T01:00:00+02:00", utc(2023, 12, 31, 23, 0, 0)},
        {"2024-06-01T22:30:00-05:00", utc(2024, 6, 2, 3, 30, 0)},
        {"  2024-02-29T00:00:00.5Z\r\n", utc(2024, 2, 29, 0, 0, 0, 5000000)},
        {"1901-07-04T12:00:00Z", utc(1901, 7, 4, 12, 0, 0)},
        {"0001-01-01T00:00:00Z", 0},
        {"9999-12-31T23:59:59.9999999Z", utc(9999, 12, 31, 23, 59, 59, 9999999)},
    };
    for (const auto& [text, instant] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseGpxTime(text), instant);
    }
    // Days are counted without a gap across leap years and centuries.
    EXPECT_EQ(DaysFromCivil(1970, 1, 1) - DaysFromCivil(1, 1, 1), 719162);
    // 2000 divides by 400 and has a 29 February; 1900 divides only by 100 and has none.
    EXPECT_EQ(DaysFromCivil(2000, 3, 1) - DaysFromCivil(2000, 2, 28), 2);
    EXPECT_EQ(DaysFromCivil(1900, 3, 1) - DaysFromCivil(1900, 2, 28), 1);
}

TEST(GpxTimeTest, WhatIsNoTimeIsRefused) {
    // A fraction needs one to seven digits, and an offset two-digit hours.
    for (const char* text :
         {"", "2024-06-01", "2024-06-01 08:15:30Z", "2024-6-01T08:15:30Z", "2024-02-30T00:00:00Z",
          "2023-02-29T00:00:00Z", "2024-13-01T00:00:00Z", "2024-06-01T24:00:00Z",
          "2024-06-01T08:60:00Z", "2024-06-01T08:15:30.Z", "2024-06-01T08:15:30.12345678Z",
          "2024-06-01T08:15:30+2:00", "2024-06-01T08:15:30+15:00", "2024-06-01T08:15:30Zjunk",
          "0000-01-01T00:00:00Z", "yesterday"}) {
        SCOPED_TRACE(text);
        // Refusal must differ from 0, the valid instant of 0001-01-01T00:00:00Z.
        EXPECT_EQ(ParseGpxTime(text), std::nullopt);
    }
}

} // namespace
