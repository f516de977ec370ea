#pragma once

#include <optional>
#include <string>

// A whole number of at least `least`, written in decimal digits alone.
std::optional<int> CountValue(const std::string& text, int least);

// The count limits as typed into fields (the options dialog's, the web
// page's): an empty field is no limit.
struct LimitTexts {
    std::string count;
    std::string trackPoints;
    std::string routePoints;
};

// What is wrong with them, naming the field; "" when nothing.
std::string CheckLimitTexts(const LimitTexts& texts);

// The limit a field's text stands for: 0 (no limit) for an empty text, and
// for one that CheckLimitTexts refuses.
int LimitOf(const std::string& text);
