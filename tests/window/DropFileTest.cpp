// A file dragged from a file manager and dropped on the window is split as
// one chosen with the button; anything but one local file is refused.

#include "window/WindowFixture.h"

#include "support/SplitRules.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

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

TEST_F(DropFileTest, AnythingButOneLocalFileIsRefused) {
    const std::string first = writeGpx("first.gpx", 40);
    const std::string second = writeGpx("second.gpx", 40);
    showAndActivate();
    form->Edit1.setText("2");
    const size_t lines = form->Memo1.Lines().size();
    EXPECT_FALSE(dropOn(window(), {fileUrl(first), fileUrl(second)}));
    EXPECT_FALSE(dropOn(window(), {QUrl("https://www.example.com/caches.gpx")}));
    EXPECT_FALSE(dropOn(window(), {}));
    QTest::qWait(50);
    EXPECT_EQ(form->Memo1.Lines().size(), lines);
    EXPECT_EQ(filesIn(dir.path()), 2u) << "no pieces";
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
