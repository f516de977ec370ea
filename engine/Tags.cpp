/*
 * Recognises the tags of interest by comparing bytes with one fixed table. tagAt looks at what
 * follows a "<" and can also answer that the bytes end too early to decide, so a caller reading in
 * blocks can try again with more. The other lookups read the same table, by the tag's name or from
 * the end of the bytes.
 */
#include "engine/Tags.h"

namespace {

struct Known {
    std::string_view start;
    std::string_view end;
    TagName name;
};

// The rows must stay in the order of TagName: startName and endTag use the enum's value as the
// index.
constexpr Known known[] = {
    {"<wpt", "</wpt>", TagName::Wpt},       {"<rte", "</rte>", TagName::Rte},
    {"<trk", "</trk>", TagName::Trk},       {"<trkseg", "</trkseg>", TagName::Trkseg},
    {"<trkpt", "</trkpt>", TagName::Trkpt}, {"<rtept", "</rtept>", TagName::Rtept},
    {"<name", "</name>", TagName::Name},    {"<!--", "-->", TagName::Comment},
    {"<![CDATA[", "]]>", TagName::CData},
};

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

// "<trk>" is a Start, "<trk" a StartName, "<trks" TooShort and "<trkx" Other. A lone "<" skips the
// switch and comes out as TooShort.
Tag tagAt(std::string_view bytes) {
    // Most bytes after a "<" begin no tag at all.
    if (bytes.size() > 1) {
        switch (bytes[1]) {
        case '!':
            for (const TagName name : {TagName::Comment, TagName::CData}) {
                const std::string_view opens = startName(name);
                if (startsWith(bytes, opens)) {
                    return {TagKind::Opens, name, opens.size()};
                }
                // "<!" or "<![CD" may still become an opening.
                if (startsWith(opens, bytes)) {
                    return {TagKind::TooShort};
                }
            }
            return {};
        case '/':
        case 'w':
        case 'r':
        case 't':
        case 'n':
            break;
        default:
            return {};
        }
    }
    bool cutShort = false;
    Tag nameOnly;
    for (const Known& tag : known) {
        if (tag.name == TagName::Comment || tag.name == TagName::CData) {
            continue;
        }
        if (bytes.size() >= tag.end.size()) {
            if (startsWith(bytes, tag.end)) {
                return {TagKind::End, tag.name, tag.end.size()};
            }
        } else if (startsWith(tag.end, bytes)) {
            cutShort = true;
        }
        // Strictly longer, because the byte after the name is needed to tell "<trk>" from
        // "<trkseg".
        if (bytes.size() > tag.start.size()) {
            if (startsWith(bytes, tag.start) && endsStartName(bytes[tag.start.size()])) {
                return {TagKind::Start, tag.name, tag.start.size()};
            }
        } else if (bytes == tag.start) {
            nameOnly = {TagKind::StartName, tag.name, tag.start.size()};
        } else if (startsWith(tag.start, bytes)) {
            cutShort = true;
        }
    }
    // A complete name wins over cutShort: "<trk" is also the beginning of "<trkseg" and "<trkpt".
    if (nameOnly.kind != TagKind::Other) {
        return nameOnly;
    }
    return {cutShort ? TagKind::TooShort : TagKind::Other};
}

std::string_view startName(TagName name) {
    return known[static_cast<int>(name)].start;
}

std::string_view endTag(TagName name) {
    return known[static_cast<int>(name)].end;
}

bool endsWithEndTag(std::string_view bytes) {
    if (bytes.size() < elementEndLength) {
        return false;
    }
    // The three end tags that count here have the same length, so one comparison with the last six
    // bytes is enough.
    const std::string_view last = bytes.substr(bytes.size() - elementEndLength);
    for (const Known& tag : known) {
        if (isElement(tag.name) && last == tag.end) {
            return true;
        }
    }
    return false;
}
