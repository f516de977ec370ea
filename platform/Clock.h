#pragma once

#include <functional>
#include <string>

// Local date and time, to the millisecond.
struct DateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

namespace Clock {
// The current local date and time, or what the test clock says.
DateTime now();
// Replaces the system clock (tests); an empty function restores it.
void setForTests(std::function<DateTime()> clock);
} // namespace Clock

// "yyyy-mm-ddThh:nn:ss.zzz", always with ":" between hours, minutes and
// seconds: a GPX time is an XML date-time, whatever the user's locale says.
std::string FormatStamp(const DateTime& t);
