// The web page's module (build-web/site/, scripts/web.sh) under node against
// the native program in console mode: the same real-world files, sizes and
// limits give the same pieces (each later piece's header time aside), the
// same log, the same error and the same exit status. The module runs through
// tests/web/split.js, which starts it as the page's worker does and writes
// its pieces beside the input. DORTELGPX_WEB_SITE names the built site.

#include "support/RunProgram.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string file; // in tests/data/realworld, or a path of its own
    std::string size;
    std::vector<std::string> options{};
};

struct Outcome {
    int status;
    std::string log;
    std::string err;
    std::vector<std::string> pieces;
};

// The log from its first line on: the native program greets first.
std::string logOf(const std::string& out) {
    const size_t start = out.find("Zvolen soubor : ");
    return start == std::string::npos ? "" : out.substr(start);
}

class WebModuleTest : public ::testing::Test {
protected:
    // Splits a copy of the case's file in a folder of its own, with the
    // native program or (web) with the module.
    Outcome split(const Case& c, const std::string& name, bool web) {
        const std::string source =
            c.file.find('/') == std::string::npos ? REALWORLD_DIR "/" + c.file : c.file;
        const std::string folder = dir.file(web ? "web" : "native");
        fs::remove_all(folder);
        fs::create_directory(folder);
        fs::copy_file(source, folder + "/" + name);
        std::vector<std::string> args{name, c.size};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunOptions options = RunOptions().in(folder).with("LANGUAGE", "cs").timeout(300000);
        if (web) {
            args.insert(args.begin(), {"--no-experimental-fetch", TESTS_DIR "/web/split.js", site});
            options.program("/usr/bin/node");
        }
        const RunResult run = runProgram(args, options);
        return {run.status, logOf(run.out), run.err, listPiecesAtFixedTime(folder + "/" + name)};
    }

    void compare(const Case& c) {
        const std::string name = fs::path(c.file).filename().string();
        SCOPED_TRACE(name + " " + c.size + " " + ::testing::PrintToString(c.options));
        const Outcome native = split(c, name, false);
        const Outcome web = split(c, name, true);
        EXPECT_EQ(web.status, native.status) << web.err;
        EXPECT_EQ(web.log, native.log);
        EXPECT_EQ(web.err, native.err);
        ASSERT_EQ(web.pieces.size(), native.pieces.size());
        for (size_t i = 0; i < web.pieces.size(); ++i) {
            EXPECT_TRUE(web.pieces[i] == native.pieces[i]) << "piece " << i;
        }
    }

    void SetUp() override {
        const char* set = std::getenv("DORTELGPX_WEB_SITE");
        ASSERT_NE(set, nullptr) << "DORTELGPX_WEB_SITE names no site";
        site = set;
    }

    TempDir dir;
    std::string site;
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
            compare({file, size});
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
    const Case cases[] = {
        {"blue_hills.gpx", "7", {"--count", "5", "--track-points", "50", "--route-points", "5"}},
        {"6004539_HomeZone.gpx", "0", {"--track-points", "10000"}},
        {"acb_export.gpx", "0", {"--count", "300"}},
        {"PGT.gpx", "5000", {"--count", "1"}},
        {"Mojstrovka.gpx", "0", {"--route-points", "2"}},
        {dir.file("flawed.gpx"), "1"},
        {dir.file("flawed.gpx"), "1", {"--fix"}},
    };
    for (const Case& c : cases) {
        compare(c);
    }
}

TEST_F(WebModuleTest, WrongSizesAndExtensionsEndAsInTheProgram) {
    writeFile(dir.file("caches.txt"), readFile(TEST_DATA_DIR "/caches.gpx"));
    const Case cases[] = {
        {"GCJJ20.gpx", "abc"},
        {"GCJJ20.gpx", "-5"},
        {"GCJJ20.gpx", "0"},
        {"GCJJ20.gpx", "99999999999"},
        {dir.file("caches.txt"), "7"},
        // A file no larger than the size is left whole.
        {"wpt.gpx", "5000"},
    };
    for (const Case& c : cases) {
        compare(c);
    }
}

} // namespace
