#include "support/SplitRules.h"

#include "engine/CheckedSource.h"
#include "engine/SplitEngine.h"
#include "runtime/Transcode.h"
#include "support/RecordingReport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

namespace {

const std::string crlf = "\r\n";
constexpr size_t maxHeldBack = 65536;

// A line of the input: its bytes, where they start in the input, and where
// the input goes on after its line end (the input's size for a last line
// without one).
struct Line {
    std::string text;
    size_t start;
    size_t after;
    bool ended;
};

std::vector<Line> linesOf(const std::string& input) {
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c != '\r' && c != '\n') {
            continue;
        }
        lines.push_back({input.substr(start, i - start), start, i + 1, true});
        start = i + 1 + (c == '\r' && i + 1 < input.size() && input[i + 1] == '\n' ? 1 : 0);
        i = start - 1;
    }
    if (start < input.size()) {
        lines.push_back({input.substr(start), start, input.size(), false});
    }
    return lines;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

enum class Name { Wpt, Rte, Trk, Trkseg, Trkpt, Rtept, TagName };
const char* const startNames[] = {"<wpt", "<rte", "<trk", "<trkseg", "<trkpt", "<rtept", "<name"};
const char* const endTags[] = {"</wpt>",   "</rte>",   "</trk>", "</trkseg>",
                               "</trkpt>", "</rtept>", "</name>"};

std::string startOf(Name name) {
    return startNames[static_cast<int>(name)];
}
std::string endOf(Name name) {
    return endTags[static_cast<int>(name)];
}
bool isElement(Name name) {
    return name == Name::Wpt || name == Name::Rte || name == Name::Trk;
}
bool endsStart(char c) {
    return isBlank(c) || c == '>';
}

// A tag found in the searched part of a line: its bytes at..end.
struct Found {
    size_t at;
    size_t end;
    bool start;
    Name name;
};

// The tags in a line's searched part, in order. A start name at the end of
// the searched part is a start when a NUL or a line end follows it.
std::vector<Found> tagsIn(const std::string& searched, bool endsThere) {
    std::vector<Found> found;
    for (int k = 0; k < 7; ++k) {
        const auto name = static_cast<Name>(k);
        const std::string end = endOf(name);
        for (size_t at = searched.find(end); at != std::string::npos;
             at = searched.find(end, at + 1)) {
            found.push_back({at, at + end.size(), false, name});
        }
        const std::string start = startOf(name);
        for (size_t at = searched.find(start); at != std::string::npos;
             at = searched.find(start, at + 1)) {
            const size_t after = at + start.size();
            if (after < searched.size() ? endsStart(searched[after]) : endsThere) {
                found.push_back({at, after, true, name});
            }
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.at < b.at; });
    return found;
}

// What a cut needs to be decided: after a waypoint, route or track that
// fills a piece, whether another one starts; after the point that fills a
// part of a track or route, whether another point (or segment) follows.
enum class Wait { Piece, TrackPoint, TrackSegment, RoutePoint };

// Whether the input from `from` on decides for a cut: in its first
// maxHeldBack bytes, what comes first, the start that cuts or the end that
// does not; past them, a cut; at the input's end, none. lineEndFirst tells
// whether the first of those bytes (up to where that is decided) other than
// blanks is a line end; pointStart, where the start of a track's point that
// decides begins (npos where none did).
bool cutFollows(const std::string& input, size_t from, Wait wait, bool& lineEndFirst, bool& ranOut,
                size_t* pointStart = nullptr) {
    const auto startAt = [&](size_t i, Name name) {
        const std::string start = startOf(name);
        const char c = input[i];
        return i - from >= start.size() && (endsStart(c) || c == '\r' || c == '\n') &&
               input.compare(i - start.size(), start.size(), start) == 0;
    };
    const auto endAt = [&](size_t i, Name name) {
        const std::string end = endOf(name);
        return i + 1 - from >= end.size() &&
               input.compare(i + 1 - end.size(), end.size(), end) == 0;
    };
    const auto endsWith = [&](size_t i, const std::string& text) {
        return i + 1 - from >= text.size() &&
               input.compare(i + 1 - text.size(), text.size(), text) == 0;
    };
    bool sawNonBlank = false;
    lineEndFirst = false;
    if (pointStart) {
        *pointStart = std::string::npos;
    }
    const auto pointStarts = [&](size_t i) {
        if (!startAt(i, Name::Trkpt)) {
            return false;
        }
        if (pointStart) {
            *pointStart = i - startOf(Name::Trkpt).size();
        }
        return true;
    };
    // A comment or CDATA section among the bytes: what closes it, and from
    // where.
    std::string closes;
    size_t closesFrom = 0;
    for (size_t i = from; i < input.size(); ++i) {
        if (i - from == maxHeldBack) {
            return true;
        }
        const char c = input[i];
        if (!sawNonBlank && !isBlank(c)) {
            sawNonBlank = true;
            lineEndFirst = c == '\r' || c == '\n';
        }
        if (!closes.empty()) {
            if (endsWith(i, closes) && i + 1 - closes.size() >= closesFrom) {
                closes.clear();
            }
            continue;
        }
        if (endsWith(i, "<!--") || endsWith(i, "<![CDATA[")) {
            closes = endsWith(i, "<!--") ? "-->" : "]]>";
            closesFrom = i + 1;
            continue;
        }
        switch (wait) {
        case Wait::Piece:
            if (startAt(i, Name::Wpt) || startAt(i, Name::Rte) || startAt(i, Name::Trk)) {
                return true;
            }
            break;
        case Wait::TrackPoint:
            if (pointStarts(i)) {
                return true;
            }
            if (endAt(i, Name::Trkseg) || endAt(i, Name::Trk)) {
                return false;
            }
            break;
        case Wait::TrackSegment:
            if (pointStarts(i)) {
                return true;
            }
            if (endAt(i, Name::Trk)) {
                return false;
            }
            break;
        case Wait::RoutePoint:
            if (startAt(i, Name::Rtept)) {
                return true;
            }
            if (endAt(i, Name::Rte)) {
                return false;
            }
            break;
        }
    }
    ranOut = true;
    return false;
}

// A track point's time, read from the input from its start ("<trkpt") on:
// the text between its first "<time>" outside comments and CDATA sections and
// the next "</time>", where that comes before the point's end; and where the
// bytes that decide it end: after that "</time>", or after the point's end
// where it has no "<time>" (an empty point ends with its start tag). decided
// is npos where the input ends first.
struct PointTime {
    std::optional<GpxInstant> time;
    size_t decided = std::string::npos;
};

PointTime pointTimeAt(const std::string& input, size_t start) {
    const size_t tagEnd = input.find('>', start);
    if (tagEnd == std::string::npos) {
        return {};
    }
    if (input[tagEnd - 1] == '/') {
        return {std::nullopt, tagEnd + 1};
    }
    const std::string pointEnd = endOf(Name::Trkpt);
    const std::string timeStart = "<time>";
    const std::string timeEnd = "</time>";
    for (size_t i = tagEnd + 1; i < input.size(); ++i) {
        const auto at = [&](const std::string& text) {
            return input.compare(i, text.size(), text) == 0;
        };
        if (at("<!--") || at("<![CDATA[")) {
            const bool comment = at("<!--");
            const size_t close = input.find(comment ? "-->" : "]]>", i + (comment ? 4 : 9));
            if (close == std::string::npos) {
                return {};
            }
            i = close + 2;
            continue;
        }
        if (at(pointEnd)) {
            return {std::nullopt, i + pointEnd.size()};
        }
        if (at(timeStart)) {
            const size_t value = i + timeStart.size();
            const size_t close = input.find(timeEnd, value);
            const size_t end = input.find(pointEnd, value);
            if (close == std::string::npos && end == std::string::npos) {
                return {};
            }
            if (close > end) {
                return {std::nullopt, end + pointEnd.size()};
            }
            return {ParseGpxTime(input.substr(value, close - value)), close + timeEnd.size()};
        }
    }
    return {};
}

// The header as the input's lines build it up.
class Header {
public:
    bool complete() const { return complete_; }
    void add(const std::string& line) {
        if (complete_) {
            return;
        }
        text_ += (started_ ? crlf : "") + line;
        started_ = true;
    }
    // The first start is on this line, after these bytes.
    void completeWith(const std::string& before) {
        if (before.find_first_not_of(" \t") != std::string::npos) {
            add(before);
        }
        complete_ = true;
    }
    const std::string& refresh(const std::string& stamp) {
        text_ = refreshedHeader(text_, stamp);
        return text_;
    }

private:
    std::string text_;
    bool started_ = false;
    bool complete_ = false;
};

// A track or route whose points are limited, as it is read.
struct Part {
    bool open = false;
    bool route = false;
    // Its text from its start tag to its first segment or point (line ends
    // as CR LF), while that is read, and where its first "</name>" is.
    std::string before;
    bool readingBefore = false;
    size_t nameEnd = std::string::npos;
    // A route's last point, from "<rtept" to "</rtept>".
    std::string point;
    bool readingPoint = false;
    int number = 1;
    int64_t points = 0;
};

// The reference split itself.
class Splitter {
public:
    Splitter(const std::string& input, const SplitLimits& limits, const std::string& stamp)
        : input_(input), limits_(limits), stamp_(stamp) {}

    std::vector<std::string> pieces() {
        for (const Line& line : linesOf(input_)) {
            take(line);
        }
        return pieces_;
    }
    bool cutAny() const { return cuts_ > 0; }

private:
    enum class Cut { None, Piece, TrackPart, TrackSegments, RoutePart };

    // One line, tag by tag; after a cut at a tag, the rest of it is the next
    // line (from `from` on). Its searched part ends at its first NUL.
    void take(const Line& line) {
        const std::string& text = line.text;
        const size_t nul = text.find('\0');
        const std::string searched = text.substr(0, nul);
        size_t from = 0;
        size_t written = 0;
        Cut atLineEnd = Cut::None;
        for (const Found& tag : tagsOf(searched, line.ended || nul != std::string::npos)) {
            if (tag.start) {
                emit(text.substr(written, tag.at - written));
                written = tag.at;
                started(tag.name, text.substr(from, tag.at - from), line.start + tag.at);
                continue;
            }
            emit(text.substr(written, tag.end - written));
            written = tag.end;
            const Cut cut = ended(tag.name, line.start + tag.end, atLineEnd);
            if (cut != Cut::None) {
                // Cut at the tag: the line so far is a line of its own.
                emit(crlf);
                make(cut);
                header_.add(text.substr(from, tag.end - from));
                from = tag.end;
            }
        }
        emit(text.substr(written));
        emit(crlf);
        const std::string rest = text.substr(from);
        if (atLineEnd != Cut::None) {
            make(atLineEnd);
        } else if (endsWithElementEnd(rest) && !section_ && line.ended && limits_.bytes > 0 &&
                   inPiece_ >= limits_.bytes) {
            bool lineEndFirst = false;
            if (follows(line.after, Wait::Piece, lineEndFirst)) {
                make(Cut::Piece);
            }
        }
        header_.add(rest);
    }

    // The tags of a line's searched part in order, none in a comment or
    // CDATA section (which ends at the first "-->" or "]]>" after what opened
    // it, on its line or a later one); with counts, also the ">" that ends
    // the start tag of an empty waypoint, route, track or point, as its end
    // tag, and nothing between a start and its ">".
    std::vector<Found> tagsOf(const std::string& searched, bool endsThere) {
        const std::vector<Found> all = tagsIn(searched, endsThere);
        std::vector<Found> found;
        size_t pos = 0;
        auto next = all.begin();
        for (;;) {
            if (section_) {
                const size_t close = searched.find(*section_ == "<!--" ? "-->" : "]]>", pos);
                if (close == std::string::npos) {
                    return found;
                }
                section_.reset();
                pos = close + 3;
                continue;
            }
            if (open_) {
                const size_t close = searched.find('>', pos);
                if (close == std::string::npos) {
                    return found;
                }
                if (close > 0 && searched[close - 1] == '/') {
                    found.push_back({close, close + 1, false, *open_});
                }
                open_.reset();
                pos = close + 1;
            }
            while (next != all.end() && next->at < pos) {
                ++next;
            }
            const size_t comment = searched.find("<!--", pos);
            const size_t cdata = searched.find("<![CDATA[", pos);
            const size_t opens = std::min(comment, cdata);
            if (opens != std::string::npos && (next == all.end() || opens < next->at)) {
                section_ = opens == comment ? "<!--" : "<![CDATA[";
                pos = opens + section_->size();
                continue;
            }
            if (next == all.end()) {
                return found;
            }
            const Found tag = *next++;
            found.push_back(tag);
            pos = tag.end;
            const bool element =
                isElement(tag.name) || tag.name == Name::Trkpt || tag.name == Name::Rtept;
            if (counts() && tag.start && element &&
                (tag.end == searched.size() || searched[tag.end] != '>')) {
                open_ = tag.name;
            }
        }
    }

    bool counts() const {
        return limits_.elements > 0 || limits_.trackPoints > 0 || limits_.routePoints > 0 ||
               limits_.times.any();
    }
    bool timed() const { return limits_.times.any(); }

    static bool endsWithElementEnd(const std::string& text) {
        if (text.find('\0') != std::string::npos) {
            return false;
        }
        const size_t last = text.find_last_not_of(" \t");
        const std::string trimmed = last == std::string::npos ? "" : text.substr(0, last + 1);
        for (const Name name : {Name::Wpt, Name::Rte, Name::Trk}) {
            const std::string end = endOf(name);
            if (trimmed.size() >= end.size() &&
                trimmed.compare(trimmed.size() - end.size(), end.size(), end) == 0) {
                return true;
            }
        }
        return false;
    }

    void emit(const std::string& bytes) {
        pieces_.back() += bytes;
        inPiece_ += static_cast<int64_t>(bytes.size());
        if (part_.readingBefore) {
            part_.before += bytes;
        }
        if (part_.readingPoint) {
            part_.point += bytes;
        }
    }

    // A start of `name` at `at` in the input, after these bytes of its line.
    void started(Name name, const std::string& lineBefore, size_t at) {
        if (isElement(name) && !header_.complete()) {
            header_.completeWith(lineBefore);
        }
        if (name == Name::Trk) {
            lastTime_.reset();
            pointTime_.reset();
        }
        if ((name == Name::Trk && (limits_.trackPoints > 0 || timed())) ||
            (name == Name::Rte && limits_.routePoints > 0)) {
            part_ = Part{};
            part_.open = true;
            part_.route = name == Name::Rte;
            part_.readingBefore = true;
            return;
        }
        const bool ofTrack = name == Name::Trkseg || name == Name::Trkpt;
        if (!part_.open || (part_.route ? name != Name::Rtept : !ofTrack)) {
            return;
        }
        part_.readingBefore = false;
        if (name == Name::Rtept) {
            part_.point.clear();
            part_.readingPoint = true;
        }
        if (name == Name::Trkpt && timed()) {
            pointTime_ = pointTimeAt(input_, at).time;
        }
    }

    // An end tag that ends at `after` in the input: the cut to make there,
    // if any; where only blanks follow it on its line, the cut is made at
    // the line's end instead.
    Cut ended(Name name, size_t after, Cut& atLineEnd) {
        Wait wait = Wait::Piece;
        Cut cut = Cut::None;
        // A track's part is at its limit of points (else only its times may
        // cut it).
        bool atLimit = true;
        if (isElement(name)) {
            ++elements_;
            if (part_.open && (name == Name::Trk || name == Name::Rte)) {
                part_ = Part{};
            }
            if (!full(2)) {
                return Cut::None;
            }
            cut = Cut::Piece;
        } else if (!part_.open) {
            return Cut::None;
        } else if (part_.readingBefore) {
            if (name == Name::TagName && part_.nameEnd == std::string::npos) {
                part_.nameEnd = part_.before.size() - endOf(name).size();
            }
            return Cut::None;
        } else if (!part_.route && (name == Name::Trkpt || name == Name::Trkseg)) {
            if (name == Name::Trkpt) {
                ++part_.points;
                if (pointTime_) {
                    lastTime_ = pointTime_;
                }
                pointTime_.reset();
            }
            atLimit = limits_.trackPoints > 0 && part_.points >= limits_.trackPoints;
            if ((!atLimit && !timed()) || part_.before.size() > maxHeldBack) {
                return Cut::None;
            }
            wait = name == Name::Trkpt ? Wait::TrackPoint : Wait::TrackSegment;
            cut = name == Name::Trkpt ? Cut::TrackPart : Cut::TrackSegments;
        } else if (part_.route && name == Name::Rtept) {
            part_.readingPoint = false;
            ++part_.points;
            if (part_.points < limits_.routePoints || part_.before.size() > maxHeldBack) {
                return Cut::None;
            }
            wait = Wait::RoutePoint;
            cut = Cut::RoutePart;
        } else {
            return Cut::None;
        }
        bool lineEndFirst = false;
        size_t next = std::string::npos;
        if (!follows(after, wait, lineEndFirst, &next)) {
            return Cut::None;
        }
        if (!atLimit && !timeCuts(after, next)) {
            return Cut::None;
        }
        if (lineEndFirst) {
            atLineEnd = cut;
            return Cut::None;
        }
        return cut;
    }

    // Once the input has ended without a decision, nothing more is cut.
    bool follows(size_t from, Wait wait, bool& lineEndFirst, size_t* pointStart = nullptr) {
        return !ranOut_ && cutFollows(input_, from, wait, lineEndFirst, ranOut_, pointStart);
    }

    // Whether the time of the track's point that starts at `next` (npos:
    // none started within the bound) cuts the track before it, the point or
    // segment before it having ended at `after`.
    bool timeCuts(size_t after, size_t next) {
        // One cut between two points: after a cut at a segment's end, the
        // ends of empty segments before the next point make none.
        if (next == std::string::npos || part_.points == 0) {
            return false;
        }
        const PointTime point = pointTimeAt(input_, next);
        if (point.decided == std::string::npos) {
            // Nothing decides before the input ends, unless the bound does.
            ranOut_ = ranOut_ || input_.size() - after <= maxHeldBack;
            return false;
        }
        return point.decided - after <= maxHeldBack && point.time && lastTime_ &&
               timesCut(*lastTime_, *point.time, limits_.times);
    }

    // Whether the piece has reached its count, or its size with a line end
    // of this many bytes to come.
    bool full(int64_t lineEndToCome) const {
        return (limits_.elements > 0 && elements_ >= limits_.elements) ||
               (limits_.bytes > 0 && inPiece_ + lineEndToCome >= limits_.bytes);
    }

    void make(Cut cut) {
        ++cuts_;
        if (cut == Cut::Piece) {
            nextPiece();
            return;
        }
        // The part ends, and the next one opens with what stands before the
        // first segment or point, numbered.
        if (cut == Cut::TrackPart) {
            put("</trkseg>" + crlf);
        }
        put((part_.route ? "</rte>" : "</trk>") + crlf);
        ++elements_;
        if (full(0)) {
            nextPiece();
        }
        ++part_.number;
        std::string before = part_.before;
        if (part_.nameEnd != std::string::npos) {
            before.insert(part_.nameEnd, " (" + std::to_string(part_.number) + ")");
        }
        put(before);
        part_.points = 0;
        if (cut == Cut::TrackPart) {
            put("<trkseg>" + crlf);
        } else if (cut == Cut::RoutePart && !part_.point.empty() &&
                   part_.point.size() <= maxHeldBack) {
            put(part_.point + crlf);
            part_.points = 1;
        }
    }

    void put(const std::string& bytes) {
        pieces_.back() += bytes;
        inPiece_ += static_cast<int64_t>(bytes.size());
    }

    void nextPiece() {
        pieces_.back() += crlf + "</gpx>" + crlf;
        pieces_.push_back(header_.refresh(stamp_) + crlf);
        inPiece_ = 0;
        elements_ = 0;
    }

    const std::string& input_;
    SplitLimits limits_;
    const std::string& stamp_;
    std::vector<std::string> pieces_{1};
    Header header_;
    Part part_;
    int64_t inPiece_ = 0;
    int64_t elements_ = 0;
    int cuts_ = 0;
    bool ranOut_ = false;
    // The start tag of this waypoint, route, track or point is open.
    std::optional<Name> open_;
    // A comment or CDATA section is open: what opened it.
    std::optional<std::string> section_;
    // The time of the track's last point that had a readable one, and of
    // the point being read.
    std::optional<GpxInstant> lastTime_;
    std::optional<GpxInstant> pointTime_;
};

} // namespace

int64_t dayIn(GpxInstant time, const TrackTimes& times) {
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - (a % b < 0 ? 1 : 0); };
    if (times.zoneMinutes) {
        return floorDiv(time + int64_t{*times.zoneMinutes} * 60 * ticksPerSecond,
                        86400 * ticksPerSecond);
    }
    const auto seconds = static_cast<std::time_t>(floorDiv(time, ticksPerSecond) -
                                                  DaysFromCivil(1970, 1, 1) * 86400);
    std::tm local{};
#ifdef _WIN32
    // The Windows C library's name for it.
    if (localtime_s(&local, &seconds) != 0) {
        return -1;
    }
#else
    if (!localtime_r(&seconds, &local)) {
        return -1;
    }
#endif
    return DaysFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

bool timesCut(GpxInstant last, GpxInstant next, const TrackTimes& times) {
    const GpxInstant apart = next > last ? next - last : last - next;
    if (times.gapMinutes > 0 && apart > times.gapMinutes * 60 * ticksPerSecond) {
        return true;
    }
    return times.days && dayIn(last, times) != dayIn(next, times);
}

std::vector<std::string> expectedPieces(const std::string& input, const SplitLimits& limits,
                                        const std::string& stamp) {
    const bool counts = limits.elements > 0 || limits.trackPoints > 0 || limits.routePoints > 0 ||
                        limits.times.any();
    const bool small = static_cast<int64_t>(input.size()) <= limits.bytes || limits.bytes == 0;
    if (small && !counts) {
        return {};
    }
    Splitter splitter(input, limits, stamp);
    std::vector<std::string> pieces = splitter.pieces();
    if (small && !splitter.cutAny()) {
        return {};
    }
    return pieces;
}

std::vector<std::string> expectedPieces(const std::string& input, int64_t limit,
                                        const std::string& stamp) {
    return expectedPieces(input, SplitLimits{limit}, stamp);
}

std::string checkPieces(const std::string& input, const SplitLimits& limits,
                        const std::string& stamp, const std::vector<std::string>& pieces) {
    const std::vector<std::string> expected = expectedPieces(input, limits, stamp);
    for (size_t k = 0; k < std::max(expected.size(), pieces.size()); ++k) {
        const std::string prefix = "piece " + std::to_string(k) + ": ";
        if (k >= pieces.size()) {
            return prefix + "missing, expected " + shown(expected[k]);
        }
        if (k >= expected.size()) {
            return prefix + "not expected, made " + shown(pieces[k]);
        }
        const std::string& want = expected[k];
        const std::string& got = pieces[k];
        if (want == got) {
            continue;
        }
        size_t at = 0;
        while (at < want.size() && at < got.size() && want[at] == got[at]) {
            ++at;
        }
        const size_t from = at > 40 ? at - 40 : 0;
        return prefix + "differs at byte " + std::to_string(at) + " of " +
               std::to_string(got.size()) + " (expected " + std::to_string(want.size()) +
               "): expected " + shown(want.substr(from), 120) + ", made " +
               shown(got.substr(from), 120);
    }
    return "";
}

std::string checkPieces(const std::string& input, int64_t limit, const std::string& stamp,
                        const std::vector<std::string>& pieces) {
    return checkPieces(input, SplitLimits{limit}, stamp, pieces);
}

std::string shown(const std::string& bytes, size_t max) {
    std::string out;
    for (size_t i = 0; i < bytes.size() && i < max; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 32 || c >= 127 || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (bytes.size() > max) {
        out += "... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return "\"" + out + "\"";
}

std::vector<std::string> inputLines(const std::string& input) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < input.size() && input[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
        }
    }
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string refreshedHeader(const std::string& header, const std::string& stamp) {
    size_t tag = std::string::npos;
    for (size_t at = 0; at + 9 <= header.size(); ++at) {
        if (header.compare(at, 6, "<time>") == 0) {
            tag = at;
        }
    }
    if (tag == std::string::npos) {
        return header;
    }
    const size_t value = tag + 6;
    const size_t close = header.find("</time>", value);
    if (close != std::string::npos) {
        return header.substr(0, value) + stamp + header.substr(close);
    }
    std::string result = header;
    for (size_t i = 0; i < stamp.size() && value + i < result.size(); ++i) {
        result[value + i] = stamp[i];
    }
    return result;
}

std::string splitAndCheck(const std::string& folder, const std::string& input, int kib) {
    return splitAndCheck(folder, input, SplitLimits{int64_t{kib} * 1024});
}

SplitRequest requestFor(const std::string& file, const SplitLimits& limits) {
    SplitRequest request{file, std::to_string(limits.bytes / 1024), fixedClock};
    request.elementLimit = limits.elements;
    request.trackPointLimit = limits.trackPoints;
    request.routePointLimit = limits.routePoints;
    request.trackTimes = limits.times;
    return request;
}

std::string splitAndCheck(const std::string& folder, const std::string& input,
                          const SplitLimits& limits) {
    namespace fs = std::filesystem;
    const std::string in = (fs::path(folder) / "in.gpx").string();
    writeFile(in, input);
    std::string fault;
    try {
        RecordingReport report;
        splitFile(requestFor(in, limits), report);
    } catch (const std::exception& e) {
        fault = std::string("the run raised: ") + e.what();
    }
    const std::vector<std::string> pieces = listPieces(in);
    if (fault.empty() && filesIn(folder) != pieces.size() + 1) {
        fault = "the folder holds files other than the input and its numbered pieces";
    }
    if (fault.empty() && readFile(in) != input) {
        fault = "the input was changed";
    }
    if (fault.empty()) {
        fault = checkPieces(input, limits, fixedStamp, pieces);
    }
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::remove_all(entry.path());
    }
    return fault;
}

namespace {
// The input made a GPX document in UTF-8 where it is not one, so that the
// split takes it: a document that is none, or in UTF-16 or UTF-32, has tests
// of its own.
std::string asGpx(std::string input) {
    size_t bom = 0;
    if (!NotGpxBecause(input).empty() || DetectEncoding(input, bom) != TextEncoding::Utf8) {
        input.insert(0, "<gpx>\n");
    }
    return input;
}
} // namespace

FuzzCase fuzzCase(const uint8_t* data, size_t size) {
    FuzzCase c = rawFuzzCase(data, size);
    c.input = asGpx(std::move(c.input));
    return c;
}

FuzzCase rawFuzzCase(const uint8_t* data, size_t size) {
    if (size == 0) {
        return {SplitLimits{1024}, {}};
    }
    SplitLimits limits{int64_t{1 + data[0] % 8} * 1024};
    if (data[0] < 128 || size < 2) {
        return {limits, std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
    }
    // The other limits from the second byte: up to 3 elements, up to 7
    // track points, 2 to 8 route points; no size when the first byte says.
    const uint8_t more = data[1];
    limits.bytes = data[0] & 64 ? 0 : limits.bytes;
    limits.elements = more % 4;
    limits.trackPoints = more / 4 % 8;
    limits.routePoints = more / 32 == 0 ? 0 : more / 32 + 1;
    if (limits.elements == 0 && limits.trackPoints == 0 && limits.routePoints == 0) {
        limits.elements = 1;
    }
    return {limits, std::string(reinterpret_cast<const char*>(data) + 2, size - 2)};
}
