#include "engine/SplitRun.h"

#include "engine/PieceName.h"
#include "runtime/Exceptions.h"
#include "runtime/Text.h"

#include <algorithm>
#include <vector>

namespace {
constexpr size_t readBufferSize = 65536;
constexpr int64_t maxEstimateWithoutWarning = 200;
} // namespace

SplitOutcome SplitRun::run() {
    if (!setUp()) {
        return SplitOutcome::NothingToCut;
    }
    writer = std::make_unique<PieceWriter>(report, base, request.clock, fileSize, limit);
    try {
        writer->start();
        pump();
        copy();
        finish();
    } catch (const Exception& error) {
        // The piece being written goes with its temporary file when the run
        // goes; those made before it are whole under their names.
        throw Exception(std::string(error.what()) + "\nSoubor „" + PathToText(writer->pieceName()) +
                        "“ nebyl vytvořen.");
    }
    return SplitOutcome::Split;
}

bool SplitRun::setUp() {
    report.setBarPosition(Bar::File, 0);
    report.setBarPosition(Bar::Piece, 0);
    log("Zvolen soubor : " + PathToText(path));
    pump();
    fileSize = inputSize(path);
    report.setBarMax(Bar::File, fileSize);
    log("Velikost souboru : " + std::to_string(fileSize) + " b.");
    pump();
    if (!request.outputFolder.empty()) {
        log("Nastavení : výstupní složka " + PathToText(request.outputFolder));
        RequireFolder(request.outputFolder);
        base = JoinPath(request.outputFolder, ExtractFileName(path));
    }
    const std::string& sizeText = request.sizeText;
    limit = int64_t{StrToInt(sizeText)} * 1024;
    if (limit < 0) {
        throw Exception("Velikost výsledných souborů musí být kladné číslo, zadáno „" + sizeText +
                        "“ kb");
    }
    report.setBarMax(Bar::Piece, limit);
    pump();
    if (fileSize <= limit) {
        log("Soubor " + PathToText(ExtractFileName(path)) +
            " je menší, než požadovaná velikost, není co krájet :-)");
        return false;
    }
    if (limit == 0) {
        throw Exception("Velikost výsledných souborů nesmí být 0 kb");
    }
    const int64_t estimate = fileSize / limit + (fileSize % limit > 0 ? 1 : 0);
    log("Počet vytvořených souborů po rozdělení : " + std::to_string(estimate) + " ks.");
    pump();
    if (estimate > maxEstimateWithoutWarning) {
        log("VAROVÁNÍ: Oregon 550 umí zpracovat max 200 GPX souborů !!!");
    }
    pump();
    log("");
    pump();
    log("Vytváření souboru : " + PathToText(namePiece(report, base, 0)));
    pump();
    // The input is opened before the first piece is created, so a failure
    // leaves any file of the piece's name as it was.
    input.open(path);
    pump();
    return true;
}

void SplitRun::copy() {
    Cutter cutter(*writer, limit);
    std::vector<char> buffer(readBufferSize);
    while (const size_t n = input.read(buffer.data(), buffer.size())) {
        cutter.scan(buffer.data(), n);
        // Once a block: often enough for a window, rarely enough to cost
        // nothing.
        pump();
    }
    cutter.endOfInput();
}

void SplitRun::finish() {
    input.close();
    writer->finish();
    log("");
    log("Hotovo ...");
    report.setStatus("Hotovo ... ");
}
