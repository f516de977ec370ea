#pragma once

// The summary a split run ends its log with, read back from the log's lines:
// one line a piece ("in000.gpx : 4998 KiB, body 412, trasy 0, stopy 1,
// body stop 5000"), then the totals ("Celkem : ..."), the point columns only
// where the run has any points of their kind, and after the totals the tracks
// and routes cut where their points were limited. Header-only, so that any
// test can read a log with it.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Waypoints, routes, tracks and the points of routes and tracks.
struct ElementCounts {
    int64_t waypoints = 0;
    int64_t routes = 0;
    int64_t tracks = 0;
    int64_t routePoints = 0;
    int64_t trackPoints = 0;

    bool operator==(const ElementCounts&) const = default;
    ElementCounts& operator+=(const ElementCounts& other) {
        waypoints += other.waypoints;
        routes += other.routes;
        tracks += other.tracks;
        routePoints += other.routePoints;
        trackPoints += other.trackPoints;
        return *this;
    }
};

inline std::ostream& operator<<(std::ostream& out, const ElementCounts& counts) {
    return out << "{waypoints " << counts.waypoints << ", routes " << counts.routes << ", tracks "
               << counts.tracks << ", route points " << counts.routePoints << ", track points "
               << counts.trackPoints << "}";
}

// One line of the summary.
struct SummaryLine {
    std::string name;
    int64_t kib = -1;
    // A point column absent counts 0.
    ElementCounts counts;
    bool routePointColumn = false;
    bool trackPointColumn = false;
    // The totals' line only, with the limit set: tracks (routes) cut and the
    // parts they were cut into; -1 where the line does not name them.
    int64_t cutTracks = -1;
    int64_t trackParts = -1;
    int64_t cutRoutes = -1;
    int64_t routeParts = -1;
};

struct Summary {
    std::vector<SummaryLine> pieces;
    SummaryLine total;
    // What could not be read; empty when all was.
    std::string error;
};

// Tracks (routes) of these numbers of points cut at a limit of points, as
// the totals' line names them: how many are cut and into how many parts. A
// track's parts hold `limit` points each, the last one the rest; each later
// part of a route begins with the last point of the part before. A limit of
// 0 cuts none.
struct CutsAtLimit {
    int64_t cut = 0;
    int64_t parts = 0;
    // The parts beyond the first of each track (route) cut.
    int64_t later() const { return parts - cut; }
};

inline CutsAtLimit cutsAtLimit(const std::vector<int64_t>& sizes, int64_t limit, bool route) {
    CutsAtLimit cuts;
    for (const int64_t n : sizes) {
        if (limit == 0 || n <= limit) {
            continue;
        }
        ++cuts.cut;
        const int64_t step = route ? limit - 1 : limit;
        cuts.parts += 1 + (n - limit + step - 1) / step;
    }
    return cuts;
}

namespace summarylog {

inline std::string trimmed(const std::string& text) {
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) {
        return "";
    }
    return text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

// A whole decimal number, or -1.
inline int64_t number(const std::string& text) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != text.npos) {
        return -1;
    }
    return std::stoll(text);
}

// Reads "label value" into the line; returns whether the label is known and
// the value a number.
inline bool readCount(const std::string& item, SummaryLine& line) {
    const size_t space = item.rfind(' ');
    if (space == std::string::npos) {
        return false;
    }
    const std::string label = trimmed(item.substr(0, space));
    const int64_t value = number(item.substr(space + 1));
    if (value < 0) {
        return false;
    }
    if (label == "body") {
        line.counts.waypoints = value;
    } else if (label == "trasy") {
        line.counts.routes = value;
    } else if (label == "stopy") {
        line.counts.tracks = value;
    } else if (label == "body tras") {
        line.counts.routePoints = value;
        line.routePointColumn = true;
    } else if (label == "body stop") {
        line.counts.trackPoints = value;
        line.trackPointColumn = true;
    } else {
        return false;
    }
    return true;
}

// Reads "rozdělené stopy 3 (části 7)" (or "trasy") into the line.
inline bool readCuts(const std::string& item, SummaryLine& line) {
    static const std::string tracks = "rozdělené stopy ";
    static const std::string routes = "rozdělené trasy ";
    static const std::string parts = " (části ";
    const bool track = item.rfind(tracks, 0) == 0;
    if ((!track && item.rfind(routes, 0) != 0) || item.back() != ')') {
        return false;
    }
    const std::string rest = item.substr(tracks.size(), item.size() - 1 - tracks.size());
    const size_t at = rest.find(parts);
    if (at == std::string::npos) {
        return false;
    }
    const int64_t cut = number(rest.substr(0, at));
    const int64_t made = number(rest.substr(at + parts.size()));
    if (cut < 0 || made < 0) {
        return false;
    }
    (track ? line.cutTracks : line.cutRoutes) = cut;
    (track ? line.trackParts : line.routeParts) = made;
    return true;
}

inline bool readLine(const std::string& text, bool total, SummaryLine& line) {
    const size_t colon = text.find(" : ");
    if (colon == std::string::npos) {
        return false;
    }
    line.name = trimmed(text.substr(0, colon));
    std::vector<std::string> items;
    for (size_t from = colon + 3;;) {
        const size_t comma = text.find(", ", from);
        items.push_back(trimmed(text.substr(from, comma - from)));
        if (comma == std::string::npos) {
            break;
        }
        from = comma + 2;
    }
    static const std::string kibUnit = " KiB";
    const std::string& size = items.front();
    if (size.size() <= kibUnit.size() ||
        size.compare(size.size() - kibUnit.size(), kibUnit.size(), kibUnit) != 0) {
        return false;
    }
    line.kib = number(trimmed(size.substr(0, size.size() - kibUnit.size())));
    if (line.kib < 0 || items.size() < 4) {
        return false;
    }
    for (size_t i = 1; i < items.size(); ++i) {
        if (!readCount(items[i], line) && !(total && readCuts(items[i], line))) {
            return false;
        }
    }
    return true;
}

} // namespace summarylog

// The summary in a run's log: the totals are the only line that begins
// "Celkem ", the pieces' lines the ones right before it, after the empty line
// that opens the summary.
inline Summary readSummary(const std::vector<std::string>& log) {
    Summary summary;
    size_t total = log.size();
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i].rfind("Celkem ", 0) == 0) {
            if (total != log.size()) {
                summary.error = "two lines of totals";
                return summary;
            }
            total = i;
        }
    }
    if (total == log.size()) {
        summary.error = "no line of totals";
        return summary;
    }
    size_t first = total;
    while (first > 0 && !log[first - 1].empty()) {
        --first;
    }
    for (size_t i = first; i <= total; ++i) {
        SummaryLine line;
        if (!summarylog::readLine(log[i], i == total, line)) {
            summary.error = "unreadable summary line: " + log[i];
            return summary;
        }
        if (i == total) {
            summary.total = line;
        } else {
            summary.pieces.push_back(line);
        }
    }
    return summary;
}
