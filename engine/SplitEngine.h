#pragma once

#include "engine/JoinedSource.h"
#include "engine/SplitReport.h"
#include "engine/TrackTimes.h"
#include "runtime/BlockSource.h"
#include "runtime/Clock.h"

#include <cstdint>
#include <memory>
#include <string>

// The split engine: copies one GPX file into numbered pieces beside it or in
// a folder of the caller's. It
// knows nothing of windows; it reports through a SplitReport and raises the
// run time's errors (EInOutError, EConvertError, Exception) when a run fails.

struct SplitRequest {
    // The input as given (bytes); the pieces are named after it.
    std::string path;
    // The piece size in KiB as the user gave it, read when the run starts.
    std::string sizeText;
    // The time written into the header of every piece after the first.
    Clock clock;
    // The folder the pieces go into; empty: beside the input.
    std::string outputFolder{};
    // Where the folder was set, said after it in the log and in an error
    // about it ("(z uložených možností)"); empty: nothing said.
    std::string outputFolderNote{};
    // At most this many waypoints, routes and tracks (or parts of tracks and
    // routes) in a piece, points in a part of a track, points in a part of a
    // route; 0: no such limit. With one of them, a size of 0 is no size
    // limit.
    int64_t elementLimit = 0;
    int64_t trackPointLimit = 0;
    int64_t routePointLimit = 0;
    // Tracks cut by their points' times (see Cutter.h); counted as a point
    // limit.
    TrackTimes trackTimes{};
    // Write the pieces with the bytes for which a receiver drops a file
    // mended (see Checker.h).
    bool mend = false;
    // A member of a zip (path is the zip's): read from source, shown in the
    // log as the zip and memberName, its pieces named after pieceBase (a
    // path beside the zip). Such an input is checked only at its end (its
    // CRC-32): its pieces get their names after that, and one that the split
    // leaves whole is written whole, byte for byte, as piece 0.
    std::shared_ptr<BlockSource> source{};
    std::string memberName{};
    std::string pieceBase{};
    // Several inputs (or one, where duplicates are left out) read as one
    // (see JoinedSource), into pieces named after pieceBase; path is the
    // first input given. Such a run always writes its pieces, however
    // small.
    std::shared_ptr<JoinedSource> join{};
    // The join leaves duplicate waypoints out (said in the log).
    bool skipDuplicates = false;
};

enum class SplitOutcome {
    NothingToCut, // the input is no larger than the piece size, and no other
                  // limit cuts it: no piece made
    Split,        // the pieces are made
    Whole,        // a zip's member no larger than the piece size, that no
                  // other limit cuts, written whole as piece 0
};

// One run: the set-up (log lines, the estimate), the copy and the finish.
SplitOutcome splitFile(const SplitRequest& request, SplitReport& report);

// Steps of a run that can also be asked for on their own.

// The request made to leave duplicate waypoints out: its input read as a
// join of one (see JoinedSource), its pieces always written.
void leaveDuplicatesOut(SplitRequest& request);

// The piece size of the request in bytes (0: none); raises where its text is
// not a whole number, is negative, or is 0 without a count or point limit.
int64_t checkPieceSize(const SplitRequest& request);

// The name of piece `number`, also shown as the status ("Vytvářím : ...").
std::string namePiece(SplitReport& report, const std::string& path, int number);
// The header with its time refreshed from clock, the stamp shown as the
// status; a header without a time element is logged and kept as it is.
std::string refreshHeader(SplitReport& report, const std::string& header, const Clock& clock);
// The size in bytes of the input; raises when it cannot be opened for reading.
int64_t inputSize(const std::string& path);
