/*
 * Tests a run that cuts a GPX file into numbered pieces, checking the piece files, the Czech log,
 * the error text and the progress values. A typical case builds its input with lines() and
 * waypointLine(), choosing line lengths that put the cut at a known waypoint, passes it to split()
 * with the size in KiB as text, and compares the returned pieces byte for byte. splitFile() runs
 * on a path as it stands, so it serves for a missing input or a repeated run. Cases that check the
 * log after several runs call reset() in between, since the log is compared as a whole.
 */
#include "engine/PieceName.h"
#include "support/EngineTest.h"

#include <algorithm>

#include <filesystem>

namespace {

// Pieces are expected with CR LF even when the input has lone LF or CR ends, so expected texts are
// built with this.
const std::string eol = "\r\n";

using SplitRunTest = EngineTest;

// Ends every line, the last one included, so each line adds its length plus two bytes with the
// default end.
std::string lines(std::initializer_list<std::string> text, const std::string& end = eol) {
    std::string joined;
    for (const auto& line : text) {
        joined += line + end;
    }
    return joined;
}

// A waypoint line of exactly n bytes holding "</wpt>".
std::string waypointLine(size_t n) {
    // The two tags take 21 and 6 bytes, so n must be at least 27: a smaller n would wrap the
    // unsigned count and make the string constructor throw. lines() adds two more bytes, so
    // waypointLine(510) fills 512.
    const std::string start = "<wpt lat=\"1\" lon=\"2\">";
    const std::string end = "</wpt>";
    return start + std::string(n - start.size() - end.size(), 'x') + end;
}

// What a cut adds after a piece's last waypoint. That line already has its own end, so the leading
// eol leaves an empty line before "</gpx>". The last piece carries the input's own end tag
// instead, without the empty line, which lets the expected texts tell the two apart.
const std::string closing = eol + "</gpx>" + eol;

TEST_F(SplitRunTest, ReferenceInputGivesTheReferencePieces) {
    const std::string input = readFile(TEST_DATA_DIR "/caches.gpx");
    const auto got = split(input, "1", "caches.gpx");
    ASSERT_EQ(got.size(), 3u) << errorText();
    for (size_t i = 0; i < got.size(); ++i) {
        const std::string name = "caches00" + std::to_string(i) + ".gpx";
        EXPECT_EQ(got[i], readFile(TEST_DATA_DIR "/caches.1k/" + name)) << name;
    }
    const std::string in = path("caches.gpx");
    const std::string piece = path("caches00");
    // The log announces 4 pieces although 3 are made: the estimate is 3134 / 1024 rounded up,
    // while each cut waits for the end of a waypoint and so takes more than its share. The total
    // of 4 KiB is likewise not the sum of the rounded 2, 2 and 1.
    EXPECT_EQ(runLog(), (std::vector<std::string>{
                            "Zvolen soubor : " + in,
                            "Velikost souboru : 3134 b.",
                            "Počet vytvořených souborů po rozdělení : 4 ks.",
                            "",
                            "Vytváření souboru : " + piece + "0.gpx",
                            "Soubor : " + piece + "0.gpx vytvořen ...",
                            "",
                            "Vytváření souboru : " + piece + "1.gpx",
                            "Soubor : " + piece + "1.gpx vytvořen ...",
                            "",
                            "Vytváření souboru : " + piece + "2.gpx",
                            "Soubor : " + piece + "2.gpx vytvořen ...",
                            "",
                            "caches000.gpx : 2 KiB, body 2, trasy 0, stopy 0",
                            "caches001.gpx : 2 KiB, body 2, trasy 0, stopy 0",
                            "caches002.gpx : 1 KiB, body 1, trasy 0, stopy 0",
                            "Celkem        : 4 KiB, body 5, trasy 0, stopy 0",
                            "",
                            "Hotovo ...",
                        }));
    EXPECT_EQ(report.status, "Hotovo ... ");
    EXPECT_EQ(report.file.max, 3134);
    EXPECT_EQ(report.file.position, 3134);
    // The input file must come through the run unchanged.
    EXPECT_EQ(input, readFile(in));
}

// Each piece is named to the report once, in order, when its file is whole
// under its name; a small file names none.
TEST_F(SplitRunTest, PiecesAreNamedToTheReportWholeAndInOrder) {
    const std::string input = gpxFixture(40, 300);
    const auto got = split(input, "2");
    ASSERT_GT(got.size(), 3u) << errorText();
    ASSERT_EQ(report.made.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(report.made[i], pieceName(path("in.gpx"), int(i)));
        // madeBytes holds what the file contained when it was named, so equality with the final
        // content shows that nothing was written to it afterwards.
        EXPECT_EQ(report.madeBytes[i], got[i]) << i;
    }
    // Without this the names from the first run would still be in the report and the check for an
    // empty list would fail.
    reset();
    split(input, "1000");
    EXPECT_TRUE(report.made.empty());
}

TEST_F(SplitRunTest, LfAndCrLineEndsGiveTheSamePieces) {
    std::string input = readFile(TEST_DATA_DIR "/caches.gpx");
    for (const std::string end : {"\n", "\r"}) {
        SCOPED_TRACE(end == "\n" ? "LF" : "CR");
        std::string converted;
        // Steps over each two-byte line end. The reference file must end in CR LF: otherwise
        // find() would return npos for the last line, and npos + 2 wraps to 1, so the loop would
        // never finish.
        for (size_t at = 0, next; at < input.size(); at = next + 2) {
            next = input.find(eol, at);
            converted += input.substr(at, next - at) + end;
        }
        // Lone line ends count two bytes each, like CR LF.
        const auto got = split(converted, "1", "caches.gpx");
        ASSERT_EQ(got.size(), 3u) << errorText();
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i],
                      readFile(TEST_DATA_DIR "/caches.1k/caches00" + std::to_string(i) + ".gpx"));
        }
        EXPECT_EQ(errorText(), "");
    }
}

TEST_F(SplitRunTest, SmallFileIsNotCut) {
    // The second size equals the limit exactly, 5000 KiB, and still counts as too small to cut: a
    // file must be larger than the limit.
    for (const size_t size : {4000u, 5000u * 1024u}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        reset();
        // "<gpx>" is 5 bytes, so the filler brings the file to exactly the wanted size.
        split("<gpx>" + std::string(size - 5, 'a'), "5000", "small.gpx");
        EXPECT_EQ(runLog(), (std::vector<std::string>{
                                "Zvolen soubor : " + path("small.gpx"),
                                "Velikost souboru : " + std::to_string(size) + " b.",
                                "Soubor small.gpx je menší, než požadovaná velikost, není co "
                                "krájet :-)",
                            }));
        // The one file is the input itself; no piece was created.
        EXPECT_EQ(filesInDir(), 1u);
        EXPECT_EQ(report.status, "") << "the status line is not touched";
    }
}

TEST_F(SplitRunTest, EstimateRoundsUpAndWarnsAbove200) {
    struct Case {
        size_t bytes;
        const char* estimate;
        bool warning;
    };
    // Each pair sits on both sides of a boundary: 2048 bytes are exactly 2 KiB, and one byte more
    // makes 3. In the same way 200 pieces give no warning and 201 do.
    for (const Case& c : {Case{2049, "3", false}, Case{2048, "2", false},
                          Case{200 * 1024 + 1, "201", true}, Case{200 * 1024, "200", false}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
        reset();
        split("<gpx>" + std::string(c.bytes - 5, 'a'), "1");
        const auto log = runLog();
        ASSERT_GE(log.size(), 4u) << c.bytes;
        EXPECT_EQ(log[2],
                  std::string("Počet vytvořených souborů po rozdělení : ") + c.estimate + " ks.");
        // The warning takes the place of the empty line that otherwise follows the estimate, so
        // the same index is checked for both outcomes.
        EXPECT_EQ(log[3] == "VAROVÁNÍ: Oregon 550 umí zpracovat max 200 GPX souborů !!!", c.warning)
            << c.bytes;
    }
}

TEST_F(SplitRunTest, PieceEndsAtTheWaypointThatReachesTheLimit) {
    // The first waypoint's end comes before the limit and ends nothing; the
    // limit is reached inside the second waypoint, which ends the piece.
    const std::string a = waypointLine(300);
    const std::string open = "<wpt lat=\"3\" lon=\"4\">";
    const std::string body(700, 'b');
    // Counted with line ends, the header is 42 bytes, the first waypoint brings it to 344, the
    // opening tag to 367 and the body to 1069. The limit of 1024 is passed there, but the cut
    // waits for the "</wpt>" line.
    const std::string input =
        lines({"<gpx>", "<time>2000-01-01T00:00:00Z</time>", a, open, body, "</wpt>", a, "</gpx>"});
    const auto got = split(input, "1");
    ASSERT_EQ(got.size(), 2u) << errorText();
    EXPECT_EQ(got[0],
              lines({"<gpx>", "<time>2000-01-01T00:00:00Z</time>", a, open, body, "</wpt>"}) +
                  closing);
    // The repeated header carries the fixture's fixed stamp in place of the input's time; the
    // first piece keeps the original.
    EXPECT_EQ(got[1],
              lines({"<gpx>\r\n<time>" + std::string(fixedStamp) + "</time>", a, "</gpx>"}));
}

TEST_F(SplitRunTest, HeaderLineAtTheTopOfAPieceDoesNotCount) {
    // A long header: each later piece still takes 1024 bytes of input lines.
    const std::string desc = "<desc>" + std::string(2000, 'd') + "</desc>";
    // With its line end each waypoint counts 512 bytes, so two of them reach 1024 exactly, and
    // reaching the limit is enough for a cut.
    const std::string w = waypointLine(510);
    const std::string input =
        lines({"<gpx><time>2000-01-01T00:00:00Z</time>", desc, w, w, w, w, w, "</gpx>"});
    const auto got = split(input, "1");
    const std::string header = "<gpx><time>" + std::string(fixedStamp) + "</time>\r\n" + desc;
    ASSERT_EQ(got.size(), 3u) << errorText();
    // In the first piece the header is itself input and does count: its 2055 bytes are already
    // over the limit, so the first waypoint ends the piece.
    EXPECT_EQ(got[0], lines({"<gpx><time>2000-01-01T00:00:00Z</time>", desc, w}) + closing);
    EXPECT_EQ(got[1], lines({header, w, w}) + closing);
    // The fifth waypoint reaches the limit again, yet the "</gpx>" left over stays here and opens
    // no fourth piece.
    EXPECT_EQ(got[2], lines({header, w, w, "</gpx>"}));
}

TEST_F(SplitRunTest, HeaderEndsAtTheFirstWaypointWhateverAttributeComesFirst) {
    for (const std::string start : {"<wpt lon=\"2\" lat=\"1\">", "<wpt\tlat=\"1\">", "<wpt",
                                    "<wpt xmlns=\"x\" lat=\"1\">", "<wpt>"}) {
        SCOPED_TRACE(start);
        reset();
        // The body alone passes 1024 bytes, so each waypoint ends a piece. If a start tag were
        // missed, its line would be taken into the header and repeated in the second piece.
        const std::string body = std::string(1100, 'x') + "</wpt>";
        const auto got = split(lines({"<gpx>", "<time>2000-01-01T00:00:00Z</time>", start, body,
                                      start, body, "</gpx>"}),
                               "1");
        ASSERT_EQ(got.size(), 2u) << errorText();
        EXPECT_EQ(got[1], lines({"<gpx>\r\n<time>" + std::string(fixedStamp) + "</time>", start,
                                 body, "</gpx>"}));
    }
}

TEST_F(SplitRunTest, WaypointStartMustBeFollowedByABlankATabOrAnAngleBracket) {
    // "<wptx" and "<trkpt" start no waypoint or track: the header goes on.
    const std::string w = waypointLine(1100);
    const auto got = split(
        lines({"<gpx><time>2000-01-01T00:00:00Z</time>", "<wptx/>", "<trkpt lat=\"1\"/>", w, w}),
        "1");
    ASSERT_EQ(got.size(), 2u);
    // This input has no "</gpx>", and the last piece gets none: the closing tag is added at a cut,
    // not at the end of the input.
    EXPECT_EQ(got[1], lines({"<gpx><time>" + std::string(fixedStamp) +
                                 "</time>\r\n<wptx/>\r\n<trkpt lat=\"1\"/>",
                             w}));
}

TEST_F(SplitRunTest, UnfinishedLastLineIsWritten) {
    const std::string w = waypointLine(1100);
    const std::string input =
        "<gpx><time>2000-01-01T00:00:00Z</time>\n" + w + "\n" + w + "\n</gpx>";
    const auto got = split(input, "1");
    ASSERT_EQ(got.size(), 2u);
    // The last input line has no line end, but the piece gets one.
    EXPECT_EQ(got[1], lines({"<gpx><time>" + std::string(fixedStamp) + "</time>", w, "</gpx>"}));
}

TEST_F(SplitRunTest, InputWithoutEndTagsGoesWhole) {
    const std::string input =
        lines({"<gpx>", "<area>" + std::string(3000, 't') + "</area>", "</gpx>"});
    const auto got = split(input, "1");
    ASSERT_EQ(got.size(), 1u);
    // No waypoint end means no place to cut, so a file of 3030 bytes stays in one piece, byte for
    // byte, with nothing added and no time replaced.
    EXPECT_EQ(got[0], input);
    // The iterators come from separate runLog() calls, so comparing them needs runLog() to return
    // a reference to one and the same vector, not a copy.
    const auto has = [this](const std::string& line) {
        return std::find(runLog().begin(), runLog().end(), line) != runLog().end();
    };
    EXPECT_TRUE(has("Soubor : " + path("in000.gpx") + " vytvořen ..."));
    EXPECT_TRUE(has("in000.gpx : 3 KiB, body 0, trasy 0, stopy 0"));
    // A file without them holds nothing a receiver shows.
    EXPECT_TRUE(
        has("VAROVÁNÍ: soubor nemá žádný bod, trasu ani stopu: přístroj z něj nic neukáže"));
}

TEST_F(SplitRunTest, CrLfSplitAcrossReadBlocksIsOneLineEnd) {
    // The CR is the last byte of the first 65,536-byte block: had its LF
    // been taken for a second line end, an empty line would follow.
    const std::string first = "<gpx>" + std::string(65536 - 5 - 1, 'a');
    const std::string w = waypointLine(1000);
    const auto got = split(first + "\r\n" + w + "\r\n" + w + "\r\n</gpx>\r\n", "1");
    ASSERT_EQ(got.size(), 2u) << errorText();
    // The long first line is the header and is over the limit by itself, so the first waypoint
    // already ends the piece.
    EXPECT_EQ(got[0], lines({first, w}) + closing);
    EXPECT_EQ(got[1], lines({first, w, "</gpx>"}));
}

TEST_F(SplitRunTest, WaypointEndAfterANulByteEndsNothing) {
    // The NUL is appended as a char because a string literal converted to std::string would stop
    // at it.
    const std::string hidden =
        std::string("<wpt lat=\"1\">") + '\0' + std::string(1100, 'x') + "</wpt>";
    const std::string shown = waypointLine(1100);
    const auto got = split(
        lines({"<gpx><time>2000-01-01T00:00:00Z</time>", hidden, shown, shown, "</gpx>"}), "1");
    // Each of the three waypoints is longer than the limit, so if the hidden end were seen there
    // would be three pieces.
    ASSERT_EQ(got.size(), 2u);
    // The bytes behind the NUL are still written to the piece in full.
    EXPECT_EQ(got[0], lines({"<gpx><time>2000-01-01T00:00:00Z</time>", hidden, shown}) + closing);
}

TEST_F(SplitRunTest, HeaderWithoutTimeIsRepeatedAsItIs) {
    const std::string w = waypointLine(1100);
    const auto got = split(lines({"<gpx>", "<desc>no time</desc>", w, w, w, "</gpx>"}), "1");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], lines({"<gpx>\r\n<desc>no time</desc>", w}) + closing);
    EXPECT_EQ(got[2], lines({"<gpx>\r\n<desc>no time</desc>", w, "</gpx>"}));
    const auto log = runLog();
    // One message for each repeated header: the second and third pieces have one, the first does
    // not.
    EXPECT_EQ(std::count(log.begin(), log.end(), "CHYBA: nenašel <time> v hlavičce ..."), 2);
}

TEST_F(SplitRunTest, ExistingPiecesAreReplaced) {
    // Far longer than the new pieces, so any old content left behind a shorter new one would show.
    const std::string old(10000, 'o');
    for (const char* name : {"in000.gpx", "in001.gpx", "in002.gpx"}) {
        writeFile(path(name), old);
    }
    const std::string w = waypointLine(1100);
    const auto got = split(lines({"<gpx>", w, w, "</gpx>"}), "1");
    // split() also returns the leftover in002.gpx, so three files come back although this run
    // makes two.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], lines({"<gpx>", w}) + closing);
    EXPECT_EQ(got[1], lines({"<gpx>", w, "</gpx>"}));
    EXPECT_EQ(got[2], old) << "not a piece of this run: left alone";
}

struct SizeError {
    const char* size;
    const char* inText; // what the error report must name
};

class SplitRunSizeErrorTest : public SplitRunTest,
                              public ::testing::WithParamInterface<SizeError> {};

TEST_P(SplitRunSizeErrorTest, EndsBeforeAnythingIsCreated) {
    // Larger than 1 KiB, and so larger than a limit of zero, which keeps the run from ending with
    // the too-small message instead.
    const std::string input = lines({"<gpx>", waypointLine(3000), "</gpx>"});
    split(input, GetParam().size);
    EXPECT_NE(errorText().find(GetParam().inText), std::string::npos) << errorText();
    // The log stops after the file size: the size text is rejected before the estimate is written.
    EXPECT_EQ(runLog(), (std::vector<std::string>{
                            "Zvolen soubor : " + path("in.gpx"),
                            "Velikost souboru : " + std::to_string(input.size()) + " b.",
                        }));
    EXPECT_EQ(filesInDir(), 1u);
}

// A trailing space is enough to reject a number. Zero does parse, and is reported with its unit.
INSTANTIATE_TEST_SUITE_P(Sizes, SplitRunSizeErrorTest,
                         ::testing::Values(SizeError{"abc", "abc"}, SizeError{"5 ", "5 "},
                                           SizeError{"-1", "-1"}, SizeError{"0", "0 kb"},
                                           SizeError{"$80000000", "$80000000"}));

TEST_F(SplitRunTest, ZeroSizeWithEmptyFileIsNotCut) {
    // Zero is an error for the input above, but an empty file is not larger than a limit of zero,
    // so it gets the too-small message and no error.
    split("", "0");
    EXPECT_EQ(errorText(), "");
    EXPECT_EQ(runLog().back(),
              "Soubor in.gpx je menší, než požadovaná velikost, není co krájet :-)");
}

TEST_F(SplitRunTest, SizeBeyond32BitBytesIsNotWrapped) {
    // 4,194,304 KiB is 4 GiB: no wrap to 0, the file is simply too small.
    split(lines({"<gpx>", "</gpx>"}), "4194304");
    EXPECT_EQ(errorText(), "");
    // The factor is 64 bits wide because the product, 4,294,967,296, does not fit in a 32-bit int.
    EXPECT_EQ(report.piece.max, int64_t{4194304} * 1024);
    EXPECT_EQ(runLog().back(),
              "Soubor in.gpx je menší, než požadovaná velikost, není co krájet :-)");
}

TEST_F(SplitRunTest, InputThatCannotBeOpenedIsAnErrorNamingIt) {
    std::filesystem::create_directory(path("folder.gpx"));
    for (const std::string name : {"missing.gpx", "folder.gpx"}) {
        SCOPED_TRACE(name);
        reset();
        // split() would create the input first, so the path is given to splitFile() directly.
        const auto got = splitFile(path(name), "1");
        EXPECT_TRUE(got.empty());
        EXPECT_NE(errorText().find(path(name)), std::string::npos) << errorText();
        EXPECT_NE(errorText().find(": "), std::string::npos) << "a reason: " << errorText();
        // The name is logged before the file is opened; the size line never follows.
        EXPECT_EQ(runLog(), std::vector<std::string>{"Zvolen soubor : " + path(name)});
    }
    // Only the directory made above remains: the missing input was not created by trying to open
    // it.
    EXPECT_EQ(filesInDir(), 1u);
}

TEST_F(SplitRunTest, PieceThatCannotBeCreatedEndsTheRunAndKeepsFinishedPieces) {
    // A directory under the second piece's name makes creating that file fail.
    std::filesystem::create_directory(path("in001.gpx"));
    const std::string w = waypointLine(1100);
    split(lines({"<gpx><time>2000-01-01T00:00:00Z</time>", w, w, w}), "1");
    EXPECT_NE(errorText().find(path("in001.gpx")), std::string::npos) << errorText();
    // The first piece is already complete, closing tag included, when the second one fails.
    EXPECT_EQ(readFile(path("in000.gpx")),
              lines({"<gpx><time>2000-01-01T00:00:00Z</time>", w}) + closing);
    EXPECT_NE(runLog().back(), "Hotovo ...");
}

TEST_F(SplitRunTest, LinesEndedByLoneCrKeepThePieceBarValid) {
    // Every line counts two bytes more than it has in the file, so at the last
    // piece change the counted total has passed the file size.
    std::string input = "<gpx><time>2000-01-01T00:00:00Z</time>\r";
    // The file has 2039 bytes, but with line ends counted as two the header is 40 and each
    // waypoint 21. The cuts come after 47 waypoints (1027) and 49 more (1029), a total of 2056, so
    // the file size less that total would be -17.
    for (int i = 0; i < 100; ++i) {
        input += "<wpt lat=\"1\"></wpt>\r";
    }
    const auto got = split(input, "1");
    EXPECT_EQ(errorText(), "");
    ASSERT_GE(got.size(), 2u);
    EXPECT_GE(report.piece.max, 0);
    EXPECT_EQ(runLog().back(), "Hotovo ...");
}

TEST_F(SplitRunTest, SecondRunWritesTheSamePiecesAgain) {
    const std::string input = readFile(TEST_DATA_DIR "/caches.gpx");
    const auto first = split(input, "1", "caches.gpx");
    // Runs on the input the first call left in place, with the first run's pieces still there to
    // be replaced.
    const auto second = splitFile(path("caches.gpx"), "1");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), 3u);
}

} // namespace
