#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Local date and time, to the millisecond.
struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Where the current date and time come from: the system's clock, or a fixed
// one in tests.
using Clock = std::function<DateTime()>;

// The system's current local date and time.
DateTime LocalNow();

// The offset of the system's local time from UTC, in seconds, at an instant
// given in seconds since 1970-01-01T00:00:00Z, summer time included: on
// Linux the C library's (with TZ), on Windows the user's time zone. Years 1
// to 9999; on Windows, before 1601 (where its calls end) the offset of
// 1601-01-01.
int64_t LocalOffsetSeconds(int64_t unixSeconds);

// "yyyy-mm-ddThh:nn:ss.zzz", always with ":" between hours, minutes and
// seconds: a GPX time is an XML date-time, whatever the user's locale says.
std::string FormatStamp(const DateTime& t);
