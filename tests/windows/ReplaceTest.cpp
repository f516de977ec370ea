// Windows: a piece gets its name only when it is whole, replacing what had
// that name. Windows replaces less than Linux does: neither a file that
// another program holds open nor a read-only file (and, like Linux, no
// folder). Such a thing stays as it was, and the run ends with an error
// naming the piece; what a killed run left under a temporary name never
// blocks the next run.

#include "support/EngineTest.h"
#include "windows/WideFiles.h"

#include "engine/SplitEngine.h"

#include <windows.h>

#include <share.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

const std::string inputName = "výlet ž.gpx";
const std::string inputBytes = gpxFixture(40, 200);
const std::string pieceSize = "2";

std::string pieceFileName(int number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return "výlet ž" + std::string(digits) + ".gpx";
}

// The pieces of a run without faults.
const std::vector<std::string>& referencePieces() {
    static const std::vector<std::string> pieces = [] {
        TempDir clean;
        const std::string input = clean.file("in.gpx");
        writeFile(input, inputBytes);
        RecordingReport report;
        splitFile({input, pieceSize, fixedClock}, report);
        return listPieces(input);
    }();
    return pieces;
}

class ReplaceTest : public EngineTest {
protected:
    void SetUp() override {
        ASSERT_GE(referencePieces().size(), 4u);
        writeWide(wide(input), inputBytes);
    }
    std::string piece(int number) const { return path(pieceFileName(number)); }
    void run() { splitFile(input, pieceSize); }
    // The names in the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(wide(dir.path()))) {
            names.push_back(utf8Name(entry.path()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The input, the pieces 0 to made - 1 and the given others, sorted.
    static std::vector<std::string> expectedEntries(size_t made,
                                                    std::vector<std::string> others = {}) {
        others.push_back(inputName);
        for (size_t k = 0; k < made; ++k) {
            others.push_back(pieceFileName(int(k)));
        }
        std::sort(others.begin(), others.end());
        return others;
    }
    // Pieces 0 to made - 1 are the reference's, byte for byte.
    void expectWholePieces(size_t made) const {
        const auto& reference = referencePieces();
        ASSERT_LE(made, reference.size());
        for (size_t k = 0; k < made; ++k) {
            const std::string got = readWide(wide(piece(int(k))));
            EXPECT_TRUE(got == reference[k])
                << "piece " << k << " is not the reference's: " << got.size() << " bytes, "
                << reference[k].size() << " expected, beginning " << got.substr(0, 60);
        }
    }
    // The run's error names the file that failed and why, and the piece
    // that was not made.
    void expectError(const std::string& file, const std::string& reason, int notMade) const {
        EXPECT_NE(errorText().find("„" + file + "“: " + reason), std::string::npos) << errorText();
        EXPECT_NE(errorText().find("\nSoubor „" + piece(notMade) + "“ nebyl vytvořen."),
                  std::string::npos)
            << errorText();
    }
    // Leaves the input alone in the folder, for a new run.
    void clearBesideInput() {
        reset();
        for (const auto& entry : fs::directory_iterator(wide(dir.path()))) {
            if (utf8Name(entry.path()) != inputName) {
                fs::remove_all(entry.path());
            }
        }
    }

    const std::string input = path(inputName);
};

// Longer pieces of an earlier run and the temporary files of a killed one,
// a read-only one too, give way to whole pieces.
TEST_F(ReplaceTest, PiecesAndTemporaryFilesOfEarlierRunsAreReplaced) {
    writeWide(wide(piece(0)), std::string(50000, 'x'));
    writeWide(wide(piece(1)), "<gpx>");
    writeWide(wide(piece(1) + ".part"), "<gpx><wpt lat=\"1\"");
    writeWide(wide(piece(2) + ".part"), "<gpx>");
    ASSERT_TRUE(SetFileAttributesW(wide(piece(2) + ".part").c_str(), FILE_ATTRIBUTE_READONLY));
    run();
    EXPECT_EQ(errorText(), "");
    expectWholePieces(referencePieces().size());
    EXPECT_EQ(entries(), expectedEntries(referencePieces().size()));
}

// A folder is nobody's piece nor a temporary file of one: it stays with what
// it holds, the pieces before it are whole and no temporary file is left.
TEST_F(ReplaceTest, FolderInThePlaceOfAPieceOrItsTemporaryFileStays) {
    struct Case {
        std::string name;   // the folder's
        std::string reason; // the error's, after the name
        std::string named;  // the name the error gives
    };
    const std::string isFolder = std::strerror(EISDIR);
    for (const Case& c : {Case{pieceFileName(2), isFolder, piece(2)},
                          Case{pieceFileName(2) + ".part", "", piece(2) + ".part"}}) {
        SCOPED_TRACE(c.name);
        clearBesideInput();
        const std::string folder = path(c.name);
        ASSERT_TRUE(fs::create_directory(wide(folder)));
        writeWide(wide(folder + "/mapa.gpx"), "kept");
        run();
        expectError(c.named, c.reason, 2);
        expectWholePieces(2);
        EXPECT_EQ(entries(), expectedEntries(2, {c.name}));
        EXPECT_EQ(readWide(wide(folder + "/mapa.gpx")), "kept");
    }
}

// An existing piece that a program is reading, or that is read-only, is not
// replaced: the run ends with an error naming it and why, the piece stays as
// it was, the pieces before it are whole and no temporary file is left. Once
// it is released, the next run replaces it.
TEST_F(ReplaceTest, PieceThatCannotBeReplacedStaysAsItWas) {
    // Takes hold of the file at path as another program would; returns what
    // lets go of it.
    using Hold = std::function<std::function<void()>(const fs::path&)>;
    const auto openedBy = [](const wchar_t* mode, int share) -> Hold {
        return [=](const fs::path& file) -> std::function<void()> {
            std::FILE* held = _wfsopen(file.c_str(), mode, share);
            EXPECT_NE(held, nullptr);
            return [=] {
                if (held) {
                    std::fclose(held);
                }
            };
        };
    };
    const auto handleOf = [](DWORD access, DWORD share) -> Hold {
        return [=](const fs::path& file) -> std::function<void()> {
            const HANDLE held = CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING,
                                            FILE_ATTRIBUTE_NORMAL, nullptr);
            EXPECT_NE(held, INVALID_HANDLE_VALUE);
            return [=] { CloseHandle(held); };
        };
    };
    const Hold readOnly = [](const fs::path& file) -> std::function<void()> {
        EXPECT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        return [=] {
            EXPECT_EQ(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY,
                      DWORD{FILE_ATTRIBUTE_READONLY})
                << "the run took the attribute away";
            SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        };
    };
    // Programs that read a file share it for reading, often for writing too,
    // seldom for deleting. (With delete sharing Windows may replace the file
    // under the reader, as Linux does, where Wine does not.)
    // A held file is tried again for about two seconds (it may be a virus
    // scanner's moment), a read-only one gives up at once.
    struct Case {
        const char* name;
        Hold hold;
        std::string reason;
        bool retried;
    };
    const std::string inUse = "soubor je otevřený v jiném programu";
    for (const Case& c : {
             Case{"read by the C run time, shared for reading and writing",
                  openedBy(L"rb", _SH_DENYNO), inUse, true},
             Case{"read by the C run time, shared for reading", openedBy(L"rb", _SH_DENYWR), inUse,
                  true},
             Case{"opened for writing, shared for reading", openedBy(L"r+b", _SH_DENYWR), inUse,
                  true},
             Case{"a handle for reading, shared for reading",
                  handleOf(GENERIC_READ, FILE_SHARE_READ), inUse, true},
             Case{"read-only", readOnly, "soubor je jen pro čtení", false},
         }) {
        SCOPED_TRACE(c.name);
        clearBesideInput();
        const std::string old = "<gpx>\r\nstarý díl\r\n</gpx>\r\n";
        writeWide(wide(piece(2)), old);
        const std::function<void()> release = c.hold(wide(piece(2)));
        const auto started = std::chrono::steady_clock::now();
        run();
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(took >= std::chrono::milliseconds(1900), c.retried)
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        expectError(piece(2), c.reason, 2);
        expectWholePieces(2);
        EXPECT_EQ(entries(), expectedEntries(3));
        EXPECT_EQ(readWide(wide(piece(2))), old);
        release();

        reset();
        run();
        EXPECT_EQ(errorText(), "");
        expectWholePieces(referencePieces().size());
        EXPECT_EQ(entries(), expectedEntries(referencePieces().size()));
    }
}

// A program that holds a piece for a moment after the run has come to it, as
// a virus scanner or the search indexer does with a new file: the run waits
// for it and replaces the piece, with nothing in its log.
TEST_F(ReplaceTest, PieceHeldForAMomentIsReplacedOnceLetGo) {
    run();
    ASSERT_EQ(errorText(), "");
    const std::vector<std::string> cleanLog = runLog();
    reset();
    writeWide(wide(piece(2)), "<gpx>\r\nstarý díl\r\n</gpx>\r\n");
    std::FILE* held = _wfsopen(wide(piece(2)).c_str(), L"rb", _SH_DENYNO);
    ASSERT_NE(held, nullptr);
    const auto started = std::chrono::steady_clock::now();
    std::thread holder([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::fclose(held);
    });
    run();
    const auto took = std::chrono::steady_clock::now() - started;
    holder.join();
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(runLog(), cleanLog);
    expectWholePieces(referencePieces().size());
    EXPECT_EQ(entries(), expectedEntries(referencePieces().size()));
    // It did wait for the holder.
    EXPECT_GE(took, std::chrono::milliseconds(300));
}

} // namespace
