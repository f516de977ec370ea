/*
 * Turns the text of a GPX time into a count of ticks, and a calendar date into a count of days.
 * The parser moves one position, `at`, through the trimmed text; each helper moves it past what it
 * accepts and gives nothing where the text does not fit. Fixed-width fields are read first, then
 * checked for range together, then the optional fraction and zone follow. A time counts only if
 * the whole text is used up. The result is worked out as days, then seconds less the zone's
 * offset, then ticks.
 */
#include "engine/GpxTime.h"

#include "runtime/Text.h"

namespace {

// Reads exactly n digits at text[at...]; advances at.
std::optional<int> digits(std::string_view text, size_t& at, size_t n) {
    // On any failure `at` stays where it was, since it moves only once all n digits are read.
    // Signs and blanks are refused.
    if (at + n > text.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    at += n;
    return value;
}

// Moves `at` only on a match, so a failed try for an optional "." or "Z" leaves the position for
// whatever is tried next.
bool expect(std::string_view text, size_t& at, char c) {
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

bool leapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month indexes the table, so it must be 1 to 12 already. February gives 29 in 2024 and 2000,
// 28 in 1900.
int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// The fraction of a second after the ".", in ticks (at most 7 digits).
std::optional<int64_t> fraction(std::string_view text, size_t& at) {
    int64_t ticks = 0;
    size_t n = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++n) {
        // Digits past the seventh are counted but not added, so a long run cannot overflow ticks
        // before it is refused below.
        if (n < 7) {
            ticks = ticks * 10 + (text[at] - '0');
        }
    }
    if (n == 0 || n > 7) {
        return std::nullopt;
    }
    // Scales a short fraction to full ticks: ".22" reads as 22 and is multiplied by ten five
    // times, giving 2200000.
    for (; n < 7; ++n) {
        ticks *= 10;
    }
    return ticks;
}

// The zone's offset from UTC in minutes: "Z", "+hh:mm", "-hh:mm" or none.
std::optional<int> zone(std::string_view text, size_t& at) {
    if (at == text.size()) {
        return 0;
    }
    if (expect(text, at, 'Z')) {
        return 0;
    }
    // In range: the end of the text returned above, and a failed expect does not move `at`.
    const char sign = text[at];
    if (sign != '+' && sign != '-') {
        return std::nullopt;
    }
    ++at;
    const auto hours = digits(text, at, 2);
    if (!hours || !expect(text, at, ':')) {
        return std::nullopt;
    }
    const auto minutes = digits(text, at, 2);
    if (!minutes || *hours > 14 || *minutes > 59 || (*hours == 14 && *minutes > 0)) {
        return std::nullopt;
    }
    // The sign applies to hours and minutes together: "-05:30" is -330.
    const int offset = *hours * 60 + *minutes;
    return sign == '+' ? offset : -offset;
}

} // namespace

int64_t DaysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil, counted from 0001-01-01.
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Months count from March (0) to February (11), which puts the leap day at the year's end;
    // January and February belong to the year before.
    const int64_t mp = (month + 9) % 12;
    // Days since 1 March: for 1 June mp is 3, and (153 * 3 + 2) / 5 gives 92, the days of March,
    // April and May.
    const int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days from 0000-03-01 to 1970-01-01; 719162 from 0001-01-01.
    return era * 146097 + doe - 719468 + 719162;
}

std::optional<GpxInstant> ParseGpxTime(std::string_view whole) {
    const std::string_view text = TrimXmlSpace(whole);
    size_t at = 0;
    const auto year = digits(text, at, 4);
    if (!year || !expect(text, at, '-')) {
        return std::nullopt;
    }
    const auto month = digits(text, at, 2);
    if (!month || !expect(text, at, '-')) {
        return std::nullopt;
    }
    const auto day = digits(text, at, 2);
    if (!day || !expect(text, at, 'T')) {
        return std::nullopt;
    }
    const auto hour = digits(text, at, 2);
    if (!hour || !expect(text, at, ':')) {
        return std::nullopt;
    }
    const auto minute = digits(text, at, 2);
    if (!minute || !expect(text, at, ':')) {
        return std::nullopt;
    }
    const auto second = digits(text, at, 2);
    // The order matters: the month is known to be valid before daysInMonth indexes by it. Second
    // 60 and hour 24 are refused.
    if (!second || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
        *day > daysInMonth(*year, *month) || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    // Zero stands for no fraction; a malformed one empties ticks, which in turn leaves the offset
    // below empty, so one test catches both.
    std::optional<int64_t> ticks = 0;
    if (expect(text, at, '.')) {
        ticks = fraction(text, at);
    }
    const std::optional<int> offset = ticks ? zone(text, at) : std::nullopt;
    if (!offset || at != text.size()) {
        return std::nullopt;
    }
    // Local time less its offset is UTC: 10:15 at "+02:00" becomes 08:15. The 64-bit day count
    // keeps the whole sum in 64 bits.
    const int64_t seconds = DaysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 +
                            *minute * 60 + *second - int64_t{*offset} * 60;
    return seconds * ticksPerSecond + *ticks;
}
