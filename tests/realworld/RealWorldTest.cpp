#include "support/SplitProperty.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <filesystem>

// Real GPX files from several programs, split at several sizes: no line is
// lost, added or changed, every piece is well-formed XML, and the waypoints of
// all pieces add up to the input's.
namespace {

struct Tool {
    int status;
    std::string output;
};

Tool runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForFinished(300000)) {
        return {-1, "did not finish"};
    }
    return {process.exitCode(), process.readAll().toStdString()};
}

int waypointCount(const QStringList& files) {
    QStringList args{"-i", "gpx"};
    for (const QString& file : files) {
        args << "-f" << file;
    }
    args << "-x"
         << "validate,debug";
    const Tool tool = runTool("gpsbabel", args);
    const auto match =
        QRegularExpression("point ct: (\\d+)").match(QString::fromStdString(tool.output));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

class RealWorldTest : public FormTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(RealWorldTest, PiecesGiveBackTheInput) {
    const std::string source = std::string(REALWORLD_DIR) + "/" + GetParam();
    const std::string input = readFile(source);
    const int waypoints = waypointCount({QString::fromStdString(source)});
    ASSERT_GE(waypoints, 0);

    for (const int kib : {1, 7, 64}) {
        SCOPED_TRACE("size " + std::to_string(kib));
        start({});
        // A read-only input: it is only read.
        const std::string folder = path(std::to_string(kib));
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(source, folder + "/in.gpx");
        std::filesystem::permissions(folder + "/in.gpx", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
        form->Edit1.setText(std::to_string(kib));
        app->call([&] { form->delicka(folder + "/in.gpx"); });
        ASSERT_EQ(errorText(), "");

        QStringList pieceFiles;
        std::vector<std::string> pieces;
        for (int i = 0;; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/in%03d.gpx", i);
            if (!std::filesystem::exists(folder + name)) {
                break;
            }
            pieceFiles << QString::fromStdString(folder + name);
            pieces.push_back(readFile(folder + name));
        }
        EXPECT_EQ(checkPieces(input, int64_t{kib} * 1024, fixedStamp, pieces), "");
        if (pieces.empty()) {
            continue;
        }
        const Tool xmllint = runTool("xmllint", QStringList{"--noout"} + pieceFiles);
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
