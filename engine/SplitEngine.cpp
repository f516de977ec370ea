/*
 * Runs a split by handing the request to a SplitRun, and holds steps that also work on their own.
 * They share no state: each works from its arguments and shows its progress through the
 * SplitReport it is given. leaveDuplicatesOut changes the request itself, so it has to come before
 * splitFile.
 */
#include "engine/SplitEngine.h"

#include "engine/HeaderTime.h"
#include "engine/PieceName.h"
#include "engine/SplitRun.h"
#include "runtime/Exceptions.h"
#include "runtime/Files.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <optional>

SplitOutcome splitFile(const SplitRequest& request, SplitReport& report) {
    return SplitRun(request, report).run();
}

void leaveDuplicatesOut(SplitRequest& request) {
    // A request that already has a join is left untouched, skipDuplicates included.
    if (request.join) {
        return;
    }
    const std::shared_ptr<BlockSource> source =
        request.source ? request.source : std::make_shared<FileSource>(request.path);
    request.join = std::make_shared<JoinedSource>(
        std::vector<JoinInput>{{request.path, request.memberName, source}}, true);
    request.skipDuplicates = true;
    // A zip member's own pieceBase is kept; a plain file's pieces are named after its path.
    if (request.pieceBase.empty()) {
        request.pieceBase = request.path;
    }
}

int64_t checkPieceSize(const SplitRequest& request) {
    // In KiB: "2" gives 2048. A negative size raises here, before the zero test.
    const int64_t bytes = pieceBytes(request);
    const CutLimits limits{bytes, request.elementLimit, request.trackPointLimit,
                           request.routePointLimit, request.trackTimes};
    if (bytes == 0 && !limits.countsTags()) {
        throw Exception(zeroSize());
    }
    return bytes;
}

std::string namePiece(SplitReport& report, const std::string& path, int number) {
    std::string name = pieceName(path, number);
    report.setStatus(_("Vytvářím : ") + PathToText(name));
    return name;
}

std::string refreshHeader(SplitReport& report, const std::string& header, const Clock& clock) {
    const std::string stamp = FormatStamp(clock());
    // Shown even if the header turns out to have no time to replace.
    report.setStatus(stamp);
    if (std::optional<std::string> refreshed = withFreshTime(header, stamp)) {
        return std::move(*refreshed);
    }
    report.log(_("CHYBA: nenašel <time> v hlavičce ..."));
    report.pump();
    return header;
}

int64_t inputSize(const std::string& path) {
    InputFile file;
    file.open(path);
    const int64_t size = file.size();
    file.close();
    return size;
}
