/*
 * Wraps a block source so that its reader gets UTF-8 text whose first element has been checked.
 * open() has to come first: it reads ahead, settles the encoding and runs NotGpxBecause on the
 * converted beginning, throwing where that gives a reason. nextBlock() then hands out this
 * beginning once and the rest block by block, straight from the inner source or through the
 * transcoder. An empty block means the end, so none may be returned before it.
 */
#include "engine/CheckedSource.h"

#include "runtime/Exceptions.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <cstdio>

namespace {

// How much of the input's beginning is looked at for its first element.
constexpr size_t searched = size_t{64} << 10;
// How much of what a refused input begins with the error shows.
constexpr size_t shownBytes = 40;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// `at` must not be past the end of text, or substr throws; a text too short for `what` simply
// compares unequal.
bool startsWith(std::string_view text, size_t at, std::string_view what) {
    return text.substr(at, what.size()) == what;
}

// The first bytes in hexadecimal ("89 50 4E 47").
std::string hexBytes(std::string_view bytes) {
    std::string text;
    for (const char c : bytes.substr(0, 8)) {
        char hex[4];
        // Without the cast a byte such as 0x89 could be negative and print as FFFFFF89, which does
        // not fit in hex.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
        if (!text.empty()) {
            text += ' ';
        }
        text += hex;
    }
    return text;
}

// What the text at `at` begins with, as an error shows it: up to the end of
// its line and a few characters, or its bytes where they are no text.
std::string beginning(std::string_view text, size_t at) {
    std::string_view shown = text.substr(at, shownBytes);
    shown = shown.substr(0, shown.find_first_of("\r\n"));
    for (size_t i = 0; i < shown.size();) {
        const unsigned char c = static_cast<unsigned char>(shown[i]);
        const int length = Utf8SequenceLength(shown.substr(i), i + shownBytes < text.size());
        // A sequence cut by the limit of 40 bytes is dropped, so the error never shows half a
        // character.
        if (length < 0) {
            shown = shown.substr(0, i);
            break;
        }
        // The empty result makes NotGpxBecause show the bytes in hexadecimal instead.
        if ((c < 0x20 && c != '\t') || c == 0x7F || length == 0) {
            return "";
        }
        i += static_cast<size_t>(length);
    }
    return std::string(shown);
}

// Where the markup that opens at `at` ends (after its closing bytes), or npos.
size_t markupEnd(std::string_view text, size_t at) {
    if (startsWith(text, at, "<?")) {
        // The search starts after the opening bytes, so that "<?>" does not close itself; the same
        // holds for the comment below.
        const size_t end = text.find("?>", at + 2);
        return end == std::string_view::npos ? end : end + 2;
    }
    if (startsWith(text, at, "<!--")) {
        const size_t end = text.find("-->", at + 4);
        return end == std::string_view::npos ? end : end + 3;
    }
    // Not allowed before the root, but no element either.
    if (startsWith(text, at, "<![CDATA[")) {
        const size_t end = text.find("]]>", at + 9);
        return end == std::string_view::npos ? end : end + 3;
    }
    // A DOCTYPE, with its internal subset in brackets.
    bool inSubset = false;
    // In "<!DOCTYPE gpx [<!ENTITY a "b">]>" the first ">" is inside the brackets and is passed
    // over; the last one ends the markup.
    for (size_t i = at + 2; i < text.size(); ++i) {
        if (text[i] == '[') {
            inSubset = true;
        } else if (text[i] == ']') {
            inSubset = false;
        } else if (text[i] == '>' && !inSubset) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

} // namespace

// Steps over blanks and leading markup until it meets an element or other text. A text of blanks
// only, such as "\n\n", goes back to its start, where beginning() finds an empty line, and so is
// shown as bytes "0A 0A".
std::string NotGpxBecause(std::string_view text) {
    const size_t start = startsWith(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
    if (text.size() == start) {
        return "";
    }
    size_t at = start;
    while (true) {
        while (at < text.size() && isSpace(text[at])) {
            ++at;
        }
        if (at >= text.size()) {
            // No element at all: what the text begins with.
            at = start;
            break;
        }
        if (text[at] != '<') {
            break;
        }
        if (startsWith(text, at, "<?") || startsWith(text, at, "<!--") ||
            startsWith(text, at, "<![CDATA[") || startsWith(text, at, "<!DOCTYPE")) {
            const size_t end = markupEnd(text, at);
            // Markup that does not close within the text hides whatever follows, so the error
            // shows the text from its start.
            if (end == std::string_view::npos) {
                at = start;
                break;
            }
            at = end;
            continue;
        }
        size_t nameEnd = at + 1;
        while (nameEnd < text.size() && !isSpace(text[nameEnd]) && text[nameEnd] != '>' &&
               text[nameEnd] != '/') {
            ++nameEnd;
        }
        const std::string_view name = text.substr(at + 1, nameEnd - at - 1);
        const size_t colon = name.find(':');
        const std::string_view local =
            colon == std::string_view::npos ? name : name.substr(colon + 1);
        // A name that runs to the end of the text is not accepted, as it may be cut short: "<gpx"
        // could go on as "<gpxx".
        if (local == "gpx" && nameEnd < text.size()) {
            return "";
        }
        return "„" + std::string(text.substr(at, std::min<size_t>(nameEnd - at, shownBytes))) + "“";
    }
    const std::string shown = beginning(text, at);
    return shown.empty() ? Format(_("bajty %s"), {hexBytes(text.substr(at))}) : "„" + shown + "“";
}

CheckedSource::CheckedSource(std::shared_ptr<BlockSource> inner, std::string shown)
    : inner_(std::move(inner)), shown_(std::move(shown)) {}

void CheckedSource::open() {
    inner_->open();
    start_.clear();
    startGiven_ = false;
    ended_ = false;
    std::string raw;
    // Blocks may be small, so they are gathered until the first element has had its 64 KiB to
    // appear in; the last block may go beyond that.
    while (raw.size() < searched) {
        const std::string_view block = inner_->nextBlock();
        if (block.empty()) {
            ended_ = true;
            break;
        }
        raw.append(block);
    }
    size_t bom = 0;
    encoding_ = DetectEncoding(raw, bom);
    if (encoding_ == TextEncoding::Utf8) {
        transcoder_.reset();
        // A UTF-8 byte-order mark stays in the text, and NotGpxBecause skips it; for the other
        // encodings the mark is cut off before converting.
        start_ = std::move(raw);
    } else {
        transcoder_.emplace(encoding_);
        transcoder_->convert(std::string_view(raw).substr(bom), start_);
        // nextBlock() returns early once ended_ is set, so an input that fits in the beginning has
        // to be finished here.
        if (ended_) {
            transcoder_->finish(start_);
        }
        // The pieces are UTF-8, and their declaration says so.
        if (start_.rfind("<?xml", 0) == 0) {
            const size_t end = start_.find("?>");
            const size_t at = start_.find("encoding", 0);
            const size_t open = start_.find_first_of("\"'", at);
            // Both positions must lie inside the declaration; npos fails the test too. In <?xml
            // version="1.0" encoding="UTF-16"?> the quotes are at 29 and 36, so the 6 characters
            // between them are replaced.
            if (at < end && open < end) {
                const size_t close = start_.find(start_[open], open + 1);
                start_.replace(open + 1, close - open - 1, "UTF-8");
            }
        }
    }
    if (const std::string why = NotGpxBecause(start_); !why.empty()) {
        // The inner source is closed before the throw, so a refused input is not left open.
        inner_->close();
        throw Exception(Format(_("Soubor %s není GPX: začíná %s"), {shown_, why}));
    }
}

// Follows encoding_, so it is scaled only after open(): 3,000,000 bytes of UTF-16 give 1,500,000.
int64_t CheckedSource::size() const {
    const int64_t size = inner_->size();
    switch (encoding_) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return size / 2;
    case TextEncoding::Utf32LE:
    case TextEncoding::Utf32BE:
        return size / 4;
    case TextEncoding::Utf8:
        break;
    }
    return size;
}

// The view returned points into start_, block_ or the inner source's block, so it must be used up
// before the next call.
std::string_view CheckedSource::nextBlock() {
    if (!startGiven_) {
        startGiven_ = true;
        if (!start_.empty()) {
            return start_;
        }
    }
    start_.clear();
    if (ended_) {
        return {};
    }
    std::string_view raw = inner_->nextBlock();
    if (!transcoder_) {
        // Remembering the end keeps later calls from asking the inner source again.
        ended_ = raw.empty();
        return raw;
    }
    block_.clear();
    // A block may hold no whole unit (its first bytes ended the one before).
    while (!raw.empty()) {
        transcoder_->convert(raw, block_);
        if (!block_.empty()) {
            return block_;
        }
        raw = inner_->nextBlock();
    }
    // Set before the last piece is returned, so finish() runs once and the next call gives the
    // empty block.
    ended_ = true;
    transcoder_->finish(block_);
    return block_;
}

void CheckedSource::close() {
    inner_->close();
}
