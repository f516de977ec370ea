// Inputs that are not what their name says: GPX in UTF-16 or UTF-32, read
// as UTF-8; files that are no GPX document at all, refused before anything
// is written; and files cut short, warned of and, with mending, closed.

#include "support/EngineTest.h"
#include "support/Guarantee.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <filesystem>

namespace {

// The text in another encoding, by the C library's converter.
std::string encoded(const std::string& utf8, const char* encoding) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "no converter to " << encoding;
        return {};
    }
    // Sized for the widest result: one UTF-8 byte yields at most one character, which takes up to
    // 4 bytes in UTF-32. The 16 bytes over leave room for a byte order mark, even where the text
    // is empty.
    std::string out(utf8.size() * 4 + 16, '\0');
    // iconv() takes a pointer to non-const input although it does not write there, hence the cast.
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* to = out.data();
    size_t outLeft = out.size();
    // iconv() moves both pointers on and lowers both counts as it goes. What it converted before
    // an error is still returned, with the test already marked as failed.
    if (iconv(cd, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) {
        ADD_FAILURE() << "cannot convert to " << encoding;
    }
    iconv_close(cd);
    // outLeft is what the converter did not use, so the difference is the length really written.
    // Without the cut the text would end in zero bytes.
    out.resize(out.size() - outLeft);
    return out;
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    // The search goes on behind the text just put in, so a replacement that contains what is
    // sought is not replaced again. An empty `what` would be found without end, so callers must
    // pass some text.
    for (size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

class InputKindTest : public EngineTest {};

// Splits the UTF-8 file first and takes its pieces as the measure. The same text in five other
// encodings must then give the same pieces, one by one.
TEST_F(InputKindTest, Utf16AndUtf32AreReadAsTheUtf8Original) {
    const std::string original = readFile(REALWORLD_DIR "/challenge.gpx");
    // The replacements below look for exactly this spelling. With another one they would change
    // nothing, and the inputs would declare the wrong encoding.
    ASSERT_NE(original.find("encoding=\"utf-8\""), std::string::npos);
    const auto expected = split(original, "50", "original.gpx");
    ASSERT_EQ(errorText(), "");
    ASSERT_GT(expected.size(), 3u);
    const std::string declared = replaced(original, "encoding=\"utf-8\"", "encoding=\"UTF-16\"");
    struct Case {
        std::string name;
        std::string bytes;
        std::string encoding;
    };
    // The first two cases carry a byte order mark. "le" and "be" have none, and their declaration
    // says just UTF-16, so the order has to be told from the bytes. The plain name UTF-32 leaves
    // order and mark to the converter; the expected UTF-32LE holds where that writes
    // little-endian.
    const std::vector<Case> cases = {
        {"le-bom", "\xFF\xFE" + encoded(declared, "UTF-16LE"), "UTF-16LE"},
        {"be-bom", "\xFE\xFF" + encoded(declared, "UTF-16BE"), "UTF-16BE"},
        {"le", encoded(declared, "UTF-16LE"), "UTF-16LE"},
        {"be", encoded(declared, "UTF-16BE"), "UTF-16BE"},
        {"utf32",
         encoded(replaced(original, "encoding=\"utf-8\"", "encoding=\"UTF-32\""), "UTF-32"),
         "UTF-32LE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        auto pieces = split(c.bytes, "50", c.name + ".gpx");
        ASSERT_EQ(errorText(), "");
        // The log names the byte order found, UTF-16LE say, not the bare UTF-16 of the
        // declaration. The whole line has to match, not a part of it.
        EXPECT_NE(std::find(runLog().begin(), runLog().end(),
                            "Kódování souboru : " + c.encoding + ", části budou v UTF-8"),
                  runLog().end());
        // Must stop the test on a difference, since the loop reads expected[i] for every piece.
        ASSERT_EQ(pieces.size(), expected.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_TRUE(wellFormed(pieces[i])) << i;
            // The declaration says UTF-8; all else is the original's.
            EXPECT_EQ(replaced(pieces[i], "encoding=\"UTF-8\"", "encoding=\"utf-8\""), expected[i])
                << i;
        }
    }
}

TEST_F(InputKindTest, WhatIsNoGpxDocumentIsRefusedBeforeAnythingIsWritten) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string begins;
    };
    // The length is given because the literal holds zero bytes, at the first of which a plain C
    // string would end: 8 bytes of signature, 4 of length and 4 of "IHDR" make 16.
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    std::string noise;
    for (int i = 0; i < 3000; ++i) {
        // The same bytes on each run: 7919 % 256 is 239, so they go 0D, FC, EB, DA and on. The
        // first is a carriage return, which counts as white space, so the message expected below
        // begins at FC.
        noise += static_cast<char>((i * 7919 + 13) % 256);
    }
    // The message quotes the first thing that cannot open a GPX file: the name of a foreign root
    // once declaration and DOCTYPE are passed, the first line of plain text without the dots after
    // it, or eight bytes in hex for binary data. A declaration with nothing behind it is quoted
    // itself. UTF-16 input is quoted as converted text.
    const std::vector<Case> cases = {
        {"kml", "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n</kml>\n",
         "„<kml“"},
        {"html", "<!DOCTYPE html>\n<html lang=\"cs\"><body>404</body></html>\n", "„<html“"},
        {"png", png + std::string(5000, 'x'), "bajty 89 50 4E 47 0D 0A 1A 0A"},
        {"noise", noise, "bajty FC EB DA C9 B8 A7 96 85"},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n",
         "„<?xml version=\"1.0\" encoding=\"UTF-8\"?>“"},
        {"text", "Toto je seznam keší, ne GPX.\n" + std::string(3000, '.'),
         "„Toto je seznam keší, ne GPX.“"},
        {"utf16-kml", "\xFF\xFE" + encoded("<kml>\n</kml>\n", "UTF-16LE"), "„<kml“"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // A small and a large piece size, as the refusal must not depend on how the file would be
        // divided.
        for (const std::string size : {"1", "5000"}) {
            const auto pieces = split(c.bytes, size, c.name + ".gpx");
            EXPECT_EQ(errorText(),
                      "Soubor " + path(c.name + ".gpx") + " není GPX: začíná " + c.begins);
            EXPECT_TRUE(pieces.empty());
            // The one file is the input itself, so neither a piece nor a temporary file was left.
            EXPECT_EQ(filesInDir(), 1u);
            // The input has to go too, or the next round under another name would count two files.
            std::filesystem::remove(path(c.name + ".gpx"));
        }
    }
}

TEST_F(InputKindTest, WhatMayStandBeforeTheGpxElementIsPassedOver) {
    const std::string waypoints = gpxWaypoints(30, 100) + "</gpx>\r\n";
    const std::string gpx = "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">\r\n";
    // The comment and the entity value both hold "<kml>", which would be refused if taken for the
    // root. The other two starts are a byte order mark and white space with no declaration at all.
    for (const std::string& before :
         {std::string("\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n"),
          std::string(
              "<?xml version=\"1.0\"?>\r\n<!-- <kml> -->\r\n<?xml-stylesheet href=\"a\"?>\r\n"),
          std::string("<!DOCTYPE gpx [\r\n  <!ENTITY a \"<kml>\">\r\n]>\r\n"),
          std::string("\r\n  ")}) {
        SCOPED_TRACE(before);
        reset();
        const auto pieces = split(before + gpx + waypoints, "2");
        EXPECT_EQ(errorText(), "");
        EXPECT_GT(pieces.size(), 1u);
        removePieces(path("in.gpx"));
    }
    // A prefixed root, and an empty file as ever.
    reset();
    EXPECT_GT(
        split("<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\">\r\n" + waypoints, "2").size(),
        1u);
    EXPECT_EQ(errorText(), "");
    reset();
    // An empty input is not reported as a file that is no GPX: it gives neither an error nor a
    // piece.
    EXPECT_TRUE(split("", "2", "empty.gpx").empty());
    EXPECT_EQ(errorText(), "");
}

TEST_F(InputKindTest, AFileOfNothingButAHeaderIsWarnedOfAndHeldOnlyUpToABound) {
    const std::string open = "<?xml version=\"1.0\"?>\r\n<gpx version=\"1.1\">\r\n<metadata>\r\n";
    const std::string line = "<desc>" + std::string(1000, 'a') + "</desc>\r\n";
    std::string small = open;
    // Each line is 1015 bytes, so the header comes to some 30 KB with no waypoint, route or track
    // at which it could be divided. It must come out as one piece, equal to the input byte for
    // byte.
    for (int i = 0; i < 30; ++i) {
        small += line;
    }
    small += "</metadata>\r\n</gpx>\r\n";
    const auto pieces = split(small, "10");
    EXPECT_EQ(errorText(), "");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], small);
    EXPECT_NE(
        std::find(runLog().begin(), runLog().end(),
                  "VAROVÁNÍ: soubor nemá žádný bod, trasu ani stopu: přístroj z něj nic neukáže"),
        runLog().end());
    EXPECT_EQ(report.status, "Hotovo ... 1 varování");

    // Past 16 MiB the header is not held: an error, and no piece.
    std::string large = open;
    // 17 << 20 is 17 MiB, one past the bound. Reserving it spares the repeated copying of a
    // growing string.
    large.reserve(17 << 20);
    while (large.size() < (size_t{17} << 20)) {
        large += line;
    }
    // A waypoint does follow, so the error comes from the length of the header and not from a file
    // without points.
    large += "</metadata>\r\n<wpt lat=\"1\" lon=\"2\"/>\r\n</gpx>\r\n";
    reset();
    EXPECT_TRUE(split(large, "10", "large.gpx").empty());
    // The error has two lines, first the cause and then the piece that could not be made, here the
    // first one, numbered 000.
    EXPECT_EQ(errorText(), "Hlavička souboru (vše před prvním bodem, trasou nebo stopou) je delší "
                           "než 16 MiB\nSoubor „" +
                               path("large000.gpx") + "“ nebyl vytvořen.");
    // The small input and its piece, the large input: no piece, no temporary file.
    EXPECT_EQ(filesInDir(), 3u);
}

std::string withoutCr(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The line (from 1) at which offset stands.
int64_t lineAt(const std::string& bytes, size_t offset) {
    return 1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
}

// Cuts two real files at chosen places and splits each cut twice. Without mending the broken end
// is copied; with it the file is closed behind the last whole element. The warning and the status
// are the same both times.
TEST_F(InputKindTest, AFileCutShortIsWarnedOfAndWithMendingClosedAfterItsLastWholeElement) {
    const std::string caches = readFile(REALWORLD_DIR "/challenge.gpx");
    const std::string track = readFile(REALWORLD_DIR "/blue_hills.gpx");
    // Places in the middle of the files.
    const size_t wpt = caches.find("<wpt", caches.size() / 2);
    // The 6 is the length of "<name>", so this is where the text of the name begins.
    const size_t wptName = caches.find("<name>", wpt) + 6;
    const std::string name = caches.substr(wptName, caches.find('<', wptName) - wptName);
    const size_t trkpt = track.find("<trkpt", track.size() / 2);
    // The nearest <trk> before the point is the one that holds it. The warning gives the line of
    // this outer element, not that of the point.
    const size_t trk = track.rfind("<trk>", trkpt);
    const std::string gpxEnd = "</gpx>";
    const std::string inWpt = "VAROVÁNÍ: soubor je neúplný: končí uvnitř <wpt> ";
    const std::string noEnd = "VAROVÁNÍ: soubor je neúplný: chybí koncová značka </gpx>";
    struct Case {
        std::string name;
        std::string input;
        std::string warning;
        // What the mended pieces hold: the input up to here, closed by these.
        size_t wholeTo;
        std::string closing;
        std::string mended;
    };
    // Twelve bytes into <wpt the name has not come yet, so that warning has just the line; a cut
    // further on names the waypoint too. The sums with rfind() point behind the last whole
    // element, 6 being the length of "</wpt>" and 8 of "</trkpt>". A cut track is not dropped
    // whole: it keeps its points so far, and its open segment and track are closed, innermost
    // first.
    const std::vector<Case> cases = {
        {"inside a tag", caches.substr(0, wpt + 12),
         inWpt + "z řádku " + std::to_string(lineAt(caches, wpt)), caches.rfind("</wpt>", wpt) + 6,
         "</gpx>", "vynecháno : <wpt> z řádku " + std::to_string(lineAt(caches, wpt))},
        {"inside a waypoint's text", caches.substr(0, caches.find("<groundspeak:long", wpt) + 50),
         inWpt + "„" + name + "“ z řádku " + std::to_string(lineAt(caches, wpt)),
         caches.rfind("</wpt>", wpt) + 6, "</gpx>",
         "vynecháno : <wpt> „" + name + "“ z řádku " + std::to_string(lineAt(caches, wpt))},
        {"between elements", caches.substr(0, wpt), noEnd, caches.rfind("</wpt>", wpt) + 6,
         "</gpx>", "vynecháno : nic"},
        {"before the end tag", caches.substr(0, caches.rfind(gpxEnd)), noEnd,
         caches.rfind("</wpt>") + 6, "</gpx>", "vynecháno : nic"},
        {"inside a track point", track.substr(0, trkpt + 60),
         "VAROVÁNÍ: soubor je neúplný: končí uvnitř <trk> z řádku " +
             std::to_string(lineAt(track, trk)),
         track.rfind("</trkpt>", trkpt) + 8, "</trkseg>\r\n</trk>\r\n</gpx>",
         "vynecháno : konec <trk>"},
    };
    for (const Case& c : cases) {
        for (const bool fix : {false, true}) {
            SCOPED_TRACE(c.name + (fix ? ", mended" : ""));
            reset();
            mend = fix;
            const auto pieces = split(c.input, "20", "cut.gpx");
            ASSERT_EQ(errorText(), "");
            ASSERT_GT(pieces.size(), 1u);
            EXPECT_NE(std::find(runLog().begin(), runLog().end(), c.warning), runLog().end());
            EXPECT_EQ(report.status, "Hotovo ... 1 varování");
            const std::string& last = pieces.back();
            if (!fix) {
                // The bytes are copied as they come.
                EXPECT_FALSE(wellFormed(last));
                // The last 40 bytes stand for the cut end. Carriage returns are taken out on both
                // sides, so the style of the line ends does not matter.
                const std::string tail = withoutCr(c.input.substr(c.input.size() - 40));
                const std::string copied = withoutCr(last);
                // From the last place where the tail occurs, nothing may follow it but one line
                // feed, and that where the input did not end in one itself.
                EXPECT_EQ(copied.substr(copied.rfind(tail)),
                          copied.back() == '\n' && tail.back() != '\n' ? tail + "\n" : tail);
            } else {
                // Builds the document the mended pieces must add up to, so that they are checked
                // like the pieces of a whole file.
                const std::string whole =
                    c.input.substr(0, c.wholeTo) + "\r\n" + c.closing + "\r\n";
                EXPECT_EQ(checkGuarantee(whole, pieces), "");
                // The 2 is the closing CR LF: with "</gpx>" the last 8 bytes are compared.
                EXPECT_EQ(last.substr(last.size() - c.closing.size() - 2), c.closing + "\r\n");
                EXPECT_TRUE(
                    std::any_of(runLog().begin(), runLog().end(), [&](const std::string& line) {
                        // rfind() from position 0 asks whether the line starts so. What else the
                        // line says is left open.
                        return line.rfind("Uzavřen konec souboru ", 0) == 0 &&
                               line.find(c.mended) != std::string::npos;
                    }));
            }
            removePieces(path("cut.gpx"));
        }
    }
}

} // namespace
