#include "support/EngineTest.h"
#include "support/Guarantee.h"
#include "support/RunProgram.h"
#include "support/SplitRules.h"

#include "runtime/Text.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

// Real GPX files from many programs, split at several sizes and under count
// and point limits: the pieces are what the rules give, each well-formed with
// a waypoint, route or track at least, and GPSBabel finds in all pieces
// together what it finds in the input (and under point limits, the same
// points, a route's repeated joining points aside).
namespace {

// A tool's exit status and its output, both streams together.
struct Tool {
    int status;
    std::string output;
};

Tool runTool(const std::string& program, const std::vector<std::string>& args) {
    const RunResult run = runProgram(args, RunOptions().timeout(300000).program(program));
    return {run.status, run.out + run.err};
}

// What GPSBabel counts in the files together: waypoints, routes and their
// points, tracks and their points.
std::string contents(const std::vector<std::string>& files) {
    std::vector<std::string> args{"-i", "gpx"};
    for (const std::string& file : files) {
        args.insert(args.end(), {"-f", file});
    }
    args.insert(args.end(), {"-x", "validate,debug"});
    const Tool tool = runTool("/usr/bin/gpsbabel", args);
    // Its debug lines read "point ct: 17, waypt_count: 17" and so on.
    std::string counts;
    std::istringstream lines(tool.output);
    for (std::string line; std::getline(lines, line);) {
        for (const char* label : {"point ct: ", "route head ct: ", "total route point ct: ",
                                  "track head ct: ", "total track point ct: "}) {
            if (line.rfind(label, 0) == 0) {
                counts += line.substr(0, line.find(',')) + "; ";
            }
        }
    }
    return tool.status == 0 ? counts : "gpsbabel failed: " + tool.output;
}

class RealWorldTest : public EngineTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RealWorldTest, PiecesGiveBackTheInput) {
    const std::string source = std::string(REALWORLD_DIR) + "/" + GetParam();
    const std::string input = readFile(source);
    const std::string counts = contents({source});
    ASSERT_NE(counts.find("point ct"), std::string::npos) << counts;

    for (const int kib : {1, 7, 64}) {
        SCOPED_TRACE("size " + std::to_string(kib));
        reset();
        // A read-only input: it is only read.
        const std::string folder = path(std::to_string(kib));
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(source, folder + "/in.gpx");
        std::filesystem::permissions(folder + "/in.gpx", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
        const std::vector<std::string> pieces = splitFile(folder + "/in.gpx", std::to_string(kib));
        ASSERT_EQ(errorText(), "");
        const std::vector<std::string> pieceFiles = pieceNames(folder + "/in.gpx");
        EXPECT_EQ(checkPieces(input, int64_t{kib} * 1024, fixedStamp, pieces), "");
        if (pieces.empty()) {
            continue;
        }
        EXPECT_EQ(checkGuarantee(input, pieces), "");
        EXPECT_EQ(contents(pieceFiles), counts);
    }
}

// GPSBabel's count after a label in contents(), or -1.
long countOf(const std::string& counts, const std::string& label) {
    const size_t at = counts.find(label + ": ");
    return at == std::string::npos ? -1 : std::stol(counts.substr(at + label.size() + 2));
}

TEST_P(RealWorldTest, LimitsCutPiecesAndPartsKeepingEveryPoint) {
    const std::string source = std::string(REALWORLD_DIR) + "/" + GetParam();
    const std::string input = readFile(source);
    const std::string counts = contents({source});
    ASSERT_NE(counts.find("point ct"), std::string::npos) << counts;

    // One element a piece; tracks and routes cut small with no size; all of
    // them with a size.
    const SplitLimits cases[] = {{0, 1, 0, 0}, {0, 0, 100, 10}, {7 * 1024, 5, 50, 5}};
    for (const SplitLimits& limits : cases) {
        SCOPED_TRACE("size " + std::to_string(limits.bytes) + ", count " +
                     std::to_string(limits.elements) + ", track points " +
                     std::to_string(limits.trackPoints) + ", route points " +
                     std::to_string(limits.routePoints));
        reset();
        elementLimit = limits.elements;
        trackPointLimit = limits.trackPoints;
        routePointLimit = limits.routePoints;
        const std::string folder = path("limits");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(source, folder + "/in.gpx");
        const std::vector<std::string> pieces =
            splitFile(folder + "/in.gpx", std::to_string(limits.bytes / 1024));
        ASSERT_EQ(errorText(), "");
        EXPECT_EQ(checkPieces(input, limits, fixedStamp, pieces), "");
        if (pieces.empty()) {
            continue;
        }
        EXPECT_EQ(checkLimitsGuarantee(input, limits, pieces), "");
        // Waypoints and track points once each; route points once each but
        // for the joining point that opens every later part of a route.
        const std::string inPieces = contents(pieceNames(folder + "/in.gpx"));
        EXPECT_EQ(countOf(inPieces, "point ct"), countOf(counts, "point ct")) << inPieces;
        EXPECT_EQ(countOf(inPieces, "total track point ct"),
                  countOf(counts, "total track point ct"))
            << inPieces;
        const long laterParts =
            countOf(inPieces, "route head ct") - countOf(counts, "route head ct");
        EXPECT_EQ(countOf(inPieces, "total route point ct"),
                  countOf(counts, "total route point ct") + laterParts)
            << inPieces;
    }
}

std::vector<std::string> realWorldFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(REALWORLD_DIR)) {
        if (UpperCase(entry.path().extension().string()) == ".GPX") {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Files, RealWorldTest, ::testing::ValuesIn(realWorldFiles()),
                         [](const auto& info) {
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

} // namespace
