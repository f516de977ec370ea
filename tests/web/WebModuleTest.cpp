// The web page's module (build-web/site/, scripts/web.sh) under node against
// the native program in console mode: the same real-world files, zips of
// them, sizes, limits and options give the same pieces (each later piece's
// header time aside), the same log, the same error and the same exit status.
// The module runs through tests/web/split.js, which reads the zips with the
// page's own reader (web/unzip.js, node's DecompressionStream), starts the
// module as the page's worker does and writes its pieces beside the inputs.
// DORTELGPX_WEB_SITE names the built site.

#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The files of a run's folder: name, bytes.
using Files = std::map<std::string, std::string>;

struct Outcome {
    int status;
    std::string log;
    std::string err;
    // The files the run made, each piece after the first of a set at the
    // fixed header time.
    Files made;
};

// The log from its first line on: the native program greets first, and its
// greeting ends with an example and an empty line.
std::string logOf(const std::string& out) {
    const size_t example = out.find("příklad: ");
    if (example == std::string::npos) {
        return out;
    }
    const size_t start = out.find('\n', example) + 1;
    return out.substr(start < out.size() && out[start] == '\n' ? start + 1 : start);
}

// The lines of a text that begin with prefix.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, prefix.size(), prefix) == 0) {
            lines.push_back(text.substr(at, end - at));
        }
        at = end + 1;
    }
    return lines;
}

std::vector<std::string> errorLines(const std::string& log) {
    return linesStarting(log, "CHYBA: ");
}

std::string real(const std::string& name) {
    return readFile(REALWORLD_DIR "/" + name);
}

// The number of tracks (or parts of them) in the files.
size_t tracksIn(const std::map<std::string, std::string>& files) {
    size_t tracks = 0;
    for (const auto& file : files) {
        for (size_t at = file.second.find("</trk>"); at != std::string::npos;
             at = file.second.find("</trk>", at + 1)) {
            ++tracks;
        }
    }
    return tracks;
}

// A piece that is not the first of its set ("x000.gpx"): its header time is
// the clock's.
bool laterPiece(const std::string& name) {
    return name.size() > 7 && name.compare(name.size() - 7, 3, "000") != 0;
}

class WebModuleTest : public ::testing::Test {
protected:
    // Runs the native program or (web) the module in a folder of its own
    // that holds the given files, with the arguments.
    Outcome run(const Files& given, const std::vector<std::string>& args, bool web) {
        const std::string folder = dir.file(web ? "web" : "native");
        fs::remove_all(folder);
        fs::create_directory(folder);
        for (const auto& [name, bytes] : given) {
            writeFile(folder + "/" + name, bytes);
        }
        std::vector<std::string> all = args;
        RunOptions options = RunOptions().in(folder).with("LANGUAGE", "cs").timeout(300000);
        if (!zone.empty()) {
            options.with("TZ", zone);
        }
        if (web) {
            all.insert(all.begin(), {"--no-experimental-fetch", TESTS_DIR "/web/split.js", site});
            options.program("/usr/bin/node");
        }
        const RunResult result = runProgram(all, options);
        Outcome outcome{result.status, logOf(result.out), result.err, {}};
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (given.count(name) == 0) {
                const std::string bytes = readFile(entry.path().string());
                outcome.made[name] = laterPiece(name) ? withFixedTime(bytes) : bytes;
            }
        }
        return outcome;
    }

    // The module's outcome must be the program's; with sameLog false (a
    // deflate stream found bad, which the program finds where its block of
    // 256 KiB meets it and the page once it has inflated what comes before),
    // only the log's errors and its line on all inputs (the error of a join
    // that fails is the same but for where it was found).
    Outcome compare(const Files& given, const std::vector<std::string>& args, bool sameLog = true) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome native = run(given, args, false);
        const Outcome& web = lastWeb = run(given, args, true);
        EXPECT_EQ(web.status, native.status) << web.err;
        if (sameLog) {
            EXPECT_EQ(web.log, native.log);
            EXPECT_EQ(web.err, native.err);
        } else {
            EXPECT_EQ(errorLines(web.log), errorLines(native.log));
            const std::string inputs = "Rozděleno vstupů : ";
            EXPECT_EQ(linesStarting(web.log, inputs), linesStarting(native.log, inputs));
        }
        std::vector<std::string> webNames;
        std::vector<std::string> nativeNames;
        for (const auto& made : web.made) {
            webNames.push_back(made.first);
        }
        for (const auto& made : native.made) {
            nativeNames.push_back(made.first);
        }
        EXPECT_EQ(webNames, nativeNames);
        for (const auto& [name, bytes] : native.made) {
            const auto found = web.made.find(name);
            EXPECT_TRUE(found != web.made.end() && found->second == bytes) << name;
        }
        return native;
    }

    // One file (from tests/data/realworld, or a path) split at size.
    void compare(const std::string& file, const std::string& size,
                 const std::vector<std::string>& options = {}) {
        const std::string name = fs::path(file).filename().string();
        std::vector<std::string> args{name, size};
        args.insert(args.end(), options.begin(), options.end());
        compare({{name, file.find('/') == std::string::npos ? real(file) : readFile(file)}}, args);
    }

    // The bytes of a zip made by Python's zipfile (tests/support/makezip.py)
    // with the arguments (its options and members "METHOD:NAME=FILE").
    std::string zip(const std::vector<std::string>& args) const {
        std::string command =
            "python3 '" TESTS_DIR "/support/makezip.py' '" + dir.file("made.zip") + "'";
        for (const std::string& arg : args) {
            command += " '" + arg + "'";
        }
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const std::string bytes = readFile(dir.file("made.zip"));
        fs::remove(dir.file("made.zip"));
        return bytes;
    }

    void SetUp() override {
        const char* set = std::getenv("DORTELGPX_WEB_SITE");
        ASSERT_NE(set, nullptr) << "DORTELGPX_WEB_SITE names no site";
        site = set;
    }

    TempDir dir;
    std::string site;
    // The system's time zone for both (TZ); empty: the test's own.
    std::string zone;
    // The module's outcome of the last compare().
    Outcome lastWeb;
};

TEST_F(WebModuleTest, RealWorldFilesGiveTheNativePieces) {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(REALWORLD_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".gpx" || ext == ".GPX") {
            files.push_back(entry.path().filename().string());
        }
    }
    ASSERT_GE(files.size(), 24u);
    for (const std::string& file : files) {
        for (const char* size : {"1", "7", "64"}) {
            compare(file, size);
        }
    }
}

TEST_F(WebModuleTest, LimitsAndMendingGiveTheNativePieces) {
    // A file whose bytes a receiver refuses: a bare "&" and a control
    // character.
    std::string flawed = readFile(TEST_DATA_DIR "/caches.gpx");
    flawed.insert(flawed.rfind("</gpx>"),
                  "<wpt lat=\"1\" lon=\"2\"><name>Tom & Jerry\x01</name></wpt>\r\n");
    writeFile(dir.file("flawed.gpx"), flawed);
    compare("blue_hills.gpx", "7", {"--count", "5", "--track-points", "50", "--route-points", "5"});
    compare("6004539_HomeZone.gpx", "0", {"--track-points", "10000"});
    compare("acb_export.gpx", "0", {"--count", "300"});
    compare("PGT.gpx", "5000", {"--count", "1"});
    compare("Mojstrovka.gpx", "0", {"--route-points", "2"});
    compare(dir.file("flawed.gpx"), "1");
    compare(dir.file("flawed.gpx"), "1", {"--fix"});
}

TEST_F(WebModuleTest, WrongSizesAndExtensionsEndAsInTheProgram) {
    writeFile(dir.file("caches.txt"), readFile(TEST_DATA_DIR "/caches.gpx"));
    compare("GCJJ20.gpx", "abc");
    compare("GCJJ20.gpx", "-5");
    compare("GCJJ20.gpx", "0");
    compare("GCJJ20.gpx", "99999999999");
    compare(dir.file("caches.txt"), "7");
    // A file no larger than the size is left whole.
    compare("wpt.gpx", "5000");
}

// Files that are not what their name says: a zip, UTF-16, a KML file, a
// download cut short.
TEST_F(WebModuleTest, FilesNotWhatTheySeemEndAsInTheProgram) {
    const std::string wpt = real("wpt.gpx");
    std::string utf16 = "\xFF\xFE";
    for (const char c : wpt) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string caches = real("challenge.gpx");
    const Files given = {
        {"pq.gpx", zip({"deflated:a.gpx=" REALWORLD_DIR "/GCJJ20.gpx",
                        "stored:b.gpx=" REALWORLD_DIR "/challenge.gpx"})},
        {"u16.gpx", utf16},
        {"kml.gpx", "<?xml version=\"1.0\"?>\n<kml>\n</kml>\n"},
        {"cut.gpx", caches.substr(0, caches.size() / 2)},
    };
    // The program's exit status for each: a KML file is refused.
    for (const auto& [name, bytes] : given) {
        const int status = name == "kml.gpx" ? 1 : 0;
        EXPECT_EQ(compare({{name, bytes}}, {name, "20"}).status, status) << name;
        EXPECT_EQ(compare({{name, bytes}}, {name, "20", "--fix"}).status, status) << name;
    }
}

TEST_F(WebModuleTest, SeveralFilesAndAZipJoinedOrNotGiveTheNativePieces) {
    const std::string home = REALWORLD_DIR "/6004539_HomeZone.gpx";
    const std::string wpts = REALWORLD_DIR "/6004539_HomeZone-wpts.gpx";
    const std::string gcjj20 = REALWORLD_DIR "/GCJJ20.gpx";
    // A Pocket Query's pair, the caches in a folder and deflated, and a copy
    // of one of the files given beside the zip, whose waypoint a join that
    // leaves out duplicates leaves out.
    const Files given = {
        {"GCJJ20.gpx", real("GCJJ20.gpx")},
        {"challenge.gpx", real("challenge.gpx")},
        {"pq.zip",
         zip({"deflated:folder/6004539_HomeZone.gpx=" + home,
              "stored:6004539_HomeZone-wpts.gpx=" + wpts, "deflated:other/GCJJ20.gpx=" + gcjj20})},
    };
    const std::vector<std::vector<std::string>> options = {
        {}, {"--join"}, {"--skip-duplicates"}, {"--join", "--skip-duplicates"}};
    for (const auto& set : options) {
        std::vector<std::string> args{"GCJJ20.gpx", "pq.zip", "challenge.gpx", "16"};
        args.insert(args.end(), set.begin(), set.end());
        const Outcome native = compare(given, args);
        // The runs did what they are meant to: together more than 200 pieces
        // (the receiver's limit is warned of), with a join one set of them,
        // and the duplicate left out.
        ASSERT_EQ(native.status, 0) << native.err;
        const auto has = [&](const char* option) {
            return std::find(set.begin(), set.end(), option) != set.end();
        };
        const bool join = has("--join");
        const bool skip = has("--skip-duplicates");
        EXPECT_GT(native.made.size(), 200u);
        EXPECT_EQ(native.made.count("challenge000.gpx"), join ? 0u : 1u);
        EXPECT_EQ(native.log.find("Vynecháno duplicitních bodů : 1 (GCJJ20)") != std::string::npos,
                  join && skip);
    }
    // One zip alone is split as several inputs.
    compare(given, {"pq.zip", "64"});
}

TEST_F(WebModuleTest, ZipFormsAndMemberNamesAreReadAsByTheProgram) {
    const std::string gcjj20 = REALWORLD_DIR "/GCJJ20.gpx";
    const std::string wpt = REALWORLD_DIR "/wpt.gpx";
    // Written as to a pipe (sizes after the data), with ZIP64 fields
    // everywhere (the local headers, the directory's entries and its end),
    // and with a comment that holds the end record's signature.
    const std::vector<std::vector<std::string>> forms = {
        {"--stream"},
        {"--force-zip64", "--zip64-limit", "1"},
        {"--comment", "PK\x05\x06 not the end"},
    };
    for (std::vector<std::string> form : forms) {
        form.insert(form.end(), {"deflated:a.gpx=" + gcjj20, "stored:b.gpx=" + gcjj20});
        compare({{"forms.zip", zip(form)}}, {"forms.zip", "7"});
    }
    // Members of one name in several folders, names outside the zip's
    // folder, a name in CP437 (no UTF-8 flag: "caf\x82" is "café") and one
    // in UTF-8, and a member that is no GPX file.
    std::string names =
        zip({"stored:a/x.gpx=" + wpt, "stored:other/x.gpx=" + wpt, "stored:../x.gpx=" + wpt,
             "stored:/abs/y.gpx=" + wpt, "stored:C:drive.gpx=" + wpt, "stored:cafX.gpx=" + wpt,
             "stored:žluť.gpx=" + wpt, "stored:notes.txt=" + wpt});
    for (size_t at = names.find("cafX"); at != std::string::npos; at = names.find("cafX")) {
        names[at + 3] = '\x82';
    }
    const Outcome native = compare({{"names.zip", names}}, {"names.zip"});
    EXPECT_EQ(native.made.size(), 7u);
    EXPECT_EQ(native.made.count("café000.gpx"), 1u);
    EXPECT_EQ(native.made.count("žluť000.gpx"), 1u);
}

// A zip damaged at a place: the first local header's flags or method, the
// first member's data or its sizes, the records, or cut short.
enum class Damage {
    None,
    Encrypted,
    Bzip2,
    Data,
    DeflateHead,
    PackedSize,
    Size,
    LocalHeader,
    CentralHeader,
    Cut,
    NotAZip
};

std::string damaged(std::string zip, Damage damage) {
    const size_t central = zip.find("PK\x01\x02");
    const size_t data = 30 + std::string("c.gpx").size();
    const auto set32 = [&](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            zip[at + i] = static_cast<char>(value >> (8 * i));
        }
    };
    const auto get32 = [&](size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) {
            value = value << 8 | static_cast<unsigned char>(zip[at + i]);
        }
        return value;
    };
    switch (damage) {
    case Damage::None:
        break;
    case Damage::Encrypted:
        zip[6] |= 1;
        zip[central + 8] |= 1;
        break;
    case Damage::Bzip2:
        zip[8] = 12;
        zip[central + 10] = 12;
        break;
    case Damage::Data:
        zip[data + 200] ^= 0x20;
        break;
    case Damage::DeflateHead:
        // A block of the reserved type.
        zip[data] = '\xff';
        break;
    case Damage::PackedSize:
        // The deflate stream ends after the packed bytes the zip says it has.
        set32(18, get32(18) / 2);
        set32(central + 20, get32(central + 20) / 2);
        break;
    case Damage::Size:
        set32(central + 24, get32(central + 24) + 1);
        break;
    case Damage::LocalHeader:
        zip[0] = 'X';
        break;
    case Damage::CentralHeader:
        zip[central] = 'X';
        break;
    case Damage::Cut:
        zip.resize(zip.size() / 2);
        break;
    case Damage::NotAZip:
        zip = "<gpx>\n</gpx>\n";
        break;
    }
    return zip;
}

TEST_F(WebModuleTest, BadZipsAndMembersAreNamedAndTheOtherInputsStillSplit) {
    struct Case {
        std::string method;
        std::string name;
        Damage damage;
        std::string error;
        bool sameLog = true;
    };
    const std::vector<Case> cases = {
        {"stored", "c.gpx", Damage::Encrypted, "Soubor c.gpx v zipu bad.zip je zašifrovaný"},
        {"stored", "c.gpx", Damage::Bzip2,
         "Soubor c.gpx v zipu bad.zip používá nepodporovanou kompresi (metoda 12, bzip2)"},
        {"stored", "c.gpx", Damage::Data,
         "Soubor c.gpx v zipu bad.zip je poškozený: CRC-32 nesouhlasí"},
        {"deflated", "c.gpx", Damage::Data,
         "Soubor c.gpx v zipu bad.zip je poškozený: data deflate jsou poškozená (invalid "
         "distance too far back)",
         false},
        {"deflated", "c.gpx", Damage::DeflateHead,
         "Soubor c.gpx v zipu bad.zip je poškozený: data deflate jsou poškozená (invalid block "
         "type)",
         false},
        {"deflated", "c.gpx", Damage::PackedSize,
         "Soubor c.gpx v zipu bad.zip je poškozený: data deflate jsou neúplná", false},
        {"deflated", "c.gpx", Damage::Size,
         "Soubor c.gpx v zipu bad.zip je poškozený: velikost nesouhlasí (77241 b. místo 77242 b.)"},
        {"stored", "c.gpx", Damage::LocalHeader,
         "Soubor c.gpx v zipu bad.zip je poškozený: chybí jeho místní hlavička"},
        {"stored", "c.gpx", Damage::CentralHeader,
         "Zip bad.zip je poškozený: záznam č. 1 jeho adresáře je poškozený"},
        {"deflated", "c.gpx", Damage::Cut, "Zip bad.zip je neúplný: nenalezen konec jeho adresáře"},
        {"stored", "c.gpx", Damage::NotAZip,
         "Soubor bad.zip není zip (nenalezen konec jeho adresáře)"},
        {"stored", "c.txt", Damage::None, "V zipu bad.zip není žádný soubor GPX"},
    };
    const std::string wpts = REALWORLD_DIR "/6004539_HomeZone-wpts.gpx";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const Files given = {
            {"bad.zip", damaged(zip({c.method + ":" + c.name + "=" + wpts}), c.damage)},
            {"other.gpx", real("6004539_HomeZone-wpts.gpx")},
        };
        for (const bool join : {false, true}) {
            std::vector<std::string> args{"bad.zip", "other.gpx", "7"};
            if (join) {
                args.push_back("--join");
            }
            const Outcome native = compare(given, args, c.sameLog);
            EXPECT_EQ(native.status, 1);
            EXPECT_EQ(native.made.count("c000.gpx"), 0u);
            if (!join) {
                // The zip or its member named, and the other file split.
                ASSERT_EQ(errorLines(native.log).size(), 1u) << native.log;
                EXPECT_EQ(errorLines(native.log)[0].find("CHYBA: " + c.error), 0u) << native.log;
                EXPECT_EQ(native.made.count("other001.gpx"), 1u);
            } else {
                // The join fails whole, naming the member.
                EXPECT_NE(native.err.find(c.error), std::string::npos) << native.err;
                EXPECT_NE(lastWeb.err.find(c.error), std::string::npos) << lastWeb.err;
                EXPECT_EQ(native.made.size(), 0u);
            }
        }
    }
}

// Tracks cut by day at a fixed offset (every real track lies within one UTC
// day: +14:00 puts a midnight inside one of them), by day in the local time of the zone
// both run in (the module's is node's, through emscripten's localtime; India's
// half hour puts a midnight inside), and at pauses: the native pieces. Each
// rule cuts some of the tracks with times, and none of those without (all
// points of one time, or none).
TEST_F(WebModuleTest, TracksCutByDayAndAtPausesGiveTheNativePieces) {
    struct Case {
        std::string zone;
        std::vector<std::string> options;
        // Only the points' times cut tracks (no --track-points).
        bool timesOnly = true;
    };
    const std::vector<Case> cases = {
        {"Europe/Prague", {"--track-days", "--time-zone", "+14:00"}},
        {"Asia/Kolkata", {"--track-days"}},
        {"Europe/Prague", {"--track-gap", "20"}},
        {"Europe/Prague",
         {"--track-days", "--time-zone", "-03:30", "--track-gap", "5", "--track-points", "100"},
         false},
    };
    const std::vector<std::string> timed = {"blue_hills.gpx", "expertgps.gpx",
                                            "W 20160703, Zwenkauer See, 22,8km.gpx"};
    // With the sizes that cut them into pieces.
    const std::vector<std::pair<std::string, std::string>> untimed = {
        {"testneighboursearch.gpx", "256"}, {"Mojstrovka.gpx", "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        zone = c.zone;
        size_t whole = 0;
        size_t parts = 0;
        for (const std::string& file : timed) {
            std::vector<std::string> args{file, "16"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            const Outcome native = compare({{file, real(file)}}, args);
            ASSERT_EQ(native.status, 0) << native.err;
            whole += tracksIn({{file, real(file)}});
            parts += tracksIn(native.made);
        }
        EXPECT_GT(parts, whole);
        for (const auto& [file, size] : untimed) {
            std::vector<std::string> args{file, size};
            args.insert(args.end(), c.options.begin(), c.options.end());
            const Outcome native = compare({{file, real(file)}}, args);
            ASSERT_EQ(native.status, 0) << native.err;
            if (c.timesOnly) {
                EXPECT_EQ(tracksIn(native.made), tracksIn({{file, real(file)}})) << file;
            }
        }
    }
}

// A track whose local day changes where the zone's offset of that date puts
// midnight and the offset of another season would not (Prague: +01:00 on 27
// March 2021, +02:00 on 30 October 2021): four parts in the local time, three
// at either fixed offset.
TEST_F(WebModuleTest, LocalDaysFollowTheZoneOfEachDate) {
    zone = "Europe/Prague";
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.1\" creator=\"test\">\n"
                      "<metadata><time>2021-11-01T00:00:00Z</time></metadata>\n"
                      "<trk><name>seasons</name><trkseg>\n";
    for (const char* time : {"2021-03-27T22:30:00Z", "2021-03-27T23:30:00Z", "2021-10-30T21:30:00Z",
                             "2021-10-30T22:30:00Z"}) {
        gpx += std::string("<trkpt lat=\"50\" lon=\"14\"><time>") + time + "</time></trkpt>\n";
    }
    gpx += "</trkseg></trk>\n</gpx>\n";
    const std::vector<std::pair<std::vector<std::string>, size_t>> cases = {
        {{"--track-days"}, 4},
        {{"--track-days", "--time-zone", "+01:00"}, 3},
        {{"--track-days", "--time-zone", "+02:00"}, 3},
    };
    for (const auto& [set, parts] : cases) {
        std::vector<std::string> args{"seasons.gpx", "0"};
        args.insert(args.end(), set.begin(), set.end());
        const Outcome native = compare({{"seasons.gpx", gpx}}, args);
        ASSERT_EQ(native.status, 0) << native.err;
        EXPECT_EQ(tracksIn(native.made), parts) << ::testing::PrintToString(set);
    }
}

// A wrong gap or zone ends the run before anything is split, as in the
// program; the page names the field as the options dialog does.
TEST_F(WebModuleTest, WrongTrackGapsAndZonesEndAsInTheProgram) {
    const std::string gap = "Rozdělit stopy při přestávce delší než (min)";
    const std::string zoneField = "Časové pásmo dnů";
    const std::string zoneRule = "(±HH:MM nejvýše 14:00 nebo Z, prázdné: místní čas)";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--track-gap", "0"}, "„" + gap + "“ : „0“ (celé číslo od 1, prázdné bez omezení)"},
        {{"--track-gap", "-5"}, "„" + gap + "“ : „-5“ (celé číslo od 1, prázdné bez omezení)"},
        {{"--track-gap", "1.5"}, "„" + gap + "“ : „1.5“ (celé číslo od 1, prázdné bez omezení)"},
        {{"--track-days", "--time-zone", "+15:00"}, "„" + zoneField + "“ : „+15:00“ " + zoneRule},
        {{"--track-days", "--time-zone", "+14:01"}, "„" + zoneField + "“ : „+14:01“ " + zoneRule},
        {{"--track-days", "--time-zone", "+01:60"}, "„" + zoneField + "“ : „+01:60“ " + zoneRule},
        {{"--track-days", "--time-zone", "1:00"}, "„" + zoneField + "“ : „1:00“ " + zoneRule},
    };
    const Files given = {{"blue_hills.gpx", real("blue_hills.gpx")}};
    for (const auto& [set, error] : cases) {
        SCOPED_TRACE(::testing::PrintToString(set));
        std::vector<std::string> args{"blue_hills.gpx", "64"};
        args.insert(args.end(), set.begin(), set.end());
        const Outcome native = run(given, args, false);
        const Outcome web = run(given, args, true);
        EXPECT_EQ(native.status, 2) << native.err;
        EXPECT_EQ(web.status, native.status);
        EXPECT_EQ(web.log, native.log);
        EXPECT_EQ(web.err, "dortelgpx: Chybná hodnota " + error + "\n");
        EXPECT_TRUE(native.made.empty());
        EXPECT_TRUE(web.made.empty());
    }
}

} // namespace
