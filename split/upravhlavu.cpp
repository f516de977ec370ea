#include "platform/Application.h"
#include "platform/Clock.h"
#include "window/Unit1.h"

#include <algorithm>

namespace {
constexpr std::string_view openTag = "<time>";
constexpr std::string_view closeTag = "</time>";
} // namespace

// The header with the value of its last time element replaced by the current
// time, so every piece tells when it was made.
std::string TForm1::upravhlavu(const std::string& header) {
    const std::string stamp = FormatStamp(Clock::now());
    StatusBar1.setSimpleText(stamp);
    // A tag that starts as late as the ninth-last byte still counts.
    const size_t tag =
        header.size() < 9 ? std::string::npos : header.rfind(openTag, header.size() - 9);
    if (tag == std::string::npos) {
        Memo1.Add("CHYBA: nenašel <time> v hlavičce ...");
        Application->ProcessMessages();
        return header;
    }
    std::string result = header;
    const size_t value = tag + openTag.size();
    const size_t close = header.find(closeTag, value);
    if (close != std::string::npos && close - value <= stamp.size()) {
        // A shorter value ("2024-03-07T09:05:01Z") is replaced whole, so the
        // closing tag stays intact.
        result.replace(value, close - value, stamp);
    } else {
        // A longer value keeps its tail: "...01.042" + "3456Z" is still a time.
        const size_t n = std::min(stamp.size(), header.size() - value);
        result.replace(value, n, stamp, 0, n);
    }
    return result;
}
