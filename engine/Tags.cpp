#include "engine/Tags.h"

namespace {
constexpr std::string_view endTags[] = {"</wpt>", "</rte>", "</trk>"};
constexpr std::string_view startNames[] = {"<wpt", "<rte", "<trk"};
} // namespace

TagKind tagAt(std::string_view bytes) {
    bool cutShort = false;
    for (const std::string_view tag : endTags) {
        if (bytes.size() >= tag.size()) {
            if (bytes.substr(0, tag.size()) == tag) {
                return TagKind::End;
            }
        } else if (tag.substr(0, bytes.size()) == bytes) {
            cutShort = true;
        }
    }
    for (const std::string_view name : startNames) {
        if (bytes.size() > name.size()) {
            const char next = bytes[name.size()];
            if (bytes.substr(0, name.size()) == name && (isBlank(next) || next == '>')) {
                return TagKind::Start;
            }
        } else if (bytes.size() == name.size() && bytes == name) {
            return TagKind::StartName;
        } else if (name.substr(0, bytes.size()) == bytes) {
            cutShort = true;
        }
    }
    return cutShort ? TagKind::TooShort : TagKind::Other;
}

bool endsWithEndTag(std::string_view bytes) {
    if (bytes.size() < endTagLength) {
        return false;
    }
    const std::string_view last = bytes.substr(bytes.size() - endTagLength);
    for (const std::string_view tag : endTags) {
        if (last == tag) {
            return true;
        }
    }
    return false;
}
