#pragma once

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

// "yyyy-mm-ddThh:nn:ss.zzz", always with ":" between hours, minutes and
// seconds: a GPX time is an XML date-time, whatever the user's locale says.
std::string FormatStamp(const DateTime& t);
