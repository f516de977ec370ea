/*
 * Finds where a GPX piece that may be cut short could end instead, and the end tags that would
 * close it there. The reader is a state machine fed byte by byte; its state, offset and stack of
 * open elements last from one take() to the next, so a block may end anywhere, even inside a tag.
 * When a tag ends, tagEnded updates the stack, and wherever the document could be closed wholeHere
 * replaces the recorded place. end() adds to that record what is open at the time of the call.
 * EndsWithGpxEnd uses none of this and looks at the last bytes alone.
 */
#include "engine/PieceEnd.h"

#include <cstring>

namespace {

std::string_view localName(std::string_view name) {
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Whether bytes are the first bytes of whole.
bool startsOf(std::string_view bytes, std::string_view whole) {
    return whole.substr(0, bytes.size()) == bytes;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Counts a start of a waypoint, route, track or point.
void countStart(std::string_view name, PieceCounts& counts) {
    const std::string_view local = localName(name);
    if (local == "wpt") {
        ++counts.waypoints;
    } else if (local == "rte") {
        ++counts.routes;
    } else if (local == "trk") {
        ++counts.tracks;
    } else if (local == "rtept") {
        ++counts.routePoints;
    } else if (local == "trkpt") {
        ++counts.trackPoints;
    }
}

// Whether an element of this name, ended with the elements of stack still
// open around it, leaves a track or route that can be closed there: a point
// of a segment of a track, a track's segment, a route's point.
bool partOfPath(std::string_view ended, const std::vector<std::string>& stack) {
    if (stack.size() < 2) {
        return false;
    }
    // stack[0] is the root, so stack[1] is the outermost element below it. The ended element is
    // already off the stack: a trkpt counts with gpx, trk and trkseg still open, a size of 3.
    const std::string_view outer = localName(stack[1]);
    const std::string_view local = localName(ended);
    if (outer == "trk") {
        return (local == "trkseg" && stack.size() == 2) ||
               (local == "trkpt" && stack.size() == 3 && localName(stack[2]) == "trkseg");
    }
    return outer == "rte" && local == "rtept" && stack.size() == 2;
}

} // namespace

void PieceEndReader::take(std::string_view bytes) {
    const char* data = bytes.data();
    const size_t n = bytes.size();
    for (size_t p = 0; p < n; ++p) {
        const char c = data[p];
        switch (state) {
        case State::Text: {
            const void* lt = std::memchr(data + p, '<', n - p);
            if (!lt) {
                // Nothing but text is left: the loop's own step then moves past the block.
                p = n - 1;
                break;
            }
            p = static_cast<size_t>(static_cast<const char*>(lt) - data);
            state = State::Open;
            break;
        }
        case State::Open:
            name.clear();
            endTag = c == '/';
            emptyTag = false;
            if (c == '!') {
                bang.clear();
                state = State::Bang;
            } else if (c == '?') {
                state = State::Instruction;
                last[0] = last[1] = 0;
            } else {
                // The first byte of a start tag's name is taken here; for an end tag this byte is
                // the "/", which is no part of the name.
                if (!endTag) {
                    name += c;
                }
                state = State::Name;
            }
            break;
        case State::Bang:
            bang += c;
            // Cleared so that the two dashes opening a comment do not count towards its end:
            // "<!-->" leaves the comment open.
            last[0] = last[1] = 0;
            if (bang == "--") {
                state = State::Comment;
            } else if (bang == "[CDATA[") {
                // Bytes that could still become either opening keep the state at Bang; the "D" of
                // "<!DOCTYPE" fits neither and settles it at once.
                state = State::CData;
            } else if (!startsOf(bang, "--") && !startsOf(bang, "[CDATA[")) {
                state = State::Declaration;
                declarationDepth = c == '[' ? 1 : 0;
            }
            break;
        case State::Name:
            if (c == '>' || c == '/' || blank(c)) {
                // Counted once the name is complete, so a tag broken off at "<trkp" is not
                // counted.
                if (!endTag) {
                    countStart(name, found.leftOut);
                }
                state = State::InTag;
                // Where p is 0 it wraps round, and the loop's ++p brings it back to 0.
                --p; // read again in the tag
            } else {
                name += c;
            }
            break;
        case State::InTag:
            if (c == '"' || c == '\'') {
                quote = c;
                state = State::Quote;
            } else if (c == '>') {
                state = State::Text;
                // The offset covers the blocks before this one: with 1000 bytes taken earlier, a
                // ">" at index 9 gives 1010, just after the tag.
                tagEnded(offset + static_cast<int64_t>(p) + 1);
            } else if (!blank(c)) {
                // A later byte that is not blank clears this again, so a "/" counts when it comes
                // last before the ">".
                emptyTag = c == '/';
            }
            break;
        case State::Quote:
            if (c == quote) {
                state = State::InTag;
            }
            break;
        case State::Comment:
        case State::CData:
        case State::Instruction: {
            const char closing = state == State::Comment ? '-' : state == State::CData ? ']' : '?';
            // A comment or CDATA section needs two closing bytes before the ">", an instruction a
            // single "?".
            const bool ends = c == '>' && last[1] == closing &&
                              (state == State::Instruction || last[0] == closing);
            last[0] = last[1];
            last[1] = c;
            if (ends) {
                state = State::Text;
            }
            break;
        }
        case State::Declaration:
            // A ">" inside the brackets of a DOCTYPE ends a declaration within it, not the DOCTYPE
            // itself.
            if (c == '[') {
                ++declarationDepth;
            } else if (c == ']' && declarationDepth > 0) {
                --declarationDepth;
            } else if (c == '>' && declarationDepth == 0) {
                state = State::Text;
            }
            break;
        }
    }
    offset += static_cast<int64_t>(n);
}

// A tag ended just before `at`.
void PieceEndReader::tagEnded(int64_t at) {
    if (endTag) {
        // An end tag closes the innermost element of its name, and what is
        // open inside that.
        for (size_t depth = stack.size(); depth-- > 0;) {
            if (stack[depth] == name) {
                stack.resize(depth);
                elementEnded(name, at);
                break;
            }
        }
        return;
    }
    if (rootEnded) {
        return;
    }
    stack.push_back(name);
    if (emptyTag) {
        stack.pop_back();
        elementEnded(name, at);
    } else if (stack.size() == 1) {
        wholeHere(at);
    }
}

void PieceEndReader::elementEnded(const std::string& ended, int64_t at) {
    if (stack.empty()) {
        rootEnded = true;
    } else if (stack.size() == 1 || partOfPath(ended, stack)) {
        wholeHere(at);
    }
}

void PieceEndReader::wholeHere(int64_t at) {
    found.wholeTo = at;
    // The stack runs from the root inwards and is copied backwards: gpx, trk, trkseg become
    // "</trkseg>", "</trk>", "</gpx>".
    found.closing.assign(stack.rbegin(), stack.rend());
    for (std::string& tag : found.closing) {
        tag = "</" + tag + ">";
    }
    found.keepsPart = stack.size() > 1;
    // Starts are counted from here on again, so that leftOut covers just what follows wholeTo.
    found.leftOut = {};
}

PieceEnd PieceEndReader::end() const {
    PieceEnd end = found;
    end.complete = rootEnded && state == State::Text;
    if (!stack.empty()) {
        end.open.assign(stack.begin() + 1, stack.end());
    }
    // A start tag joins the stack when its ">" is read, so one that is still unfinished has to be
    // added here.
    if (!endTag && (state == State::Name || state == State::InTag || state == State::Quote) &&
        !name.empty() && !rootEnded) {
        end.open.push_back(name);
    }
    return end;
}

bool EndsWithGpxEnd(std::string_view bytes) {
    size_t end = bytes.size();
    while (end > 0 && blank(bytes[end - 1])) {
        --end;
    }
    bytes = bytes.substr(0, end);
    if (bytes.empty() || bytes.back() != '>') {
        return false;
    }
    const size_t open = bytes.rfind("</");
    if (open == std::string_view::npos) {
        return false;
    }
    // The 3 stands for "</" and ">": "</gpx>" has 6 bytes, which leaves 3 for the name. The checks
    // above ensure that there are at least that many.
    std::string_view tag = bytes.substr(open + 2, bytes.size() - open - 3);
    while (!tag.empty() && blank(tag.back())) {
        tag.remove_suffix(1);
    }
    return localName(tag) == "gpx";
}
