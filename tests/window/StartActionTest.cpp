/*
 * Drives the form's timer handler by hand and checks what the start action makes of the command
 * line: the log, the size field, the buttons, the recorded messages and how the program ends.
 * Where a test passes arguments, start() comes first and fireTimer() acts on them. The outcome is
 * then read from the form, the application and Dialogs::recorded().
 */
#include "window/FormFixture.h"

#include "controls/Dialogs.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class StartActionTest : public FormTest {
protected:
    // The start action as the timer raises it, through the handler boundary.
    void fireTimer() {
        app->call([this] { form->Timer1Timer(); });
    }

    // The file is 15 bytes long, far below the smallest size used with it, 50 kB or 51200 bytes.
    std::string smallGpx(const std::string& name) {
        writeFile(path(name), "<gpx>\r\n</gpx>\r\n");
        return path(name);
    }
};

TEST_F(StartActionTest, GreetingFillsTheLog) {
    const auto& log = form->Memo1.Lines();
    ASSERT_EQ(log.size(), 7u);
    // Blank lines at the even indexes frame the three texts at 1, 3 and 5.
    for (size_t i : {0u, 2u, 4u, 6u}) {
        EXPECT_EQ(log[i], "") << i;
    }
    // rfind from position 0 matches only at the start, so whatever follows the slash is left open.
    EXPECT_EQ(log[1].rfind("ver : 0.002 / ", 0), 0u) << log[1];
    EXPECT_EQ(log[3], "je možno spouštět s parametem názvu GPX souboru. Další parametr je "
                      "považován za určení velikosti výsledných GPX souborů po rozdělení");
    EXPECT_EQ(log[5], "příklad: dortelgpx.exe nazev.gpx 1000  {Znamená rozdělit soubor "
                      "nazev.gpx na soubory o velikosti 1 MB)");
}

TEST_F(StartActionTest, ActivationArmsTheTimerOnceAndTheActionDisarmsIt) {
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_EQ(form->Timer1.Interval(), 1100);
    form->FormActivate();
    EXPECT_TRUE(form->Timer1.Enabled());
    fireTimer();
    // A timer left running would raise the start action again after the next interval.
    EXPECT_FALSE(form->Timer1.Enabled());
}

TEST_F(StartActionTest, WithoutArgumentsItAsksForAFile) {
    EXPECT_FALSE(form->BitBtn1.Visible());
    fireTimer();
    EXPECT_EQ(runLog(),
              std::vector<std::string>{"Zvol GPX soubor který chceš rozdělit na menší části"});
    EXPECT_TRUE(form->BitBtn1.Visible());
    EXPECT_FALSE(app->terminated());
    EXPECT_EQ(app->ExitCode, 0);
}

TEST_F(StartActionTest, GpxArgumentIsSplitAndTheProgramEnds) {
    struct Case {
        std::vector<std::string> args;
        const char* size; // the size field afterwards
    };
    const std::string upper = smallGpx("TRACK.GPX");
    const std::string lower = smallGpx("track.gpx");
    // The extension counts in either case, and without a size the field holds 5000. In the last
    // case the empty first argument is skipped, so the file and 1000 move up one place and the
    // trailing x changes nothing.
    for (const Case& c : {Case{{upper}, "5000"}, Case{{lower, "1000"}, "1000"},
                          Case{{lower, "50"}, "50"}, Case{{"", lower, "1000", "x"}, "1000"}}) {
        SCOPED_TRACE(c.args[0] + " " + c.size);
        start(c.args);
        fireTimer();
        EXPECT_EQ(form->Edit1.Text(), c.size);
        // The bar counts bytes while the field holds kB: 5000 gives a maximum of 5120000.
        EXPECT_EQ(form->ProgressBar2.Max(), std::stoll(c.size) * 1024);
        EXPECT_EQ(runLog().front(), "Zvolen soubor : " + c.args[c.args[0].empty() ? 1 : 0]);
        EXPECT_TRUE(app->terminated());
        EXPECT_EQ(app->ExitCode, 0);
        EXPECT_FALSE(form->BitBtn1.Visible());
        EXPECT_EQ(errorText(), "");
    }
}

TEST_F(StartActionTest, OtherExtensionShowsTheMessageAndStays) {
    // An empty first argument is skipped: the size takes its place.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/gps/track.txt"}, std::vector<std::string>{"", "1000"},
          std::vector<std::string>{"/gps.d/track"}}) {
        SCOPED_TRACE(args.back());
        start(args);
        fireTimer();
        const auto& shown = Dialogs::recorded();
        // Exactly one message in each pass also means that the one from the pass before is gone
        // after start(). The assertion guards the indexing below.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, Dialogs::Shown::Kind::Message);
        EXPECT_EQ(shown[0].title, "Dortel GPX");
        EXPECT_EQ(shown[0].text, "Soubor : " + args.back() + " nemá příponu .gpx");
        EXPECT_EQ(runLog(), std::vector<std::string>{});
        EXPECT_FALSE(form->BitBtn1.Visible());
        EXPECT_FALSE(app->terminated());
        // Refused arguments end with 2, a run that fails with 1. The code is set although the
        // program stays open.
        EXPECT_EQ(app->ExitCode, 2);
    }
}

TEST_F(StartActionTest, BadOptionShowsTheMessageAndStays) {
    start({smallGpx("track.gpx"), "--size", "veliký"});
    fireTimer();
    const auto& shown = Dialogs::recorded();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, Dialogs::Shown::Kind::Message);
    EXPECT_EQ(shown[0].text,
              "Chybná hodnota přepínače --size : „veliký“ (velikost v kB, 0 nebo none)");
    // The log stays empty because the bad option is refused before the file is chosen, even though
    // that file is valid.
    EXPECT_EQ(runLog(), std::vector<std::string>{});
    EXPECT_FALSE(app->terminated());
    EXPECT_EQ(app->ExitCode, 2);
}

TEST_F(StartActionTest, OptionsWithoutAFileHoldForTheRunsOfTheSession) {
    fs::create_directory(path("out"));
    start({"--size", "1", "--output", path("out")});
    fireTimer();
    EXPECT_EQ(form->Edit1.Text(), "1");
    EXPECT_TRUE(form->BitBtn1.Visible());
    // The second run shows that the first did not use the options up.
    for (int run = 0; run < 2; ++run) {
        writeFile(path("caches.gpx"), readFile(TEST_DATA_DIR "/caches.gpx"));
        app->call([this] { form->FormDropFile({path("caches.gpx")}); });
        EXPECT_EQ(errorText(), "");
        EXPECT_EQ(listPieces(path("out/caches.gpx")).size(), 3u);
        // The pieces take the input's name but go to the output folder, so none may lie beside the
        // input.
        EXPECT_FALSE(fileExists(path("caches000.gpx")));
        // Without this, pieces left by the first run could satisfy the count in the second.
        removePieces(path("out/caches.gpx"));
    }
    EXPECT_FALSE(app->terminated());
}

TEST_F(StartActionTest, FailedRunReportsAndStays) {
    // A size given by position is not refused with the options: the run starts, logs two lines and
    // then fails on it, hence exit code 1 and an error instead of a message.
    start({smallGpx("track.gpx"), "kb"});
    fireTimer();
    EXPECT_NE(errorText().find("kb"), std::string::npos) << errorText();
    EXPECT_EQ(runLog().size(), 2u);
    EXPECT_FALSE(app->terminated());
    EXPECT_EQ(app->ExitCode, 1);
    EXPECT_FALSE(form->BitBtn1.Visible());
}

} // namespace
