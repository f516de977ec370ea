#include "runtime/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>

#ifdef _WIN32
#include <map>
#include <optional>

#include <windows.h>
#endif

DateTime LocalNow() {
    using namespace std::chrono;
    const auto since = system_clock::now().time_since_epoch();
    const std::time_t seconds = duration_cast<std::chrono::seconds>(since).count();
    const auto millisecond = static_cast<int>(duration_cast<milliseconds>(since).count() % 1000);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     millisecond};
}

std::string FormatStamp(const DateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

#ifdef _WIN32

namespace {
// Seconds from 1601-01-01 (where FILETIME begins) to 1970-01-01.
constexpr int64_t fileTimeEpoch = 11644473600;
constexpr int64_t fileTicks = 10000000;

int64_t fileTimeValue(const FILETIME& time) {
    return static_cast<int64_t>(ULARGE_INTEGER{{time.dwLowDateTime, time.dwHighDateTime}}.QuadPart);
}

// The user's time zone's rules for a year (summer time as that year had
// it), read once a year.
const TIME_ZONE_INFORMATION* zoneOfYear(WORD year) {
    static std::map<WORD, std::optional<TIME_ZONE_INFORMATION>> years;
    auto found = years.find(year);
    if (found == years.end()) {
        TIME_ZONE_INFORMATION zone{};
        found = years
                    .emplace(year, GetTimeZoneInformationForYear(year, nullptr, &zone)
                                       ? std::optional(zone)
                                       : std::nullopt)
                    .first;
    }
    return found->second ? &*found->second : nullptr;
}
} // namespace

int64_t LocalOffsetSeconds(int64_t unixSeconds) {
    // From 1601 on, and a day later: the first day's local time may lie
    // before 1601, where SYSTEMTIME ends.
    const int64_t seconds = std::max(unixSeconds, 86400 - fileTimeEpoch);
    ULARGE_INTEGER ticks;
    ticks.QuadPart = static_cast<ULONGLONG>((seconds + fileTimeEpoch) * fileTicks);
    const FILETIME utc{ticks.LowPart, ticks.HighPart};
    SYSTEMTIME utcTime;
    SYSTEMTIME localTime;
    FILETIME local;
    if (!FileTimeToSystemTime(&utc, &utcTime)) {
        return 0;
    }
    const TIME_ZONE_INFORMATION* zone = zoneOfYear(utcTime.wYear);
    if (!zone || !SystemTimeToTzSpecificLocalTime(zone, &utcTime, &localTime) ||
        !SystemTimeToFileTime(&localTime, &local)) {
        return 0;
    }
    return (fileTimeValue(local) - fileTimeValue(utc)) / fileTicks;
}

#else

namespace {
// Seconds in 400 years of the Gregorian calendar, which repeat exactly, and
// in 28 years, which repeat their weekdays and leap years within a century.
constexpr int64_t fourCenturies = 12622780800;
constexpr int64_t twentyEightYears = 883612800;

// An instant that a time_t of this system holds, with the calendar of the
// one given: the web module's time_t has 32 bits (1901-12-13 to 2038-01-19),
// so a later one is moved back by whole cycles, an earlier one to its start.
int64_t heldInstant(int64_t seconds) {
    constexpr int64_t lowest = std::numeric_limits<std::time_t>::min();
    constexpr int64_t highest = std::numeric_limits<std::time_t>::max();
    if (seconds < lowest) {
        return lowest;
    }
    while (seconds > highest) {
        seconds -= seconds - highest > fourCenturies ? fourCenturies : twentyEightYears;
    }
    return seconds;
}
} // namespace

int64_t LocalOffsetSeconds(int64_t unixSeconds) {
    const auto seconds = static_cast<std::time_t>(heldInstant(unixSeconds));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) {
        return 0;
    }
    return local.tm_gmtoff;
}

#endif
