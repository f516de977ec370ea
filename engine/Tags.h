#pragma once

#include <cstddef>
#include <string_view>

// The tags the split looks for: the end tags of waypoints, routes and tracks
// ("</wpt>", "</rte>", "</trk>"), after which a piece may end, of track
// segments, track and route points and names, and the starts of all of these
// ("<wpt", "<trkseg", ...) followed by a blank, a tab, ">" or the end of the
// searched part of a line. The first start of a waypoint, route or track ends
// the header. Inside comments and CDATA sections nothing is a tag.

enum class TagName { Wpt, Rte, Trk, Trkseg, Trkpt, Rtept, Name, Comment, CData };

// The longest end tag, "</trkseg>".
inline constexpr size_t endTagLength = 9;
inline constexpr size_t elementEndLength = 6;

// What the bytes from a "<" on begin with.
enum class TagKind {
    Other,     // none of the tags
    End,       // an end tag
    Start,     // a start name and the byte after it that makes it one
    StartName, // a start name and nothing after it: the next byte decides
    TooShort,  // the start of a tag's bytes, cut short
    Opens,     // the start of a comment ("<!--") or CDATA section ("<![CDATA[")
};

struct Tag {
    TagKind kind = TagKind::Other;
    TagName name = TagName::Wpt;
    // The bytes of an end tag, of a start's name.
    size_t length = 0;
};

Tag tagAt(std::string_view bytes);

// The tag's text: its start's name ("<trkpt") or its end tag ("</trkpt>");
// for a comment or CDATA section, what opens and what closes it.
std::string_view startName(TagName name);
std::string_view endTag(TagName name);

// Waypoints, routes and tracks: what a piece holds.
inline bool isElement(TagName name) {
    return name == TagName::Wpt || name == TagName::Rte || name == TagName::Trk;
}

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether the byte after a start name makes it a start.
inline bool endsStartName(char c) {
    return isBlank(c) || c == '>';
}

// Whether the bytes end with the end tag of a waypoint, route or track.
bool endsWithEndTag(std::string_view bytes);
