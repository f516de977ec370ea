/*
 * Checks how the program's language is chosen, how text patterns are filled in and how
 * translations are found. The choice is tested as a table of settings handed in as arguments, and
 * the lookups run on the English catalogue that english() picks from the compiled ones. The last
 * test goes through UseLanguage() and _(), where the language set stays in use for later calls, so
 * its steps depend on their order.
 */
#include "runtime/Language.h"
#include "runtime/Catalogue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// languageList holds names divided by colons, in order of preference; userLanguage counts only
// when none of them is spoken. With "de:cs_CZ:en", German is passed over and cs_CZ gives "cs"
// before "en" is reached.
struct ChoiceCase {
    const char* languageList;
    const char* userLanguage;
    const char* chosen;
};

class ChooseLanguageTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseLanguageTest, FirstSpokenOfTheListElseTheUsersElseEnglish) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(ChooseLanguage({c.languageList, c.userLanguage}), c.chosen)
        << "LANGUAGE=" << c.languageList << " user " << c.userLanguage;
}

// Slovak counts as Czech here, and empty entries are passed over, as in "::en". A list of unspoken
// languages does not by itself lead to English: "de" with no user language still gives "cs", while
// with fr_FR.UTF-8 it gives "en".
INSTANTIATE_TEST_SUITE_P(
    Environments, ChooseLanguageTest,
    ::testing::Values(
        // No language set anywhere: Czech, as the program always was.
        ChoiceCase{"", "", "cs"}, ChoiceCase{"", "C", "cs"}, ChoiceCase{"", "POSIX", "cs"},
        ChoiceCase{"", "C.UTF-8", "cs"}, ChoiceCase{"", "C.utf8", "cs"},
        // The user's locale (Linux) or display language (Windows).
        ChoiceCase{"", "cs_CZ.UTF-8", "cs"}, ChoiceCase{"", "sk_SK.UTF-8", "cs"},
        ChoiceCase{"", "cs-CZ", "cs"}, ChoiceCase{"", "en_US.UTF-8", "en"},
        ChoiceCase{"", "en-GB", "en"}, ChoiceCase{"", "de_DE.UTF-8", "en"},
        ChoiceCase{"", "de-AT", "en"}, ChoiceCase{"", "sr_RS@latin", "en"},
        // LANGUAGE: its first language that the program speaks wins.
        ChoiceCase{"de:en", "cs_CZ.UTF-8", "en"}, ChoiceCase{"sk", "en_US.UTF-8", "cs"},
        ChoiceCase{"en_GB:cs", "", "en"}, ChoiceCase{"de:cs_CZ:en", "", "cs"},
        ChoiceCase{"::en", "", "en"},
        // None of it spoken: the user's language decides.
        ChoiceCase{"de:fr", "cs_CZ.UTF-8", "cs"}, ChoiceCase{"de", "", "cs"},
        ChoiceCase{"de", "fr_FR.UTF-8", "en"}));

TEST(FormatTest, FillsInOrderByNumberAndKeepsPercent) {
    EXPECT_EQ(Format("%s : %s", {"a", "b"}), "a : b");
    // Numbers count from 1, so %2$s takes "40" although it stands first in the pattern.
    EXPECT_EQ(Format("only %2$s of %1$s bytes", {"100", "40"}), "only 40 of 100 bytes");
    EXPECT_EQ(Format("100%% of %s", {"x"}), "100% of x");
    EXPECT_EQ(Format("no argument: %s.", {}), "no argument: .");
    EXPECT_EQ(Format("„%s“", {"Mlýn"}), "„Mlýn“");
    EXPECT_EQ(Format("end %", {"x"}), "end %");
}

// The catalogue compiled from po/en.po.
const CompiledCatalogue& english() {
    for (size_t i = 0; i < compiledCatalogueCount; ++i) {
        if (std::strcmp(compiledCatalogues[i].language, "en") == 0) {
            return compiledCatalogues[i];
        }
    }
    // Raising here fails the calling test, so callers can use the returned reference unchecked.
    throw std::runtime_error("no English catalogue");
}

TEST(CatalogueTest, FindsTheTranslationOfEveryKindOfText) {
    const Catalogue catalogue({english().bytes, english().size});
    EXPECT_STREQ(catalogue.find("Storno"), "Cancel");
    EXPECT_STREQ(catalogue.find("Hotovo ... %s varování"), "Done ... warnings: %s");
    // Texts at both ends of the sorted table, and one over several lines.
    EXPECT_STREQ(catalogue.find("řídicí znaky"), "control characters");
    EXPECT_STREQ(catalogue.find(" v „%s“"), " in “%s”");
    const char* help = catalogue.find(
        N_("použití: dortelgpx [PŘEPÍNAČE] SOUBOR.gpx|SOUBOR.zip ... [VELIKOST_KB]\n"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(std::string(help), "usage: dortelgpx [OPTIONS] FILE.gpx|FILE.zip ... [SIZE_KIB]\n");
    EXPECT_EQ(catalogue.find("a text nobody wrote"), nullptr);
    EXPECT_EQ(catalogue.find(""), nullptr) << "the header is no text";
}

TEST(CatalogueTest, BytesThatAreNoCatalogueFindNothing) {
    const std::vector<unsigned char> whole(english().bytes, english().bytes + english().size);
    // Cut anywhere, a catalogue may lose its texts but reads nothing outside its bytes.
    for (size_t size :
         {size_t(0), size_t(4), size_t(27), size_t(28), whole.size() / 2, whole.size() - 1}) {
        const std::vector<unsigned char> cut(whole.begin(), whole.begin() + size);
        const Catalogue catalogue(cut);
        const char* found = catalogue.find("Storno");
        // Either answer will do, since the cut may or may not spare this entry; a wrong or broken
        // text will not.
        EXPECT_TRUE(found == nullptr || std::string(found) == "Cancel") << size;
    }
    std::vector<unsigned char> wrongMagic = whole;
    // Flipping every bit changes the byte whatever its value was.
    wrongMagic[0] ^= 0xFF;
    EXPECT_EQ(Catalogue(wrongMagic).find("Storno"), nullptr);
}

TEST(LanguageTest, TextsFollowTheLanguageInUse) {
    UseLanguage("en");
    EXPECT_STREQ(CurrentLanguage(), "en");
    EXPECT_STREQ(_("Storno"), "Cancel");
    EXPECT_STREQ(_("a text no catalogue has"), "a text no catalogue has");
    // An unknown language falls back to Czech, the language of the source texts, so _() gives back
    // the text it was asked for.
    UseLanguage("xx");
    EXPECT_STREQ(CurrentLanguage(), "cs");
    EXPECT_STREQ(_("Storno"), "Storno");
    UseLanguage("cs");
    EXPECT_STREQ(_("Storno"), "Storno");
}

} // namespace
