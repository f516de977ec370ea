#pragma once

#include "support/SplitRules.h"

#include <string>
#include <vector>

// What the pieces of a well-formed GPX input promise, checked with libxml2:
// every piece is well-formed; the waypoints, routes and tracks of the pieces
// are the input's, each once, in order, with their bytes unchanged (line ends
// aside); and every piece has one at least. Returns "" or what is wrong.
std::string checkGuarantee(const std::string& input, const std::vector<std::string>& pieces);

// libxml2 reads the bytes as an XML document.
bool wellFormed(const std::string& xml);

// What the pieces of a well-formed GPX input promise under limits, checked
// with libxml2: every piece is well-formed and holds one waypoint, route or
// track at least and no more than the count; no track or route in a piece has
// more points than its limit; and the waypoints, track points and route
// points of the pieces are the input's, each once and in order, but for the
// first point of each later part of a route (its name numbered " (2)",
// " (3)", ...), which repeats the point before. With times, a track's part
// also ends before a point whose time (its first "time" child's, where
// ParseGpxTime reads it) the times cut from the track's last earlier point
// with one (timesCut). Returns "" or what is wrong.
std::string checkLimitsGuarantee(const std::string& input, const SplitLimits& limits,
                                 const std::vector<std::string>& pieces);

// The tracks of a well-formed GPX input, read with libxml2 and cut into parts
// as above: how many parts each gives, and how many of their points have no
// readable time.
struct TrackPartCounts {
    std::vector<int64_t> parts;
    int64_t untimedPoints = 0;
};
TrackPartCounts trackPartCounts(const std::string& input, const SplitLimits& limits);
