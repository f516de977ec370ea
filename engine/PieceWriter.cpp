#include "engine/PieceWriter.h"

#include "engine/PieceName.h"
#include "engine/SplitEngine.h"
#include "runtime/Exceptions.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <algorithm>

namespace {
// "\r\n" and "</gpx>\r\n", which close a piece that is not the last.
constexpr int64_t closingBytes = 10;
// The last bytes of a piece that tell whether it ends with "</gpx>".
constexpr int64_t tailBytes = 1024;
} // namespace

template <class Step> void PieceWriter::completing(Step step) {
    try {
        step();
    } catch (const EPieceError&) {
        namingFailed = true;
        throw;
    }
}

void PieceWriter::setUtf8(bool utf8) {
    checker_.setUtf8(utf8);
    copies.setUtf8(utf8);
}

void PieceWriter::start() {
    piece.create(namePiece(report, base, 0));
}

void PieceWriter::write(const char* bytes, size_t n) {
    if (mend) {
        checker_.take(bytes, n, &sink);
        counted(sink.taken());
        return;
    }
    checker_.take(bytes, n, nullptr);
    piece.write(bytes, n);
    counted(static_cast<int64_t>(n));
}

void PieceWriter::writeLfLines(const char* bytes, size_t n) {
    if (mend) {
        sink.lfLines = true;
        write(bytes, n);
        sink.lfLines = false;
        return;
    }
    checker_.take(bytes, n, nullptr);
    counted(static_cast<int64_t>(piece.writeLines(bytes, n)));
}

void PieceWriter::endLine(bool ofInput) {
    checker_.lineEnd(mend ? &sink : nullptr, ofInput);
    piece.write("\r\n", 2);
    counted(2 + sink.taken());
}

void PieceWriter::repeat(std::string_view bytes) {
    copies.take(bytes.data(), bytes.size(), mend ? &sink : nullptr);
    copies.finish(mend ? &sink : nullptr);
    if (!mend) {
        piece.write(bytes.data(), bytes.size());
    }
    copied += copies.takeCounts();
    counted(mend ? sink.taken() : static_cast<int64_t>(bytes.size()));
}

void PieceWriter::repeatLine(std::string_view line) {
    repeat(line);
    piece.write("\r\n", 2);
    counted(2);
}

void PieceWriter::PieceSink::put(const char* bytes, size_t n) {
    if (!lfLines) {
        piece.write(bytes, n);
        written += static_cast<int64_t>(n);
        return;
    }
    written += static_cast<int64_t>(piece.writeLines(bytes, n));
}

// Bytes were written: the totals and bars follow.
void PieceWriter::counted(int64_t bytes) {
    total += bytes;
    report.setBarPosition(SplitReport::Bar::File, total);
    inPiece_ += bytes;
    if (limit > 0) {
        report.setBarPosition(SplitReport::Bar::Piece, inPiece_);
    }
}

void PieceWriter::elementEnded() {
    ++elements;
    if (limit == 0 && elementLimit > 0) {
        report.setBarPosition(SplitReport::Bar::Piece, elements);
    }
}

void PieceWriter::warn(const std::string& text) {
    ++warnings_;
    report.log(_("VAROVÁNÍ: ") + text);
}

// The piece is complete, `closing` bytes after what was counted in it.
void PieceWriter::pieceEnded(int64_t closing) {
    PieceCounts counts = checker_.takeCounts();
    counts += copied;
    if (endClosed_) {
        counts.waypoints -= end_.leftOut.waypoints;
        counts.routes -= end_.leftOut.routes;
        counts.tracks -= end_.leftOut.tracks;
        counts.routePoints -= end_.leftOut.routePoints;
        counts.trackPoints -= end_.leftOut.trackPoints;
    }
    copied = {};
    made_.push_back({pieceName(), headerBytes + inPiece_ + closing, counts});
}

void PieceWriter::nextPiece(std::string& header) {
    piece.writeLine("", 0);
    piece.writeLine("</gpx>");
    // Flushed and named while the next piece is written; the one before it
    // has its name now.
    completing([this] { piece.closeInBackground(); });
    reportNamed(index);
    pieceEnded(closingBytes);
    logMade();
    ++index;
    report.log("");
    report.log(_("Vytváření souboru : ") + PathToText(namePiece(report, base, index)));
    piece.create(namePiece(report, base, index));
    header = refreshHeader(report, header, clock);
    if (mend) {
        copies.take(header.data(), header.size(), &sink);
        copies.finish(&sink);
        headerBytes = sink.taken() + 2;
        piece.write("\r\n", 2);
    } else {
        copies.take(header.data(), header.size(), nullptr);
        copies.finish(nullptr);
        piece.writeLine(header);
        headerBytes = static_cast<int64_t>(header.size()) + 2;
    }
    copied += copies.takeCounts();
    // Lines ended by a lone CR or LF are counted with two bytes, so the
    // total can pass the file size: the bar's maximum stays at 0 or above.
    const int64_t toCome = fileSize - total;
    if (limit > 0 && toCome < limit) {
        report.setBarMax(SplitReport::Bar::Piece, std::max<int64_t>(0, toCome));
    }
    inPiece_ = 0;
    elements = 0;
    report.setBarPosition(SplitReport::Bar::Piece, 0);
    report.pump();
}

void PieceWriter::finish() {
    checker_.finish(mend ? &sink : nullptr);
    counted(sink.taken());
    readEnd();
    completing([this] { piece.close(); });
    reportNamed(index + 1);
    pieceEnded(0);
    logMade();
}

// How the input ended, read back from the last piece: from its last bytes
// alone where it plainly ended whole. With mending, the piece of an input cut
// short is cut after its last whole element (or point, in a track or route)
// and what is open there is closed.
void PieceWriter::readEnd() {
    const int64_t size = piece.written();
    std::string tail;
    piece.readBack(std::max<int64_t>(0, size - tailBytes),
                   [&](std::string_view bytes) { tail += bytes; });
    if (checker_.openElement().tag.empty() && EndsWithGpxEnd(tail)) {
        return;
    }
    PieceEndReader reader;
    piece.readBack(0, [&](std::string_view bytes) { reader.take(bytes); });
    end_ = reader.end();
    if (end_.complete || !mend || end_.wholeTo < 0) {
        return;
    }
    piece.cutAt(end_.wholeTo);
    piece.write("\r\n", 2);
    for (const std::string& tag : end_.closing) {
        piece.writeLine(tag);
    }
    endClosed_ = true;
    inPiece_ = piece.written() - headerBytes;
}

void PieceWriter::waitClosed() {
    completing([this] { piece.waitClosed(); });
    reportNamed(index);
}

void PieceWriter::releaseNames() {
    completing([this] { piece.releaseHeld(); });
    holding = false;
    reportNamed(index + 1);
}

void PieceWriter::reportNamed(int end) {
    if (holding) {
        return;
    }
    for (; named < end && !namingFailed; ++named) {
        report.pieceMade(::pieceName(base, named));
    }
}

void PieceWriter::logMade() {
    report.log(Format(_("Soubor : %s vytvořen ..."), {PathToText(namePiece(report, base, index))}));
}

std::string PieceWriter::pieceName() const {
    return ::pieceName(base, index);
}
