/*
 * Checks the pieces of a split against their input, in two ways. checkGuarantee() scans the text
 * and expects the same waypoints, routes and tracks in the same order, uncut.
 * checkLimitsGuarantee() parses input and pieces with libxml2, cuts the input's tracks and routes
 * by the limits on its own, and expects the pieces, taken in order, to hold just those parts. Both
 * return "" when all is well, also for no pieces, and otherwise describe the first breach.
 * trackPartCounts() uses the same cutting to tell how many parts to expect.
 */
#include "support/Guarantee.h"

#include "support/SplitRules.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Where `what` first stands in the bytes from `from` on, outside comments and
// CDATA sections.
size_t findOutside(const std::string& bytes, const std::string& what, size_t from) {
    // Each round either returns a hit that stands before the next comment or CDATA section, or
    // jumps behind that section and searches again. A missing opener is npos, the largest value,
    // so it never wins the min().
    for (size_t at = from;;) {
        const size_t found = bytes.find(what, at);
        const size_t comment = bytes.find("<!--", at);
        const size_t cdata = bytes.find("<![CDATA[", at);
        const size_t opens = std::min(comment, cdata);
        // Strictly less: when searching for "<", the hit can be the first character of the comment
        // itself, which must not count.
        if (found == std::string::npos || found < opens) {
            return found;
        }
        // The search for the end starts behind the 4 or 9 characters of the opener, so that the
        // dashes of "<!--" cannot serve as part of "-->".
        const size_t closes =
            opens == comment ? bytes.find("-->", opens + 4) : bytes.find("]]>", opens + 9);
        // A section that never closes hides all the rest.
        if (closes == std::string::npos) {
            return std::string::npos;
        }
        // Both closing marks are 3 characters long.
        at = closes + 3;
    }
}

// The waypoints, routes and tracks in the bytes, each from its start tag to
// its end tag (or its start tag alone, where it is empty), without line
// ends.
std::vector<std::string> elementsOf(const std::string& bytes) {
    std::vector<std::string> found;
    for (size_t at = findOutside(bytes, "<", 0); at != std::string::npos;
         at = findOutside(bytes, "<", at + 1)) {
        const std::string name = bytes.substr(at + 1, 3);
        const char next = at + 4 < bytes.size() ? bytes[at + 4] : '\0';
        // The character after the three letters has to end the name, so that a longer name such as
        // "wptx" is not taken for a waypoint. At the end of the bytes it is '\0', which is not in
        // the list.
        if ((name != "wpt" && name != "rte" && name != "trk") ||
            std::string(" \t>\r\n").find(next) == std::string::npos) {
            continue;
        }
        // An empty one ends with its start tag.
        const size_t close = bytes.find('>', at);
        const bool empty = close != std::string::npos && bytes[close - 1] == '/';
        // The code below adds the 6 characters of an end tag such as "</wpt>", so they are taken
        // off here for an empty element. For the 14 characters of <wpt lat="1"/> close is 13 and
        // end is 8, and 8 + 6 gives all 14.
        const size_t end = empty ? close + 1 - 6 : findOutside(bytes, "</" + name + ">", at);
        if (end == std::string::npos) {
            return found;
        }
        std::string element = bytes.substr(at, end + 6 - at);
        // Line ends are dropped on both sides, so a difference in them alone does not count as a
        // changed element.
        std::erase_if(element, [](char c) { return c == '\r' || c == '\n'; });
        found.push_back(element);
        at = end;
    }
    return found;
}

} // namespace

// Without the recover option libxml2 returns no document for text that is not well-formed. The
// flags keep it off the network and silent; xmlFreeDoc() accepts null.
bool wellFormed(const std::string& xml) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "piece.gpx", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    const bool read = doc != nullptr;
    xmlFreeDoc(doc);
    return read;
}

std::string checkGuarantee(const std::string& input, const std::vector<std::string>& pieces) {
    std::vector<std::string> elements;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (!wellFormed(pieces[k])) {
            return "piece " + std::to_string(k) + " is not well-formed: " + shown(pieces[k], 300);
        }
        const std::vector<std::string> own = elementsOf(pieces[k]);
        // A piece with only a header and an end is a failure, even though it would not disturb the
        // comparison below.
        if (own.empty()) {
            return "piece " + std::to_string(k) + " has no waypoint, route or track";
        }
        // Joined in the order of the pieces, so a lost, doubled or moved element makes the lists
        // differ.
        elements.insert(elements.end(), own.begin(), own.end());
    }
    if (!pieces.empty() && elements != elementsOf(input)) {
        return "the pieces' waypoints, routes and tracks are not the input's";
    }
    return "";
}

namespace {

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// The document frees itself; the pointer is null where the text is not well-formed, which callers
// test.
Doc readDoc(const std::string& xml) {
    return Doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "piece.gpx", nullptr,
                             XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
               &xmlFreeDoc);
}

// libxml2 keeps the prefix apart from the name, so this matches the local name in any namespace.
// The type check passes over the text between elements.
bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name);
}

// Direct children only, in document order; a null node has none.
std::vector<xmlNode*> children(xmlNode* node, const char* name) {
    std::vector<xmlNode*> found;
    for (xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
        if (named(child, name)) {
            found.push_back(child);
        }
    }
    return found;
}

// Writes the node back as text without any new indentation, so equal nodes give equal strings and
// points can be compared as text. The string copies the buffer's bytes before the buffer is freed.
std::string dump(xmlDoc* doc, xmlNode* node) {
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlNodeDump(buffer, doc, node, 0, 0);
    std::string text(reinterpret_cast<const char*>(xmlBufferContent(buffer)),
                     static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

// The text of its name, if it has one.
std::optional<std::string> nameOf(xmlNode* node) {
    const std::vector<xmlNode*> names = children(node, "name");
    // No name element and an empty name are kept apart: partName() leaves the first without a name
    // in every part.
    if (names.empty()) {
        return std::nullopt;
    }
    xmlChar* content = xmlNodeGetContent(names.front());
    std::string text(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text;
}

// A track or route (or a part of one): its name and its points, and of a
// track's points, their times (the first "time" child's text, where
// ParseGpxTime reads it).
struct Part {
    std::optional<std::string> name;
    std::vector<std::string> points;
    // For a track one entry per point, at the same index. It stays empty for routes, both in the
    // pieces and in the expected parts, since the comparison takes in this field too.
    std::vector<std::optional<GpxInstant>> times;
    bool operator==(const Part&) const = default;
};

// A point without a time and one whose time cannot be read give the same result, nullopt.
std::optional<GpxInstant> timeOf(xmlNode* point) {
    const std::vector<xmlNode*> times = children(point, "time");
    if (times.empty()) {
        return std::nullopt;
    }
    xmlChar* content = xmlNodeGetContent(times.front());
    const std::optional<GpxInstant> time = ParseGpxTime(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return time;
}

// The waypoints, tracks and routes of documents, in order.
struct Content {
    std::vector<std::string> waypoints;
    std::vector<Part> tracks;
    std::vector<Part> routes;

    // Adds a document's; returns what breaks the count in it, if anything.
    std::string add(xmlDoc* doc, int64_t elementLimit) {
        // Appends to what earlier calls left, so adding the pieces one after another gives lists
        // that can be compared with those of the whole input. The count of elements, in contrast,
        // is only for this document.
        xmlNode* root = xmlDocGetRootElement(doc);
        int64_t elements = 0;
        for (xmlNode* node = root ? root->children : nullptr; node; node = node->next) {
            if (named(node, "wpt")) {
                waypoints.push_back(dump(doc, node));
            } else if (named(node, "trk")) {
                tracks.push_back({nameOf(node), {}, {}});
                // The points of all segments go into one list, so the comparison does not see
                // where a segment begins or ends.
                for (xmlNode* segment : children(node, "trkseg")) {
                    for (xmlNode* point : children(segment, "trkpt")) {
                        tracks.back().points.push_back(dump(doc, point));
                        tracks.back().times.push_back(timeOf(point));
                    }
                }
            } else if (named(node, "rte")) {
                routes.push_back({nameOf(node), {}, {}});
                for (xmlNode* point : children(node, "rtept")) {
                    routes.back().points.push_back(dump(doc, point));
                }
            } else {
                continue;
            }
            ++elements;
        }
        if (elements == 0) {
            return "no waypoint, route or track";
        }
        // A limit of 0 means none.
        if (elementLimit > 0 && elements > elementLimit) {
            return std::to_string(elements) + " waypoints, routes and tracks";
        }
        return "";
    }
};

// The name of a track's or route's part of this number.
std::optional<std::string> partName(const std::optional<std::string>& name, size_t number) {
    if (!name || number == 1) {
        return name;
    }
    return *name + " (" + std::to_string(number) + ")";
}

// The parts a track is cut into by the limits: a part ends before a point
// once it holds the limit of points, or where the point has a readable time
// that the times cut from the track's last earlier point with one.
std::vector<Part> trackParts(const Part& whole, const SplitLimits& limits) {
    // Starts with one part before any point, so a track without points still counts as one part.
    std::vector<Part> parts{{whole.name, {}, {}}};
    std::optional<GpxInstant> last;
    for (size_t i = 0; i < whole.points.size(); ++i) {
        const std::optional<GpxInstant> time = whole.times[i];
        // With a limit of 3, a track of 7 points and no cuts by time gives parts of 3, 3 and 1.
        const bool full = limits.trackPoints > 0 &&
                          parts.back().points.size() >= static_cast<size_t>(limits.trackPoints);
        // The first point never opens a new part, since that would leave an empty one before it. A
        // point without a time can only be cut off by the limit of points.
        if (i > 0 && (full || (time && last && timesCut(*last, *time, limits.times)))) {
            parts.push_back({partName(whole.name, parts.size() + 1), {}, {}});
        }
        parts.back().points.push_back(whole.points[i]);
        parts.back().times.push_back(time);
        // A point without a time leaves the last known one in place: with times on points 1 and 3
        // only, point 3 is measured against point 1. The value also carries over into a new part.
        last = time ? time : last;
    }
    return parts;
}

// The parts a track or route is cut into: at most `limit` points each, each
// later one of a route beginning with the last point of the one before.
std::vector<Part> partsOf(const Part& whole, int64_t limit, bool route) {
    const auto n = static_cast<size_t>(limit);
    // A limit of 0, or one that the points do not exceed, leaves the whole as its only part.
    if (limit == 0 || whole.points.size() <= n) {
        return {whole};
    }
    std::vector<Part> parts;
    // With a limit of 100, a route of 250 points gives the ranges 0 to 100, 99 to 199 and 198 to
    // 250, each without its end. A route needs a limit of at least 2, because with 1 the next part
    // would begin where this one did.
    for (size_t from = 0;;) {
        const size_t to = std::min(from + n, whole.points.size());
        parts.push_back({partName(whole.name, parts.size() + 1),
                         {whole.points.begin() + static_cast<ptrdiff_t>(from),
                          whole.points.begin() + static_cast<ptrdiff_t>(to)},
                         {}});
        if (to == whole.points.size()) {
            return parts;
        }
        from = route ? to - 1 : to;
    }
}

std::vector<Part> allParts(const std::vector<Part>& wholes, int64_t limit, bool route) {
    std::vector<Part> parts;
    for (const Part& whole : wholes) {
        const std::vector<Part> own = partsOf(whole, limit, route);
        parts.insert(parts.end(), own.begin(), own.end());
    }
    return parts;
}

std::vector<Part> allTrackParts(const std::vector<Part>& wholes, const SplitLimits& limits) {
    std::vector<Part> parts;
    for (const Part& whole : wholes) {
        const std::vector<Part> own = trackParts(whole, limits);
        parts.insert(parts.end(), own.begin(), own.end());
    }
    return parts;
}

} // namespace

std::string checkLimitsGuarantee(const std::string& input, const SplitLimits& limits,
                                 const std::vector<std::string>& pieces) {
    if (pieces.empty()) {
        return "";
    }
    Content inPieces;
    for (size_t k = 0; k < pieces.size(); ++k) {
        const Doc doc = readDoc(pieces[k]);
        if (!doc) {
            return "piece " + std::to_string(k) + " is not well-formed: " + shown(pieces[k], 300);
        }
        // The limit of elements applies to each piece by itself, so it is checked while the piece
        // is added.
        if (std::string error = inPieces.add(doc.get(), limits.elements); !error.empty()) {
            return "piece " + std::to_string(k) + ": " + error;
        }
    }
    Content inInput;
    const Doc doc = readDoc(input);
    // The input may hold more elements than a piece, so it is added without a limit.
    inInput.add(doc.get(), 0);
    // Waypoints are never cut, so they must match one to one.
    if (inPieces.waypoints != inInput.waypoints) {
        return "the pieces' waypoints are not the input's";
    }
    // The parts are compared as one sequence over all pieces; which piece holds which part does
    // not matter here.
    if (const auto expected = allTrackParts(inInput.tracks, limits); inPieces.tracks != expected) {
        std::string why = "the pieces' tracks are not the input's cut into parts";
        for (size_t i = 0; i < std::max(expected.size(), inPieces.tracks.size()); ++i) {
            // Finds the first part that differs. An index beyond the shorter list counts as a
            // difference, so a missing or extra part is reported as well, but names and point
            // counts are added only where both sides have that part.
            if (i >= expected.size() || i >= inPieces.tracks.size() ||
                !(expected[i] == inPieces.tracks[i])) {
                why += ": track part " + std::to_string(i) + " of " +
                       std::to_string(inPieces.tracks.size()) + " (expected " +
                       std::to_string(expected.size()) + ")";
                if (i < expected.size() && i < inPieces.tracks.size()) {
                    why += ", named " + shown(inPieces.tracks[i].name.value_or("-")) +
                           " (expected " + shown(expected[i].name.value_or("-")) + "), " +
                           std::to_string(inPieces.tracks[i].points.size()) + " points (expected " +
                           std::to_string(expected[i].points.size()) + ")";
                }
                break;
            }
        }
        return why;
    }
    // The true asks for the repeated point: each later part of a route begins with the last point
    // of the part before.
    if (const auto expected = allParts(inInput.routes, limits.routePoints, true);
        inPieces.routes != expected) {
        std::string why = "the pieces' routes are not the input's cut into parts";
        for (size_t i = 0; i < std::max(expected.size(), inPieces.routes.size()); ++i) {
            if (i >= expected.size() || i >= inPieces.routes.size() ||
                !(expected[i] == inPieces.routes[i])) {
                why += ": route part " + std::to_string(i);
                if (i < expected.size() && i < inPieces.routes.size()) {
                    why += ", named " + shown(inPieces.routes[i].name.value_or("-")) +
                           " (expected " + shown(expected[i].name.value_or("-")) + "), " +
                           std::to_string(inPieces.routes[i].points.size()) + " points (expected " +
                           std::to_string(expected[i].points.size()) + ")";
                }
                break;
            }
        }
        return why;
    }
    return "";
}

TrackPartCounts trackPartCounts(const std::string& input, const SplitLimits& limits) {
    TrackPartCounts counts;
    Content content;
    const Doc doc = readDoc(input);
    // Input that cannot be parsed gives the counts as they start out.
    if (!doc) {
        return counts;
    }
    content.add(doc.get(), 0);
    for (const Part& track : content.tracks) {
        // One entry per track, in the input's order; an uncut track gives 1.
        counts.parts.push_back(static_cast<int64_t>(trackParts(track, limits).size()));
        // Summed over all tracks: points whose time is missing or cannot be read.
        counts.untimedPoints += std::count(track.times.begin(), track.times.end(), std::nullopt);
    }
    return counts;
}
