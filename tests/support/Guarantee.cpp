#include "support/Guarantee.h"

#include "support/SplitRules.h"

#include <libxml/parser.h>

namespace {

// The waypoints, routes and tracks in the bytes, each from its start tag to
// its end tag, without line ends.
std::vector<std::string> elementsOf(const std::string& bytes) {
    std::vector<std::string> found;
    for (size_t at = bytes.find('<'); at != std::string::npos; at = bytes.find('<', at + 1)) {
        const std::string name = bytes.substr(at + 1, 3);
        const char next = at + 4 < bytes.size() ? bytes[at + 4] : '\0';
        if ((name != "wpt" && name != "rte" && name != "trk") ||
            std::string(" \t>\r\n").find(next) == std::string::npos) {
            continue;
        }
        const size_t end = bytes.find("</" + name + ">", at);
        if (end == std::string::npos) {
            return found;
        }
        std::string element = bytes.substr(at, end + 6 - at);
        std::erase_if(element, [](char c) { return c == '\r' || c == '\n'; });
        found.push_back(element);
        at = end;
    }
    return found;
}

} // namespace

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
        if (own.empty()) {
            return "piece " + std::to_string(k) + " has no waypoint, route or track";
        }
        elements.insert(elements.end(), own.begin(), own.end());
    }
    if (!pieces.empty() && elements != elementsOf(input)) {
        return "the pieces' waypoints, routes and tracks are not the input's";
    }
    return "";
}
