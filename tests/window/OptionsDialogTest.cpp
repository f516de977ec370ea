// The options dialog of the Qt toolkit and the options it stores with
// QSettings in the user's configuration folder (the test's own, see
// WindowTest).

#include "window/WindowFixture.h"

#include "support/SplitRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class OptionsDialogTest : public WindowTest {
protected:
    static QDialog* dialog() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }
    // Types into the open dialog's fields (by name) and presses a button.
    static void fill(const OptionTexts& values) {
        QDialog* open = dialog();
        const std::pair<const char*, const std::string*> fields[] = {
            {"count", &values.count},
            {"trackPoints", &values.trackPoints},
            {"routePoints", &values.routePoints},
            {"output", &values.output},
            {"timeZone", &values.timeZone},
            {"trackGap", &values.trackGap}};
        for (const auto& [name, text] : fields) {
            auto* field = open->findChild<QLineEdit*>(name);
            field->clear();
            QTest::keyClicks(field, QString::fromStdString(*text));
        }
        const std::pair<const char*, bool> boxes[] = {{"fix", values.fix},
                                                      {"join", values.join},
                                                      {"skipDuplicates", values.skipDuplicates},
                                                      {"trackDays", values.trackDays}};
        for (const auto& [name, checked] : boxes) {
            auto* box = open->findChild<QCheckBox*>(name);
            if (box->isChecked() != checked) {
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
            }
        }
    }
    static void press(const QString& caption) {
        for (auto* button : dialog()->findChildren<QPushButton*>()) {
            if (button->text() == caption) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
    }
    std::string settings() const { return readFile(dir.file("config/Dortel GPX/dortelgpx.conf")); }
};

TEST_F(OptionsDialogTest, SetSaveStartAgainSeeThemAndSplitWithThem) {
    start({});
    showAndStart("0");
    fs::create_directory(path("out"));
    std::string refused;
    // A value that makes no sense is refused in an error box, and the
    // dialog stays open for the good ones.
    when([] { return dialog() != nullptr; },
         [&] {
             fill({"0", "", "", ""});
             when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                  [&] {
                      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                      refused = box->text().toStdString();
                      box->accept();
                      when([] { return dialog() && !qobject_cast<QMessageBox*>(dialog()); },
                           [&] {
                               fill({"2", "3", "3", path("out"), true});
                               press("OK");
                           });
                  });
             press("OK");
         });
    form->BitBtn2.Click();
    EXPECT_EQ(refused, "Chybná hodnota „Nejvýše položek v souboru“ : „0“ (celé číslo od 1, "
                       "prázdné bez omezení)");
    EXPECT_EQ(form->Stored, (OptionTexts{"2", "3", "3", path("out"), true}));
    EXPECT_NE(settings().find("count=2"), std::string::npos) << settings();
    EXPECT_NE(settings().find("fix=1"), std::string::npos) << settings();

    // Started again: the dialog shows them, and a run uses them.
    start({});
    EXPECT_EQ(form->Stored, (OptionTexts{"2", "3", "3", path("out"), true}));
    showAndStart("0");
    OptionTexts shown;
    when([] { return dialog() != nullptr; },
         [&] {
             for (const char* name : {"count", "trackPoints", "routePoints", "output"}) {
                 shown.count += dialog()->findChild<QLineEdit*>(name)->text().toStdString() + "|";
             }
             shown.fix = dialog()->findChild<QCheckBox*>("fix")->isChecked();
             press("Storno");
         });
    form->BitBtn2.Click();
    EXPECT_EQ(shown.count, "2|3|3|" + path("out") + "|");
    EXPECT_TRUE(shown.fix);
    writeFile(path("trip.gpx"), readFile(TEST_DATA_DIR "/limits/trip.gpx"));
    form->OpenDialog1.setNextFileName(path("trip.gpx"));
    form->BitBtn1.Click();
    const auto pieces = listPieces((fs::path(path("out")) / "trip.gpx").string());
    EXPECT_EQ(pieces.size(), 5u);
    EXPECT_EQ(checkPieces(readFile(path("trip.gpx")), SplitLimits{0, 2, 3, 3}, fixedStamp, pieces),
              "");
}

// The check boxes below "Opravit chybné znaky": stored as 1 or 0 (anything
// but 1 is off), shown again, and a stored join with skipped duplicates makes
// the files chosen together one set of pieces. The file is as a version
// before the tracks' times wrote it: they read as empty and off.
TEST_F(OptionsDialogTest, JoinAndSkipDuplicatesAreStoredShownAndUsed) {
    fs::create_directories(dir.file("config/Dortel GPX"));
    writeFile(dir.file("config/Dortel GPX/dortelgpx.conf"),
              "[General]\ncount=\ntrackPoints=\nroutePoints=\noutput=\njoin=yes\n"
              "skipDuplicates=1\nfix=true\n");
    start({});
    EXPECT_EQ(form->Stored, (OptionTexts{"", "", "", "", false, false, true}));
    showAndStart("0");
    when([] { return dialog() != nullptr; },
         [&] {
             EXPECT_FALSE(dialog()->findChild<QCheckBox*>("join")->isChecked());
             EXPECT_TRUE(dialog()->findChild<QCheckBox*>("skipDuplicates")->isChecked());
             fill({"", "", "", "", false, true, true});
             press("OK");
         });
    form->BitBtn2.Click();
    for (const char* line : {"fix=0", "join=1", "skipDuplicates=1"}) {
        EXPECT_NE(settings().find(line), std::string::npos) << line << " in " << settings();
    }

    start({});
    EXPECT_EQ(form->Stored, (OptionTexts{"", "", "", "", false, true, true}));
    showAndStart("2");
    bool join = false;
    bool skip = false;
    when([] { return dialog() != nullptr; },
         [&] {
             join = dialog()->findChild<QCheckBox*>("join")->isChecked();
             skip = dialog()->findChild<QCheckBox*>("skipDuplicates")->isChecked();
             press("Storno");
         });
    form->BitBtn2.Click();
    EXPECT_TRUE(join);
    EXPECT_TRUE(skip);
    // GC0 to GC39, and GC20 to GC59: 60 waypoints once each.
    writeFile(path("a.gpx"), gpxFixture(40, 80));
    writeFile(path("b.gpx"), gpxHeader() + gpxWaypoints(40, 80, 20) + "</gpx>\r\n");
    TOpenDialog::setNextFiles(std::vector{path("a.gpx"), path("b.gpx")});
    form->BitBtn1.Click();
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(listPieces(path("b.gpx")).empty()) << "one set of pieces, after the first file";
    const auto pieces = listPieces(path("a.gpx"));
    EXPECT_GT(pieces.size(), 1u);
    std::string names;
    for (const std::string& piece : pieces) {
        for (size_t at = piece.find("<name>"); at != std::string::npos;
             at = piece.find("<name>", at + 1)) {
            names += piece.substr(at + 6, piece.find('<', at + 6) - at - 6) + " ";
        }
    }
    std::string expected;
    for (int n = 0; n < 60; ++n) {
        expected += "GC" + std::to_string(n) + " ";
    }
    EXPECT_EQ(names, expected);
}

TEST_F(OptionsDialogTest, StoredValuesThatMakeNoSenseAreReportedOnceAndKept) {
    fs::create_directories(dir.file("config/Dortel GPX"));
    for (const char* hand :
         {"[General]\ncount=many\ntrackPoints=10\n", "[General]\ntrackDays=1\ntimeZone=+15:00\n",
          "[General]\ntimeZone=+02:00, +03:00\n", "[General]\ntrackGap=0\ncount=10\n"}) {
        SCOPED_TRACE(hand);
        writeFile(dir.file("config/Dortel GPX/dortelgpx.conf"), hand);
        start({});
        EXPECT_EQ(form->Stored, OptionTexts{});
        const auto& log = form->Memo1.Lines();
        EXPECT_EQ(std::count_if(log.begin(), log.end(),
                                [](const std::string& line) {
                                    return line.rfind("Uložené možnosti nejsou platné", 0) == 0;
                                }),
                  1);
        EXPECT_EQ(settings(), hand) << "nothing is written back until the user saves";
    }
}

// The day's check box and the time fields, below the other check boxes:
// what makes no sense is refused naming the field, and what is stored is
// shown again and used by the runs after a restart.
TEST_F(OptionsDialogTest, TrackTimesAreCheckedStoredShownAndUsed) {
    start({});
    showAndStart("0");
    std::vector<std::string> refused;
    // Each typed set in turn; an error box refuses all but the last.
    const std::vector<OptionTexts> typed{trackTimes(true, "+15:00", ""),
                                         trackTimes(true, "+02:00", "0"),
                                         trackTimes(true, "+02:00", "90")};
    std::function<void(size_t)> type = [&](size_t k) {
        fill(typed[k]);
        if (k + 1 < typed.size()) {
            when([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
                 [&, k] {
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     refused.push_back(box->text().toStdString());
                     box->accept();
                     when([] { return dialog() && !qobject_cast<QMessageBox*>(dialog()); },
                          [&, k] { type(k + 1); });
                 });
        }
        press("OK");
    };
    when([] { return dialog() != nullptr; }, [&] { type(0); });
    form->BitBtn2.Click();
    EXPECT_EQ(refused,
              (std::vector<std::string>{
                  "Chybná hodnota „Časové pásmo dnů“ : „+15:00“ (±HH:MM nejvýše 14:00 nebo Z, "
                  "prázdné: místní čas)",
                  "Chybná hodnota „Rozdělit stopy při přestávce delší než (min)“ : „0“ (celé "
                  "číslo od 1, prázdné bez omezení)"}));
    EXPECT_EQ(form->Stored, typed.back());
    for (const char* line : {"trackDays=1", "timeZone=+02:00", "trackGap=90"}) {
        EXPECT_NE(settings().find(line), std::string::npos) << line << " in " << settings();
    }

    // Started again: the dialog shows them, and a run uses them. The track
    // of days.gpx has its third point past midnight at +02:00 and its
    // fourth 150 minutes after it.
    start({});
    EXPECT_EQ(form->Stored, typed.back());
    showAndStart("0");
    std::string shown;
    when([] { return dialog() != nullptr; },
         [&] {
             shown = std::to_string(dialog()->findChild<QCheckBox*>("trackDays")->isChecked());
             for (const char* name : {"timeZone", "trackGap"}) {
                 shown += "|" + dialog()->findChild<QLineEdit*>(name)->text().toStdString();
             }
             press("Storno");
         });
    form->BitBtn2.Click();
    EXPECT_EQ(shown, "1|+02:00|90");
    writeFile(path("days.gpx"), readFile(TEST_DATA_DIR "/limits/days.gpx"));
    form->OpenDialog1.setNextFileName(path("days.gpx"));
    form->BitBtn1.Click();
    EXPECT_EQ(errorText(), "");
    const auto log = runLog();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Nastavení : stopy po dnech (UTC+02:00), stopy při přestávce delší než 90 "
                        "min"),
              log.end())
        << testing::PrintToString(log);
    EXPECT_EQ(trackParts(path("days.gpx")), "|0 1|2|3 4");
}

TEST_F(OptionsDialogTest, StoreThatCannotBeWrittenIsReported) {
    // The configuration folder is a file: nothing can be stored under it.
    writeFile(dir.file("config"), "");
    start({});
    showAndStart("0");
    when([] { return dialog() != nullptr; },
         [&] {
             fill({"1", "", "", ""});
             press("OK");
         });
    form->BitBtn2.Click();
    EXPECT_EQ(errorText().rfind("Možnosti se nepodařilo uložit: ", 0), 0u) << errorText();
    EXPECT_EQ(form->Stored.count, "1");
}

} // namespace
