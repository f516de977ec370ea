#include "support/EngineTest.h"
#include "support/RunProgram.h"
#include "support/SplitRules.h"

#include <algorithm>
#include <filesystem>
#include <regex>

// Real GPX files from several programs, split at several sizes: no line is
// lost, added or changed, every piece is well-formed XML, and the waypoints of
// all pieces add up to the input's.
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

int waypointCount(const std::vector<std::string>& files) {
    std::vector<std::string> args{"-i", "gpx"};
    for (const std::string& file : files) {
        args.insert(args.end(), {"-f", file});
    }
    args.insert(args.end(), {"-x", "validate,debug"});
    const Tool tool = runTool("/usr/bin/gpsbabel", args);
    std::smatch match;
    return std::regex_search(tool.output, match, std::regex("point ct: (\\d+)"))
               ? std::stoi(match[1])
               : -1;
}

class RealWorldTest : public EngineTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RealWorldTest, PiecesGiveBackTheInput) {
    const std::string source = std::string(REALWORLD_DIR) + "/" + GetParam();
    const std::string input = readFile(source);
    const int waypoints = waypointCount({source});
    ASSERT_GE(waypoints, 0);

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
        std::vector<std::string> xmllintArgs{"--noout"};
        xmllintArgs.insert(xmllintArgs.end(), pieceFiles.begin(), pieceFiles.end());
        const Tool xmllint = runTool("/usr/bin/xmllint", xmllintArgs);
        EXPECT_EQ(xmllint.status, 0) << xmllint.output;
        EXPECT_EQ(waypointCount(pieceFiles), waypoints);
    }
}

std::vector<std::string> realWorldFiles() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(REALWORLD_DIR)) {
        if (entry.path().extension() == ".gpx") {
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
