/*
 * Drives the main window with mouse clicks, keys and timer calls, and checks what its split
 * button, file dialog and message boxes do. A modal box holds up the call that opens it, so a test
 * hands `when` a condition and an answer before making that call, and the answer has to close the
 * box. Tests that don't look at the dialog give its answer ahead with
 * `TOpenDialog::setNextFileName`, and `duringRun` likewise has to be set before the click or timer
 * call that starts the split. The results are read from the lines of `Memo1`, from the pieces on
 * disk and from whether the application was terminated.
 */
#include "window/WindowFixture.h"

#include "controls/Dialogs.h"
#include "support/SplitRules.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <filesystem>

namespace {

// Matches a whole line exactly, so a caller has to pass the full text, with the path if the line
// has one.
bool logHas(const TForm1& form, const std::string& line) {
    const auto& lines = form.Memo1.Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int countStarting(const TForm1& form, const std::string& start) {
    const auto& lines = form.Memo1.Lines();
    // `rfind` with position 0 can match only at the very start, so this is a prefix test: "Hotovo
    // ..." is counted, the same words further along a line are not.
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

// The modal widget of type T that is open now, or nullptr.
template <class T> T* openModal() {
    // `qobject_cast` gives nullptr both for a null widget and for one of another type, so no box
    // and the wrong box look the same to callers.
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// Has the shape of a condition without arguments, so that `isOpen<QFileDialog>` can be passed to
// `when` as it is.
template <class T> bool isOpen() {
    return openModal<T>() != nullptr;
}

// Answers the file dialog the button opens: checks how it was set up, then
// chooses `files` (typed as the user types several, each in quotes; none:
// cancels).
void answerDialog(QFileDialog* dialog, const QStringList& files, bool* checked) {
    *checked = true;
    // The lookups by object name below depend on this: only Qt's own dialog has these child
    // widgets, a native one does not.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(dialog->defaultSuffix(), "gpx");
    EXPECT_TRUE(dialog->isSizeGripEnabled());
    // Canonical paths have links and dots resolved, so two spellings of the same folder compare
    // equal.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
              QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "*.gpx *.zip");
    EXPECT_FALSE(dialog->findChild<QWidget*>("fileTypeCombo")->isVisible());
    // Centred across the window's screen, its top a third of the way down.
    const QRect area = dialog->parentWidget()->screen()->availableGeometry();
    EXPECT_NEAR(dialog->x() - area.x(), (area.width() - dialog->width()) / 2, 3);
    // The third is taken of the free height, not of the whole screen: 1080 available and a dialog
    // 480 high give (1080 - 480) / 3 = 200, give or take 3 pixels.
    EXPECT_NEAR(dialog->y() - area.y(), (area.height() - dialog->height()) / 3, 3);
    // It lists GPX files and zips; another pattern typed as the name lists
    // others.
    EXPECT_EQ(dialog->nameFilters(), QStringList{"*.gpx *.zip"});
    name->setText("*.t?t");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "a pattern chooses no file";
    EXPECT_EQ(dialog->nameFilters(), QStringList{"*.t?t"});
    if (files.isEmpty()) {
        // The click that opened the dialog returns only once the dialog is closed, so cancelling
        // has to close it too.
        dialog->reject();
        return;
    }
    // One path goes in bare. For several, `join` puts the inner quotes and spaces and the outer
    // quotes close the ends: a and b become "a" "b".
    name->setText(files.size() == 1 ? files.first() : '"' + files.join("\" \"") + '"');
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible()) << "the files were not taken";
}

TEST_F(WindowTest, ButtonIsHiddenUntilTheStartActionShowsIt) {
    showAndActivate();
    // Has to be checked straight after the activation, before the wait below lets the timer fire.
    EXPECT_FALSE(widget(form->BitBtn1)->isVisible());
    // The real start timer, 1100 ms after the first activation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget(form->BitBtn1)->isVisible(); }, 5000));
    EXPECT_EQ(form->Memo1.Lines().back(), "Zvol GPX soubor který chceš rozdělit na menší části");
    EXPECT_TRUE(widget(form->BitBtn1)->isEnabled());
}

// One choice in the dialog and the first piece expected from it. The piece keeps the input's
// extension and numbering starts at 000, so track.txt gives track000.txt.
struct Choice {
    const char* name; // "" cancels the dialog
    const char* firstPiece;
};

// `WindowTest` is a test fixture already, so only the parameter interface is added;
// `TestWithParam` would bring in a second `::testing::Test` base.
class ChooseFileTest : public WindowTest, public ::testing::WithParamInterface<Choice> {};

TEST_P(ChooseFileTest, ButtonSplitsTheChosenFileAndTheWindowStays) {
    const Choice& c = GetParam();
    // When cancelling, caches.gpx is written all the same, so that a missing caches000.gpx comes
    // from the cancel and not from a missing input.
    const std::string input = writeGpx(*c.name ? c.name : "caches.gpx", 60);
    showAndStart("2");
    // Taken after the start, so the lines that the start itself logs don't count as a change.
    const size_t linesBefore = form->Memo1.Lines().size();
    bool checked = false;
    const QStringList answer = *c.name ? QStringList{QString::fromStdString(input)} : QStringList{};
    // Set before the click, because `mouseClick` does not return while the dialog is open. The
    // captured locals outlive the answer, which runs inside that click.
    when(isOpen<QFileDialog>, [&] { answerDialog(openModal<QFileDialog>(), answer, &checked); });
    QTest::mouseClick(widget(form->BitBtn1), Qt::LeftButton);
    // Without this a dialog that never opened would pass unnoticed, since the checks in
    // `answerDialog` would not have run.
    EXPECT_TRUE(checked) << "the dialog was shown";
    EXPECT_FALSE(app->terminated());
    EXPECT_TRUE(window()->isVisible());
    if (!*c.name) {
        EXPECT_EQ(form->Memo1.Lines().size(), linesBefore) << "cancelled: nothing happens";
        EXPECT_FALSE(fileExists(path("caches000.gpx")));
        return;
    }
    EXPECT_TRUE(logHas(*form, "Zvolen soubor : " + input));
    EXPECT_EQ(form->Memo1.Lines().back(), "Hotovo ...");
    EXPECT_TRUE(fileExists(path(c.firstPiece)));
    EXPECT_TRUE(widget(form->BitBtn1)->isEnabled()) << "ready for the next file";
}

INSTANTIATE_TEST_SUITE_P(Choices, ChooseFileTest,
                         ::testing::Values(Choice{"caches.gpx", "caches000.gpx"},
                                           Choice{"track.txt", "track000.txt"}, Choice{"", ""}));

// Several chosen at once, a zip among them: each is split as a run of its own
// (the zip's GPX file from the zip, its pieces beside it), and one line after
// them all counts them.
TEST_F(WindowTest, SeveralChosenFilesAreEachSplitWithOneLineOnThemAll) {
    const std::string first = writeGpx("first.gpx", 40);
    const std::string second = writeGpx("second.txt", 40);
    std::filesystem::create_directory(path("in"));
    // The source lies in a subfolder, so pieces put beside the zip can be told from pieces put
    // beside the source.
    const std::string zipped = writeGpx("in/zipped.gpx", 40);
    const std::string zip = writeZip("third.zip", {"in/zipped.gpx"});
    showAndStart("2");
    bool checked = false;
    when(isOpen<QFileDialog>, [&] {
        answerDialog(openModal<QFileDialog>(),
                     {QString::fromStdString(first), QString::fromStdString(second),
                      QString::fromStdString(zip)},
                     &checked);
    });
    QTest::mouseClick(widget(form->BitBtn1), Qt::LeftButton);
    EXPECT_TRUE(checked) << "the dialog was shown";
    size_t pieces = 0;
    // Each pair holds the file whose content the pieces must carry and the path their names come
    // from. The two differ only for the zip, whose pieces are named after zipped.gpx in the zip's
    // own folder.
    for (const auto& [input, piecesOf] : {std::pair{first, first}, std::pair{second, second},
                                          std::pair{zipped, path("zipped.gpx")}}) {
        SCOPED_TRACE(input);
        const auto made = listPieces(piecesOf);
        EXPECT_GT(made.size(), 1u);
        // The size "2" is in kB, so the limit is 2 * 1024 = 2048 bytes. An empty result means that
        // nothing was found wrong.
        EXPECT_EQ(checkPieces(readFile(input), 2048, fixedStamp, made), "");
        pieces += made.size();
    }
    EXPECT_TRUE(logHas(*form, "Zvolen soubor : " + second));
    EXPECT_EQ(form->Memo1.Lines().back(),
              "Rozděleno vstupů : 3, s chybou : 0, vytvořeno souborů celkem : " +
                  std::to_string(pieces));
    EXPECT_EQ(errorText(), "");
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(widget(form->BitBtn1)->isEnabled()) << "ready for the next files";
}

TEST_F(WindowTest, FilesCanBeSplitOneAfterAnother) {
    const std::string first = writeGpx("one.gpx", 30);
    const std::string second = writeGpx("two.gpx", 30);
    showAndStart("2");
    for (const std::string& file : {first, second}) {
        SCOPED_TRACE(file);
        // Answers the dialog of the next click, so it is set again for each file.
        TOpenDialog::setNextFileName(file);
        QTest::mouseClick(widget(form->BitBtn1), Qt::LeftButton);
    }
    // Piece 001 is the second one, so its presence shows that the file was really divided.
    EXPECT_TRUE(fileExists(path("one001.gpx")));
    EXPECT_TRUE(fileExists(path("two001.gpx")));
    EXPECT_EQ(countStarting(*form, "Hotovo ..."), 2);
}

// The run pumps the window's events, so a click can come in the middle of it.
TEST_F(WindowTest, SecondRunIsRefusedWhileOneIsInProgress) {
    const std::string first = writeGpx("first.gpx", 200);
    const std::string second = writeGpx("second.gpx", 20);
    showAndStart("4");
    TOpenDialog::setNextFileName(first);
    bool clickedDuringRun = false;
    duringRun([&] {
        clickedDuringRun = true;
        EXPECT_FALSE(widget(form->BitBtn1)->isEnabled());
        TOpenDialog::setNextFileName(second);
        QTest::mouseClick(widget(form->BitBtn1), Qt::LeftButton);
        form->BitBtn1.Click();
        // Calling the handler directly goes past the disabled button, so the handler itself has to
        // refuse a second run.
        form->BitBtn1Click();
    });
    QTest::mouseClick(widget(form->BitBtn1), Qt::LeftButton);
    EXPECT_TRUE(clickedDuringRun);
    EXPECT_EQ(countStarting(*form, "Zvolen soubor : "), 1);
    EXPECT_FALSE(fileExists(path("second000.gpx")));
    const std::string last = readFile(path("first000.gpx"));
    EXPECT_NE(last.find("</gpx>"), std::string::npos) << "the first run finished its pieces";
    // The refused clicks did not even open the dialog: its answer is still there.
    EXPECT_TRUE(form->OpenDialog1.Execute());
    EXPECT_EQ(form->OpenDialog1.FileName, second);
    EXPECT_TRUE(widget(form->BitBtn1)->isEnabled());
}

// `commandLine` chooses what starts the run: the arguments or the button. `name` only labels the
// test.
struct CloseCase {
    const char* name;
    bool commandLine;
};

class CloseDuringRunTest : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseDuringRunTest, RunFinishesAndThenTheProgramEnds) {
    const std::string input = writeGpx("big.gpx", 300);
    if (GetParam().commandLine) {
        start({input, "4"});
    }
    showAndActivate();
    bool closedDuringRun = false;
    duringRun([&] {
        // `close()` returns false when the window turns the request down. The request still has an
        // effect: the application is not terminated here but is once the run is over.
        EXPECT_FALSE(window()->close()) << "the window stays up";
        EXPECT_TRUE(window()->isVisible());
        EXPECT_FALSE(app->terminated());
        closedDuringRun = true;
    });
    // With arguments this call does the split; without them it only makes the button ready for the
    // click below. Calling it directly saves waiting for the timer.
    form->Timer1Timer();
    if (!GetParam().commandLine) {
        form->Edit1.setText("4");
        TOpenDialog::setNextFileName(input);
        QTest::mouseClick(widget(form->BitBtn1), Qt::LeftButton);
    }
    EXPECT_TRUE(closedDuringRun);
    EXPECT_TRUE(app->terminated());
    EXPECT_EQ(form->Memo1.Lines().back(), "Hotovo ...");
    const std::string last = readFile(path("big001.gpx"));
    // The limit is 4 * 1024 = 4096 bytes, so a second piece of over 4000 is nearly full and was
    // not cut short by the close.
    EXPECT_GT(last.size(), 4000u);
    // The closing tag has 6 characters and the line end 2, hence the last 8 bytes.
    EXPECT_EQ(readFile(path("big000.gpx")).substr(readFile(path("big000.gpx")).size() - 8),
              "</gpx>\r\n");
}

INSTANTIATE_TEST_SUITE_P(Runs, CloseDuringRunTest,
                         ::testing::Values(CloseCase{"button", false},
                                           CloseCase{"commandLine", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The boxes themselves: shown, inspected and closed with a key.
struct BoxCase {
    const char* name;
    // True brings up the box through an exception, false through an input named track.txt.
    bool error;
    Qt::Key key;
};

class MessageBoxTest : public WindowTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, OneOkThatEnterAndEscPressCentredOnTheScreen) {
    const BoxCase& c = GetParam();
    if (!c.error) {
        start({"track.txt"});
    }
    Dialogs::stopRecording();
    showAndActivate();
    bool seen = false;
    when(isOpen<QMessageBox>, [&] {
        QMessageBox* box = openModal<QMessageBox>();
        seen = true;
        EXPECT_EQ(box->windowTitle(), "Dortel GPX");
        EXPECT_EQ(box->icon(), c.error ? QMessageBox::Critical : QMessageBox::NoIcon);
        // Stops here on an empty list, because `first()` below needs at least one button.
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->buttons().first()->text(), "OK");
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The frame includes the title bar, so it is the whole box that is centred, and on the
        // full screen rather than on the available area used for the file dialog.
        const QRect outer = box->frameGeometry();
        EXPECT_NEAR(outer.center().x(), screen.center().x(), 1);
        EXPECT_NEAR(outer.center().y(), screen.center().y(), 1);
        // Closing the box lets the call below that opened it return.
        QTest::keyClick(box, c.key);
    });
    if (c.error) {
        // The exception must end up in the box and not leave `call`; the program then goes on.
        app->call([] { throw std::runtime_error("chyba"); });
    } else {
        form->Timer1Timer();
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the key closed it";
    EXPECT_FALSE(app->terminated());
}

// `Key_Return` is the main key and `Key_Enter` the one on the keypad, so the cases cover both.
INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxTest,
                         ::testing::Values(BoxCase{"extensionEnter", false, Qt::Key_Return},
                                           BoxCase{"extensionEsc", false, Qt::Key_Escape},
                                           BoxCase{"errorEnter", true, Qt::Key_Enter},
                                           BoxCase{"errorEsc", true, Qt::Key_Escape}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
