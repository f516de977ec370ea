#include "engine/Cutter.h"

#include "runtime/Exceptions.h"
#include "runtime/Language.h"

#include <algorithm>
#include <cstring>

namespace {

// What follows an end tag that may end a piece or a part is held back up to
// this many bytes until it decides; past them the piece or part ends after
// all. What stands in a track or route before its first point, and a route's
// point, are kept up to this many bytes for a cut.
constexpr size_t maxHeld = 65536;
// How much of the input's header is held.
constexpr size_t maxHeader = size_t{16} << 20;

bool endsStart(std::string_view held, TagName name) {
    const std::string_view start = startName(name);
    if (held.size() < start.size() + 1) {
        return false;
    }
    const char next = held.back();
    return (endsStartName(next) || next == '\r' || next == '\n') &&
           held.substr(held.size() - start.size() - 1, start.size()) == start;
}

// A point's time element begins and ends.
constexpr std::string_view timeStart = "<time>";
constexpr std::string_view timeEnd = "</time>";

// The time of a point whose bytes have its first "</time>" at end.
std::optional<GpxInstant> timeIn(std::string_view point, size_t end) {
    const size_t open = point.find(timeStart);
    if (open == std::string_view::npos || open + timeStart.size() > end) {
        return std::nullopt;
    }
    return ParseGpxTime(point.substr(open + timeStart.size(), end - open - timeStart.size()));
}

bool endsEnd(std::string_view held, TagName name) {
    const std::string_view end = endTag(name);
    return held.size() >= end.size() && held.substr(held.size() - end.size()) == end;
}

// Appends bytes to a kept text unless it would pass maxHeld (and the bytes
// of the tag that ends it).
void keep(std::string& text, bool& tooLong, const char* bytes, size_t n) {
    if (tooLong || text.size() + n > maxHeld + 2 * endTagLength) {
        tooLong = true;
        text.clear();
        return;
    }
    text.append(bytes, n);
}

} // namespace

void Cutter::scan(const char* bytes, size_t n) {
    Lexer::Block block(bytes, n);
    size_t at = 0;
    while (at < n) {
        if (holding != Hold::No) {
            at = hold(bytes, at, n);
            continue;
        }
        // Until the header is complete, once the piece may reach its size,
        // and always when points or pieces are counted, every tag matters.
        const int64_t quiet = headerComplete && !limits.countsTags() && limits.bytes > 0
                                  ? limits.bytes - writer.inPiece()
                                  : 0;
        const Lexer::Token token = lexer.next(block, at, quiet);
        take(token, bytes);
        at = token.to;
    }
}

void Cutter::take(const Lexer::Token& token, const char* bytes) {
    using Kind = Lexer::Token::Kind;
    const char* from = bytes + token.from;
    const size_t n = token.to - token.from;
    switch (token.kind) {
    case Kind::Lines:
        if (token.crLf) {
            writer.writeCrLfLines(from, n);
        } else {
            writer.writeLfLines(from, n);
        }
        break;
    case Kind::Text:
        write(from, n);
        break;
    case Kind::Start:
        write(from, token.tagFrom - token.from);
        startOf(token.name, token.carried, token.startInLine);
        write(bytes + token.tagFrom, token.to - token.tagFrom);
        break;
    case Kind::EndTag:
        write(from, n);
        endOf(token.name);
        break;
    case Kind::LineEnd:
        if (token.startInLine >= 0) {
            startOf(token.name, startName(token.name).size(), token.startInLine);
        }
        endLine(token);
        break;
    }
}

// Writes bytes of the current line.
void Cutter::write(const char* bytes, size_t n) {
    if (n == 0) {
        return;
    }
    writer.write(bytes, n);
    if (!headerComplete) {
        headerLine.append(bytes, n);
        requireHeaderBound();
    }
    if (part.open && !part.beforeTaken) {
        keep(part.before, part.beforeTooLong, bytes, n);
    }
    if (part.inPoint) {
        keep(part.point, part.pointTooLong, bytes, n);
    }
    if (seeking) {
        seekTime(bytes, n);
    }
}

// Bytes of a track's point whose time is sought: its first <time> element's
// text, once it has ended, is the point's time. Only what may begin that
// element is kept before it, and the element only up to the bound.
void Cutter::seekTime(const char* bytes, size_t n) {
    pointBytes.append(bytes, n);
    const size_t open = pointBytes.find(timeStart);
    if (open == std::string::npos) {
        const size_t keep = timeStart.size() - 1;
        if (pointBytes.size() > keep) {
            pointBytes.erase(0, pointBytes.size() - keep);
        }
        return;
    }
    pointBytes.erase(0, open);
    const size_t end = pointBytes.find(timeEnd);
    if (end == std::string::npos) {
        if (pointBytes.size() > maxHeld) {
            pointWithoutTime();
        }
        return;
    }
    const std::optional<GpxInstant> time = timeIn(pointBytes, end);
    if (!time) {
        pointWithoutTime();
        return;
    }
    seeking = false;
    clock.record(*time);
}

void Cutter::pointWithoutTime() {
    seeking = false;
    ++untimed;
}

// A start begins at startInLine of the line; its first `carried` bytes have
// been written, the rest follow.
void Cutter::startOf(TagName name, size_t carried, int64_t startInLine) {
    if (isElement(name) && !headerComplete) {
        completeHeader(startInLine);
    }
    const bool route = name == TagName::Rte || name == TagName::Rtept;
    if (name == TagName::Trk) {
        clock.newTrack();
        seeking = false;
    }
    if ((name == TagName::Trk && limits.cutsTracks()) ||
        (name == TagName::Rte && limits.routePoints > 0)) {
        part = Part{};
        part.open = true;
        part.route = route;
        part.before = startName(name).substr(0, carried);
        return;
    }
    const bool ofPart = name == TagName::Trkseg || name == TagName::Trkpt || name == TagName::Rtept;
    if (!part.open || !ofPart || route != part.route) {
        return;
    }
    if (!part.beforeTaken) {
        part.beforeTaken = true;
        if (!part.beforeTooLong) {
            part.before.resize(part.before.size() - carried);
            part.beforeTooLong = part.before.size() > maxHeld;
        }
    }
    if (name == TagName::Rtept) {
        part.point = startName(name).substr(0, carried);
        part.pointTooLong = false;
        part.inPoint = true;
    }
    if (name == TagName::Trkpt && timed()) {
        seeking = true;
        pointBytes = startName(name).substr(0, carried);
    }
}

void Cutter::endOf(TagName name) {
    if (isElement(name)) {
        writer.elementEnded();
        if (part.open && (name == TagName::Trk || name == TagName::Rte)) {
            part.open = false;
            partEnded();
        }
        // Once it brings the piece to its size or count, what follows is
        // held back until it tells whether the piece ends here.
        if (!atEnd && pieceFull(2)) {
            startHolding(Hold::PieceAtTag);
        }
        return;
    }
    if (!part.open) {
        return;
    }
    if (!part.beforeTaken) {
        if (name == TagName::Name && !part.beforeTooLong && part.nameEnd == std::string::npos) {
            part.nameEnd = part.before.size() - endTag(name).size();
        }
        return;
    }
    if (name == TagName::Trkpt && !part.route) {
        if (seeking) {
            pointWithoutTime();
        }
        ++part.points;
        pointEnded(limits.trackPoints, Hold::TrackPoint);
    } else if (name == TagName::Trkseg && !part.route &&
               (part.points >= limits.trackPoints || timed())) {
        pointEnded(limits.trackPoints, Hold::TrackSegment);
    } else if (name == TagName::Rtept && part.route) {
        part.inPoint = false;
        part.pointTooLong = part.pointTooLong || part.point.size() > maxHeld;
        ++part.points;
        pointEnded(limits.routePoints, Hold::RoutePoint);
    }
}

// A track or route whose points are limited ended: where it was cut, its
// parts are counted.
void Cutter::partEnded() {
    if (part.number == 1) {
        return;
    }
    if (part.route) {
        ++cutCounts.routes;
        cutCounts.routeParts += part.number;
    } else {
        ++cutCounts.tracks;
        cutCounts.trackParts += part.number;
    }
}

// A point or segment ended: at the limit, what follows is held back until
// it tells whether the track or route is cut here.
void Cutter::pointEnded(int64_t limit, Hold hold) {
    const bool atLimit = limit > 0 && part.points >= limit;
    if (atEnd || (!atLimit && !(timed() && hold != Hold::RoutePoint))) {
        return;
    }
    if (part.beforeTooLong) {
        if (!part.warned) {
            part.warned = true;
            writer.warn(part.route
                            ? _("trasa má před prvním bodem víc než 64 KiB, nebude rozdělena")
                            : _("stopa má před prvním bodem víc než 64 KiB, nebude rozdělena"));
        }
        return;
    }
    startHolding(hold);
}

// Whether the piece has reached its count, or its size once a line end of
// this many bytes is written.
bool Cutter::pieceFull(int64_t lineEndToCome) const {
    return (limits.elements > 0 && writer.elementsInPiece() >= limits.elements) ||
           (limits.bytes > 0 && writer.inPiece() + lineEndToCome >= limits.bytes);
}

// Ends the current line. A line that ends with an end tag and blanks ends
// the piece once it brings it to its size.
void Cutter::endLine(const Lexer::Token& lineEnd, bool ofInput) {
    writer.endLine(ofInput);
    if (seeking) {
        // A time that a line end breaks is read as the decision reads it.
        seekTime("\r\n", 2);
    }
    std::string line = std::move(headerLine);
    headerLine.clear();
    if (part.open && !part.beforeTaken) {
        keep(part.before, part.beforeTooLong, "\r\n", 2);
    }
    if (part.inPoint) {
        keep(part.point, part.pointTooLong, "\r\n", 2);
    }
    if (cutAtLineEnd != Cut::None) {
        const Cut what = cutAtLineEnd;
        cutAtLineEnd = Cut::None;
        cut(what);
    } else if (!atEnd && lineEnd.endedByTag && pieceFull(0)) {
        heldHeaderLine = std::move(line);
        startHolding(Hold::PieceAtLineEnd);
        return;
    }
    // The line that ends a piece joins the header after the piece change.
    addHeaderLine(line);
}

// The first start of a waypoint, route or track is at this offset of the
// line: the bytes before it, unless blanks only, are the header's last line.
void Cutter::completeHeader(int64_t startInLine) {
    headerLine.resize(static_cast<size_t>(startInLine));
    if (headerLine.find_first_not_of(" \t") != std::string::npos) {
        addHeaderLine(headerLine);
    }
    headerComplete = true;
    headerLine.clear();
}

void Cutter::addHeaderLine(std::string_view line) {
    if (headerComplete) {
        return;
    }
    if (headerStarted) {
        header += "\r\n";
    }
    header += line;
    headerStarted = true;
    requireHeaderBound();
}

void Cutter::requireHeaderBound() const {
    if (header.size() + headerLine.size() > maxHeader) {
        throw Exception(
            Format(_("Hlavička souboru (vše před prvním bodem, trasou nebo stopou) je delší než %s "
                     "MiB"),
                   {std::to_string(maxHeader >> 20)}));
    }
}

void Cutter::nextPiece() {
    writer.nextPiece(header);
    ++cuts;
}

// A cut where it was decided: the piece ends, or the part of the track or
// route ends (and the piece, when that brings it to its limit) and the next
// part opens.
void Cutter::cut(Cut what) {
    if (what == Cut::Piece) {
        nextPiece();
        return;
    }
    ++cuts;
    if (what == Cut::TrackPart) {
        insertLine(endTag(TagName::Trkseg));
    }
    insertLine(endTag(part.route ? TagName::Rte : TagName::Trk));
    writer.elementEnded();
    if (pieceFull(0)) {
        nextPiece();
    }
    openPart(what);
}

void Cutter::insertLine(std::string_view line) {
    writer.repeatLine(line);
}

// The next part repeats what stands before the first segment or point, its
// name numbered, and opens a segment or repeats the route's last point.
void Cutter::openPart(Cut what) {
    ++part.number;
    std::string before = part.before;
    if (part.nameEnd != std::string::npos) {
        before.insert(part.nameEnd, " (" + std::to_string(part.number) + ")");
    }
    writer.repeat(before);
    part.points = 0;
    if (what == Cut::TrackPart) {
        insertLine(std::string(startName(TagName::Trkseg)) + ">");
    } else if (what == Cut::RoutePart && !part.pointTooLong && !part.point.empty()) {
        insertLine(part.point);
        part.points = 1;
    }
}

void Cutter::startHolding(Hold what) {
    holding = what;
    held.clear();
    heldInSection = false;
    sawNonBlank = false;
    lineEndFirst = false;
}

// Holds back the bytes from at on until they decide (or there are too
// many): returns where it stopped.
size_t Cutter::hold(const char* block, size_t at, size_t n) {
    for (size_t i = at; i < n; ++i) {
        if (held.size() == maxHeld) {
            const bool timedHold = byTime();
            if (timedHold && !holdWarned) {
                holdWarned = true;
                writer.warn(_("mezi dvěma body stopy je víc než 64 KiB: podle času tam stopa "
                              "rozdělena není"));
            }
            decide(!timedHold || atPointLimit());
            return i;
        }
        if (byTime() && !heldInSection) {
            // Held after every point: what a time decides ends with ">", so
            // the bytes before the next one are taken at once, where no
            // comment or CDATA section can open among them.
            i = holdUpToTagEnd(block, i, n);
            if (i == n || held.size() == maxHeld) {
                --i;
                continue;
            }
        }
        const char c = block[i];
        held += c;
        if (!sawNonBlank && !isBlank(c)) {
            sawNonBlank = true;
            lineEndFirst = c == '\r' || c == '\n';
        }
        if (heldInsideSection()) {
            continue;
        }
        if (const int decision = heldDecides(); decision != 0) {
            decide(decision > 0);
            return i + 1;
        }
    }
    return n;
}

// Holds back the bytes from at on up to the next ">" (or the bound), unless
// a "!" stands among them; returns where it stopped.
size_t Cutter::holdUpToTagEnd(const char* block, size_t at, size_t n) {
    // What opens a section ("<!--", "<![CDATA[") is looked at byte by byte.
    constexpr size_t opener = 9;
    if (held.find('!', held.size() < opener ? 0 : held.size() - opener) != std::string::npos) {
        return at;
    }
    const size_t room = std::min(n, at + (maxHeld - held.size()));
    const void* tagEnd = std::memchr(block + at, '>', room - at);
    const size_t to = tagEnd ? static_cast<size_t>(static_cast<const char*>(tagEnd) - block) : room;
    if (std::memchr(block + at, '!', to - at)) {
        return at;
    }
    if (!sawNonBlank) {
        for (size_t k = at; k < to; ++k) {
            if (!isBlank(block[k])) {
                sawNonBlank = true;
                lineEndFirst = block[k] == '\r' || block[k] == '\n';
                break;
            }
        }
    }
    held.append(block + at, to - at);
    return to;
}

// Whether the bytes held back so far end in a comment or CDATA section (or
// with what opens or closes one).
bool Cutter::heldInsideSection() {
    if (heldInSection) {
        const std::string_view closes = endTag(heldSection);
        heldInSection =
            !(endsEnd(held, heldSection) && held.size() - closes.size() >= heldSectionFrom);
        return true;
    }
    for (const TagName section : {TagName::Comment, TagName::CData}) {
        const std::string_view opens = startName(section);
        if (held.size() >= opens.size() &&
            std::string_view(held).substr(held.size() - opens.size()) == opens) {
            heldInSection = true;
            heldSection = section;
            heldSectionFrom = held.size();
            return true;
        }
    }
    return false;
}

// Whether the bytes held back end with what decides: 1 for a cut (the start
// of what comes next), -1 for none (the end of what holds it), 0 not yet.
int Cutter::heldDecides() {
    switch (holding) {
    case Hold::PieceAtTag:
    case Hold::PieceAtLineEnd:
        return endsStart(held, TagName::Wpt) || endsStart(held, TagName::Rte) ||
                       endsStart(held, TagName::Trk)
                   ? 1
                   : 0;
    case Hold::TrackPoint:
        if (timed()) {
            return timeDecides();
        }
        if (endsStart(held, TagName::Trkpt)) {
            return 1;
        }
        return endsEnd(held, TagName::Trkseg) || endsEnd(held, TagName::Trk) ? -1 : 0;
    case Hold::TrackSegment:
        if (timed()) {
            return timeDecides();
        }
        if (endsStart(held, TagName::Trkpt)) {
            return 1;
        }
        return endsEnd(held, TagName::Trk) ? -1 : 0;
    case Hold::RoutePoint:
        if (endsStart(held, TagName::Rtept)) {
            return 1;
        }
        return endsEnd(held, TagName::Rte) ? -1 : 0;
    case Hold::No:
        break;
    }
    return 0;
}

bool Cutter::atPointLimit() const {
    return limits.trackPoints > 0 && part.points >= limits.trackPoints;
}

// What the bytes held back after a track's point or segment decide by the
// next point's time: a cut where the point limit is reached or the time
// asks for one; none at the end of the segment (after a point) or of the
// track.
int Cutter::timeDecides() {
    if ((holding == Hold::TrackPoint && endsEnd(held, TagName::Trkseg)) ||
        endsEnd(held, TagName::Trk)) {
        return -1;
    }
    const size_t point = held.find(startName(TagName::Trkpt));
    const bool emptyPoint = point != std::string::npos && std::string_view(held).ends_with("/>") &&
                            held.find('>', point) == held.size() - 1;
    if (endsEnd(held, TagName::Trkpt) || emptyPoint) {
        // The next point has no time.
        return atPointLimit() ? 1 : -1;
    }
    if (point == std::string::npos || !std::string_view(held).ends_with(timeEnd)) {
        return 0;
    }
    const std::optional<GpxInstant> time =
        timeIn(std::string_view(held).substr(point), held.size() - point - timeEnd.size());
    const bool cut = atPointLimit() || (time && clock.cutsBefore(*time));
    if (time) {
        // The point's time is the track's last from here on: a segment's
        // end held again before the point (an empty segment) decides by it.
        clock.record(*time);
    }
    return cut ? 1 : -1;
}

// The bytes held back decided: on a cut, the piece or part ends at the tag
// when more than blanks follow it on its line, else at its line's end. The
// bytes held back are then scanned as they came.
void Cutter::decide(bool cutHere) {
    const Hold was = holding;
    holding = Hold::No;
    const std::string bytes = std::move(held);
    held.clear();
    if (cutHere && was == Hold::PieceAtLineEnd) {
        nextPiece();
        addHeaderLine(heldHeaderLine);
    } else if (cutHere) {
        cutAtLineEnd = was == Hold::PieceAtTag     ? Cut::Piece
                       : was == Hold::TrackPoint   ? Cut::TrackPart
                       : was == Hold::TrackSegment ? Cut::TrackSegments
                                                   : Cut::RoutePart;
        if (!lineEndFirst) {
            endLine(lexer.cutLine(), false);
        }
    }
    heldHeaderLine.clear();
    scan(bytes.data(), bytes.size());
}

// Nothing that would cut follows what was held back: it stays in the piece,
// which is the last; bytes after the last line end are a last line of their
// own.
void Cutter::endOfInput() {
    atEnd = true;
    if (holding != Hold::No) {
        decide(false);
    }
    if (lexer.inLine()) {
        endLine(lexer.cutLine(), false);
    }
}
