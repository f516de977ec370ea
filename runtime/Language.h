#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The program's own texts are written in Czech in the code, marked with _()
// where they are shown (or N_() where a table holds them); po/LANG.po holds
// each language's translations, compiled into the program at build time. The
// Czech text is the key: a text the catalogue lacks is shown in Czech.

// The text in the language in use.
const char* _(const char* czech);
// Marks a text for the catalogue where _() cannot stand (a table); the place
// that shows it translates it with _().
constexpr const char* N_(const char* czech) {
    return czech;
}

// Fills a pattern: "%s" takes the next argument, "%N$s" the N-th (so that a
// translation may order them otherwise) and "%%" is a "%".
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> args);

// Where the language is taken from, in this order.
struct LanguageSettings {
    std::string languageList; // LANGUAGE: codes separated by ":"
    std::string userLanguage; // LC_ALL, LC_MESSAGES or LANG (the first set),
                              // or the user's language on Windows ("de-DE")
};

// The language to speak: the first of languageList that the program has ("cs",
// "sk" as "cs", or a catalogue's); else Czech where the user's language is
// Czech or Slovak or none (empty, "C", "POSIX", "C.UTF-8"), the catalogue of
// the user's language if there is one, and English otherwise.
std::string ChooseLanguage(const LanguageSettings& settings);
// The settings of this process: its environment, and on Windows the user's
// display language.
LanguageSettings SystemLanguageSettings();

// Speaks `code` ("cs" or a catalogue's language) from now on; any other code
// is taken as "cs".
void UseLanguage(std::string_view code);
// The language in use ("cs" until UseLanguage).
const char* CurrentLanguage();
