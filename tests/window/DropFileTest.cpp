// Files dragged from a file manager and dropped on the window are split as
// those chosen with the button; anything but local files is refused while
// it is dragged, and a folder among them once it is dropped.

#include "window/WindowFixture.h"

#include "controls/Dialogs.h"
#include "support/SplitRules.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// Drags the URLs onto the widget and drops them there, as a file manager
// does; whether the drop was taken.
bool dropOn(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QUrl fileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

using DropFileTest = WindowTest;

// Also when the program was started with a file and the button is hidden;
// the window stays open after the run.
TEST_F(DropFileTest, DroppedFileIsSplitAndTheWindowStays) {
    const std::string input = writeGpx("dropped.txt", 40);
    start({path("started.txt")});
    showAndStart("2"); // the extension message, recorded
    ASSERT_FALSE(form->BitBtn1.Visible());
    ASSERT_TRUE(dropOn(widget(form->Memo1), {fileUrl(input)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Memo1.Lines().back() == "Hotovo ..."; }));
    EXPECT_EQ(checkPieces(readFile(input), 2048, fixedStamp, listPieces(input)), "");
    EXPECT_GT(listPieces(input).size(), 1u);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_FALSE(app->terminated());
}

TEST_F(DropFileTest, AnythingButLocalFilesIsRefusedWhileDragged) {
    const std::string first = writeGpx("first.gpx", 40);
    showAndActivate();
    form->Edit1.setText("2");
    const size_t lines = form->Memo1.Lines().size();
    EXPECT_FALSE(dropOn(window(), {QUrl("https://www.example.com/caches.gpx")}));
    EXPECT_FALSE(dropOn(window(), {fileUrl(first), QUrl("https://www.example.com/caches.gpx")}));
    EXPECT_FALSE(dropOn(window(), {}));
    QTest::qWait(50);
    EXPECT_EQ(form->Memo1.Lines().size(), lines);
    EXPECT_EQ(filesIn(dir.path()), 1u) << "no pieces";
}

// Several files, or a zip: each input split as a run of its own (a zip's GPX
// file from the zip, its pieces beside it), one line on them all, and one
// error box naming those that failed.
struct Drop {
    const char* name;
    // Dropped, in order. "zip.zip" holds "zipped.gpx"; "gone.gpx" is not
    // there; "bad.zip" is no zip.
    std::vector<const char*> files;
    // Those whose pieces must be there, as named after the GPX file.
    std::vector<const char*> split;
    const char* failed; // "" when none
};

void PrintTo(const Drop& drop, std::ostream* out) {
    *out << drop.name;
}

class DropSeveralTest : public WindowTest, public ::testing::WithParamInterface<Drop> {};

TEST_P(DropSeveralTest, EachInputIsSplitAndOneLineCountsThem) {
    const Drop& d = GetParam();
    std::filesystem::create_directory(path("in"));
    std::map<std::string, std::string> inputs{{"a.gpx", writeGpx("a.gpx", 40)},
                                              {"b.txt", writeGpx("b.txt", 40)},
                                              {"zipped.gpx", writeGpx("in/zipped.gpx", 40)}};
    writeZip("zip.zip", {"in/zipped.gpx"});
    writeFile(path("bad.zip"), "PK not a zip");
    showAndStart("2");
    QList<QUrl> urls;
    for (const char* file : d.files) {
        urls.push_back(fileUrl(path(file)));
    }
    ASSERT_TRUE(dropOn(window(), urls));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->Memo1.Lines().back().rfind("Rozděleno vstupů : ", 0) == 0; }));
    size_t pieces = 0;
    for (const char* name : d.split) {
        SCOPED_TRACE(name);
        const auto made = listPieces(path(name));
        EXPECT_GT(made.size(), 1u);
        EXPECT_EQ(checkPieces(readFile(inputs.at(name)), 2048, fixedStamp, made), "");
        pieces += made.size();
    }
    const std::string failed = *d.failed ? " („" + path(d.failed) + "“)" : "";
    EXPECT_EQ(form->Memo1.Lines().back(),
              "Rozděleno vstupů : " + std::to_string(d.split.size()) +
                  ", s chybou : " + (*d.failed ? "1" : "0") + failed +
                  ", vytvořeno souborů celkem : " + std::to_string(pieces));
    EXPECT_EQ(errorText(), *d.failed ? "Nepodařilo se rozdělit : „" + path(d.failed) + "“" : "");
    if (*d.failed) {
        const auto& log = form->Memo1.Lines();
        EXPECT_NE(std::find_if(log.begin(), log.end(),
                               [&](const std::string& line) {
                                   return line.rfind("CHYBA: ", 0) == 0 &&
                                          line.find(path(d.failed)) != std::string::npos;
                               }),
                  log.end())
            << "the failure is in the log";
    }
    EXPECT_EQ(Dialogs::recorded().size(), *d.failed ? 1u : 0u) << "one box, for all of them";
    EXPECT_TRUE(window()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Drops, DropSeveralTest,
    ::testing::Values(
        Drop{
            "twoFilesAndAZip", {"a.gpx", "b.txt", "zip.zip"}, {"a.gpx", "b.txt", "zipped.gpx"}, ""},
        Drop{"aZip", {"zip.zip"}, {"zipped.gpx"}, ""},
        Drop{"aMissingFile", {"a.gpx", "gone.gpx", "b.txt"}, {"a.gpx", "b.txt"}, "gone.gpx"},
        Drop{"aBadZip", {"bad.zip", "zip.zip"}, {"zipped.gpx"}, "bad.zip"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder among the files: a message names it, and nothing is split.
TEST_F(DropFileTest, AFolderIsRefusedWithAMessageAndNothingIsSplit) {
    const std::string first = writeGpx("first.gpx", 40);
    std::filesystem::create_directory(path("maps"));
    writeGpx("maps/inside.gpx", 40);
    showAndStart("2");
    const size_t lines = form->Memo1.Lines().size();
    for (const auto& urls :
         {QList<QUrl>{fileUrl(path("maps"))}, QList<QUrl>{fileUrl(first), fileUrl(path("maps"))}}) {
        Dialogs::startRecording();
        ASSERT_TRUE(dropOn(window(), urls)) << "taken while dragged";
        ASSERT_TRUE(QTest::qWaitFor([] { return !Dialogs::recorded().empty(); }));
        ASSERT_EQ(Dialogs::recorded().size(), 1u);
        EXPECT_EQ(Dialogs::recorded()[0].kind, Dialogs::Shown::Kind::Message);
        EXPECT_EQ(Dialogs::recorded()[0].text,
                  "Složku nelze rozdělit: " + path("maps") + ". Přetáhněte soubory GPX nebo zip.");
    }
    QTest::qWait(50);
    EXPECT_EQ(form->Memo1.Lines().size(), lines);
    EXPECT_EQ(filesIn(dir.path()), 2u) << "no pieces";
    EXPECT_EQ(filesIn(path("maps")), 1u) << "no pieces";
    EXPECT_TRUE(widget(form->BitBtn1)->isEnabled());
}

// The run pumps the window's events: a drop in the middle of it is refused.
TEST_F(DropFileTest, DropDuringARunIsRefused) {
    const std::string first = writeGpx("first.gpx", 200);
    const std::string second = writeGpx("second.gpx", 20);
    showAndStart("4");
    bool refused = false;
    duringRun([&] { refused = !dropOn(window(), {fileUrl(second)}); });
    ASSERT_TRUE(dropOn(window(), {fileUrl(first)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Memo1.Lines().back() == "Hotovo ..."; }));
    QTest::qWait(50);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(listPieces(second).empty());
    EXPECT_GT(listPieces(first).size(), 1u);
}

} // namespace
