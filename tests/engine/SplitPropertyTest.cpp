// The split over thousands of generated inputs: every piece set must give back
// the input's lines exactly, with the pieces cut and opened as they should;
// the pieces of a well-formed input are well-formed (tags in its comments and
// CDATA sections are none), and the summary at the end of the log counts what
// the input was made with.
//
// The cases are seeded: DORTELGPX_PROPERTY_SEED sets the first case's seed
// (each further case takes the next number), DORTELGPX_PROPERTY_CASES the
// number of cases. A failure names the case's seed; that seed with one case
// repeats it.

#include "engine/SplitEngine.h"
#include "support/Guarantee.h"
#include "support/RecordingReport.h"
#include "support/SplitRules.h"
#include "support/SummaryLog.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>

namespace {

constexpr size_t readBlock = 65536;
constexpr uint64_t defaultSeed = 20240307;
constexpr int defaultCases = 3000;

uint64_t envNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

// Builds one GPX-like input from a seed: line ends of every style, headers
// with and without a time element, waypoints, routes and tracks on one line
// or many, several of them on a line or the whole file on one, NUL bytes,
// lines longer than a read block, CR LF pairs across a block boundary, and
// comments and CDATA sections full of their tags (on one line or several,
// now and then longer than a read block) in the header, between them and in
// them. A well-formed one is a GPX document: its text holds no markup and no
// NUL, and it holds what made() says.
class InputMaker {
public:
    InputMaker(uint64_t seed, bool wellFormed = false) : rng_(seed), wellFormed_(wellFormed) {}

    std::string make() {
        out_.clear();
        longSection_ = false;
        made_ = {};
        routeSizes_.clear();
        trackSizes_.clear();
        style_ = below(5);
        longLines_ = chance(0.05);
        // Several elements on one line, or the whole file (MapSource).
        joined_ = chance(0.15) ? 0.4 : 0.0;
        flat_ = chance(0.08);
        if (!wellFormed_ && chance(0.08)) {
            noise();
        } else {
            gpx();
        }
        return out_;
    }

    // The waypoints, routes, tracks and points of the last input made, and
    // the points of each route and track (of a well-formed one: in another,
    // its text may make more).
    const ElementCounts& made() const { return made_; }
    const std::vector<int64_t>& routeSizes() const { return routeSizes_; }
    const std::vector<int64_t>& trackSizes() const { return trackSizes_; }

    // A limit in KiB: mostly small, so that an input gives many pieces, now
    // and then as large as the input or larger, so that it gives none.
    int limitKiB(size_t inputSize) {
        const size_t kib = inputSize / 1024;
        if (chance(0.7)) {
            return 1 + static_cast<int>(below(4));
        }
        return 1 + static_cast<int>(below(kib + 3));
    }

private:
    size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    std::string end() {
        static const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n"};
        return ends[style_ < 4 ? style_ : below(4)];
    }
    void line(const std::string& text) { out_ += text + (flat_ ? "" : end()); }
    // An element's last line: the next one may follow on the same line.
    void lastLine(const std::string& text) {
        if (flat_ || chance(joined_)) {
            out_ += text;
        } else {
            line(text);
        }
    }
    // What follows an end tag on its line now and then.
    std::string afterEnd() {
        switch (below(12)) {
        case 0:
            return "  ";
        case 1:
            return " <!-- " + text(below(10)) + " -->";
        case 2: // tags in a comment are none
            return "<!-- </wpt><wpt lat=\"1\"></trk> -->";
        default:
            return "";
        }
    }

    std::string text(size_t n) {
        static const std::string letters = "abcdefghijklmnopqrstuvwxyz ABC<>=\"/.:0123456789";
        static const std::string safe = "abcdefghijklmnopqrstuvwxyz ABC=\"/.:0123456789";
        std::string s;
        while (s.size() < n) {
            const size_t pick = below(100);
            if (wellFormed_) {
                s += pick < 3 ? std::string("\xc5\xbe") : std::string(1, safe[below(safe.size())]);
            } else if (pick == 0) {
                s += '\0';
            } else if (pick == 1) {
                s += "\xc5\xbe"; // a UTF-8 letter
            } else if (pick == 2) {
                s += static_cast<char>(below(256)); // any byte, line ends included
            } else {
                s += letters[below(letters.size())];
            }
        }
        return s;
    }

    // Start and end tags of waypoints, routes, tracks and their points, with
    // text between them, as a comment or CDATA section may hold them.
    std::string tagSoup() {
        static const char* const tags[] = {"<wpt lat=\"49.1\" lon=\"16.6\">",
                                           "</wpt>",
                                           "<wpt lat=\"1\" lon=\"2\"/>",
                                           "<rte>",
                                           "</rte>",
                                           "<rtept lat=\"1\" lon=\"2\">",
                                           "</rtept>",
                                           "<trk>",
                                           "</trk>",
                                           "<trkseg>",
                                           "</trkseg>",
                                           "<trkpt lat=\"1\" lon=\"2\"/>",
                                           "</trkpt>",
                                           "</gpx>"};
        std::string s;
        for (size_t n = 1 + below(4); n > 0; --n) {
            s += tags[below(std::size(tags))];
            if (chance(0.5)) {
                s += text(below(12));
            }
        }
        return s;
    }

    // A comment, or a CDATA section in an element `holder` (none: a
    // comment), full of tags: on its own line or lines, now and then (where
    // it may be long, one in an input at most) more than a read block long
    // with tags on both sides of a block's end.
    void section(const char* holder = nullptr, bool mayBeLong = true) {
        const bool cdata = holder != nullptr && chance(0.5);
        const std::string open = cdata ? std::string("<") + holder + "><![CDATA[" : "<!-- ";
        const std::string close = cdata ? std::string("]]></") + holder + ">" : " -->";
        std::string bytes = open + tagSoup();
        for (size_t lines = chance(0.5) ? 1 + below(4) : 0; lines > 0; --lines) {
            line(bytes);
            bytes = tagSoup();
        }
        if (mayBeLong && longLines_ && !longSection_ && chance(0.2)) {
            longSection_ = true;
            bytes += text(readBlock + below(readBlock)) + tagSoup();
        }
        line(bytes + close);
    }

    std::string timeValue(size_t n) {
        static const std::string full = "2011-09-03T08:59:26.4810513Z+01:00-0123456789abcdef";
        return full.substr(0, std::min(n, full.size())) +
               std::string(n > full.size() ? n - full.size() : 0, '9');
    }

    void header() {
        if (!wellFormed_ && chance(0.1)) {
            out_ += "<gpx>"; // the first line is a waypoint's
            return;
        }
        if (chance(0.8)) {
            line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        }
        if (chance(0.1)) {
            section(); // before the root element
        }
        if (chance(0.5)) {
            line("<gpx version=\"1.0\" creator=\"test\" "
                 "xmlns=\"http://www.topografix.com/GPX/1/0\">");
        } else {
            line("<gpx");
            line("  version=\"1.0\"");
            line("  creator=\"test\">");
        }
        line("<name>" + text(below(40)) + "</name>");
        if (chance(0.2)) {
            section("desc");
        }
        // A time that is never closed is no XML.
        static const size_t wellFormedTimes[] = {0, 1, 2, 4, 5};
        switch (wellFormed_ ? wellFormedTimes[below(5)] : below(7)) {
        case 0: // no time element
            break;
        case 1: // a value of any length, closed
        case 2:
            line("<time>" + timeValue(below(40)) + "</time>");
            break;
        case 3: // never closed
            line("<time>" + timeValue(below(40)));
            break;
        case 4: // the value on the next line
            line("<time>");
            line(timeValue(below(30)) + "</time>");
            break;
        case 5: // two of them
            line("<time>" + timeValue(below(30)) + "</time><time>" + timeValue(below(30)) +
                 "</time>");
            break;
        case 6: // at the very end of the header, few bytes after it
            line("<bounds/>");
            out_ += "<time>" + timeValue(below(6)) + end();
            return;
        }
        if (chance(0.5)) {
            line("<desc>" + text(below(200)) + "</desc>");
        }
        if (chance(0.15)) {
            section(); // the last of the header
        }
    }

    std::string wptStart() {
        static const char* const starts[] = {
            "<wpt lat=\"49.1\" lon=\"16.6\">", "<wpt lon=\"16.6\" lat=\"49.1\">",
            "<wpt\tlat=\"49.1\" lon=\"16.6\">", "<wpt xmlns=\"x\" lat=\"1\" lon=\"2\">",
            "<wpt  lat=\"1\" lon=\"2\">"};
        return starts[below(5)];
    }

    void waypoint() {
        ++made_.waypoints;
        switch (below(7)) {
        case 6: // empty, as GPSBabel writes one without a name
            lastLine(chance(0.5) ? "<wpt lat=\"49.1\" lon=\"16.6\"/>"
                                 : "<wpt lat=\"1\" lon=\"2\" />");
            return;
        case 0: // on one line
            lastLine(wptStart() + "<name>" + text(below(30)) + "</name></wpt>" + afterEnd());
            return;
        case 1: // the start tag alone, attributes on the next line
            line("<wpt");
            line("  lat=\"1\" lon=\"2\">");
            break;
        default:
            line(wptStart());
        }
        line("<name>" + text(below(20)) + "</name>");
        if (longLines_ && chance(0.1)) {
            line("<desc>" + text(readBlock + below(2 * readBlock)) + "</desc>");
        } else if (chance(0.5)) {
            line("<desc>" + text(below(400)) + "</desc>");
        }
        if (!wellFormed_ && chance(0.05)) {
            line("<cmt>ab" + std::string(1, '\0') + "</wpt></cmt>"); // after a NUL: no end
        }
        switch (below(12)) {
        case 0: // a comment over lines, with tags in it
            line("<!-- " + text(below(20)) + " </wpt>");
            line("<wpt lat=\"1\" lon=\"2\"> </trkpt><trkpt lat=\"1\"/> " + text(below(20)));
            line("-->");
            break;
        case 1: // a CDATA section with tags in it
            line("<desc><![CDATA[<b>" + text(below(30)) + "</wpt><rte> ]] ]]></desc>");
            break;
        case 2: // what closes a comment, right after what opens it
            line("<cmt><!--></wpt>--></cmt>");
            break;
        case 3:
            section("cmt");
            break;
        default:
            break;
        }
        if (chance(0.1)) {
            out_ += "</wpt>" + wptStart() + end(); // an end and a start on one line
            ++made_.waypoints;
            line("<name>x</name>");
        }
        lastLine("</wpt>" + afterEnd());
    }

    // What stands in a track or route before its points: a name or none,
    // a type, extensions.
    void partHead() {
        if (chance(0.8)) {
            line("<name>" + text(below(20)) + "</name>");
        }
        if (chance(0.3)) {
            line("<type>" + text(below(8)) + "</type>");
        }
        if (chance(0.3)) {
            line("<extensions><color xmlns=\"urn:x\">" + text(below(8)) + "</color></extensions>");
        }
        // Not long: a track or route with more than 64 KiB before its first
        // point is not cut.
        if (chance(0.15)) {
            section("desc", false);
        }
    }

    // What a point holds now and then: a CDATA section full of tags.
    std::string inPoint() { return chance(0.05) ? "<cmt><![CDATA[" + tagSoup() + "]]></cmt>" : ""; }

    // A route or track point: now and then several on a line.
    void point(const std::string& text) {
        if (chance(joined_)) {
            out_ += text;
        } else {
            line(text);
        }
    }

    void route() {
        line(chance(0.5) ? "<rte>" : "<rte xmlns=\"x\">");
        partHead();
        const size_t points = below(chance(0.3) ? 120 : 30);
        ++made_.routes;
        made_.routePoints += static_cast<int64_t>(points);
        routeSizes_.push_back(static_cast<int64_t>(points));
        for (size_t i = 0; i < points; ++i) {
            if (chance(0.02)) {
                section();
            }
            if (chance(0.2)) {
                point("<rtept lat=\"49." + std::to_string(i) + "\" lon=\"16.6\"/>");
                continue;
            }
            point("<rtept lat=\"49.1\" lon=\"16.6\"><name>" + std::to_string(i) + text(below(20)) +
                  "</name>" + inPoint() + "</rtept>");
        }
        lastLine("</rte>" + afterEnd());
    }

    void track() {
        line("<trk>");
        partHead();
        const size_t segments = 1 + below(3);
        ++made_.tracks;
        trackSizes_.push_back(0);
        for (size_t k = 0; k < segments; ++k) {
            if (k > 0 && chance(0.1)) {
                section();
            }
            line("<trkseg>");
            const size_t points = below(longLines_ ? 2000 : 60);
            made_.trackPoints += static_cast<int64_t>(points);
            trackSizes_.back() += static_cast<int64_t>(points);
            for (size_t i = 0; i < points; ++i) {
                const std::string at = std::to_string(k) + "." + std::to_string(i);
                if (chance(0.02)) {
                    section();
                }
                switch (below(8)) {
                case 0: // empty, as MapSource writes them
                    point("<trkpt lat=\"" + at + "\" lon=\"16.6\"/>");
                    break;
                case 1: // its start tag over two lines
                    line("<trkpt");
                    point("  lat=\"" + at + "\" lon=\"16.6\"></trkpt>");
                    break;
                default:
                    point("<trkpt lat=\"49.1\" lon=\"16.6\"><ele>" + at + "</ele>" + inPoint() +
                          "</trkpt>");
                }
            }
            line("</trkseg>");
        }
        lastLine("</trk>" + afterEnd());
    }

    // Waypoints first, then routes and tracks, as most programs write them.
    void elements() {
        const size_t count = 1 + below(40);
        const size_t routesFrom = chance(0.3) ? below(count) : count;
        for (size_t i = 0; i < count; ++i) {
            if (chance(0.1)) {
                section();
            }
            if (i < routesFrom) {
                waypoint();
            } else if (chance(0.5)) {
                route();
            } else {
                track();
            }
        }
    }

    // A line whose end puts a CR on the last byte of the first read block,
    // its LF (or CR LF) on the first bytes of the next.
    void acrossBlocks() {
        const size_t crAt = readBlock - 1 - (chance(0.5) ? 0 : 1);
        if (out_.size() + 6 > crAt) {
            return;
        }
        const std::string lineEnd =
            crAt == readBlock - 1 ? (chance(0.5) ? "\r\n" : "\r\r\n") : "\r\r\n";
        const size_t fill = crAt - out_.size();
        out_ += fill >= 13 ? "<desc>" + std::string(fill - 13, 'y') + "</desc>"
                           : std::string(fill, 'y');
        out_ += lineEnd;
    }

    void gpx() {
        header();
        if (chance(0.15)) {
            while (out_.size() < readBlock - 2000) {
                waypoint();
            }
            acrossBlocks();
        }
        elements();
        if (chance(0.3)) {
            line("");
        }
        if (chance(0.2)) {
            out_ += "  ";
        }
        out_ += "</gpx>"; // right after the last element at times (GPS TrackMaker)
        if (chance(0.7)) {
            out_ += end();
        }
        if (chance(0.1)) {
            out_ += end() + "  " + end();
        }
    }

    // Pieces of tags, line ends and NUL bytes in any order.
    void noise() {
        static const char* const bits[] = {
            "<wpt ", "<wpt",      "</wpt>", "<time>",     "</time>", "\r",     "\n",
            "\r\n",  "\t",        "x",      "2024-03-07", "<gpx>",   "</gpx>", "abcdefghij",
            "<trk>", "</trk>",    "<rte ",  "</rte>",     " ",       "<trkpt", "<!--",
            "-->",   "<![CDATA[", "]]>",    "<!"};
        const size_t n = 1000 + below(6000);
        // A GPX document by its first element, whatever follows.
        out_ = "<gpx>";
        while (out_.size() < n) {
            const size_t pick = below(std::size(bits) + 1);
            if (pick == std::size(bits)) {
                out_ += '\0';
            } else {
                out_ += bits[pick];
            }
        }
    }

public:
    // Limits beyond the size: one at least, and now and then no size.
    SplitLimits limits(size_t inputSize) {
        SplitLimits limits;
        limits.bytes = chance(0.4) ? 0 : int64_t{limitKiB(inputSize)} * 1024;
        while (limits.elements == 0 && limits.trackPoints == 0 && limits.routePoints == 0) {
            limits.elements = chance(0.5) ? static_cast<int64_t>(1 + below(6)) : 0;
            limits.trackPoints = chance(0.5) ? static_cast<int64_t>(1 + below(40)) : 0;
            limits.routePoints = chance(0.5) ? static_cast<int64_t>(2 + below(40)) : 0;
        }
        return limits;
    }

private:
    std::mt19937_64 rng_;
    bool wellFormed_;
    std::string out_;
    ElementCounts made_;
    std::vector<int64_t> routeSizes_;
    std::vector<int64_t> trackSizes_;
    size_t style_ = 0;
    bool longLines_ = false;
    bool longSection_ = false;
    double joined_ = 0.0;
    bool flat_ = false;
};

// The summary at the end of a run's log against what the input holds: a line
// for each of the pieces, the totals `total`, the tracks and routes cut (where
// their points are limited) `tracks` and `routes`, the point columns where
// the totals have points of their kind. A run that made no piece logs none.
// Returns "" or what differs.
std::string summaryDiffers(const std::vector<std::string>& log, size_t pieces,
                           const ElementCounts& total, const std::optional<CutsAtLimit>& tracks,
                           const std::optional<CutsAtLimit>& routes) {
    const Summary summary = readSummary(log);
    if (pieces == 0) {
        return summary.error.empty() ? "a summary without pieces" : "";
    }
    std::ostringstream differs;
    if (!summary.error.empty()) {
        differs << summary.error;
    } else if (summary.pieces.size() != pieces) {
        differs << summary.pieces.size() << " lines for " << pieces << " pieces";
    } else if (const SummaryLine& line = summary.total; line.counts != total) {
        differs << "totals " << line.counts << ", made " << total;
    } else if (line.routePointColumn != (total.routePoints > 0) ||
               line.trackPointColumn != (total.trackPoints > 0)) {
        differs << "point columns " << line.routePointColumn << line.trackPointColumn;
    } else {
        const CutsAtLimit none{-1, -1};
        const CutsAtLimit& cutTracks = tracks ? *tracks : none;
        const CutsAtLimit& cutRoutes = routes ? *routes : none;
        if (line.cutTracks != cutTracks.cut || line.trackParts != cutTracks.parts ||
            line.cutRoutes != cutRoutes.cut || line.routeParts != cutRoutes.parts) {
            differs << "cut tracks " << line.cutTracks << " (" << line.trackParts << "), routes "
                    << line.cutRoutes << " (" << line.routeParts << "); expected " << cutTracks.cut
                    << " (" << cutTracks.parts << "), " << cutRoutes.cut << " (" << cutRoutes.parts
                    << ")";
        }
    }
    return differs.str();
}

class SplitPropertyTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(SplitPropertyTest, PiecesGiveBackTheInputLinesCutAtWaypointEnds) {
    const uint64_t firstSeed = envNumber("DORTELGPX_PROPERTY_SEED", defaultSeed);
    const uint64_t cases = envNumber("DORTELGPX_PROPERTY_CASES", defaultCases);
    for (uint64_t i = 0; i < cases; ++i) {
        const uint64_t seed = firstSeed + i;
        InputMaker maker(seed);
        const std::string input = maker.make();
        const int kib = maker.limitKiB(input.size());
        const std::string fault = splitAndCheck(dir.path(), input, kib);
        ASSERT_EQ(fault, "") << "case seed " << seed
                             << " (repeat it with DORTELGPX_PROPERTY_SEED=" << seed
                             << " DORTELGPX_PROPERTY_CASES=1), " << input.size() << " bytes, limit "
                             << kib << " KiB, input " << shown(input, 300);
    }
}

TEST_F(SplitPropertyTest, WellFormedInputsGiveWellFormedPiecesHoldingItsElements) {
    const uint64_t firstSeed = envNumber("DORTELGPX_PROPERTY_SEED", defaultSeed);
    const uint64_t cases = envNumber("DORTELGPX_PROPERTY_CASES", defaultCases) / 3;
    for (uint64_t i = 0; i < cases; ++i) {
        const uint64_t seed = firstSeed + i;
        InputMaker maker(seed, true);
        const std::string input = maker.make();
        ASSERT_TRUE(wellFormed(input)) << "seed " << seed << ": " << shown(input, 300);
        const int kib = maker.limitKiB(input.size());
        const std::string file = dir.file("in.gpx");
        writeFile(file, input);
        RecordingReport report;
        ASSERT_NO_THROW(splitFile({file, std::to_string(kib), fixedClock}, report));
        const std::vector<std::string> pieces = listPieces(file);
        removePieces(file);
        const std::string repeat =
            "case seed " + std::to_string(seed) +
            " (repeat it with DORTELGPX_PROPERTY_SEED=" + std::to_string(seed) +
            " DORTELGPX_PROPERTY_CASES=3), limit " + std::to_string(kib) + " KiB, input " +
            shown(input, 300);
        ASSERT_EQ(checkPieces(input, int64_t{kib} * 1024, fixedStamp, pieces), "") << repeat;
        ASSERT_EQ(checkGuarantee(input, pieces), "") << repeat;
        ASSERT_EQ(
            summaryDiffers(report.lines, pieces.size(), maker.made(), std::nullopt, std::nullopt),
            "")
            << repeat;
    }
}

std::string limitsShown(const SplitLimits& limits) {
    return "size " + std::to_string(limits.bytes) + " B, count " + std::to_string(limits.elements) +
           ", track points " + std::to_string(limits.trackPoints) + ", route points " +
           std::to_string(limits.routePoints);
}

TEST_F(SplitPropertyTest, CountsAndPointLimitsCutPiecesAndPartsByTheirRules) {
    const uint64_t firstSeed = envNumber("DORTELGPX_PROPERTY_SEED", defaultSeed);
    // Every piece is flushed to the disk, and with counts there are many.
    const uint64_t cases = envNumber("DORTELGPX_PROPERTY_CASES", defaultCases) / 2;
    for (uint64_t i = 0; i < cases; ++i) {
        const uint64_t seed = firstSeed + i;
        InputMaker maker(seed);
        const std::string input = maker.make();
        const SplitLimits limits = maker.limits(input.size());
        const std::string fault = splitAndCheck(dir.path(), input, limits);
        ASSERT_EQ(fault, "") << "case seed " << seed
                             << " (repeat it with DORTELGPX_PROPERTY_SEED=" << seed
                             << " DORTELGPX_PROPERTY_CASES=2), " << input.size() << " bytes, "
                             << limitsShown(limits) << ", input " << shown(input, 300);
    }
}

TEST_F(SplitPropertyTest, WellFormedInputsKeepEveryPointWithinTheLimits) {
    const uint64_t firstSeed = envNumber("DORTELGPX_PROPERTY_SEED", defaultSeed);
    const uint64_t cases = envNumber("DORTELGPX_PROPERTY_CASES", defaultCases) / 6;
    for (uint64_t i = 0; i < cases; ++i) {
        const uint64_t seed = firstSeed + i;
        InputMaker maker(seed, true);
        const std::string input = maker.make();
        const SplitLimits limits = maker.limits(input.size());
        const std::string file = dir.file("in.gpx");
        writeFile(file, input);
        RecordingReport report;
        SplitRequest request{file, std::to_string(limits.bytes / 1024), fixedClock};
        request.elementLimit = limits.elements;
        request.trackPointLimit = limits.trackPoints;
        request.routePointLimit = limits.routePoints;
        ASSERT_NO_THROW(splitFile(request, report));
        const std::vector<std::string> pieces = listPieces(file);
        removePieces(file);
        const std::string repeat =
            "case seed " + std::to_string(seed) +
            " (repeat it with DORTELGPX_PROPERTY_SEED=" + std::to_string(seed) +
            " DORTELGPX_PROPERTY_CASES=6), " + limitsShown(limits) + ", input " + shown(input, 300);
        ASSERT_EQ(checkPieces(input, limits, fixedStamp, pieces), "") << repeat;
        ASSERT_EQ(checkLimitsGuarantee(input, limits, pieces), "") << repeat;
        // Each later part of a track is a track of its own; of a route, a
        // route that repeats a point.
        const CutsAtLimit tracks = cutsAtLimit(maker.trackSizes(), limits.trackPoints, false);
        const CutsAtLimit routes = cutsAtLimit(maker.routeSizes(), limits.routePoints, true);
        ElementCounts total = maker.made();
        total.tracks += tracks.later();
        total.routes += routes.later();
        total.routePoints += routes.later();
        ASSERT_EQ(summaryDiffers(report.lines, pieces.size(), total,
                                 limits.trackPoints > 0 ? std::optional(tracks) : std::nullopt,
                                 limits.routePoints > 0 ? std::optional(routes) : std::nullopt),
                  "")
            << repeat;
    }
}

// The oracle itself must see the faults it is there to catch, or a passing
// run above means nothing.
TEST(SplitPropertyOracleTest, SeesLostInventedAndMisplacedBytes) {
    const std::string stamp = fixedStamp;
    std::string input = "<gpx>\r\n<time>2020</time>\r\n";
    for (int i = 0; i < 12; ++i) {
        input += "<wpt lat=\"1\" lon=\"2\">\r\n<name>" + std::string(200, 'a' + i) +
                 "</name>\r\n</wpt>\r\n";
    }
    input += "</gpx>";
    const std::vector<std::string> lines = inputLines(input);
    // Pieces of 1 KiB, built by hand from the lines: a piece changes after the
    // "</wpt>" line that brings it to 1024 counted bytes.
    const std::string header = "<gpx>\r\n<time>" + stamp + "</time>";
    std::vector<std::string> good(1);
    int64_t counted = 0;
    for (const auto& line : lines) {
        good.back() += line + "\r\n";
        counted += static_cast<int64_t>(line.size()) + 2;
        if (counted >= 1024 && line == "</wpt>") {
            good.back() += "\r\n</gpx>\r\n";
            good.push_back(header + "\r\n");
            counted = 0;
        }
    }
    ASSERT_GT(good.size(), 2u);
    EXPECT_EQ(checkPieces(input, 1024, stamp, good), "");

    auto lost = good;
    lost[1].erase(lost[1].find("<name>"), 1);
    auto invented = good;
    invented.back().insert(invented.back().size() - 2, "x");
    auto unrefreshed = good;
    unrefreshed[1].replace(unrefreshed[1].find(stamp), stamp.size(), "2020");
    auto merged = good;
    merged[0].erase(merged[0].size() - 10);
    merged[0] += merged[1].substr(header.size() + 2);
    merged.erase(merged.begin() + 1);
    auto lastPieceMissing = good;
    lastPieceMissing.pop_back();
    const std::pair<const char*, const std::vector<std::string>*> faults[] = {
        {"lost", &lost},
        {"invented", &invented},
        {"unrefreshed", &unrefreshed},
        {"merged", &merged},
        {"last piece missing", &lastPieceMissing}};
    for (const auto& [name, bad] : faults) {
        EXPECT_NE(checkPieces(input, 1024, stamp, *bad), "") << name;
    }
    EXPECT_NE(checkPieces(input, static_cast<int64_t>(input.size()), stamp, good), "");
    EXPECT_EQ(checkPieces(input, static_cast<int64_t>(input.size()), stamp, {}), "");
}

TEST(SplitPropertyOracleTest, LinesAndHeaderRefreshFollowTheirRules) {
    EXPECT_EQ(inputLines("a\r\nb\nc\rd\r\r\ne"),
              (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(inputLines("a\n\n"), (std::vector<std::string>{"a", ""}));
    const std::string stamp = fixedStamp;
    EXPECT_EQ(refreshedHeader("<time>2024-03-07T09:05:01Z</time>", stamp),
              "<time>" + stamp + "</time>");
    EXPECT_EQ(refreshedHeader("<time>2011-09-03T08:59:26.4810513Z</time>", stamp),
              "<time>" + stamp + "</time>");
    EXPECT_EQ(refreshedHeader("<gpx><time>2011", stamp), "<gpx><time>" + stamp.substr(0, 4));
    EXPECT_EQ(refreshedHeader("<gpx><time>201", stamp), "<gpx><time>202");
    EXPECT_EQ(refreshedHeader("<gpx><time>20", stamp), "<gpx><time>20");
}

} // namespace
