#pragma once

#include <string_view>

// The tags the split looks for: the end tags "</wpt>", "</rte>" and "</trk>",
// after which a piece may end, and the starts "<wpt", "<rte" and "<trk"
// followed by a blank, a tab, ">" or the end of the line, the first of which
// ends the header ("<trkpt" and "<trkseg" are no starts).

inline constexpr size_t endTagLength = 6;
inline constexpr size_t startNameLength = 4;

// What the bytes from a "<" on begin with.
enum class TagKind {
    Other,     // none of the tags
    End,       // an end tag
    Start,     // a start name and the byte after it that makes it one
    StartName, // a start name and nothing after it: the next byte decides
    TooShort,  // the start of a tag's bytes, cut short
};
TagKind tagAt(std::string_view bytes);

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether the bytes end with an end tag.
bool endsWithEndTag(std::string_view bytes);
