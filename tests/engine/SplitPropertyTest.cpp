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
#include "support/ZoneSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <regex>
#include <sstream>

namespace {

constexpr size_t readBlock = 65536;
constexpr uint64_t defaultSeed = 20240307;
constexpr int defaultCases = 3000;

uint64_t envNumber(const char* name, uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

// Tracks whose points have times, for the rules that cut tracks by them.
// What the engine is known to cut otherwise than those rules is made only
// where asked (see EngineKnownToDifferOnTimedTracks below): tags of points,
// segments and tracks in comments and CDATA sections inside a track, a
// point's "<time>" in a comment before its own, a time's value broken by a
// line end, and an empty segment after the first.
struct Timing {
    bool on = false;
    bool knownDifferences = false;
};

constexpr GpxInstant ticksPerDay = 86400 * ticksPerSecond;

// The date of a day counted as DaysFromCivil counts (Howard Hinnant's
// civil_from_days).
void civilFromDays(int64_t days, int& year, int& month, int& day) {
    const int64_t z = days - DaysFromCivil(1970, 1, 1) + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Builds one GPX-like input from a seed: line ends of every style, headers
// with and without a time element, waypoints, routes and tracks on one line
// or many, several of them on a line or the whole file on one, NUL bytes,
// lines longer than a read block, CR LF pairs across a block boundary, and
// comments and CDATA sections full of their tags (on one line or several,
// now and then longer than a read block) in the header, between them and in
// them. A well-formed one is a GPX document: its text holds no markup and no
// NUL, and it holds what made() says.
//
// With timing, more of its elements are tracks, and their points have times
// (see timedPoint), with no NUL in the input: what follows a NUL on its line
// is not searched for tags, which the rules leave open for a point's time.
class InputMaker {
public:
    InputMaker(uint64_t seed, bool wellFormed = false, Timing timing = {})
        : rng_(seed), wellFormed_(wellFormed), timing_(timing) {}

    std::string make() {
        if (timing_.on) {
            chooseTimes();
        }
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
        if (!wellFormed_ && !timing_.on && chance(0.08)) {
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
    // With timing: the rules the tracks are made for, and the system's time
    // zone (TZ) to split them under.
    const TrackTimes& times() const { return times_; }
    const std::string& zone() const { return zone_; }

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
                s += timing_.on ? 'n' : '\0';
            } else if (pick == 1) {
                s += "\xc5\xbe"; // a UTF-8 letter
            } else if (pick == 2) {
                const auto c = static_cast<char>(below(256)); // any byte, line ends included
                s += timing_.on && c == '\0' ? 'n' : c;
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
        if (!wellFormed_ && !timing_.on && chance(0.05)) {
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
        if (timing_.on) {
            timedTrack();
            return;
        }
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

    // Letters, digits and blanks: text that no rule reads anything in.
    std::string plain(size_t n) {
        static const std::string letters = "abcdefghijklmnopqrstuvwxyz 0123456789";
        std::string s;
        while (s.size() < n) {
            s += letters[below(letters.size())];
        }
        return s;
    }

    // The rules, the zone and the first instant of an input's tracks: the
    // days mostly, in one of a few systems' zones or at a fixed offset, a
    // gap now and then; the tracks begin, mostly, hours before a change of
    // the zone's summer time, else before a year's end, a leap day or a
    // summer night.
    void chooseTimes() {
        static const char* const zones[] = {"Europe/Prague", "America/New_York",
                                            "Australia/Lord_Howe", "Asia/Kolkata", "UTC"};
        // Summer time begins and ends in Prague on 2024-03-31T01:00Z and
        // 2024-10-27T01:00Z, in New York on 2024-03-10T07:00Z and
        // 2024-11-03T06:00Z, on Lord Howe Island (by half an hour) on
        // 2024-10-05T15:30Z and ends on 2024-04-06T15:00Z.
        static const char* const nights[] = {
            "2024-03-30T16:00:00Z", "2024-10-26T16:00:00Z", "2024-03-09T22:00:00Z",
            "2024-11-02T21:00:00Z", "2024-04-06T04:00:00Z", "2024-10-05T04:00:00Z",
            "2023-12-31T10:00:00Z", "2024-02-28T12:00:00Z", "2024-06-01T00:00:00Z"};
        static const int offsets[] = {0, 60, 120, -300, 330, 345, 840, -720, -570};
        static const int64_t gaps[] = {1, 5, 30, 60, 240};
        const size_t zone = below(std::size(zones));
        zone_ = zones[zone];
        times_ = {};
        times_.days = chance(0.75);
        times_.gapMinutes = !times_.days || chance(0.4) ? gaps[below(std::size(gaps))] : 0;
        if (chance(0.4)) {
            times_.zoneMinutes = offsets[below(std::size(offsets))];
        }
        const size_t night =
            zone < 3 && chance(0.6) ? 2 * zone + below(2) : below(std::size(nights));
        clock_ = *ParseGpxTime(nights[night]) +
                 static_cast<GpxInstant>(below(12 * 3600)) * ticksPerSecond;
    }

    int64_t seconds(size_t n) { return static_cast<int64_t>(n) * ticksPerSecond; }

    // The next point's time: mostly seconds or minutes on, now and then a
    // pause, exactly the gap or just past it, the same time, a fraction of a
    // second, or a step back, short or over a night.
    void advance() {
        const int64_t gap = times_.gapMinutes * 60 * ticksPerSecond;
        const size_t pick = below(100);
        if (pick < 75) {
            clock_ += seconds(1 + below(stepScale_));
        } else if (pick < 79) {
            clock_ += seconds(60 + below(30 * 3600));
        } else if (pick < 83 && gap > 0) {
            clock_ += gap;
        } else if (pick < 87 && gap > 0) {
            clock_ += gap + (chance(0.5) ? 1 : ticksPerSecond);
        } else if (pick < 90) {
            // the same time
        } else if (pick < 96) {
            clock_ -= seconds(1 + below(900));
        } else if (pick < 97) {
            clock_ -= seconds(1 + below(40 * 3600));
        } else {
            clock_ += static_cast<int64_t>(below(10 * ticksPerSecond));
        }
    }

    // The text of an instant: at UTC ("Z"), without a zone, or at an
    // offset, which says nothing of its day; with its fraction of a second
    // where it has one; blanks around it now and then.
    std::string timeText(GpxInstant time) {
        static const int offsets[] = {0, 120, -300, 345, -570, 840, -720};
        const size_t style = below(10);
        const int offset = style < 4 ? offsets[below(std::size(offsets))] : 0;
        const GpxInstant local = time + int64_t{offset} * 60 * ticksPerSecond;
        int year = 0;
        int month = 0;
        int day = 0;
        civilFromDays(local / ticksPerDay, year, month, day);
        const int64_t inDay = local % ticksPerDay;
        const auto second = static_cast<int>(inDay / ticksPerSecond);
        const auto fraction = static_cast<int>(inDay % ticksPerSecond);
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                      second / 3600, second / 60 % 60, second % 60);
        std::string value = text;
        if (fraction % 10000 == 0 && (fraction > 0 || chance(0.1))) {
            std::snprintf(text, sizeof text, ".%03d", fraction / 10000);
            value += text;
        } else if (fraction > 0) {
            std::snprintf(text, sizeof text, ".%07d", fraction);
            value += text;
        }
        if (style < 4) {
            std::snprintf(text, sizeof text, "%c%02d:%02d", offset < 0 ? '-' : '+',
                          std::abs(offset) / 60, std::abs(offset) % 60);
            value += text;
        } else if (style < 9) {
            value += "Z";
        }
        return chance(0.05) ? " " + value + "\t" : value;
    }

    // What no point's time is read from.
    std::string badTime() {
        static const char* const bad[] = {"",
                                          "yesterday",
                                          "2024-02-30T10:00:00Z",
                                          "2024-06-01 10:00:00Z",
                                          "2024-06-01T24:00:00Z",
                                          "2024-06-01T10:00Z",
                                          "2024-06-01T10:00:00.Z",
                                          "2024-06-01T10:00:00+15:00",
                                          "2024-06-01T10:00:00.12345678Z",
                                          "2024-06-01T10:00:00ZZ"};
        return bad[below(std::size(bad))];
    }

    // A point's time elements: mostly one that reads, now and then none, one
    // that does not read, two (the first counts), the value on a line of its
    // own; and where asked, a value broken by a line end or another time in
    // a comment before it.
    std::string timeElement() {
        const std::string value = timeText(clock_);
        const size_t pick = below(100);
        if (pick < 8) {
            return "";
        }
        if (pick < 14) {
            return "<time>" + badTime() + "</time>";
        }
        if (pick < 17) {
            return "<time>" + badTime() + "</time><time>" + value + "</time>";
        }
        if (pick < 20) {
            return "<time>" + value + "</time><time>" + timeText(clock_ + 2 * ticksPerDay) +
                   "</time>";
        }
        if (pick < 24) {
            return "<time>" + end() + "  " + value + end() + "</time>";
        }
        if (timing_.knownDifferences && pick < 28) {
            return "<time>" + value.substr(0, 14) + end() + value.substr(14) + "</time>";
        }
        if (timing_.knownDifferences && pick < 32) {
            return "<!-- <time>" + timeText(clock_ + ticksPerDay) + "</time> --><time>" + value +
                   "</time>";
        }
        return "<time>" + value + "</time>";
    }

    // A comment or CDATA section of plain text, or full of tags where the
    // tags in them are asked for.
    std::string sectionInPoint() {
        const std::string inside = timing_.knownDifferences ? tagSoup() : plain(below(20));
        return chance(0.5) ? "<cmt><![CDATA[" + inside + "]]></cmt>" : "<!-- " + inside + " -->";
    }

    // A comment between a track's points, now and then (where it may be long,
    // one in an input at most) longer than what is held back for a time.
    void sectionInTrack() {
        if (timing_.knownDifferences) {
            section(nullptr, false);
            return;
        }
        std::string bytes = "<!-- " + plain(below(30));
        for (size_t lines = chance(0.3) ? 1 + below(3) : 0; lines > 0; --lines) {
            line(bytes);
            bytes = plain(below(30));
        }
        if (!wellFormed_ && longLines_ && !longSection_ && chance(0.3)) {
            longSection_ = true;
            bytes += plain(70000 + below(readBlock));
        }
        line(bytes + " -->");
    }

    // A track's point with its time, as the next instant: on one line or
    // several, its start tag over two, the time first or after the
    // elevation, a comment or CDATA section in it now and then; an empty one
    // now and then.
    void timedPoint(const std::string& at) {
        advance();
        const std::string attributes = "lat=\"" + at + "\" lon=\"16.6\"";
        if (chance(0.06)) {
            point("<trkpt " + attributes + (chance(0.5) ? "/>" : " />"));
            return;
        }
        const std::string time = timeElement();
        const std::string ele = "<ele>" + at + "</ele>";
        const std::string extra = chance(0.05) ? sectionInPoint() : "";
        switch (below(8)) {
        case 0:
            line("<trkpt");
            point("  " + attributes + ">" + ele + time + "</trkpt>");
            break;
        case 1:
            line("<trkpt " + attributes + ">");
            line(ele + extra);
            if (!time.empty()) {
                line(time);
            }
            point("</trkpt>");
            break;
        case 2:
            point("<trkpt " + attributes + ">" + time + ele + extra +
                  "<extensions><speed>1.5</speed></extensions></trkpt>");
            break;
        default:
            point("<trkpt " + attributes + ">" + extra + ele + time + "</trkpt>");
        }
    }

    // A track of timed points in up to three segments (the first empty now
    // and then, a later one only with the known differences), each track
    // with its own pace, now and then days after the last.
    void timedTrack() {
        line("<trk>");
        partHead();
        ++made_.tracks;
        trackSizes_.push_back(0);
        // Mostly within the gap: a pause makes a part.
        static const size_t paces[] = {20, 300, 1800, 5400};
        stepScale_ = paces[below(std::size(paces))];
        if (times_.gapMinutes > 0) {
            stepScale_ = std::min(stepScale_, static_cast<size_t>(times_.gapMinutes) * 60);
        }
        if (chance(0.2)) {
            clock_ += seconds(1 + below(3 * 86400));
        }
        const size_t segments = 1 + below(3);
        for (size_t k = 0; k < segments; ++k) {
            if (k > 0 && chance(0.1)) {
                sectionInTrack();
            }
            line("<trkseg>");
            const size_t points =
                (k > 0 && !timing_.knownDifferences ? 1 : 0) + below(longLines_ ? 150 : 40);
            made_.trackPoints += static_cast<int64_t>(points);
            trackSizes_.back() += static_cast<int64_t>(points);
            for (size_t i = 0; i < points; ++i) {
                if (chance(0.02)) {
                    sectionInTrack();
                }
                timedPoint(std::to_string(k) + "." + std::to_string(i));
            }
            line("</trkseg>");
        }
        lastLine("</trk>" + afterEnd());
    }

    // Waypoints first, then routes and tracks, as most programs write them.
    void elements() {
        const size_t count = 1 + below(timing_.on ? 12 : 40);
        const size_t routesFrom = chance(timing_.on ? 0.9 : 0.3) ? below(count) : count;
        for (size_t i = 0; i < count; ++i) {
            if (chance(0.1)) {
                section();
            }
            if (i < routesFrom) {
                waypoint();
            } else if (chance(timing_.on ? 0.25 : 0.5)) {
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

    // With timing: the limits beyond the size (none needed) and the time
    // rules the input was made for. The sizes and counts grow with the input,
    // as the times make pieces enough (and each is flushed to the disk).
    SplitLimits timedLimits(size_t inputSize) {
        SplitLimits limits;
        limits.bytes = chance(0.4) ? 0 : int64_t{limitKiB(inputSize / 4)} * 4096;
        limits.elements = chance(0.3) ? static_cast<int64_t>(1 + below(8) + inputSize / 8192) : 0;
        limits.trackPoints = chance(0.3) ? static_cast<int64_t>(1 + below(40)) : 0;
        limits.routePoints = chance(0.2) ? static_cast<int64_t>(2 + below(40)) : 0;
        limits.times = times_;
        return limits;
    }

private:
    std::mt19937_64 rng_;
    bool wellFormed_;
    Timing timing_;
    TrackTimes times_;
    std::string zone_;
    // The next point's time, and how far apart points mostly are in the
    // track, in seconds.
    GpxInstant clock_ = 0;
    size_t stepScale_ = 60;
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
    std::string shown = "size " + std::to_string(limits.bytes) + " B, count " +
                        std::to_string(limits.elements) + ", track points " +
                        std::to_string(limits.trackPoints) + ", route points " +
                        std::to_string(limits.routePoints);
    if (limits.times.days) {
        shown += limits.times.zoneMinutes
                     ? ", days at " + std::to_string(*limits.times.zoneMinutes) + " min from UTC"
                     : ", days in the local time";
    }
    if (limits.times.gapMinutes > 0) {
        shown += ", gap " + std::to_string(limits.times.gapMinutes) + " min";
    }
    return shown;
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
        ASSERT_NO_THROW(splitFile(requestFor(file, limits), report));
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

// Inputs whose tracks have times, split by the time rules under the zone
// they were made for, with counts, point limits and sizes or none, against
// the reference. Their inputs have no NUL byte; see Timing for what else
// they leave out.
void splitTimedTracksAsTheReference(const std::string& folder, Timing timing, uint64_t cases) {
    const uint64_t firstSeed = envNumber("DORTELGPX_PROPERTY_SEED", defaultSeed);
    uint64_t cutByTimes = 0;
    for (uint64_t i = 0; i < cases; ++i) {
        const uint64_t seed = firstSeed + i;
        InputMaker maker(seed, false, timing);
        const std::string input = maker.make();
        const SplitLimits limits = maker.timedLimits(input.size());
        const ZoneSet zone(maker.zone());
        SplitLimits timeless = limits;
        timeless.times = {};
        cutByTimes += expectedPieces(input, limits, fixedStamp) !=
                      expectedPieces(input, timeless, fixedStamp);
        const std::string fault = splitAndCheck(folder, input, limits);
        ASSERT_EQ(fault, "") << "case seed " << seed
                             << " (repeat it with DORTELGPX_PROPERTY_SEED=" << seed
                             << " DORTELGPX_PROPERTY_CASES=8), " << input.size() << " bytes, "
                             << limitsShown(limits) << ", TZ " << maker.zone() << ", input "
                             << shown(input, 300);
    }
    // The inputs are made to be cut by their times.
    EXPECT_GT(cutByTimes, cases / 3);
}

TEST_F(SplitPropertyTest, TracksAreCutByDaysAndPausesAsTheRulesSay) {
    splitTimedTracksAsTheReference(dir.path(), {true, false},
                                   envNumber("DORTELGPX_PROPERTY_CASES", defaultCases) / 8);
}

TEST_F(SplitPropertyTest, WellFormedTimedTracksKeepEveryPointInPartsByTheirTimes) {
    const uint64_t firstSeed = envNumber("DORTELGPX_PROPERTY_SEED", defaultSeed);
    const uint64_t cases = envNumber("DORTELGPX_PROPERTY_CASES", defaultCases) / 15;
    int64_t cutTracks = 0;
    for (uint64_t i = 0; i < cases; ++i) {
        const uint64_t seed = firstSeed + i;
        InputMaker maker(seed, true, {true, false});
        const std::string input = maker.make();
        ASSERT_TRUE(wellFormed(input)) << "seed " << seed << ": " << shown(input, 300);
        const SplitLimits limits = maker.timedLimits(input.size());
        const ZoneSet zone(maker.zone());
        const std::string file = dir.file("in.gpx");
        writeFile(file, input);
        RecordingReport report;
        ASSERT_NO_THROW(splitFile(requestFor(file, limits), report));
        const std::vector<std::string> pieces = listPieces(file);
        removePieces(file);
        const std::string repeat =
            "case seed " + std::to_string(seed) +
            " (repeat it with DORTELGPX_PROPERTY_SEED=" + std::to_string(seed) +
            " DORTELGPX_PROPERTY_CASES=15), " + limitsShown(limits) + ", TZ " + maker.zone() +
            ", input " + shown(input, 300);
        ASSERT_EQ(checkPieces(input, limits, fixedStamp, pieces), "") << repeat;
        ASSERT_EQ(checkLimitsGuarantee(input, limits, pieces), "") << repeat;
        // The parts libxml2's reading of the tracks gives, as the totals'
        // line counts them, and the points without a readable time.
        const TrackPartCounts parts = trackPartCounts(input, limits);
        ASSERT_EQ(parts.parts.size(), maker.trackSizes().size()) << repeat;
        CutsAtLimit tracks;
        for (const int64_t n : parts.parts) {
            tracks.cut += n > 1 ? 1 : 0;
            tracks.parts += n > 1 ? n : 0;
        }
        cutTracks += tracks.cut;
        const CutsAtLimit routes = cutsAtLimit(maker.routeSizes(), limits.routePoints, true);
        ElementCounts total = maker.made();
        total.tracks += tracks.later();
        total.routes += routes.later();
        total.routePoints += routes.later();
        ASSERT_EQ(summaryDiffers(report.lines, pieces.size(), total, tracks,
                                 limits.routePoints > 0 ? std::optional(routes) : std::nullopt),
                  "")
            << repeat;
        const std::string untimed =
            "VAROVÁNÍ: bodů stop bez čitelného času : " + std::to_string(parts.untimedPoints) +
            "; podle času se před nimi stopa nedělí";
        ASSERT_EQ(std::count(report.lines.begin(), report.lines.end(), untimed),
                  !pieces.empty() && parts.untimedPoints > 0 ? 1 : 0)
            << repeat;
    }
    // The inputs are made to be cut by their times.
    EXPECT_GT(cutTracks, static_cast<int64_t>(cases) / 4);
}

// Tracks the engine is known to cut otherwise than the rules: a "<time>" in
// a comment in a point is taken for the point's. The generator of this test
// also makes what the engine has since been mended for (tags in comments and
// CDATA sections among the bytes held for a point's time, a value broken by
// a line end, empty segments between two points a cut falls between), which
// the small tracks below hold. Run with --gtest_also_run_disabled_tests.
TEST_F(SplitPropertyTest, DISABLED_EngineKnownToDifferOnTimedTracks) {
    splitTimedTracksAsTheReference(dir.path(), {true, true},
                                   envNumber("DORTELGPX_PROPERTY_CASES", defaultCases) / 8);
}

// Small tracks and where the time rules cut them, as the points' latitudes
// part by part ("1 2|3").
struct TimedTrackCase {
    const char* what;
    const char* zone; // TZ
    TrackTimes times;
    int64_t trackPoints;
    std::vector<std::string> points; // and "</trkseg><trkseg>" between segments
    const char* parts;
    // The engine is known to cut it otherwise.
    bool engineDiffers = false;
};

std::string pointAt(int latitude, const std::string& time) {
    return "<trkpt lat=\"" + std::to_string(latitude) + "\" lon=\"0\">" +
           (time.empty() ? "" : "<time>" + time + "</time>") + "</trkpt>";
}

std::string trackOf(const std::vector<std::string>& points) {
    std::string gpx = "<gpx>\r\n<trk><name>T</name><trkseg>\r\n";
    for (const std::string& point : points) {
        gpx += point + "\r\n";
    }
    return gpx + "</trkseg></trk>\r\n</gpx>\r\n";
}

// The latitudes of the points of each track part in the pieces.
std::string partsIn(const std::vector<std::string>& pieces) {
    std::string parts;
    const std::regex tag(R"re(<trk>|lat="(\d+)")re");
    for (const std::string& piece : pieces) {
        for (std::sregex_iterator it(piece.begin(), piece.end(), tag), end; it != end; ++it) {
            if ((*it)[0] == "<trk>") {
                parts += parts.empty() ? "" : "|";
            } else {
                parts += (parts.empty() || parts.back() == '|' ? "" : " ") + (*it)[1].str();
            }
        }
    }
    return parts;
}

const std::vector<TimedTrackCase>& timedTrackCases() {
    const TrackTimes daysUtc{true, 0, 0};
    const TrackTimes gap30{false, std::nullopt, 30};
    const TrackTimes gap60{false, std::nullopt, 60};
    static const std::vector<TimedTrackCase> cases = {
        {"a point without a time stays with the part before",
         "UTC",
         daysUtc,
         0,
         {pointAt(1, "2024-06-01T23:50:00Z"), pointAt(2, ""), pointAt(3, "yesterday"),
          pointAt(4, "2024-06-02T00:10:00Z")},
         "1 2 3|4"},
        {"so does an empty one",
         "UTC",
         daysUtc,
         0,
         {pointAt(1, "2024-06-01T23:50:00Z"), "<trkpt lat=\"2\" lon=\"0\"/>",
          pointAt(3, "2024-06-02T00:10:00Z")},
         "1 2|3"},
        {"an empty point past the point limit starts a part",
         "UTC",
         gap60,
         2,
         {pointAt(1, "2024-06-01T10:00:00Z"), pointAt(2, "2024-06-01T10:01:00Z"),
          "<trkpt lat=\"3\" lon=\"0\"/>"},
         "1 2|3"},
        {"exactly the gap does not cut, a tick more does",
         "UTC",
         gap30,
         0,
         {pointAt(1, "2024-06-01T10:00:00Z"), pointAt(2, "2024-06-01T10:30:00Z"),
          pointAt(3, "2024-06-01T11:00:00.0000001Z")},
         "1 2|3"},
        {"a step back cuts as one forward, over a midnight or the gap",
         "UTC",
         {true, 0, 30},
         0,
         {pointAt(1, "2024-06-02T00:10:00Z"), pointAt(2, "2024-06-01T23:50:00Z"),
          pointAt(3, "2024-06-01T23:55:00Z"), pointAt(4, "2024-06-01T23:20:00Z")},
         "1|2 3|4"},
        {"a cut between segments falls after the segment",
         "UTC",
         daysUtc,
         0,
         {pointAt(1, "2024-06-01T23:50:00Z"), "</trkseg><trkseg>",
          pointAt(2, "2024-06-02T00:10:00Z")},
         "1|2"},
        {"empty segments between the two points go into the next part",
         "UTC",
         daysUtc,
         0,
         {pointAt(1, "2024-06-01T10:00:00Z"), "</trkseg><trkseg></trkseg>\r\n<trkseg>",
          pointAt(2, "2024-06-02T10:00:00Z")},
         "1|2"},
        {"the day is the instant's, whatever offset its text has",
         "UTC",
         daysUtc,
         0,
         {pointAt(1, "2024-06-01T23:30:00Z"), pointAt(2, "2024-06-02T01:00:00+02:00"),
          pointAt(3, "2024-06-01T20:10:00-04:00")},
         "1 2|3"},
        {"the first time element counts",
         "UTC",
         daysUtc,
         0,
         {pointAt(1, "2024-06-01T10:00:00Z"),
          "<trkpt lat=\"2\" lon=\"0\"><time>yesterday</time><time>2024-06-02T10:00:00Z</time>"
          "</trkpt>",
          pointAt(3, "2024-06-01T11:00:00Z")},
         "1 2 3"},
        {"summer time begins in Prague: 22:30Z on the 31st is past midnight",
         "Europe/Prague",
         {true, std::nullopt, 0},
         0,
         {pointAt(1, "2024-03-31T21:30:00Z"), pointAt(2, "2024-03-31T22:30:00Z")},
         "1|2"},
        {"at a fixed +01:00 it is not",
         "Europe/Prague",
         {true, 60, 0},
         0,
         {pointAt(1, "2024-03-31T21:30:00Z"), pointAt(2, "2024-03-31T22:30:00Z")},
         "1 2"},
        {"summer time ends in Prague: a day of 25 hours",
         "Europe/Prague",
         {true, std::nullopt, 0},
         0,
         {pointAt(1, "2024-10-26T21:55:00Z"), pointAt(2, "2024-10-26T22:05:00Z"),
          pointAt(3, "2024-10-27T22:55:00Z"), pointAt(4, "2024-10-27T23:05:00Z")},
         "1|2 3|4"},
        {"the point limit counts afresh in each part",
         "UTC",
         gap30,
         2,
         {pointAt(1, "2024-06-01T10:00:00Z"), pointAt(2, "2024-06-01T10:01:00Z"),
          pointAt(3, "2024-06-01T11:00:00Z"), pointAt(4, "2024-06-01T11:01:00Z"),
          pointAt(5, "2024-06-01T11:02:00Z")},
         "1 2|3 4|5"},
        {"past 64 KiB held back no time cuts",
         "UTC",
         daysUtc,
         0,
         {pointAt(1, "2024-06-01T10:00:00Z"), "<!-- " + std::string(70000, 'x') + " -->",
          pointAt(2, "2024-06-02T10:00:00Z"), pointAt(3, "2024-06-03T10:00:00Z")},
         "1 2|3"},
        {"a time in a comment is none",
         "UTC",
         gap60,
         0,
         {pointAt(1, "2024-06-01T10:00:00Z"),
          "<trkpt lat=\"2\" lon=\"0\"><!-- <time>2024-06-01T12:00:00Z</time> -->"
          "<time>2024-06-01T10:05:00Z</time></trkpt>",
          pointAt(3, "2024-06-01T10:10:00Z")},
         "1 2 3",
         true},
        {"a value broken by a line end reads as none",
         "UTC",
         gap60,
         0,
         {pointAt(1, "2024-06-01T10:00:00Z"),
          "<trkpt lat=\"2\" lon=\"0\"><time>2024-06-01T12:\r\n00:00Z</time></trkpt>",
          pointAt(3, "2024-06-01T12:05:00Z")},
         "1 2|3"},
        {"tags in a comment between points are none",
         "UTC",
         gap60,
         0,
         {pointAt(1, "2024-06-01T10:00:00Z"), "<!-- </trkseg> -->",
          pointAt(2, "2024-06-01T12:00:00Z")},
         "1|2"},
        {"nor in a CDATA section in the next point",
         "UTC",
         gap60,
         0,
         {pointAt(1, "2024-06-01T10:00:00Z"),
          "<trkpt lat=\"2\" lon=\"0\"><cmt><![CDATA[</trkpt>]]></cmt>"
          "<time>2024-06-01T12:00:00Z</time></trkpt>"},
         "1|2"},
    };
    return cases;
}

// The reference must cut these as the rules say, or the comparisons above
// prove nothing.
TEST(SplitPropertyOracleTest, TimeRulesCutSmallTracksWhereTheySay) {
    for (const TimedTrackCase& c : timedTrackCases()) {
        SCOPED_TRACE(c.what);
        const ZoneSet zone(c.zone);
        const std::string input = trackOf(c.points);
        const std::vector<std::string> pieces =
            expectedPieces(input, SplitLimits{0, 1, c.trackPoints, 0, c.times}, fixedStamp);
        const std::string parts = c.parts;
        if (parts.find('|') == std::string::npos) {
            EXPECT_TRUE(pieces.empty());
        } else {
            EXPECT_EQ(partsIn(pieces), parts);
            EXPECT_EQ(pieces.size(),
                      static_cast<size_t>(std::count(parts.begin(), parts.end(), '|')) + 1);
        }
    }
}

TEST(SplitPropertyOracleTest, TimeCutsArePlacedAsThePointLimitsAre) {
    const std::string input =
        "<gpx>\r\n<trk><name>T</name><trkseg>\r\n" + pointAt(1, "2024-06-01T23:50:00Z") +
        "\r\n</trkseg><trkseg>\r\n" + pointAt(2, "2024-06-02T00:10:00Z") + "  \r\n" +
        pointAt(3, "2024-06-01T23:59:00Z") + pointAt(4, "") + "</trkseg></trk>\r\n</gpx>\r\n";
    const std::string expected =
        "<gpx>\r\n<trk><name>T</name><trkseg>\r\n" + pointAt(1, "2024-06-01T23:50:00Z") +
        "\r\n</trkseg>\r\n</trk>\r\n<trk><name>T (2)</name><trkseg>\r\n" +
        pointAt(2, "2024-06-02T00:10:00Z") +
        "  \r\n</trkseg>\r\n</trk>\r\n<trk><name>T (3)</name><trkseg>\r\n" +
        pointAt(3, "2024-06-01T23:59:00Z") + pointAt(4, "") + "</trkseg></trk>\r\n</gpx>\r\n";
    const SplitLimits limits{0, 0, 0, 0, {true, 0, 0}};
    EXPECT_EQ(expectedPieces(input, limits, fixedStamp), std::vector<std::string>{expected});
    // A cut at the tag, where more follows it on its line.
    const std::string joined = "<gpx>\r\n<trk><name>T</name><trkseg>" +
                               pointAt(1, "2024-06-01T23:50:00Z") +
                               pointAt(2, "2024-06-02T00:10:00Z") + "</trkseg></trk>\r\n</gpx>";
    EXPECT_EQ(expectedPieces(joined, limits, fixedStamp),
              std::vector<std::string>{
                  "<gpx>\r\n<trk><name>T</name><trkseg>" + pointAt(1, "2024-06-01T23:50:00Z") +
                  "\r\n</trkseg>\r\n</trk>\r\n<trk><name>T (2)</name>"
                  "<trkseg>\r\n" +
                  pointAt(2, "2024-06-02T00:10:00Z") + "</trkseg></trk>\r\n</gpx>\r\n"});
    // And the engine cuts them so.
    const TempDir dir;
    EXPECT_EQ(splitAndCheck(dir.path(), input, limits), "");
    EXPECT_EQ(splitAndCheck(dir.path(), joined, limits), "");
}

class TimedTrackTest : public ::testing::Test {
protected:
    // The engine's pieces of the small tracks against the reference's.
    void splitCases(bool differing) {
        for (const TimedTrackCase& c : timedTrackCases()) {
            if (c.engineDiffers != differing) {
                continue;
            }
            SCOPED_TRACE(c.what);
            const ZoneSet zone(c.zone);
            EXPECT_EQ(splitAndCheck(dir.path(), trackOf(c.points),
                                    SplitLimits{0, 1, c.trackPoints, 0, c.times}),
                      "");
        }
    }
    TempDir dir;
};

TEST_F(TimedTrackTest, TheEngineCutsSmallTracksAsTheReference) {
    splitCases(false);
}

// The cases the engine is known to cut otherwise (see
// EngineKnownToDifferOnTimedTracks). Run with --gtest_also_run_disabled_tests.
TEST_F(TimedTrackTest, DISABLED_TheEngineCutsTheseSmallTracksAsTheReferenceToo) {
    splitCases(true);
}

} // namespace
