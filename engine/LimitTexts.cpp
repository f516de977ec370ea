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
};

} // namespace

std::optional<int> CountValue(const std::string& text, int least) {
    const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    const std::optional<int> number = digits ? TryStrToInt(text) : std::nullopt;
    return number && *number >= least ? number : std::nullopt;
}

std::string CheckLimitTexts(const LimitTexts& texts) {
    for (const CountField& field : countFields) {
        const std::string& text = texts.*field.text;
        if (!text.empty() && !CountValue(text, field.least)) {
            return Format(_("Chybná hodnota „%s“ : „%s“ (celé číslo od %s, prázdné bez omezení)"),
                          {_(field.label), text, std::to_string(field.least)});
        }
    }
    return "";
}

int LimitOf(const std::string& text) {
    return text.empty() ? 0 : CountValue(text, 0).value_or(0);
}
