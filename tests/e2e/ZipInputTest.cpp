/*
 * Packs real and made-up GPX files into zips, runs the program on them and compares the pieces
 * with those of the plain files, or the bytes with the packed file itself. makeZip() builds the
 * archive through a Python script, and damaged() then alters its bytes for the failing cases.
 * Pieces are looked for beside the zip, or in the output folder, under the member's own name.
 * Several tests also search for ".part" files, which must not outlive a run, whether it succeeds
 * or fails. Tests that run the program repeatedly in one folder remove the pieces in between, so
 * that old ones are not counted as new.
 */
#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

// Zips of GPX files given to the program as they come: each GPX member split
// as a file of its own, streamed from the zip.
namespace {

const std::string pq = "6004539_HomeZone.gpx";
const std::string pqWpts = "6004539_HomeZone-wpts.gpx";

class ZipInputTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }
    // A zip at name made by Python's zipfile of members "METHOD:NAME=FILE".
    void makeZip(const std::string& name, const std::vector<std::string>& members) const {
        // Paths and members stand in single quotes for the shell: they may hold blanks, but no
        // single quote.
        std::string command = "python3 '" MAKEZIP_SCRIPT "' '" + path(name) + "'";
        for (const std::string& member : members) {
            command += " '" + member + "'";
        }
        // A failed ASSERT leaves only makeZip; the test that called it goes on.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string real(const std::string& name) const { return REALWORLD_DIR "/" + name; }
    // The names in the folder that end in ".part".
    std::vector<std::string> partFiles() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (entry.path().extension() == ".part") {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }
    // What a run logged after its first "Velikost souboru" line, up to
    // "Hotovo ...".
    static std::string afterSize(const std::string& out, size_t from = 0) {
        // The lines up to the size differ between a zip member and a plain file ("ze zipu",
        // "rozbalený"), so the comparable part begins on the line after it. from chooses the
        // member when a log holds several. If no size line is found, npos + 1 wraps to 0 and the
        // text is taken from the start.
        const size_t start = out.find('\n', out.find("Velikost souboru", from)) + 1;
        return out.substr(start, out.find("Hotovo ...", start) - start);
    }
    TempDir dir;
};

TEST_F(ZipInputTest, MembersGiveThePiecesAndLinesOfTheirFilesSplitAlone) {
    for (const std::string method : {"stored", "deflated"}) {
        SCOPED_TRACE(method);
        // The plain files get a folder of their own, since their pieces have the same names as
        // those made from the zip.
        TempDir plain;
        for (const std::string& name : {pq, pqWpts}) {
            writeFile(plain.file(name), readFile(real(name)));
        }
        // The Pocket Query's pair, as geocaching.com sends it; the caches in a
        // folder of the zip.
        makeZip("pq.zip", {method + ":folder/" + pq + "=" + real(pq),
                           method + ":" + pqWpts + "=" + real(pqWpts)});
        const auto result = runProgram({"pq.zip", "30"}, RunOptions().in(dir.path()));
        ASSERT_EQ(result.status, 0) << result.err;
        // The log names the member with its folder inside the zip and gives its unpacked size,
        // also when it is stored deflated.
        EXPECT_NE(result.out.find("Zvolen soubor : folder/" + pq + " ze zipu pq.zip\n" +
                                  "Velikost souboru : " +
                                  std::to_string(readFile(real(pq)).size()) + " b. (rozbalený)\n"),
                  std::string::npos);
        size_t at = 0;
        int pieces = 0;
        for (const std::string& name : {pq, pqWpts}) {
            const auto alone = runProgram({name, "30"}, RunOptions().in(plain.path()));
            ASSERT_EQ(alone.status, 0) << alone.err;
            // Moves on to the next member's heading; the + 1 steps past the one found in the round
            // before, which would otherwise be found again.
            at = result.out.find("ze zipu", at + 1);
            EXPECT_EQ(afterSize(result.out, at), afterSize(alone.out)) << name;
            const auto expected = listPiecesAtFixedTime(plain.file(name));
            // The pieces lie directly beside the zip: the member's "folder/" is not carried over.
            EXPECT_EQ(listPiecesAtFixedTime(path(name)), expected) << name;
            pieces += static_cast<int>(expected.size());
            // Without this, pieces of the "stored" round could pass for those of the "deflated"
            // one.
            removePieces(path(name));
        }
        EXPECT_GT(pieces, 2);
        EXPECT_EQ(lastLine(result.out),
                  "Rozděleno vstupů : 2, s chybou : 0, vytvořeno souborů celkem : " +
                      std::to_string(pieces));
        EXPECT_EQ(partFiles(), std::vector<std::string>{});
    }
}

TEST_F(ZipInputTest, AMemberLeftWholeIsWrittenAsItIs) {
    makeZip("pq.zip", {"deflated:" + pqWpts + "=" + real(pqWpts)});
    // No size is given, and this member is small enough for the default to leave it in one piece.
    const auto result = runProgram({path("pq.zip")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("není co krájet :-)\nVytváření souboru : " +
                              path("6004539_HomeZone-wpts000.gpx") + "\nSoubor : " +
                              path("6004539_HomeZone-wpts000.gpx") + " vytvořen ...\n"),
              std::string::npos)
        << result.out;
    // The whole content must match the packed file, so not even a time in it may be rewritten.
    EXPECT_EQ(readFile(path("6004539_HomeZone-wpts000.gpx")), readFile(real(pqWpts)));
    EXPECT_FALSE(fileExists(path("6004539_HomeZone-wpts001.gpx")));
    EXPECT_EQ(lastLine(result.out),
              "Rozděleno vstupů : 1, s chybou : 0, vytvořeno souborů celkem : 1");
}

// A Pocket Query renamed by a browser or a mail program: read as the zip it
// is, alone and in a join, and said so.
TEST_F(ZipInputTest, AZipUnderAnyNameIsReadAsAZip) {
    makeZip("pq.zip", {"deflated:" + pq + "=" + real(pq), "stored:" + pqWpts + "=" + real(pqWpts)});
    // The run under the proper name supplies the pieces that the renamed zip must give again.
    ASSERT_EQ(runProgram({"pq.zip", "30"}, RunOptions().in(dir.path())).status, 0);
    const auto expected = listPiecesAtFixedTime(path(pq));
    ASSERT_GT(expected.size(), 1u);
    removePieces(path(pq));
    removePieces(path(pqWpts));
    // The new name passes as a GPX file by its extension, so only the content can show that it is
    // a zip.
    std::filesystem::rename(path("pq.zip"), path("pq.gpx"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"pq.gpx", "30"}, {"--join", "pq.gpx", "30"}}) {
        SCOPED_TRACE(args.front());
        const auto result = runProgram(args, RunOptions().in(dir.path()));
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(
            result.out.find("Soubor pq.gpx je zip, i když se tak nejmenuje: čte se jako zip\n"),
            std::string::npos)
            << result.out;
        if (args.front() == "pq.gpx") {
            EXPECT_EQ(listPiecesAtFixedTime(path(pq)), expected);
        } else {
            // Both members in one set of pieces, named after the first.
            EXPECT_GT(listPiecesAtFixedTime(path(pq)).size(), expected.size());
        }
        removePieces(path(pq));
        removePieces(path(pqWpts));
    }
}

TEST_F(ZipInputTest, MembersOfOneNameAndNamesOutsideTheFolderAreKeptApart) {
    std::filesystem::create_directory(path("in"));
    std::filesystem::create_directory(path("out"));
    const std::string wpts = "=" + real(pqWpts);
    // Three members are called x.gpx, one of them pointing above the output folder, and one member
    // has an absolute path. The text file must give nothing.
    makeZip("in/q.zip",
            {"stored:a/x.gpx" + wpts, "stored:other/x.gpx" + wpts, "stored:../x.gpx" + wpts,
             "stored:/abs/y.gpx" + wpts, "stored:notes.txt" + wpts});
    const auto result = runProgram({path("in/q.zip"), "--output", path("out")});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(path("out"))) {
        made.push_back(entry.path().filename().string());
        EXPECT_EQ(readFile(entry.path().string()), readFile(real(pqWpts)));
    }
    // A directory is listed in no set order, so the names are sorted before they are compared.
    std::sort(made.begin(), made.end());
    // Four pieces from four GPX members: the three called x.gpx become x000, other-x000 and
    // 2-x000, so none overwrites another, and /abs/y.gpx keeps only its last part.
    EXPECT_EQ(made,
              (std::vector<std::string>{"2-x000.gpx", "other-x000.gpx", "x000.gpx", "y000.gpx"}));
    // Only the zip is in its folder, and only "in" and "out" are above them: had "../x.gpx" been
    // followed from "out", a third entry would be here.
    EXPECT_EQ(filesIn(path("in")), 1u);
    EXPECT_EQ(filesIn(dir.path()), 2u);
}

TEST_F(ZipInputTest, AJoinTakesEveryMemberAndFileIntoOneSetOfPieces) {
    makeZip("pq.zip", {"deflated:" + pq + "=" + real(pq), "stored:" + pqWpts + "=" + real(pqWpts)});
    // Repeats the points of the zip's second member, so that the join has duplicates to keep or to
    // skip.
    writeFile(path("again.gpx"), readFile(real(pqWpts)));
    struct Case {
        std::vector<std::string> options;
        std::string base;
        std::string skipped;
    };
    const std::vector<Case> cases = {
        {{"--join"}, "6004539_HomeZone", ""},
        {{"--join-name=trip.gpx", "--skip-duplicates"},
         "trip",
         "Vynecháno duplicitních bodů : 183"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"pq.zip", "again.gpx", "1000"});
        const auto result = runProgram(args, RunOptions().in(dir.path()));
        ASSERT_EQ(result.status, 0) << result.err;
        // Without a given name the pieces are called after the first member; --join-name sets
        // another base, with its extension taken off.
        const auto pieces = listPieces(path(c.base + ".gpx"));
        ASSERT_GT(pieces.size(), 2u);
        size_t waypoints = 0;
        for (const std::string& piece : pieces) {
            for (size_t at = piece.find("<wpt "); at != std::string::npos;
                 at = piece.find("<wpt ", at + 1)) {
                ++waypoints;
            }
        }
        // The first member brings 500 waypoints, the second 183, and again.gpx the same 183. Kept,
        // they make 500 + 366 = 866; with duplicates skipped, 683.
        EXPECT_EQ(waypoints, c.skipped.empty() ? 500u + 2 * 183 : 500u + 183);
        EXPECT_EQ(result.out.find(c.skipped) != std::string::npos, true) << result.out;
        // A join ends like the run of a single file, without the summary line that counts inputs.
        EXPECT_EQ(lastLine(result.out), "Hotovo ...");
        removePieces(path(c.base + ".gpx"));
    }
    EXPECT_EQ(partFiles(), std::vector<std::string>{});
}

// The bytes of a zip changed at a place: the first local header's flags and
// method, or the first member's data.
enum class Damage { None, Encrypted, Bzip2, Data, Cut, NotAZip };

// Works on a copy of a zip with a single member, whose local header starts at byte 0. Flags and
// method are written both there and in the central directory, at offsets 6 and 8 in the first and
// 8 and 10 in the second, so both places are changed alike.
std::string damaged(std::string zip, Damage damage) {
    const size_t central = zip.find("PK\x01\x02");
    switch (damage) {
    case Damage::None:
        break;
    case Damage::Encrypted:
        // The lowest flag bit marks a member as encrypted; the data itself stays as it was.
        zip[6] |= 1;
        zip[central + 8] |= 1;
        break;
    case Damage::Bzip2:
        // Method 12 is bzip2. Setting the low byte is enough, because a stored member has method 0
        // and its high byte is already zero.
        zip[8] = 12;
        zip[central + 10] = 12;
        break;
    case Damage::Data:
        // The local header takes 30 bytes and the name "c.gpx" 5 more, so byte 230 lies well
        // inside the stored data. One flipped bit changes the text while the recorded CRC-32
        // stays.
        zip[30 + 200] ^= 0x20;
        break;
    case Damage::Cut:
        // The central directory stands at the end of a zip, so half the file is left without it.
        zip.resize(zip.size() / 2);
        break;
    case Damage::NotAZip:
        zip = "<gpx>\n</gpx>\n";
        break;
    }
    return zip;
}

TEST_F(ZipInputTest, BadZipsAreNamedAndTheOtherInputsStillSplit) {
    struct Case {
        // Method and name only; the test adds "=" and the file to pack. In error, "%z" stands for
        // the path of the zip.
        std::string members;
        Damage damage;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"stored:c.gpx", Damage::Encrypted, "Soubor c.gpx v zipu %z je zašifrovaný"},
        {"stored:c.gpx", Damage::Bzip2,
         "Soubor c.gpx v zipu %z používá nepodporovanou kompresi (metoda 12"},
        {"stored:c.gpx", Damage::Data, "Soubor c.gpx v zipu %z je poškozený: CRC-32 nesouhlasí"},
        {"deflated:c.gpx", Damage::Cut, "Zip %z je neúplný"},
        {"stored:c.gpx", Damage::NotAZip, "Soubor %z není zip"},
        {"stored:c.txt", Damage::None, "V zipu %z není žádný soubor GPX"},
    };
    writeFile(path("big.gpx"), gpxFixture(400));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        makeZip("made.zip", {c.members + "=" + path("big.gpx")});
        writeFile(path("bad.zip"), damaged(readFile(path("made.zip")), c.damage));
        std::filesystem::remove(path("made.zip"));
        writeFile(path("other.gpx"), gpxFixture(200));
        // The bad zip comes first, so the pieces of other.gpx show that its failure did not end
        // the run.
        const auto result = runProgram({path("bad.zip"), path("other.gpx"), "20"});
        EXPECT_EQ(result.status, 1);
        std::string error = c.error;
        // Each error text in the table must contain "%z": if it were not found, replace would
        // throw.
        error.replace(error.find("%z"), 2, path("bad.zip"));
        EXPECT_NE(result.out.find("CHYBA: " + error), std::string::npos) << result.out;
        EXPECT_NE(result.err.find("Nepodařilo se rozdělit : „" + path("bad.zip")),
                  std::string::npos)
            << result.err;
        // A wrong CRC-32 is known only after the member's last byte has been read. Whatever was
        // written until then must be gone, under its final name as well as under ".part".
        EXPECT_FALSE(fileExists(path("c000.gpx")));
        EXPECT_FALSE(fileExists(path("c001.gpx")));
        EXPECT_EQ(partFiles(), std::vector<std::string>{});
        EXPECT_GE(pieceNames(path("other.gpx")).size(), 2u);
        removePieces(path("other.gpx"));
    }
}

} // namespace
