// The command line's options among the arguments that keep their old
// meaning.

#include "window/CommandOptions.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

// Whichever size comes last wins, whether it is the plain argument or the option: "1000" followed
// by --size 2000 gives 2000, while --size=2000 followed by "1000" gives 1000.
TEST(CommandOptionsTest, OptionsStandAnywhereAndTheLaterSizeWins) {
    struct Case {
        Args given;
        // What is left once options, their values and empty arguments are taken out. Dropping the
        // empty ones moves the rest up, so in "", a.gpx, "", 300 the 300 becomes the size.
        Args args;
        // Kept as text, and nullopt when no size was given at all. A plain argument is passed on
        // unchecked, so "-5" is accepted here, although --size=-5 is an error.
        std::optional<std::string> size;
        std::string output;
    };
    // An option may be shortened as long as it stays unambiguous, as --out and --si show. The
    // "\x01" "9" literals are split because a hex escape would otherwise take in the 9 as another
    // digit. In the last case --output stands after "--", so it is a plain argument, and coming
    // later than --size 300 it becomes the size.
    const std::vector<Case> cases = {
        {{"a.gpx", "1000"}, {"a.gpx", "1000"}, "1000", ""},
        {{"a.gpx"}, {"a.gpx"}, std::nullopt, ""},
        {{"a.gpx", "1000", "--size", "2000"}, {"a.gpx", "1000"}, "2000", ""},
        {{"--size=2000", "a.gpx", "1000"}, {"a.gpx", "1000"}, "1000", ""},
        {{"--size", "none"}, {}, "0", ""},
        {{"--output", "/media/GARMIN/GPX", "a.gpx"}, {"a.gpx"}, std::nullopt, "/media/GARMIN/GPX"},
        {{"a.gpx", "--output=-mapy-"}, {"a.gpx"}, std::nullopt, "-mapy-"},
        {{"a.gpx", "--output=\x01"
                   "9"},
         {"a.gpx"},
         std::nullopt,
         "\x01"
         "9"},
        {{"a.gpx", "--out", "x", "--si", "7"}, {"a.gpx"}, "7", "x"},
        // Single-dash arguments and empty ones are what they always were.
        {{"-reverse", "-5"}, {"-reverse", "-5"}, "-5", ""},
        {{"", "a.gpx", "", "300"}, {"a.gpx", "300"}, "300", ""},
        // After "--" nothing is an option; a later ".gpx" is an input, never
        // the size.
        {{"--", "--size", "a.gpx"}, {"--size", "a.gpx"}, std::nullopt, ""},
        {{"--size", "300", "--", "x.gpx", "--output"}, {"x.gpx", "--output"}, "--output", ""},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& arg : c.given) {
            // The brackets make empty arguments visible in the trace: "" and a.gpx show as
            // [][a.gpx].
            shown += "[" + arg + "]";
        }
        SCOPED_TRACE(shown);
        const CommandOptions got = ParseCommandOptions(c.given);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.args, c.args);
        EXPECT_EQ(got.size, c.size);
        EXPECT_EQ(got.output, c.output);
        EXPECT_FALSE(got.help || got.version);
    }
}

// The first argument is an input under any name, and later ones are inputs if they end in .gpx or
// .zip in either case. The ending of the whole argument decides, so folder.gpx/x is not an input
// and is taken as the size.
TEST(CommandOptionsTest, LaterGpxAndZipArgumentsAreInputsAroundTheSize) {
    struct Case {
        Args given;
        Args inputs;
        std::optional<std::string> size;
    };
    // The last two cases differ in where the option stands: 900 after --size 300 wins, 900 before
    // --size=300 loses.
    const std::vector<Case> cases = {
        {{"a.gpx", "1000"}, {"a.gpx"}, "1000"},
        {{"a.gpx", "b.gpx", "1000"}, {"a.gpx", "b.gpx"}, "1000"},
        {{"a.gpx", "1000", "b.zip"}, {"a.gpx", "b.zip"}, "1000"},
        {{"pq.ZIP", "B.GPX", "c.Zip"}, {"pq.ZIP", "B.GPX", "c.Zip"}, std::nullopt},
        // The first argument is the file whatever its name; only the first
        // other one is the size, the rest are ignored.
        {{"notes.txt", "1000", "2000", "c.gpx"}, {"notes.txt", "c.gpx"}, "1000"},
        {{"a.gpx", "folder.gpx/x", "7"}, {"a.gpx"}, "folder.gpx/x"},
        {{"a.gpx", "b.gpx", "--size", "300", "900"}, {"a.gpx", "b.gpx"}, "900"},
        {{"a.gpx", "900", "--size=300", "b.gpx"}, {"a.gpx", "b.gpx"}, "300"},
    };
    for (const Case& c : cases) {
        // `front()` and `back()` need at least one argument in each case added to the table.
        SCOPED_TRACE(c.given.front() + " " + c.given.back());
        const CommandOptions got = ParseCommandOptions(c.given);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.inputs, c.inputs);
        EXPECT_EQ(got.size, c.size);
    }
}

// Options are given both as --name=value and as two arguments. Route points are tested at their
// least value, 2, and the count at 1.
TEST(CommandOptionsTest, CountsTakeWholeNumbersFromTheirLeast) {
    const CommandOptions got = ParseCommandOptions({"--count=1", "a.gpx", "--track-points", "10000",
                                                    "--route-points", "2", "--size=none", "--fix"});
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.args, Args{"a.gpx"});
    EXPECT_EQ(got.count, 1);
    EXPECT_EQ(got.trackPoints, 10000);
    EXPECT_EQ(got.routePoints, 2);
    // The word none is turned into "0", so the two spellings can't be told apart afterwards.
    EXPECT_EQ(got.size, "0");
    EXPECT_TRUE(got.fix);
    const CommandOptions none = ParseCommandOptions({"a.gpx"});
    // Zero means not given. It can't be confused with a value from the user, since 0 is below the
    // least that these options take.
    EXPECT_EQ(none.count + none.trackPoints + none.routePoints, 0);
    EXPECT_FALSE(none.fix);
}

// Messages give the option's full name even if it was shortened, so --vers=1 is reported as
// --version. An unknown option is named without its value: --bogus=3 becomes --bogus.
TEST(CommandOptionsTest, BadOptionsAndValuesAreNamed) {
    // A missing value and an empty one are told apart: --out at the end lacks a value, --output=
    // lacks a folder. The argument after an option is taken as its value even if it begins with a
    // dash, so -3 is refused as a bad number. A size too long for 32 bits, 99999999999, is refused
    // and not wrapped round.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{"a.gpx", "--bogus"}, "Neznámý přepínač : --bogus"},
        {{"--bogus=3", "a.gpx"}, "Neznámý přepínač : --bogus"},
        {{"--help=yes"}, "Přepínač --help nemá hodnotu"},
        {{"--vers=1", "a.gpx"}, "Přepínač --version nemá hodnotu"},
        {{"a.gpx", "--size"}, "Přepínač --size potřebuje hodnotu"},
        {{"a.gpx", "--out"}, "Přepínač --output potřebuje hodnotu"},
        {{"--size", "pět", "a.gpx"},
         "Chybná hodnota přepínače --size : „pět“ (velikost v kB, 0 nebo none)"},
        {{"--size=-5"}, "Chybná hodnota přepínače --size : „-5“ (velikost v kB, 0 nebo none)"},
        {{"--size", "99999999999"},
         "Chybná hodnota přepínače --size : „99999999999“ (velikost v kB, 0 nebo none)"},
        {{"--output=", "a.gpx"}, "Přepínač --output potřebuje složku"},
        {{"--count", "0"}, "Chybná hodnota přepínače --count : „0“ (celé číslo od 1)"},
        {{"--count=5x"}, "Chybná hodnota přepínače --count : „5x“ (celé číslo od 1)"},
        {{"a.gpx", "--track-points", "-3"},
         "Chybná hodnota přepínače --track-points : „-3“ (celé číslo od 1)"},
        {{"--route-points=1"}, "Chybná hodnota přepínače --route-points : „1“ (celé číslo od 2)"},
        {{"--route-points", "none"},
         "Chybná hodnota přepínače --route-points : „none“ (celé číslo od 2)"},
        {{"a.gpx", "--track-points"}, "Přepínač --track-points potřebuje hodnotu"},
        {{"a.gpx", "--fix=yes"}, "Přepínač --fix nemá hodnotu"},
    };
    for (const auto& [given, error] : cases) {
        SCOPED_TRACE(given.front());
        EXPECT_EQ(ParseCommandOptions(given).error, error);
    }
}

TEST(CommandOptionsTest, TrackDaysTakeAZoneAndTheGapWholeMinutes) {
    struct Case {
        Args given;
        bool days;
        // Signed minutes from UTC: -05:30 is -(5 * 60 + 30) = -330. Z gives 0, which differs from
        // nullopt for no zone given.
        std::optional<int> zone;
        int gap;
    };
    // --track-d and --track-g are long enough to fit one option each. Both ends of the range are
    // included: 14 * 60 = 840 either way.
    const std::vector<Case> cases = {
        {{"a.gpx", "--track-days"}, true, std::nullopt, 0},
        {{"--track-days", "--time-zone", "+02:00", "a.gpx"}, true, 120, 0},
        {{"--track-d", "--time-z=-05:30", "a.gpx"}, true, -330, 0},
        {{"--track-days", "--time-zone=Z"}, true, 0, 0},
        {{"--track-days", "--time-zone=+14:00"}, true, 840, 0},
        {{"--track-days", "--time-zone=-14:00"}, true, -840, 0},
        {{"a.gpx", "--track-gap", "10"}, false, std::nullopt, 10},
        {{"--track-g=1", "--track-days", "a.gpx"}, true, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.front() + " " + c.given.back());
        const CommandOptions got = ParseCommandOptions(c.given);
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.trackDays, c.days);
        EXPECT_EQ(got.timeZone, c.zone);
        EXPECT_EQ(got.trackGap, c.gap);
    }
    // --track fits three options, and the message lists them. A valid zone is still refused
    // without --track-days. The hours need two digits, so +2:00 fails, and the minutes have to
    // stay below 60, so +01:60 fails.
    const std::vector<std::pair<Args, std::string>> wrong = {
        {{"a.gpx", "--track", "5"},
         "Přepínač --track není jednoznačný: --track-points, --track-days, --track-gap"},
        {{"a.gpx", "--track-"},
         "Přepínač --track- není jednoznačný: --track-points, --track-days, --track-gap"},
        {{"a.gpx", "--time-zone", "+02:00"}, "Přepínač --time-zone platí jen spolu s --track-days"},
        {{"--track-days", "--time-zone", "+15:00"},
         "Chybná hodnota přepínače --time-zone : „+15:00“ (±HH:MM nejvýše 14:00, nebo Z)"},
        {{"--track-days", "--time-zone=+2:00"},
         "Chybná hodnota přepínače --time-zone : „+2:00“ (±HH:MM nejvýše 14:00, nebo Z)"},
        {{"--track-days", "--time-zone=+01:60"},
         "Chybná hodnota přepínače --time-zone : „+01:60“ (±HH:MM nejvýše 14:00, nebo Z)"},
        {{"--track-days", "--time-zone=Praha"},
         "Chybná hodnota přepínače --time-zone : „Praha“ (±HH:MM nejvýše 14:00, nebo Z)"},
        {{"--track-gap", "0"}, "Chybná hodnota přepínače --track-gap : „0“ (celé číslo od 1)"},
        {{"--track-gap=1.5"}, "Chybná hodnota přepínače --track-gap : „1.5“ (celé číslo od 1)"},
        {{"--track-days=yes"}, "Přepínač --track-days nemá hodnotu"},
    };
    for (const auto& [given, error] : wrong) {
        SCOPED_TRACE(given.back());
        // Only the message is compared; the other fields are not checked after an error.
        EXPECT_EQ(ParseCommandOptions(given).error, error);
    }
}

TEST(CommandOptionsTest, HelpAndVersionAnywhere) {
    // The flag is recognised after an input too, not only as the first argument.
    EXPECT_TRUE(ParseCommandOptions({"a.gpx", "--help"}).help);
    EXPECT_TRUE(ParseCommandOptions({"--version"}).version);
    // Parsed again from the start: nothing is left of the run before.
    EXPECT_EQ(ParseCommandOptions({"b.gpx", "5"}).args, (Args{"b.gpx", "5"}));
}

} // namespace
