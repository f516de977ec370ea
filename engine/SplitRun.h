#pragma once

#include "engine/CheckedSource.h"
#include "engine/Cutter.h"
#include "engine/PieceWriter.h"
#include "engine/SplitEngine.h"
#include "runtime/Exceptions.h"
#include "runtime/Files.h"

#include <cstdint>
#include <memory>
#include <string>

// The piece size of a request in bytes; raises where its text is not a whole
// number or is negative.
int64_t pieceBytes(const SplitRequest& request);
// The error of a size of 0 without a count or point limit.
std::string zeroSize();

// The input of a request that is no join, checked (see CheckedSource).
std::shared_ptr<CheckedSource> checkedInput(const SplitRequest& request);

// One split of one input: the set-up (log lines, checks, the estimate), then
// the input read block by block through the lexer and the cutter into the
// writer (see Lexer.h, Cutter.h, PieceWriter.h). The input is streamed: a
// line is never held whole.
class SplitRun {
public:
    SplitRun(const SplitRequest& request, SplitReport& report)
        : request(request), report(report), path(request.path),
          base(request.pieceBase.empty() ? request.path : request.pieceBase),
          checked(request.join ? nullptr : checkedInput(request)),
          source(request.join ? std::shared_ptr<BlockSource>(request.join) : checked) {}
    SplitOutcome run();

private:
    using Bar = SplitReport::Bar;

    bool setUp();
    CutLimits limits() const;
    void requireOutputFolder() const;
    std::string settingsText() const;
    bool fromZip() const { return request.source != nullptr; }
    bool joined() const { return request.join != nullptr; }
    // Any input is a zip's member, checked only at its end.
    bool checkedAtEnd() const;
    void logInput();
    void logJoined();
    void logSkipped();
    void logSmallFile();
    SplitOutcome leftWhole();
    void writeWhole();
    void logEstimate();
    bool copy();
    void finish();
    void logInputEnd();
    void logFlaws();
    std::string notMade(const Exception& error);
    void log(const std::string& text) { report.log(text); }
    void pump() { report.pump(); }

    const SplitRequest& request;
    SplitReport& report;
    const std::string& path;
    // The path the pieces are named after: the input's, or its name in the
    // output folder.
    std::string base;
    int64_t fileSize = 0;
    int64_t limit = 0;
    // The input checked and in UTF-8 (none for a join, which checks each of
    // its inputs), and what the run reads.
    std::shared_ptr<CheckedSource> checked;
    std::shared_ptr<BlockSource> source;
    std::unique_ptr<PieceWriter> writer;
    PartCuts partCuts;
    int64_t untimedPoints = 0;
    // A waypoint, route or track began in the input.
    bool sawElement = true;
    // Warnings given before the pieces are written.
    int warnings = 0;
};
