/*
 * Chooses the language of the program's texts and translates them. ChooseLanguage() reduces the
 * settings to a code, UseLanguage() makes the compiled catalogue of that code the active one, and
 * _() then looks each text up there, with the Czech text as both key and fallback. The active
 * catalogue is state shared by the whole process and has no lock, so UseLanguage() must not run
 * while another thread calls _().
 */
#include "runtime/Language.h"

#include "runtime/Catalogue.h"

#include <cstdlib>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const CompiledCatalogue* activeCatalogue = nullptr;

// Built at the first call, so that _() also works while other files' static objects are still
// being initialised. Empty means Czech.
std::optional<Catalogue>& active() {
    static std::optional<Catalogue> catalogue;
    return catalogue;
}

// The language of a locale or language name: "cs" of "cs_CZ.UTF-8",
// "de" of "de-AT", "en" of "en@shaw".
std::string_view languageOf(std::string_view name) {
    return name.substr(0, name.find_first_of("_-.@"));
}

const CompiledCatalogue* catalogueOf(std::string_view language) {
    for (size_t i = 0; i < compiledCatalogueCount; ++i) {
        if (language == compiledCatalogues[i].language) {
            return &compiledCatalogues[i];
        }
    }
    return nullptr;
}

// "cs" for Czech and Slovak, a catalogue's language, or nothing.
std::optional<std::string> spoken(std::string_view name) {
    const std::string_view language = languageOf(name);
    // Tested before the catalogues, so "sk_SK" gives "cs" whatever catalogues are compiled in.
    if (language == "cs" || language == "sk") {
        return "cs";
    }
    if (const CompiledCatalogue* catalogue = catalogueOf(language)) {
        return catalogue->language;
    }
    return std::nullopt;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

const char* _(const char* czech) {
    const char* translated = active() ? active()->find(czech) : nullptr;
    return translated ? translated : czech;
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string text;
    size_t next = 0;
    size_t i = 0;
    while (i < pattern.size()) {
        const size_t percent = pattern.find('%', i);
        text += pattern.substr(i, percent - i);
        if (percent == std::string_view::npos) {
            break;
        }
        // A "%" that ends the pattern stands for itself, as "%%" does; i then lies past the end,
        // which ends the loop.
        if (percent + 1 == pattern.size() || pattern[percent + 1] == '%') {
            text += '%';
            i = percent + 2;
            continue;
        }
        // "%s", or "%N$s" with N from 1.
        size_t position = next++;
        size_t s = percent + 1;
        const size_t dollar = pattern.find_first_not_of("0123456789", s);
        if (dollar != std::string_view::npos && dollar > s && pattern[dollar] == '$') {
            // For "%2$s" the digits give position 1. The plain count has moved on as well, so a
            // "%s" after a leading "%2$s" also takes the second argument.
            position = std::stoul(std::string(pattern.substr(s, dollar - s))) - 1;
            s = dollar + 1;
        }
        // A placeholder with no argument to take adds nothing; "%0$s" wraps round to a huge
        // position and ends here too.
        if (position < args.size()) {
            text += args.begin()[position];
        }
        i = s + 1;
    }
    return text;
}

std::string ChooseLanguage(const LanguageSettings& settings) {
    std::string_view list = settings.languageList;
    while (!list.empty()) {
        const size_t colon = list.find(':');
        if (auto language = spoken(list.substr(0, colon))) {
            return *language;
        }
        // After the last code the list becomes empty, which ends the loop.
        list.remove_prefix(colon == std::string_view::npos ? list.size() : colon + 1);
    }
    const std::string_view user = settings.userLanguage;
    // languageOf() catches forms with a suffix, such as "C.UTF-8".
    if (user.empty() || user == "C" || user == "POSIX" || languageOf(user) == "C") {
        return "cs";
    }
    return spoken(user).value_or("en");
}

LanguageSettings SystemLanguageSettings() {
    LanguageSettings settings{environment("LANGUAGE"), ""};
#ifdef _WIN32
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LCID user = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (LCIDToLocaleName(user, name, LOCALE_NAME_MAX_LENGTH, 0) > 0) {
        for (const wchar_t* c = name; *c; ++c) {
            settings.userLanguage += char(*c < 0x80 ? *c : '?');
        }
    }
#else
    // A variable that is set but empty counts as unset, and the next one is asked.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        settings.userLanguage = environment(name);
        if (!settings.userLanguage.empty()) {
            break;
        }
    }
#endif
    return settings;
}

void UseLanguage(std::string_view code) {
    activeCatalogue = catalogueOf(code);
    // Emptied first, so that a code without a catalogue leaves _() returning the Czech keys.
    active().reset();
    if (activeCatalogue) {
        active().emplace(std::span(activeCatalogue->bytes, activeCatalogue->size));
    }
}

const char* CurrentLanguage() {
    return activeCatalogue ? activeCatalogue->language : "cs";
}
