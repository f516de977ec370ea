#include "engine/PieceWriter.h"

#include "engine/PieceName.h"
#include "engine/SplitEngine.h"
#include "runtime/Text.h"

#include <algorithm>
#include <cstring>

void PieceWriter::start() {
    piece.create(namePiece(report, base, 0));
}

void PieceWriter::writeLfLines(const char* bytes, size_t n) {
    int64_t written = 0;
    for (size_t at = 0; at < n;) {
        const auto* lf = static_cast<const char*>(std::memchr(bytes + at, '\n', n - at));
        const size_t length = static_cast<size_t>(lf - bytes) - at;
        piece.writeLine(bytes + at, length);
        written += static_cast<int64_t>(length) + 2;
        at += length + 1;
    }
    counted(written);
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

void PieceWriter::nextPiece(std::string& header) {
    piece.writeLine("", 0);
    piece.writeLine("</gpx>");
    piece.close();
    report.log("Soubor : " + PathToText(namePiece(report, base, index)) + " vytvořen ...");
    ++index;
    report.log("");
    report.log("Vytváření souboru : " + PathToText(namePiece(report, base, index)));
    piece.create(namePiece(report, base, index));
    header = refreshHeader(report, header, clock);
    piece.writeLine(header);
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
    piece.close();
    report.log("Soubor : " + PathToText(namePiece(report, base, index)) + " vytvořen ...");
}

std::string PieceWriter::pieceName() const {
    return ::pieceName(base, index);
}
