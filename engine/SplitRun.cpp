#include "engine/SplitRun.h"

#include "engine/PieceName.h"
#include "engine/Summary.h"
#include "runtime/Exceptions.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {
// How far into the file its encoding is looked for.
constexpr size_t declarationSearch = 65536;
constexpr int64_t maxEstimateWithoutWarning = 200;
} // namespace

SplitOutcome SplitRun::run() {
    if (!setUp()) {
        return SplitOutcome::NothingToCut;
    }
    writer = std::make_unique<PieceWriter>(report, base, request.clock, fileSize, limit,
                                           request.elementLimit, request.mend);
    try {
        writer->start();
        pump();
        if (!copy()) {
            // Scanned for the counts, and nothing was cut.
            writer->abandon();
            input.close();
            logSmallFile();
            return SplitOutcome::NothingToCut;
        }
        finish();
    } catch (const Exception& error) {
        throw Exception(notMade(error));
    }
    return SplitOutcome::Split;
}

// The error, and the piece it left without its name: the piece being written
// (it goes with its temporary file when the run goes), or the one before it
// if that failed in the background meanwhile. The pieces before are whole
// under their names.
std::string SplitRun::notMade(const Exception& error) {
    std::string what = error.what();
    std::string piece = writer->pieceName();
    if (const auto* earlier = dynamic_cast<const EPieceError*>(&error)) {
        piece = earlier->piece;
    }
    try {
        writer->waitClosed();
    } catch (const EPieceError& earlier) {
        what = earlier.what();
        piece = earlier.piece;
    }
    return what + "\n" + Format(_("Soubor „%s“ nebyl vytvořen."), {PathToText(piece)});
}

bool SplitRun::setUp() {
    report.setBarPosition(Bar::File, 0);
    report.setBarPosition(Bar::Piece, 0);
    log(_("Zvolen soubor : ") + PathToText(path));
    pump();
    fileSize = inputSize(path);
    report.setBarMax(Bar::File, fileSize);
    log(Format(_("Velikost souboru : %s b."), {std::to_string(fileSize)}));
    pump();
    if (const std::string settings = settingsText(); !settings.empty()) {
        log(_("Nastavení : ") + settings);
    }
    if (!request.outputFolder.empty()) {
        requireOutputFolder();
        base = JoinPath(request.outputFolder, ExtractFileName(path));
    }
    const std::string& sizeText = request.sizeText;
    limit = int64_t{StrToInt(sizeText)} * 1024;
    if (limit < 0) {
        throw Exception(Format(
            _("Velikost výsledných souborů musí být kladné číslo, zadáno „%s“ kb"), {sizeText}));
    }
    const bool counts = limits().countsTags();
    report.setBarMax(Bar::Piece, limit > 0 ? limit : request.elementLimit);
    pump();
    if (!counts && fileSize <= limit) {
        logSmallFile();
        return false;
    }
    if (limit == 0 && !counts) {
        throw Exception(_("Velikost výsledných souborů nesmí být 0 kb"));
    }
    if (limit > 0 && fileSize > limit) {
        logEstimate();
    }
    log("");
    pump();
    log(_("Vytváření souboru : ") + PathToText(namePiece(report, base, 0)));
    pump();
    // The input is opened before the first piece is created, so a failure
    // leaves any file of the piece's name as it was.
    input.open(path);
    pump();
    return true;
}

void SplitRun::requireOutputFolder() const {
    try {
        RequireFolder(request.outputFolder);
    } catch (const Exception& error) {
        if (request.outputFolderNote.empty()) {
            throw;
        }
        throw Exception(std::string(error.what()) + " " + request.outputFolderNote);
    }
}

CutLimits SplitRun::limits() const {
    return {limit, request.elementLimit, request.trackPointLimit, request.routePointLimit};
}

// The limits beyond the size and the output folder, as the log names them.
std::string SplitRun::settingsText() const {
    std::vector<std::string> parts;
    const auto add = [&](int64_t value, const char* what) {
        if (value > 0) {
            parts.push_back(Format(what, {std::to_string(value)}));
        }
    };
    add(request.elementLimit, _("počet položek v souboru nejvýše %s"));
    add(request.trackPointLimit, _("počet bodů ve stopě nejvýše %s"));
    add(request.routePointLimit, _("počet bodů v trase nejvýše %s"));
    if (request.mend) {
        parts.push_back(_("oprava chybných znaků"));
    }
    if (!request.outputFolder.empty()) {
        parts.push_back(_("výstupní složka ") + PathToText(request.outputFolder) +
                        (request.outputFolderNote.empty() ? "" : " " + request.outputFolderNote));
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ", ") + part;
    }
    return text;
}

void SplitRun::logSmallFile() {
    log(Format(_("Soubor %s je menší, než požadovaná velikost, není co krájet :-)"),
               {PathToText(ExtractFileName(path))}));
}

void SplitRun::logEstimate() {
    const int64_t estimate = fileSize / limit + (fileSize % limit > 0 ? 1 : 0);
    log(Format(_("Počet vytvořených souborů po rozdělení : %s ks."), {std::to_string(estimate)}));
    pump();
    if (estimate > maxEstimateWithoutWarning) {
        log(_("VAROVÁNÍ: Oregon 550 umí zpracovat max 200 GPX souborů !!!"));
        ++warnings;
    }
    pump();
}

// Returns whether anything was cut.
bool SplitRun::copy() {
    Cutter cutter(*writer, limits());
    bool first = true;
    for (std::string_view block; !(block = input.nextBlock()).empty();) {
        if (std::exchange(first, false)) {
            writer->setUtf8(readsAsUtf8(block.substr(0, declarationSearch)));
        }
        cutter.scan(block.data(), block.size());
        // Once a block: often enough for a window, rarely enough to cost
        // nothing.
        pump();
    }
    cutter.endOfInput();
    partCuts = cutter.partCuts();
    // A file no larger than the size is scanned only for the other limits:
    // it stays whole unless one of them cut it.
    const bool small = limit == 0 || fileSize <= limit;
    return cutter.cutAny() || !small || !limits().countsTags();
}

void SplitRun::finish() {
    input.close();
    writer->finish();
    log("");
    for (const std::string& line : summaryLines(writer->made(), partCuts, limits())) {
        log(line);
    }
    logFlaws();
    log("");
    log(_("Hotovo ..."));
    const int all = warnings + writer->warnings();
    report.setStatus(all > 0 ? Format(_("Hotovo ... %s varování"), {std::to_string(all)})
                             : std::string(_("Hotovo ... ")));
}

// What a receiver would drop the pieces for, and what was mended.
void SplitRun::logFlaws() {
    const Checker& checker = writer->checker();
    const std::vector<std::string> found = flawWarnings(checker.flaws());
    if (found.empty()) {
        return;
    }
    log("");
    for (const std::string& text : found) {
        writer->warn(text);
    }
    const auto& flaws = checker.flaws();
    const bool mendable = std::any_of(flaws.begin(), flaws.end() - 1,
                                      [](const FlawsOfKind& kind) { return kind.count > 0; });
    if (request.mend) {
        log(_("Opraveno bajtů : ") + std::to_string(checker.mended()));
    } else if (mendable) {
        log(_("Přístroj může takový soubor celý odmítnout; tyto znaky opraví volba „Opravit "
              "chybné znaky“ (--fix)."));
    }
}
