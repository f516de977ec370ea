// Pieces written into a folder of the user's instead of beside the input.

#include "support/EngineTest.h"

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

using OutputFolderTest = EngineTest;

// The pieces must have the same bytes as the expected ones in caches.1k, so the folder changes
// where they go and not what they hold.
TEST_F(OutputFolderTest, PiecesGoIntoTheFolderNamedAfterTheInput) {
    fs::create_directory(path("in"));
    fs::create_directory(path("out"));
    outputFolder = path("out");
    const std::string input = readFile(TEST_DATA_DIR "/caches.gpx");
    writeFile(path("in/caches.gpx"), input);
    splitFile(path("in/caches.gpx"), "1");
    ASSERT_EQ(errorText(), "");

    // No out/caches.gpx exists; the path only tells listPieces which folder and base name to look
    // for.
    const auto pieces = listPieces(path("out/caches.gpx"));
    ASSERT_EQ(pieces.size(), 3u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const std::string name = "caches00" + std::to_string(i) + ".gpx";
        EXPECT_EQ(pieces[i], readFile(TEST_DATA_DIR "/caches.1k/" + name)) << name;
    }
    // Exactly three files means the pieces alone, with no temporary file beside them.
    EXPECT_EQ(filesIn(path("out")), 3u);
    EXPECT_EQ(filesIn(path("in")), 1u);
    EXPECT_EQ(readFile(path("in/caches.gpx")), input);
    const auto& lines = runLog();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Velikost souboru : 3134 b.");
    EXPECT_EQ(lines[2], "Nastavení : výstupní složka " + path("out"));
    EXPECT_EQ(lines[5], "Vytváření souboru : " + path("out/caches000.gpx"));
    EXPECT_EQ(report.status, "Hotovo ... ");
}

TEST_F(OutputFolderTest, FolderThatIsNotThereIsAnErrorNamingItBeforeAnythingIsWritten) {
    writeFile(path("a file"), "");
    struct Case {
        std::string folder;
        int reason;
    };
    // "missing" does not exist, while "a file" exists but is no directory, so the two give
    // different errno texts.
    for (const Case& c : {Case{path("missing"), ENOENT}, Case{path("a file"), ENOTDIR}}) {
        SCOPED_TRACE(c.folder);
        reset();
        outputFolder = c.folder;
        // Also for a file too small to cut: the folder is checked first.
        for (const char* size : {"1", "100"}) {
            // At 1 KiB this input would give three pieces, at 100 KiB none.
            split(readFile(TEST_DATA_DIR "/caches.gpx"), size, "caches.gpx");
            EXPECT_EQ(errorText(), "Výstupní složka není dostupná „" + c.folder +
                                       "“: " + std::strerror(c.reason));
            EXPECT_EQ(runLog().back(), "Nastavení : výstupní složka " + c.folder);
            // The two files are "a file" and the input; a third would be something the failed run
            // wrote.
            EXPECT_EQ(filesInDir(), 2u);
            // This must leave outputFolder as set above, since the second size relies on it.
            reset();
        }
    }
}

} // namespace
