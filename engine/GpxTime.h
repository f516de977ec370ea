#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// GPX times (XML Schema dateTime) as real files hold them:
// "2024-06-01T08:15:30Z", with a fraction of a second of up to 7 digits
// ("2011-09-03T08:59:26.4810513Z"), with an offset ("+02:00", "-05:00"), or
// without a zone ("2020-11-01T11:16:06.220"), which GPX takes as UTC. Years
// 1 to 9999. White space around the value is allowed.

// An instant: 100-nanosecond ticks since 0001-01-01T00:00:00Z (the finest
// fraction a file holds).
using GpxInstant = int64_t;
inline constexpr GpxInstant ticksPerSecond = 10'000'000;

// The instant a time's text stands for; nothing where it is not such a time
// (a field out of range, a missing part, anything after it).
std::optional<GpxInstant> ParseGpxTime(std::string_view text);

// The days since 0001-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int year, int month, int day);
