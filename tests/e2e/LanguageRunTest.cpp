/*
 * Runs the real program under chosen environment variables and compares what it prints.
 * environment() turns a set of variables into run options; split() writes the same flawed GPX file
 * anew, splits it and returns the log with the pieces. Two of the tests take one run as the
 * pattern and expect other settings to give the same text. Runs within a test share one folder, so
 * paths in their logs do not differ.
 */
#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

// The language of the program's texts as the environment chooses it, in the
// real program in console mode.
namespace {

// The variables that choose, each removed unless set here.
RunOptions environment(std::map<std::string, std::string> set) {
    RunOptions options;
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        // The map is taken by value because operator[] needs one that is not const. With {{"LANG",
        // "C"}} LANG becomes "C" and the other three get "", so the settings of the machine
        // running the tests do not choose the language.
        options.with(name, set.count(name) ? set[name] : "");
    }
    return options;
}

struct Outcome {
    std::string log;
    std::vector<std::string> pieces;
};

class LanguageRunTest : public ::testing::Test {
protected:
    // Splits a file with a bare "&" and a control character into pieces of
    // 1 KiB; the log, and the pieces' bytes at a fixed time.
    Outcome split(const RunOptions& options) {
        std::string gpx = readFile(TEST_DATA_DIR "/caches.gpx");
        // The flawed waypoint must stand before the closing tag; if the file had none, rfind would
        // give npos and insert would throw.
        gpx.insert(gpx.rfind("</gpx>"),
                   "<wpt lat=\"1\" lon=\"2\"><name>Tom & Jerry\x01</name></wpt>\r\n");
        writeFile(dir.file("c.gpx"), gpx);
        const RunResult run = runProgram({dir.file("c.gpx"), "1"}, options);
        // ASSERT_EQ returns without a value, so it cannot stand in a function that returns an
        // Outcome.
        EXPECT_EQ(run.status, 0) << run.err;
        return {run.out, listPiecesAtFixedTime(dir.file("c.gpx"))};
    }
    TempDir dir;
};

TEST_F(LanguageRunTest, CzechWhereTheUserIsCzechOrSlovakOrNoneIsSet) {
    const Outcome czech = split(environment({{"LANG", "cs_CZ.UTF-8"}}));
    for (const char* line : {"Zvolen soubor : ", "\nCelkem ", "\nVAROVÁNÍ: znaky & mimo entitu : ",
                             "\nPřístroj může takový soubor", "\nHotovo ...\n"}) {
        EXPECT_NE(czech.log.find(line), std::string::npos) << line << "\n" << czech.log;
    }
    // LC_ALL goes before LANG, so C.UTF-8 hides en_US. LANGUAGE goes before LANG too and is a
    // list: in "de:cs" there are no German texts, so the next entry, Czech, is taken.
    const std::map<std::string, std::string> same[] = {
        {},
        {{"LANG", "C"}},
        {{"LC_ALL", "C.UTF-8"}, {"LANG", "en_US.UTF-8"}},
        {{"LANG", "sk_SK.UTF-8"}},
        {{"LANGUAGE", "sk"}, {"LANG", "en_US.UTF-8"}},
        {{"LANGUAGE", "de:cs"}, {"LANG", "en_US.UTF-8"}}};
    for (const auto& set : same) {
        const Outcome run = split(environment(set));
        EXPECT_EQ(run.log, czech.log) << ::testing::PrintToString(set);
        EXPECT_EQ(run.pieces, czech.pieces);
    }
}

TEST_F(LanguageRunTest, EnglishElsewhereWithTheSameLinesAndPieces) {
    const Outcome czech = split(environment({}));
    const Outcome english = split(environment({{"LANG", "en_US.UTF-8"}}));
    for (const char* line :
         {"File chosen : ", "\nTotal ", "\nWARNING: & outside an entity : 1×, the first on line ",
          "\nA receiver may refuse such a file", "\nDone ...\n"}) {
        EXPECT_NE(english.log.find(line), std::string::npos) << line << "\n" << english.log;
    }
    // A message translated into more or fewer lines than its Czech original would show here.
    EXPECT_EQ(std::count(english.log.begin(), english.log.end(), '\n'),
              std::count(czech.log.begin(), czech.log.end(), '\n'));
    EXPECT_EQ(english.pieces, czech.pieces) << "the pieces are the same in every language";
    // "de:en" passes over German to English, LC_MESSAGES hides the Czech LANG, and a language
    // without texts of its own ends in English.
    const std::map<std::string, std::string> same[] = {
        {{"LANGUAGE", "de:en"}, {"LANG", "cs_CZ.UTF-8"}},
        {{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANG", "cs_CZ.UTF-8"}},
        {{"LANG", "fr_FR.UTF-8"}}};
    for (const auto& set : same) {
        EXPECT_EQ(split(environment(set)).log, english.log) << ::testing::PrintToString(set);
    }
}

TEST_F(LanguageRunTest, ErrorsAndUsageInTheChosenLanguage) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string czech;   // a part of standard error, in Czech
        std::string english; // and in English
    };
    const std::string missing = dir.file("missing.gpx");
    // Status 2 is for a command line that is refused, 1 for a file that cannot be opened. Neither
    // a.txt nor a.gpx is ever written: those runs must fail before a file is looked for. The last
    // texts stop at the colon, leaving the reason that follows open.
    const std::vector<Case> cases = {
        {{}, 2, "použití: dortelgpx [PŘEPÍNAČE]", "usage: dortelgpx [OPTIONS]"},
        {{"--bogus", "a.gpx"}, 2, "Neznámý přepínač : --bogus", "Unknown option : --bogus"},
        {{"--count", "x", "a.gpx"},
         2,
         "přepínače --count : „x“ (celé číslo od 1)",
         "option --count : “x” (a whole number from 1)"},
        {{dir.file("a.txt")}, 2, "nemá příponu .gpx", "has no .gpx extension"},
        {{missing},
         1,
         "Soubor nelze otevřít „" + missing + "“: ",
         "Cannot open the file “" + missing + "”: "},
    };
    for (const Case& c : cases) {
        const RunResult czech = runProgram(c.args, environment({{"LANG", "cs_CZ.UTF-8"}}));
        // LANGUAGE alone is enough, with no locale set beside it.
        const RunResult english = runProgram(c.args, environment({{"LANGUAGE", "en"}}));
        EXPECT_EQ(czech.status, c.status) << c.czech;
        EXPECT_EQ(english.status, c.status) << c.english;
        EXPECT_NE(czech.err.find(c.czech), std::string::npos) << czech.err;
        EXPECT_NE(english.err.find(c.english), std::string::npos) << english.err;
    }
    const RunResult help = runProgram({"--help"}, environment({{"LANGUAGE", "en"}}));
    // rfind from position 0 can match only at the very start, so nothing may be printed before the
    // usage line.
    EXPECT_EQ(help.out.rfind("usage: dortelgpx [OPTIONS] [FILE.gpx|FILE.zip ...] [SIZE_KIB]\n", 0),
              0u)
        << help.out;
}

} // namespace
