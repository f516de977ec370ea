#include "support/EngineTest.h"
#include "support/Guarantee.h"
#include "support/RunProgram.h"
#include "support/SplitRules.h"
#include "support/SummaryLog.h"

#include "engine/GpxTime.h"
#include "engine/TrackTimes.h"
#include "runtime/Text.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <optional>
#include <regex>
#include <sstream>

// Real GPX files from many programs, split at several sizes and under count
// and point limits: the pieces are what the rules give, each well-formed with
// a waypoint, route or track at least, and GPSBabel finds in all pieces
// together what it finds in the input (and under point limits, the same
// points, a route's repeated joining points aside); the summary at the end of
// the log counts in each piece what GPSBabel counts in it.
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

// What GPSBabel reads in files together: its counts, and the points of each
// route and track (in no particular order).
//
// Its GPX reader keeps an empty route or track (counted in "route head ct"),
// reads a track's segments as one track (the first point of each later
// segment is flagged as a segment's start) and counts an empty point as a
// point: its counts are the counts of the elements, with no correction.
// RealWorldSummaryTest below holds it to that.
struct BabelRead {
    ElementCounts counts;
    std::vector<int64_t> routeSizes;
    std::vector<int64_t> trackSizes;
    // Empty when GPSBabel read the files and said all that is read here.
    std::string error;
};

BabelRead babelRead(const std::vector<std::string>& files) {
    std::vector<std::string> args{"-i", "gpx"};
    for (const std::string& file : files) {
        args.insert(args.end(), {"-f", file});
    }
    args.insert(args.end(), {"-x", "validate,debug"});
    const Tool tool = runTool("/usr/bin/gpsbabel", args);
    BabelRead read;
    if (tool.status != 0) {
        read.error = "gpsbabel failed: " + tool.output;
        return read;
    }
    // "point ct: 17, waypt_count: 17", "route 1 ct: 46, waypt_count: 46", ...
    const std::pair<const char*, int64_t ElementCounts::*> totals[] = {
        {"point ct", &ElementCounts::waypoints},
        {"route head ct", &ElementCounts::routes},
        {"total route point ct", &ElementCounts::routePoints},
        {"track head ct", &ElementCounts::tracks},
        {"total track point ct", &ElementCounts::trackPoints}};
    int found = 0;
    static const std::regex line("^(point ct|route head ct|total route point ct|track head "
                                 "ct|total track point ct|route [0-9]+ ct|track [0-9]+ ct): "
                                 "([0-9]+),.*");
    std::istringstream lines(tool.output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, line)) {
            continue;
        }
        const std::string label = match[1];
        const int64_t value = std::stoll(match[2]);
        if (label.rfind("route ", 0) == 0 && label != "route head ct") {
            read.routeSizes.push_back(value);
            continue;
        }
        if (label.rfind("track ", 0) == 0 && label != "track head ct") {
            read.trackSizes.push_back(value);
            continue;
        }
        for (const auto& [name, member] : totals) {
            if (label == name) {
                read.counts.*member = value;
                ++found;
            }
        }
    }
    const auto sum = [](const std::vector<int64_t>& sizes) {
        return std::accumulate(sizes.begin(), sizes.end(), int64_t{0});
    };
    if (found != 5 || std::ssize(read.routeSizes) != read.counts.routes ||
        std::ssize(read.trackSizes) != read.counts.tracks ||
        sum(read.routeSizes) != read.counts.routePoints ||
        sum(read.trackSizes) != read.counts.trackPoints) {
        read.error = "gpsbabel said what was not expected: " + tool.output.substr(0, 2000);
    }
    return read;
}

int64_t kibibytesOf(uintmax_t bytes) {
    return static_cast<int64_t>((bytes + 1023) / 1024);
}

// The summary in the log against the pieces and GPSBabel: each piece's line
// names the piece, its size and what GPSBabel reads in it; the totals are
// `total`, the cuts (where a point limit is set) `tracks` and `routes`; the
// point columns stand in every line where the totals have points of their
// kind. Returns "" or what differs.
std::string summaryDiffers(const std::vector<std::string>& log,
                           const std::vector<std::string>& pieceFiles, const ElementCounts& total,
                           const std::optional<CutsAtLimit>& tracks,
                           const std::optional<CutsAtLimit>& routes) {
    const Summary summary = readSummary(log);
    if (!summary.error.empty()) {
        return summary.error;
    }
    if (summary.pieces.size() != pieceFiles.size()) {
        return std::to_string(summary.pieces.size()) + " lines for " +
               std::to_string(pieceFiles.size()) + " pieces";
    }
    std::ostringstream differs;
    const auto columns = [&](const SummaryLine& line) {
        if (line.routePointColumn != (total.routePoints > 0) ||
            line.trackPointColumn != (total.trackPoints > 0)) {
            differs << line.name << ": point columns " << line.routePointColumn
                    << line.trackPointColumn << "; ";
        }
    };
    uintmax_t bytes = 0;
    for (size_t k = 0; k < pieceFiles.size(); ++k) {
        const SummaryLine& line = summary.pieces[k];
        const std::filesystem::path file(pieceFiles[k]);
        bytes += std::filesystem::file_size(file);
        if (line.name != file.filename().string() ||
            line.kib != kibibytesOf(std::filesystem::file_size(file))) {
            differs << "piece " << k << " named " << line.name << ", " << line.kib << " KiB; ";
        }
        const BabelRead read = babelRead({pieceFiles[k]});
        if (!read.error.empty()) {
            return read.error;
        }
        if (line.counts != read.counts) {
            differs << line.name << ": " << line.counts << ", GPSBabel " << read.counts << "; ";
        }
        columns(line);
    }
    const SummaryLine& totals = summary.total;
    if (totals.name != "Celkem" || totals.kib != kibibytesOf(bytes) || totals.counts != total) {
        differs << "totals " << totals.name << " " << totals.kib << " KiB " << totals.counts
                << ", expected " << total << "; ";
    }
    columns(totals);
    const auto cutsDiffer = [&](const char* what, int64_t cut, int64_t parts,
                                const std::optional<CutsAtLimit>& expected) {
        const CutsAtLimit none{-1, -1};
        const CutsAtLimit& want = expected ? *expected : none;
        if (cut != want.cut || parts != want.parts) {
            differs << what << " cut " << cut << " (parts " << parts << "), expected " << want.cut
                    << " (" << want.parts << "); ";
        }
    };
    cutsDiffer("tracks", totals.cutTracks, totals.trackParts, tracks);
    cutsDiffer("routes", totals.cutRoutes, totals.routeParts, routes);
    return differs.str();
}

TEST_P(RealWorldTest, SummaryCountsWhatGpsBabelReads) {
    const std::string source = std::string(REALWORLD_DIR) + "/" + GetParam();
    const BabelRead input = babelRead({source});
    ASSERT_EQ(input.error, "");

    // Pieces of a fifth of the input, about five of them; then the same with
    // the largest track and route cut into three parts or so (a route's
    // limit is 2 at least), and the others cut that are as large.
    const int64_t kib = std::max<int64_t>(1, kibibytesOf(std::filesystem::file_size(source)) / 5);
    const auto largest = [](const std::vector<int64_t>& sizes) {
        return sizes.empty() ? 0 : *std::max_element(sizes.begin(), sizes.end());
    };
    const int64_t trackLimit = std::max<int64_t>(1, (largest(input.trackSizes) + 2) / 3);
    const int64_t routeLimit = std::max<int64_t>(2, (largest(input.routeSizes) + 2) / 3);
    for (const bool points : {false, true}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB" +
                     (points ? ", track points " + std::to_string(trackLimit) + ", route points " +
                                   std::to_string(routeLimit)
                             : ""));
        reset();
        trackPointLimit = points ? trackLimit : 0;
        routePointLimit = points ? routeLimit : 0;
        const std::string folder = path(points ? "points" : "plain");
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(source, folder + "/in.gpx");
        splitFile(folder + "/in.gpx", std::to_string(kib));
        ASSERT_EQ(errorText(), "");
        const std::vector<std::string> pieceFiles = pieceNames(folder + "/in.gpx");
        ASSERT_FALSE(pieceFiles.empty());

        // Each later part of a track is a track of its own; of a route, a
        // route that repeats a point.
        ElementCounts total = input.counts;
        std::optional<CutsAtLimit> tracks;
        std::optional<CutsAtLimit> routes;
        if (points) {
            tracks = cutsAtLimit(input.trackSizes, trackLimit, false);
            routes = cutsAtLimit(input.routeSizes, routeLimit, true);
            total.tracks += tracks->later();
            total.routes += routes->later();
            total.routePoints += routes->later();
        }
        EXPECT_EQ(summaryDiffers(runLog(), pieceFiles, total, tracks, routes), "");
    }
}

// The counts above are exact only where GPSBabel and the summary count the
// same things: empty routes and tracks (also as "<rte/>"), empty segments,
// several segments in a track, empty points, and tags in comments and CDATA
// sections, which are none.
class RealWorldSummaryTest : public EngineTest {};

TEST_F(RealWorldSummaryTest, EmptyAndSegmentedElementsCountAlikeInGpsBabelAndTheSummary) {
    const std::string input =
        "<?xml version=\"1.0\"?>\n"
        "<gpx version=\"1.1\" creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
        "<time>2024-01-01T00:00:00Z</time>\n"
        "<!-- <wpt lat=\"1\" lon=\"2\"></wpt>\n<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/> -->\n"
        "<wpt lat=\"1\" lon=\"2\"><desc><![CDATA[<rte>\n<rtept lat=\"1\" lon=\"2\"/></rte>]]>"
        "</desc></wpt>\n"
        "<wpt lat=\"1\" lon=\"3\"/>\n"
        "<rte><name>a</name></rte>\n"
        "<rte/>\n"
        "<trk/>\n"
        "<trk><name>b</name></trk>\n"
        "<trk><name>c</name><trkseg></trkseg></trk>\n"
        "<trk><name>d</name><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg><trkseg/>\n"
        "<trkseg><trkpt lat=\"1\" lon=\"3\"></trkpt>\n<trkpt lat=\"1\" lon=\"4\"/></trkseg></trk>\n"
        "<rte><rtept lat=\"1\" lon=\"2\"/><!-- <rtept lat=\"1\" lon=\"2\"/> -->\n"
        "<rtept lat=\"1\" lon=\"2\"></rtept></rte>\n"
        "</gpx>\n";
    ASSERT_TRUE(wellFormed(input));
    const std::string file = path("in.gpx");
    writeFile(file, input);
    const BabelRead read = babelRead({file});
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.counts, (ElementCounts{2, 3, 4, 2, 3}));
    // One element a piece, or as near as the limits make it.
    elementLimit = 1;
    splitFile(file, "0");
    ASSERT_EQ(errorText(), "");
    const std::vector<std::string> pieceFiles = pieceNames(file);
    ASSERT_GT(pieceFiles.size(), 4u);
    EXPECT_EQ(summaryDiffers(runLog(), pieceFiles, read.counts, std::nullopt, std::nullopt), "");
}

// A track point as the files hold it, and its time where it has a readable
// one.
struct TimedPoint {
    std::string where;
    std::optional<GpxInstant> time;
    bool operator==(const TimedPoint& other) const { return where == other.where; }
};
using TrackPoints = std::vector<TimedPoint>;

std::string attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

bool isElement(xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// The points of each track in the files, in order (libxml2).
std::vector<TrackPoints> tracksIn(const std::vector<std::string>& files) {
    std::vector<TrackPoints> tracks;
    for (const std::string& file : files) {
        xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
        EXPECT_NE(doc, nullptr) << file;
        for (xmlNode* trk = doc ? xmlDocGetRootElement(doc)->children : nullptr; trk;
             trk = trk->next) {
            if (!isElement(trk, "trk")) {
                continue;
            }
            tracks.emplace_back();
            for (xmlNode* seg = trk->children; seg; seg = seg->next) {
                for (xmlNode* pt = isElement(seg, "trkseg") ? seg->children : nullptr; pt;
                     pt = pt->next) {
                    if (!isElement(pt, "trkpt")) {
                        continue;
                    }
                    TimedPoint point{attribute(pt, "lat") + "," + attribute(pt, "lon"), {}};
                    for (xmlNode* child = pt->children; child; child = child->next) {
                        if (isElement(child, "time")) {
                            xmlChar* text = xmlNodeGetContent(child);
                            point.time = ParseGpxTime(reinterpret_cast<const char*>(text));
                            point.where += reinterpret_cast<const char*>(text);
                            xmlFree(text);
                            break;
                        }
                    }
                    tracks.back().push_back(point);
                }
            }
        }
        xmlFreeDoc(doc);
    }
    return tracks;
}

// Whether the rules part two timed points of a track.
bool parted(const TrackTimes& rules, GpxInstant before, GpxInstant after) {
    const GpxInstant apart = after > before ? after - before : before - after;
    const GpxInstant day = 86400 * ticksPerSecond;
    const GpxInstant offset = int64_t{rules.zoneMinutes.value_or(0)} * 60 * ticksPerSecond;
    const auto dayOf = [&](GpxInstant t) { return (t + offset) / day; };
    return (rules.gapMinutes > 0 && apart > rules.gapMinutes * 60 * ticksPerSecond) ||
           (rules.days && dayOf(before) != dayOf(after));
}

// Where the parts of the pieces do not follow the rules: they must be the
// input's tracks cut exactly between two timed points the rules part (the
// points without a time with the part before).
std::string partsDiffer(const std::vector<TrackPoints>& input,
                        const std::vector<TrackPoints>& parts, const TrackTimes& rules) {
    size_t part = 0;
    for (size_t t = 0; t < input.size(); ++t) {
        TrackPoints joined;
        std::optional<GpxInstant> last;
        for (; part < parts.size() && joined.size() < input[t].size(); ++part) {
            const std::optional<GpxInstant> first = [&]() -> std::optional<GpxInstant> {
                for (const TimedPoint& p : parts[part]) {
                    if (p.time) {
                        return p.time;
                    }
                }
                return std::nullopt;
            }();
            if (!joined.empty() && (!last || !first || !parted(rules, *last, *first))) {
                return "track " + std::to_string(t) + " is cut where the rules do not part it";
            }
            for (const TimedPoint& p : parts[part]) {
                if (p.time && last && p.time != first && parted(rules, *last, *p.time)) {
                    return "track " + std::to_string(t) + " is not cut at " + p.where;
                }
                last = p.time ? p.time : last;
                joined.push_back(p);
            }
        }
        if (joined != input[t]) {
            return "the points of track " + std::to_string(t) + " are not the input's";
        }
    }
    return part == parts.size() ? "" : "more parts than the input's tracks make";
}

TEST_P(RealWorldTest, TracksCutByDayAndPauseAreCutExactlyWhereTheirTimesSay) {
    const std::string source = std::string(REALWORLD_DIR) + "/" + GetParam();
    const BabelRead input = babelRead({source});
    ASSERT_EQ(input.error, "");
    const std::vector<TrackPoints> tracks = tracksIn({source});
    // Every real track lies within one UTC day: offsets put midnights inside.
    const TrackTimes cases[] = {
        {true, 14 * 60, 0}, {true, -12 * 60, 0}, {true, 5 * 60 + 30, 0}, {false, std::nullopt, 20}};
    for (const TrackTimes& rules : cases) {
        SCOPED_TRACE(rules.days ? "days at " + std::to_string(*rules.zoneMinutes) + " min"
                                : "gap " + std::to_string(rules.gapMinutes) + " min");
        reset();
        trackTimes = rules;
        const std::string folder = path("times");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directory(folder);
        std::filesystem::copy_file(source, folder + "/in.gpx");
        splitFile(folder + "/in.gpx", "0");
        ASSERT_EQ(errorText(), "");
        const std::vector<std::string> pieceFiles = pieceNames(folder + "/in.gpx");
        // Nothing cut: the input left whole.
        const std::vector<TrackPoints> parts = pieceFiles.empty() ? tracks : tracksIn(pieceFiles);
        EXPECT_EQ(partsDiffer(tracks, parts, rules), "");
        if (pieceFiles.empty()) {
            continue;
        }
        // GPSBabel reads every part as a track, and every point once.
        const BabelRead read = babelRead(pieceFiles);
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(read.counts.tracks, std::ssize(parts));
        EXPECT_EQ(read.counts.trackPoints, input.counts.trackPoints);
        EXPECT_EQ(read.counts.waypoints, input.counts.waypoints);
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
