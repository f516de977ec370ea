#pragma once

#include <optional>
#include <string>

// A whole number of at least `least`, written in decimal digits alone.
std::optional<int> CountValue(const std::string& text, int least);

// An offset from UTC in minutes, written "+HH:MM" or "-HH:MM" (at most
// 14:00) or "Z" (UTC).
std::optional<int> ZoneValue(const std::string& text);

// The count limits as typed into fields (the options dialog's, the web
// page's): an empty field is no limit. The track gap in minutes counts as
// one; an empty time zone is the system's local time.
struct LimitTexts {
    std::string count;
    std::string trackPoints;
    std::string routePoints;
    std::string trackGap;
    std::string timeZone;
};

// What is wrong with them, naming the field; "" when nothing.
std::string CheckLimitTexts(const LimitTexts& texts);

// The limit a field's text stands for: 0 (no limit) for an empty text, and
// for one that CheckLimitTexts refuses.
int LimitOf(const std::string& text);
