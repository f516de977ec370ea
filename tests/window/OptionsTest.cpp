// The options dialog and the stored options, on a toolkit that stands in for
// the user and the store: what the dialog sets holds for the session and is
// stored, stored options apply to every run in a window and the command line
// wins over them, and what makes no sense is refused or reported.

#include "window/FormFixture.h"

#include "controls/Dialogs.h"
#include "support/SplitRules.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Unseen windows whose options dialog answers with what the test typed and
// whose store is in memory.
class OptionsToolkit : public ConsoleToolkit {
public:
    OptionsToolkit() : ConsoleToolkit(nullptr, nullptr) {}
    bool showsWindows() const override { return windows; }

    // Each typed set is checked in turn, as OK would; the first that passes
    // closes the dialog. Without one that passes, the user pressed Storno.
    std::optional<OptionTexts>
    editOptions(FormView*, const OptionTexts& values,
                const std::function<std::string(const OptionTexts&)>& check) override {
        shownWith = values;
        if (whileOpen) {
            whileOpen();
        }
        for (const OptionTexts& t : typed) {
            const std::string wrong = check(t);
            if (wrong.empty()) {
                return t;
            }
            refused.push_back(wrong);
        }
        return std::nullopt;
    }
    std::optional<OptionTexts> loadOptions() override { return stored; }

    std::string saveOptions(const OptionTexts& values) override {
        ++saves;
        if (saveFails.empty()) {
            stored = values;
        }
        return saveFails;
    }

    bool windows = true;
    std::vector<OptionTexts> typed;
    std::function<void()> whileOpen;
    std::optional<OptionTexts> shownWith;
    std::vector<std::string> refused;
    std::optional<OptionTexts> stored;
    std::string saveFails;
    int saves = 0;
};

class OptionsTest : public FormFixture {
protected:
    Toolkit& toolkit() override { return fake; }
    void fireTimer() {
        app->call([this] { form->Timer1Timer(); });
    }
    // A trip of 3 waypoints, a track of 10 points and a route of 6.
    std::string trip(const std::string& name = "trip.gpx") {
        writeFile(path(name), readFile(TEST_DATA_DIR "/limits/trip.gpx"));
        return path(name);
    }

    OptionsToolkit fake;
};

TEST_F(OptionsTest, StoredOptionsApplyInAWindowAndTheCommandLineWins) {
    fake.stored = OptionTexts{"2", "", "", ""};
    struct Case {
        std::vector<std::string> args;
        size_t pieces;
    };
    // Five elements: two a piece gives three pieces, four two.
    for (const Case& c : {Case{{}, 3}, Case{{"--count", "4"}, 2}}) {
        const std::string file = trip();
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {file, "0"});
        start(args);
        fireTimer();
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(listPieces(file).size(), c.pieces);
        removePieces(file);
    }
    // A console run uses its command line alone.
    fake.windows = false;
    const std::string file = trip();
    start({file, "5"});
    fireTimer();
    EXPECT_EQ(listPieces(file).size(), 0u);
    EXPECT_EQ(runLog().back(),
              "Soubor trip.gpx je menší, než požadovaná velikost, není co krájet :-)");
}

TEST_F(OptionsTest, StoredOptionsThatMakeNoSenseAreReportedAndNotUsed) {
    for (const OptionTexts& stored : {OptionTexts{"abc", "", "", ""}, OptionTexts{"", "0", "", ""},
                                      OptionTexts{"", "", "1", ""}, OptionTexts{"?", "?", "?", "?"},
                                      trackTimes(true, "+15:00", ""), trackTimes(false, "?", ""),
                                      trackTimes(false, "", "0"), trackTimes(true, "", "?")}) {
        SCOPED_TRACE(stored.count + "|" + stored.trackPoints + "|" + stored.routePoints + "|" +
                     stored.timeZone + "|" + stored.trackGap);
        fake.stored = stored;
        fake.saves = 0;
        start({});
        const auto& log = form->Memo1.Lines();
        ASSERT_EQ(log.size(), 9u);
        EXPECT_EQ(
            log[7].rfind("Uložené možnosti nejsou platné, platí výchozí: Chybná hodnota „", 0), 0u)
            << log[7];
        EXPECT_EQ(form->Stored, OptionTexts{});
        EXPECT_EQ(fake.saves, 0);
        EXPECT_EQ(fake.stored, stored);
    }
}

TEST_F(OptionsTest, DialogSetsTheOptionsForTheSessionAndStoresThem) {
    fake.stored = OptionTexts{"7", "", "", ""};
    start({});
    fireTimer();
    // Bad values are refused, naming the field; then good ones are taken.
    fake.typed = {OptionTexts{"0", "", "", ""}, OptionTexts{"", "", "1", ""},
                  OptionTexts{"", "", "", path("missing")},
                  OptionTexts{"2", "3", "3", path("out"), true}};
    fs::create_directory(path("out"));
    form->BitBtn2.Click();
    EXPECT_EQ(fake.shownWith, (OptionTexts{"7", "", "", ""}));
    ASSERT_EQ(fake.refused.size(), 3u);
    EXPECT_EQ(fake.refused[0], "Chybná hodnota „Nejvýše položek v souboru“ : „0“ (celé číslo od 1, "
                               "prázdné bez omezení)");
    EXPECT_EQ(fake.refused[1], "Chybná hodnota „Nejvýše bodů v trase“ : „1“ (celé číslo od 2, "
                               "prázdné bez omezení)");
    EXPECT_EQ(fake.refused[2].rfind("Výstupní složka není dostupná „" + path("missing") + "“", 0),
              0u);
    EXPECT_EQ(form->Stored, fake.typed.back());
    EXPECT_EQ(fake.stored, fake.typed.back());

    // The next run uses them: the pieces go into the folder, the log says so.
    const std::string file = trip();
    form->OpenDialog1.setNextFileName(file);
    form->Edit1.setText("0");
    form->BitBtn1.Click();
    EXPECT_EQ(errorText(), "");
    const std::string pieces = (fs::path(path("out")) / "trip.gpx").string();
    EXPECT_EQ(checkPieces(readFile(file), SplitLimits{0, 2, 3, 3}, fixedStamp, listPieces(pieces)),
              "");
    EXPECT_EQ(listPieces(pieces).size(), 5u);
    EXPECT_EQ(runLog()[3], "Nastavení : počet položek v souboru nejvýše 2, počet bodů ve stopě "
                           "nejvýše 3, počet bodů v trase nejvýše 3, oprava chybných znaků, "
                           "výstupní složka " +
                               path("out") + " (z uložených možností)");

    // Storno changes nothing.
    fake.typed.clear();
    fake.saves = 0;
    form->BitBtn2.Click();
    EXPECT_EQ(form->Stored, (OptionTexts{"2", "3", "3", path("out"), true}));
    EXPECT_EQ(fake.saves, 0);
}

// The track of days.gpx: five points from 20:00Z, its third at 22:30Z (past
// midnight at +02:00, not in UTC), its fourth at 01:00Z the next day, 150
// minutes after the third.
TEST_F(OptionsTest, TrackTimesFromTheDialogAreCheckedStoredAndCutTheRuns) {
    start({});
    fireTimer();
    const OptionTexts good = trackTimes(true, "+02:00", "90");
    fake.typed = {trackTimes(true, "+15:00", ""), trackTimes(true, "02:00", ""),
                  trackTimes(false, "", "0"), trackTimes(false, "", "1,5"), good};
    form->BitBtn2.Click();
    const std::string zone = "“ (±HH:MM nejvýše 14:00 nebo Z, prázdné: místní čas)";
    const std::string gap = "“ (celé číslo od 1, prázdné bez omezení)";
    EXPECT_EQ(fake.refused,
              (std::vector<std::string>{
                  "Chybná hodnota „Časové pásmo dnů“ : „+15:00" + zone,
                  "Chybná hodnota „Časové pásmo dnů“ : „02:00" + zone,
                  "Chybná hodnota „Rozdělit stopy při přestávce delší než (min)“ : „0" + gap,
                  "Chybná hodnota „Rozdělit stopy při přestávce delší než (min)“ : „1,5" + gap}));
    EXPECT_EQ(form->Stored, good);
    EXPECT_EQ(fake.stored, good);

    // Started again, the stored ones cut the track in a window's run: the
    // zone decides where the day ends; the command line's zone wins.
    struct Case {
        std::vector<std::string> args;
        OptionTexts stored;
        std::string settings;
        std::string parts;
    };
    const std::vector<Case> cases{
        {{},
         good,
         "stopy po dnech (UTC+02:00), stopy při přestávce delší než 90 min",
         "|0 1|2|3 4"},
        {{}, trackTimes(true, "Z", ""), "stopy po dnech (UTC+00:00)", "|0 1 2|3 4"},
        {{}, trackTimes(false, "", "150"), "stopy při přestávce delší než 150 min", "|0 1 2 3 4"},
        {{"--time-zone", "-03:00", "--track-days"},
         trackTimes(true, "Z", ""),
         "stopy po dnech (UTC-03:00)",
         "|0 1 2 3 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        fake.stored = c.stored;
        const std::string file = path("days.gpx");
        writeFile(file, readFile(TEST_DATA_DIR "/limits/days.gpx"));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {file, "0"});
        start(args);
        EXPECT_EQ(form->Stored, c.stored);
        fireTimer();
        EXPECT_EQ(errorText(), "");
        const auto log = runLog();
        EXPECT_NE(std::find(log.begin(), log.end(), "Nastavení : " + c.settings), log.end())
            << testing::PrintToString(log);
        EXPECT_EQ(trackParts(file), c.parts);
        removePieces(file);
    }
}

TEST_F(OptionsTest, FailedStoreIsReportedAndTheOptionsHoldAllTheSame) {
    fake.saveFails = "Permission denied";
    start({});
    fireTimer();
    fake.typed = {OptionTexts{"1", "", "", ""}};
    form->BitBtn2.Click();
    EXPECT_EQ(errorText(), "Možnosti se nepodařilo uložit: Permission denied");
    EXPECT_EQ(form->Stored.count, "1");
    EXPECT_FALSE(fake.stored);
}

TEST_F(OptionsTest, StoredFolderThatIsGoneIsAnErrorSayingWhereItCameFrom) {
    fake.stored = OptionTexts{"", "", "", path("gone")};
    const std::string file = trip();
    start({file, "1"});
    fireTimer();
    EXPECT_EQ(errorText().rfind("Výstupní složka není dostupná „" + path("gone") + "“: ", 0), 0u)
        << errorText();
    EXPECT_NE(errorText().find("(z uložených možností)"), std::string::npos) << errorText();
    EXPECT_EQ(listPieces(file).size(), 0u);
}

TEST_F(OptionsTest, WhileTheDialogIsOpenTheWindowWaits) {
    const std::string file = trip();
    start({file, "0", "--count", "1"});
    form->FormActivate();
    bool acceptedDrop = true;
    fake.whileOpen = [&] {
        acceptedDrop = form->AcceptsDroppedFile();
        // The start action comes while the dialog is open: it waits.
        fireTimer();
        EXPECT_TRUE(form->Timer1.Enabled());
        EXPECT_EQ(listPieces(file).size(), 0u);
    };
    form->BitBtn2.Click();
    EXPECT_FALSE(acceptedDrop);
    EXPECT_TRUE(form->AcceptsDroppedFile());
    fireTimer();
    EXPECT_EQ(listPieces(file).size(), 5u);
    EXPECT_TRUE(app->terminated());
}

TEST_F(OptionsTest, ButtonIsDisabledDuringARun) {
    const std::string file = trip();
    start({});
    fireTimer();
    // Each piece after the first asks the clock for its header's time,
    // while the run is on: the button is off then, and on again after it.
    bool sawRun = false;
    bool enabledDuringRun = true;
    form->Now = [&] {
        sawRun = form->busy();
        enabledDuringRun = enabledDuringRun && form->BitBtn2.Enabled();
        return fixedClock();
    };
    form->OpenDialog1.setNextFileName(file);
    form->Edit1.setText("0");
    fake.typed = {OptionTexts{"1", "", "", ""}};
    form->BitBtn2.Click();
    form->BitBtn1.Click();
    EXPECT_TRUE(sawRun);
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(form->BitBtn2.Enabled());
    EXPECT_EQ(listPieces(file).size(), 5u);
}

} // namespace
