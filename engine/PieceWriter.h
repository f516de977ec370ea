#pragma once

#include "engine/SplitReport.h"
#include "runtime/Clock.h"
#include "runtime/Files.h"

#include <cstdint>
#include <string>

// The writer: writes the pieces, numbered after a base path, counts what it
// wrote and moves the progress bars, and changes pieces (closes one with an
// empty line and "</gpx>", opens the next with the header, its time
// refreshed). Every line end it writes is CR LF.
class PieceWriter {
public:
    // limit: the piece size in bytes, which the piece bar follows; without
    // one (0), the bar follows the count of waypoints, routes and tracks up to
    // elementLimit, if there is one.
    PieceWriter(SplitReport& report, const std::string& base, const Clock& clock, int64_t fileSize,
                int64_t limit, int64_t elementLimit)
        : report(report), base(base), clock(clock), fileSize(fileSize), limit(limit),
          elementLimit(elementLimit) {}

    // Creates the first piece.
    void start();
    // Bytes of a line, as they are.
    void write(const char* bytes, size_t n) {
        piece.write(bytes, n);
        counted(static_cast<int64_t>(n));
    }
    // Whole lines ended by CR LF, as they are.
    void writeCrLfLines(const char* bytes, size_t n) { write(bytes, n); }
    // Whole lines ended by LF, each written with CR LF.
    void writeLfLines(const char* bytes, size_t n);
    void endLine() { write("\r\n", 2); }
    // Ends the piece and opens the next with the header, whose time is
    // refreshed in place.
    void nextPiece(std::string& header);
    // A waypoint, route or track (or a part of one) ended in the piece.
    void elementEnded();
    // Ends the last piece.
    void finish();
    // Removes the piece being written, which was never named.
    void abandon() { piece.discard(); }
    void log(const std::string& line) { report.log(line); }

    // The bytes written into the current piece.
    int64_t inPiece() const { return inPiece_; }
    int64_t elementsInPiece() const { return elements; }
    // The name of the current piece.
    std::string pieceName() const;

private:
    void counted(int64_t bytes);

    SplitReport& report;
    const std::string& base;
    const Clock& clock;
    const int64_t fileSize;
    const int64_t limit;
    const int64_t elementLimit;
    int64_t total = 0;
    int64_t elements = 0;
    int64_t inPiece_ = 0;
    int index = 0;
    OutputTextFile piece;
};
