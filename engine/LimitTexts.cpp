/*
 * Turns the texts typed as limits into numbers and words the message for the first one that is
 * wrong. CheckLimitTexts walks a table of field, label and least value, putting each text that is
 * not empty through CountValue, and then the time zone through ZoneValue. LimitOf reads a count
 * text with the same CountValue, so the check and the later use agree on what a number looks like.
 */
#include "engine/LimitTexts.h"

#include "runtime/Language.h"
#include "runtime/Text.h"

namespace {

// The fields of the count limits, their labels and their least values.
struct CountField {
    std::string LimitTexts::*text;
    const char* label;
    int least;
};
constexpr CountField countFields[] = {
    {&LimitTexts::count, N_("Nejvýše položek v souboru"), 1},
    {&LimitTexts::trackPoints, N_("Nejvýše bodů ve stopě"), 1},
    {&LimitTexts::routePoints, N_("Nejvýše bodů v trase"), 2},
    {&LimitTexts::trackGap, N_("Rozdělit stopy při přestávce delší než (min)"), 1},
};

// The most an offset from UTC is (Kiribati's), in minutes.
constexpr int maxZoneMinutes = 14 * 60;

} // namespace

std::optional<int> CountValue(const std::string& text, int least) {
    // A sign, a blank or a decimal point is refused here, before any conversion; so is an empty
    // text.
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const std::optional<int> number = digits ? TryStrToInt(text) : std::nullopt;
    return number && *number >= least ? number : std::nullopt;
}

std::optional<int> ZoneValue(const std::string& text) {
    if (text == "Z" || text == "z") {
        return 0;
    }
    const auto digit = [&](size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    // The size is tested first, which keeps the indexing after it inside the text.
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || !digit(1) || !digit(2) ||
        text[3] != ':' || !digit(4) || !digit(5)) {
        return std::nullopt;
    }
    const int hours = (text[1] - '0') * 10 + (text[2] - '0');
    const int minutes = (text[4] - '0') * 10 + (text[5] - '0');
    const int total = hours * 60 + minutes;
    // The hours are bounded by the total alone: "+14:00" gives 840 and passes, "+14:01" gives 841
    // and is refused. The minutes need their own test, or "+01:75" would pass as 135.
    if (minutes >= 60 || total > maxZoneMinutes) {
        return std::nullopt;
    }
    return text[0] == '-' ? -total : total;
}

std::string CheckLimitTexts(const LimitTexts& texts) {
    for (const CountField& field : countFields) {
        const std::string& text = texts.*field.text;
        if (!text.empty() && !CountValue(text, field.least)) {
            return Format(_("Chybná hodnota „%s“ : „%s“ (celé číslo od %s, prázdné bez omezení)"),
                          {_(field.label), text, std::to_string(field.least)});
        }
    }
    if (!texts.timeZone.empty() && !ZoneValue(texts.timeZone)) {
        return Format(_("Chybná hodnota „%s“ : „%s“ (±HH:MM nejvýše 14:00 nebo Z, prázdné: místní "
                        "čas)"),
                      {_("Časové pásmo dnů"), texts.timeZone});
    }
    return "";
}

int LimitOf(const std::string& text) {
    return text.empty() ? 0 : CountValue(text, 0).value_or(0);
}
