// The window's workers bind the split engine to the controls: the log goes to
// Memo1, the bars to ProgressBar1 and ProgressBar2, the status to StatusBar1.

#include "window/FormFixture.h"

#include <filesystem>

namespace {

using WorkersTest = FormTest;

TEST_F(WorkersTest, SplitReportsInTheWindowsControls) {
    const std::string input = readFile(TEST_DATA_DIR "/caches.gpx");
    writeFile(path("caches.gpx"), input);
    // The size is given as text, as a user would type it; "1" matches the reference pieces in
    // caches.1k.
    form->Edit1.setText("1");
    app->call([&] { form->delicka(path("caches.gpx")); });
    ASSERT_EQ(errorText(), "");
    const auto pieces = listPieces(path("caches.gpx"));
    ASSERT_EQ(pieces.size(), 3u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Pieces count from 0 with three digits, caches000 to caches002; the fixed "00" prefix
        // holds for up to ten pieces.
        EXPECT_EQ(pieces[i],
                  readFile(TEST_DATA_DIR "/caches.1k/caches00" + std::to_string(i) + ".gpx"))
            << "piece " << i << ", its header time from the form's clock";
    }
    const auto log = runLog();
    ASSERT_EQ(log.size(), 19u);
    EXPECT_EQ(log.front(), "Zvolen soubor : " + path("caches.gpx"));
    EXPECT_EQ(log.back(), "Hotovo ...");
    // The status text ends in a space that the log's last line does not have.
    EXPECT_EQ(form->StatusBar1.SimpleText(), "Hotovo ... ");
    EXPECT_EQ(form->ProgressBar1.Min(), 0);
    EXPECT_EQ(form->ProgressBar1.Max(), 3134);
    // Equal to the maximum, so the bar ends full.
    EXPECT_EQ(form->ProgressBar1.Position(), 3134);
    EXPECT_EQ(form->ProgressBar2.Min(), 0);
    EXPECT_GE(form->ProgressBar2.Max(), 0);
}

TEST_F(WorkersTest, NameAndHeaderShowInTheStatusLine) {
    // The number is padded to three digits and goes before the extension.
    EXPECT_EQ(form->dejnazev("/gps/caches.gpx", 7), "/gps/caches007.gpx");
    EXPECT_EQ(form->StatusBar1.SimpleText(), "Vytvářím : /gps/caches007.gpx");
    EXPECT_EQ(form->upravhlavu("<gpx><time>2000-01-01T00:00:00Z</time>"),
              "<gpx><time>" + std::string(fixedStamp) + "</time>");
    EXPECT_EQ(form->StatusBar1.SimpleText(), fixedStamp);
    // A header without a time comes back unchanged, with a line in the log instead of an
    // exception.
    EXPECT_EQ(form->upravhlavu("<gpx>"), "<gpx>");
    // The whole log, so the calls before it wrote to the status line alone.
    EXPECT_EQ(runLog(), std::vector<std::string>{"CHYBA: nenašel <time> v hlavičce ..."});
}

TEST_F(WorkersTest, SizeOfAFileOrAnErrorNamingIt) {
    writeFile(path("a.gpx"), std::string(1234, 'a'));
    EXPECT_EQ(form->fsize(path("a.gpx")), 1234);
    try {
        form->fsize(path("missing.gpx"));
        // Reached only if fsize returns normally; an error of a type outside std::exception would
        // escape the handler and fail the test as well.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(path("missing.gpx")), std::string::npos) << e.what();
    }
}

} // namespace
