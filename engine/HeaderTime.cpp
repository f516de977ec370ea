#include "engine/HeaderTime.h"

#include <algorithm>

namespace {
constexpr std::string_view openTag = "<time>";
constexpr std::string_view closeTag = "</time>";
} // namespace

std::optional<std::string> withFreshTime(std::string_view header, std::string_view stamp) {
    const size_t tag =
        header.size() < 9 ? std::string_view::npos : header.rfind(openTag, header.size() - 9);
    if (tag == std::string_view::npos) {
        return std::nullopt;
    }
    std::string result(header);
    const size_t value = tag + openTag.size();
    const size_t close = header.find(closeTag, value);
    if (close != std::string_view::npos) {
        // The whole value, whatever its length: a longer one's tail ("Z",
        // "+10:00", more fraction digits) would tell a wrong time.
        result.replace(value, close - value, stamp);
    } else {
        // No closing tag: the stamp is written over what follows, never past
        // the header's end.
        const size_t n = std::min(stamp.size(), header.size() - value);
        result.replace(value, n, stamp.substr(0, n));
    }
    return result;
}
