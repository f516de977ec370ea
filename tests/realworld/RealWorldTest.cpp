#include "support/TestSupport.h"

#include <QProcess>
#include <QRegularExpression>

#include <filesystem>
#include <regex>

// Real GPX files from several programs, split at several sizes: no line is
// lost, added or changed, every piece is well-formed XML, and the waypoints of
// all pieces add up to the input's.
namespace {

const std::string crlf = "\r\n";
const std::string stamp = fixedStamp;

// The input's lines: a line ends at CR, at CR LF or at a lone LF; bytes after
// the last line end make a last line.
std::vector<std::string> inputLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

// What every later piece opens with: the lines before the first waypoint,
// joined with CR LF, with the stamp in the last time element.
std::string expectedHeader(const std::vector<std::string>& lines) {
    static const std::regex waypoint("<wpt([ \t]|$)");
    std::string header;
    for (size_t i = 0; i < lines.size() && !std::regex_search(lines[i], waypoint); ++i) {
        header += (i ? crlf : "") + lines[i];
    }
    const size_t tag =
        header.size() < 9 ? std::string::npos : header.rfind("<time>", header.size() - 9);
    if (tag != std::string::npos) {
        const size_t value = tag + 6;
        const size_t close = header.find("</time>", value);
        if (close != std::string::npos && close - value <= stamp.size()) {
            header.replace(value, close - value, stamp);
        } else {
            header.replace(value, std::min(stamp.size(), header.size() - value), stamp, 0,
                           std::min(stamp.size(), header.size() - value));
        }
    }
    return header;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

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
    const std::vector<std::string> lines = inputLines(input);
    const std::string header = expectedHeader(lines);
    const int waypoints = waypointCount({QString::fromStdString(source)});
    ASSERT_GE(waypoints, 0);

    for (const char* size : {"1", "7", "64"}) {
        SCOPED_TRACE(std::string("size ") + size);
        start({});
        // A read-only input: it is only read.
        const std::string folder = path(size);
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(source, folder + "/in.gpx");
        std::filesystem::permissions(folder + "/in.gpx", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::group_read |
                                                             std::filesystem::perms::others_read);
        form->Edit1.setText(size);
        app->call([&] { form->delicka(folder + "/in.gpx"); });
        ASSERT_EQ(errorText(), "");

        QStringList pieceFiles;
        std::string rejoined;
        for (int i = 0;; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "/in%03d.gpx", i);
            if (!std::filesystem::exists(folder + name)) {
                break;
            }
            pieceFiles << QString::fromStdString(folder + name);
            std::string piece = readFile(folder + name);
            if (i > 0) {
                ASSERT_TRUE(startsWith(piece, header + crlf)) << name;
                piece.erase(0, header.size() + crlf.size());
            }
            rejoined += piece;
        }
        if (input.size() <= std::stoul(size) * 1024) {
            EXPECT_TRUE(pieceFiles.isEmpty());
            continue;
        }
        ASSERT_FALSE(pieceFiles.isEmpty());
        // Take the closing lines off every piece but the last, checking that
        // each earlier piece ended with a waypoint's end.
        std::string expected;
        for (const auto& line : lines) {
            expected += line + crlf;
        }
        const std::string closing = crlf + "</gpx>" + crlf;
        std::string content;
        size_t at = 0;
        for (int i = 0; i + 1 < pieceFiles.size(); ++i) {
            const size_t end = rejoined.find("</wpt>" + crlf + closing, at);
            ASSERT_NE(end, std::string::npos) << "piece " << i;
            content += rejoined.substr(at, end + 8 - at);
            at = end + 8 + closing.size();
        }
        content += rejoined.substr(at);
        EXPECT_EQ(content, expected);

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
