#pragma once

#include "engine/GpxTime.h"
#include "engine/SplitEngine.h"
#include "engine/TrackTimes.h"

#include <cstdint>
#include <string>
#include <vector>

// What a split must give, stated on its own terms and independent of the
// program's code, for the property test and the fuzz target.
//
// A line of the input ends at a CR, or at an LF that does not follow a CR; the
// LF of a CR LF pair belongs to no line; bytes after the last line end form a
// last line. Lines are written with CR LF and counted with their length + 2.
// Only the part of a line before its first NUL is searched. Nothing in a
// comment or CDATA section is a tag: one opens with "<!--" ("<![CDATA[") in
// the searched part and ends at the first "-->" ("]]>") after that, in the
// searched part of its line or a later one; in what is held back after an
// end tag (below), at the first such bytes after it.
//
// Once a piece has reached its size, it ends right after the first end tag
// ("</wpt>", "</rte>", "</trk>") that takes it there. Where only blanks follow
// that tag on its line, the tag stands at its line's end and the piece ends
// after the line; where more follows, the part of the line up to and with the
// tag is a line of its own and the rest is the next line, in the next piece.
// But no piece ends there unless a waypoint, route or track starts after the
// tag (after its line when the tag stands at its line's end), within the
// input's next 64 KiB, or the input goes on past those; the first of those
// bytes other than blanks decides whether the tag stands at its line's end.
//
// Each earlier piece is closed with an empty line and "</gpx>". Each later
// piece opens with the header, joined with CR LF: the input's lines before the
// first start of a waypoint, route or track ("<wpt", "<rte", "<trk" followed
// by a blank, a tab, ">" or the end of the searched part), and the bytes
// before that start on its line unless they are blanks only; a line that ends
// a piece joins the header after the piece change. The header's time is
// refreshed with `stamp`. An input no larger than the limit gives no piece at
// all.
std::vector<std::string> expectedPieces(const std::string& input, int64_t limit,
                                        const std::string& stamp);

// The limits of a split; 0: none (a size of 0 only with another limit).
struct SplitLimits {
    int64_t bytes = 0;
    int64_t elements = 0;
    int64_t trackPoints = 0;
    int64_t routePoints = 0;
    // Tracks cut by their points' times.
    TrackTimes times{};
};

// The engine's request for a file split at the limits, the clock fixed.
SplitRequest requestFor(const std::string& file, const SplitLimits& limits);

// With the limits beyond the size, the same rules, and these:
//
// The end tag of a waypoint, route or track that brings the piece to its
// count ends the piece as one that brings it to its size does. An empty
// waypoint, route, track or point ("<wpt ... />") ends at the ">" of its
// start tag (the first after the start, in the searched parts of its lines),
// which counts as its end tag; what stands between a start and that ">" is
// not searched.
//
// In a track, the end tag of the point that brings its part to its limit of
// points ends the part where the next point starts (before "</trkseg>" or
// "</trk>"), and the end tag of a segment at the limit ends it where a point
// of a later segment starts (before "</trk>"), found as the start of a piece
// is found,
// in the next 64 KiB; the part ends at the tag, or after its line where only
// blanks follow it. A route's part ends so after the point that brings it to
// its limit, where the next point starts (before "</rte>"). At the part's
// end, "</trkseg>" (after a point) and "</trk>" ("</rte>"), each a line, end
// the part, which counts as a waypoint, route or track: the piece ends after
// it when that brings it to its count or size. The next part opens with the
// track's or route's bytes from its start tag to its first segment or point
// (line ends as CR LF), its first "</name>" preceded by " (2)", " (3)", ...,
// then a "<trkseg>" line (after a point), or a route's last point, from
// "<rtept" to "</rtept>", and a line end, which counts as the part's first
// point. Where the bytes before the first segment or point are longer than
// 64 KiB, the track or route is not cut; a point longer than that is not
// repeated. Points and segments count once the first segment or point has
// started.
//
// With times (days, a gap), a track is also cut between two of its points,
// P and the next point R (in P's segment or a later one), where R has a
// readable time and so has an earlier point of the track: the last such
// point's time and R's fall on different calendar days in the rules' time
// (timesCut), or lie more than the gap apart, either way. The cut is placed
// as at the point limit: where the next point starts in P's segment, after
// P's end tag, else after the end tag of P's segment (once: empty segments
// before R go into R's part); a point without a readable time never starts
// a part. R's time is the text between the
// first "<time>" in R (after its start tag, outside comments and CDATA
// sections; an empty point has none) and the next "</time>", read by
// ParseGpxTime; it decides at the end of that "</time>", or at R's end where
// R has no "<time>". It must decide within the 64 KiB after P's end tag (or
// its segment's): past them no cut by time is made there. With times,
// every point's and segment's end tag holds back what follows as the point
// limit's does; where the input ends before it decides, nothing more is
// cut. All limits of a track combine: a part ends where any of them asks,
// and the count of points starts afresh in each part; the times compared
// are the track's, whatever part they stand in.
//
// With no size, or an input no larger than the size, no piece is made unless
// a piece or a part ends.
std::vector<std::string> expectedPieces(const std::string& input, const SplitLimits& limits,
                                        const std::string& stamp);
std::string checkPieces(const std::string& input, const SplitLimits& limits,
                        const std::string& stamp, const std::vector<std::string>& pieces);
std::string splitAndCheck(const std::string& folder, const std::string& input,
                          const SplitLimits& limits);

// The calendar day (days since 0001-01-01) of an instant in the rules' time:
// the system's local time (the C library's localtime_r, with TZ) where they
// have no zone, else UTC moved by their offset.
int64_t dayIn(GpxInstant time, const TrackTimes& times);
// Whether the rules cut a track between a point of time `last` and a later
// one of time `next`.
bool timesCut(GpxInstant last, GpxInstant next, const TrackTimes& times);

// Returns "" when `pieces` are what the input gives, else a description of
// the first difference.
std::string checkPieces(const std::string& input, int64_t limit, const std::string& stamp,
                        const std::vector<std::string>& pieces);

// Writes input as "in.gpx" into the empty folder, splits it with the engine
// at a limit of kib KiB and the fixed clock, and checks the pieces by
// checkPieces, the folder (nothing in it but the input and its numbered
// pieces) and the input (unchanged). The pieces are removed afterwards.
// Returns "" or what is wrong.
std::string splitAndCheck(const std::string& folder, const std::string& input, int kib);

// A fuzzer's input: its first byte gives a limit of 1 to 8 KiB; where it is
// 128 or more, the second byte gives the other limits (and the first, whether
// there is a size), and the rest is the file to split.
struct FuzzCase {
    SplitLimits limits;
    std::string input;
};
FuzzCase fuzzCase(const uint8_t* data, size_t size);
// The same without making the input a GPX document.
FuzzCase rawFuzzCase(const uint8_t* data, size_t size);

// The input's lines by the rule above.
std::vector<std::string> inputLines(const std::string& input);

// The header with its time refreshed: the last "<time>" that starts at or
// before the header's ninth-last byte has its value replaced whole by the
// stamp when "</time>" follows, and otherwise its first bytes overwritten by
// the stamp, never past the header's end.
std::string refreshedHeader(const std::string& header, const std::string& stamp);

// Bytes made readable for a failure message.
std::string shown(const std::string& bytes, size_t max = 80);
