#pragma once

#include "engine/Checker.h"
#include "engine/PieceEnd.h"
#include "engine/SplitReport.h"
#include "runtime/Clock.h"
#include "runtime/Files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A piece made: its path, its size in bytes and what it holds.
struct PieceMade {
    std::string path;
    int64_t bytes = 0;
    PieceCounts counts;
};

// The writer: writes the pieces, numbered after a base path, counts what it
// wrote and moves the progress bars, and changes pieces (closes one with an
// empty line and "</gpx>", opens the next with the header, its time
// refreshed). Every line end it writes is CR LF. Every byte of the input it
// writes goes through the checker (see Checker.h), which counts what
// each piece holds and finds the flaws, and with mending mends them, also
// in the bytes it writes again.
class PieceWriter {
public:
    // limit: the piece size in bytes, which the piece bar follows; without
    // one (0), the bar follows the count of waypoints, routes and tracks up to
    // elementLimit, if there is one.
    PieceWriter(SplitReport& report, const std::string& base, const Clock& clock, int64_t fileSize,
                int64_t limit, int64_t elementLimit, bool mend)
        : report(report), base(base), clock(clock), fileSize(fileSize), limit(limit),
          elementLimit(elementLimit), mend(mend), checker_(true, mend),
          copies(true, mend, Checker::Role::Copy), sink(piece) {}

    // Before the first bytes: whether the input is UTF-8.
    void setUtf8(bool utf8);
    // Creates the first piece.
    void start();
    // Bytes of a line of the input.
    void write(const char* bytes, size_t n);
    // Whole lines of the input ended by CR LF.
    void writeCrLfLines(const char* bytes, size_t n) { write(bytes, n); }
    // Whole lines of the input ended by LF, each written with CR LF.
    void writeLfLines(const char* bytes, size_t n);
    // A line of the input ends; or, where not ofInput, a line end is put in
    // where a piece ends inside a line.
    void endLine(bool ofInput = true);
    // Bytes of the input written again (where a track or route is cut),
    // and such a line or one of the writer's own.
    void repeat(std::string_view bytes);
    void repeatLine(std::string_view line);
    // Ends the piece and opens the next with the header, whose time is
    // refreshed in place.
    void nextPiece(std::string& header);
    // A waypoint, route or track (or a part of one) ended in the piece.
    void elementEnded();
    // Ends the last piece.
    void finish();
    // The pieces keep their temporary names until releaseNames(), which
    // gives them their names in order (see OutputTextFile::holdNames).
    void holdNames() {
        holding = true;
        piece.holdNames();
    }
    void releaseNames();
    // Removes the piece being written, which was never named.
    void abandon() { piece.discard(); }
    // A warning for the log ("VAROVÁNÍ: " and the text), counted.
    void warn(const std::string& text);

    // The bytes written into the current piece.
    int64_t inPiece() const { return inPiece_; }
    int64_t elementsInPiece() const { return elements; }
    // The name of the current piece.
    std::string pieceName() const;
    // Waits until the piece before has its name (see
    // OutputTextFile::closeInBackground).
    void waitClosed();
    // The pieces made, the flaws found, the warnings given.
    const std::vector<PieceMade>& made() const { return made_; }
    const Checker& checker() const { return checker_; }
    int warnings() const { return warnings_; }
    // How the input ended (see PieceEnd), once finished; whether the last
    // piece was cut and closed where the input was cut short.
    const PieceEnd& inputEnd() const { return end_; }
    bool endClosed() const { return endClosed_; }

private:
    // Passes mended bytes on to the piece, counted, where lines of the input
    // ended by LF are being written with CR LF.
    class PieceSink : public ByteSink {
    public:
        explicit PieceSink(OutputTextFile& piece) : piece(piece) {}
        void put(const char* bytes, size_t n) override;
        int64_t taken() { return std::exchange(written, 0); }
        bool lfLines = false;

    private:
        OutputTextFile& piece;
        int64_t written = 0;
    };

    void counted(int64_t bytes);
    void readEnd();
    void pieceEnded(int64_t closing);
    // "Soubor : NAME vytvořen ..." for the piece just closed.
    void logMade();
    // Tells the report of the pieces before `end` that it has not yet been
    // told of: they have their names now.
    void reportNamed(int end);
    // Runs a step that may raise the error of the piece completed in the
    // background (EPieceError): no piece is named to the report after that.
    template <class Step> void completing(Step step);

    SplitReport& report;
    const std::string& base;
    const Clock& clock;
    const int64_t fileSize;
    const int64_t limit;
    const int64_t elementLimit;
    const bool mend;
    int64_t total = 0;
    int64_t elements = 0;
    int64_t inPiece_ = 0;
    // The bytes of the piece's header where it was written again.
    int64_t headerBytes = 0;
    int index = 0;
    // The pieces the report has been told of, and whether one of them failed.
    int named = 0;
    bool namingFailed = false;
    bool holding = false;
    OutputTextFile piece;
    Checker checker_;
    Checker copies;
    PieceSink sink;
    std::vector<PieceMade> made_;
    PieceCounts copied;
    int warnings_ = 0;
    PieceEnd end_;
    bool endClosed_ = false;
};
