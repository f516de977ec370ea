#include "engine/SplitRun.h"

#include "engine/PieceName.h"
#include "engine/Summary.h"
#include "runtime/Exceptions.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace {
// How far into the file its encoding is looked for.
constexpr size_t declarationSearch = 65536;
constexpr int64_t maxEstimateWithoutWarning = 200;
} // namespace

// The time the days of tracks are counted in, as the settings line names
// it.
static std::string zoneText(const TrackTimes& times) {
    if (!times.zoneMinutes) {
        return _("místní čas");
    }
    const int minutes = *times.zoneMinutes;
    const int absolute = minutes < 0 ? -minutes : minutes;
    char text[16];
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', absolute / 60,
                  absolute % 60);
    return text;
}

int64_t pieceBytes(const SplitRequest& request) {
    const std::string& sizeText = request.sizeText;
    const int64_t limit = int64_t{StrToInt(sizeText)} * 1024;
    if (limit < 0) {
        throw Exception(Format(
            _("Velikost výsledných souborů musí být kladné číslo, zadáno „%s“ kb"), {sizeText}));
    }
    return limit;
}

std::string zeroSize() {
    return _("Velikost výsledných souborů nesmí být 0 kb");
}

SplitOutcome SplitRun::run() {
    if (!setUp()) {
        return leftWhole();
    }
    writer = std::make_unique<PieceWriter>(report, base, request.clock, fileSize, limit,
                                           request.elementLimit, request.mend);
    if (checkedAtEnd()) {
        writer->holdNames();
    }
    try {
        writer->start();
        pump();
        if (!copy()) {
            // Scanned for the counts, and nothing was cut.
            writer->abandon();
            source->close();
            return leftWhole();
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
    if (joined()) {
        logJoined();
    } else {
        logInput();
    }
    report.setBarMax(Bar::File, fileSize);
    pump();
    if (const std::string settings = settingsText(); !settings.empty()) {
        log(_("Nastavení : ") + settings);
    }
    if (!request.outputFolder.empty()) {
        requireOutputFolder();
        base = JoinPath(request.outputFolder, ExtractFileName(base));
    }
    limit = pieceBytes(request);
    const bool counts = limits().countsTags();
    report.setBarMax(Bar::Piece, limit > 0 ? limit : request.elementLimit);
    pump();
    if (!counts && fileSize <= limit && !joined()) {
        return false;
    }
    if (limit == 0 && !counts) {
        throw Exception(zeroSize());
    }
    if (limit > 0 && fileSize > limit) {
        logEstimate();
    }
    log("");
    pump();
    log(_("Vytváření souboru : ") + PathToText(namePiece(report, base, 0)));
    pump();
    pump();
    return true;
}

// The input is opened, and checked, before anything is made of it: one that
// cannot be read (a member encrypted or compressed otherwise) or is no GPX
// document is refused, and a failure leaves any file of a piece's name as it
// was.
void SplitRun::logInput() {
    if (fromZip()) {
        log(Format(_("Zvolen soubor : %s ze zipu %s"), {request.memberName, PathToText(path)}));
        pump();
        source->open();
        log(Format(_("Velikost souboru : %s b. (rozbalený)"),
                   {std::to_string(request.source->size())}));
    } else {
        log(_("Zvolen soubor : ") + PathToText(path));
        pump();
        log(Format(_("Velikost souboru : %s b."), {std::to_string(inputSize(path))}));
        source->open();
    }
    fileSize = source->size();
    if (checked->encoding() != TextEncoding::Utf8) {
        log(Format(_("Kódování souboru : %s, části budou v UTF-8"),
                   {EncodingName(checked->encoding())}));
    }
}

std::shared_ptr<CheckedSource> checkedInput(const SplitRequest& request) {
    std::shared_ptr<BlockSource> inner = request.source;
    std::string shown = PathToText(request.path);
    if (inner) {
        shown = Format(_("%s ze zipu %s"), {request.memberName, shown});
    } else {
        inner = std::make_shared<FileSource>(request.path);
    }
    return std::make_shared<CheckedSource>(std::move(inner), std::move(shown));
}

// Every input of a join is read up to its first element before anything is
// written: one that cannot be joined is refused then. The log lists them in
// the order joined.
void SplitRun::logJoined() {
    request.join->open();
    const auto& inputs = request.join->ordered();
    for (size_t i = 0; i < inputs.size(); ++i) {
        const std::string size = std::to_string(request.join->sizes()[i]);
        if (inputs[i].memberName.empty()) {
            log(_("Zvolen soubor : ") + PathToText(inputs[i].path));
            log(Format(_("Velikost souboru : %s b."), {size}));
        } else {
            log(Format(_("Zvolen soubor : %s ze zipu %s"),
                       {inputs[i].memberName, PathToText(inputs[i].path)}));
            log(Format(_("Velikost souboru : %s b. (rozbalený)"), {size}));
        }
        pump();
    }
    fileSize = request.join->size();
}

bool SplitRun::checkedAtEnd() const {
    if (!joined()) {
        return fromZip();
    }
    const auto& inputs = request.join->ordered();
    return std::any_of(inputs.begin(), inputs.end(),
                       [](const JoinInput& input) { return !input.memberName.empty(); });
}

void SplitRun::logSkipped() {
    const int64_t skipped = request.join->skipped();
    std::string names;
    for (const std::string& name : request.join->skippedNames()) {
        names += (names.empty() ? "" : ", ") + name;
    }
    if (skipped > static_cast<int64_t>(request.join->skippedNames().size())) {
        names += ", …";
    }
    log(Format(_("Vynecháno duplicitních bodů : %s"), {std::to_string(skipped)}) +
        (names.empty() ? "" : " (" + names + ")"));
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
    return {limit, request.elementLimit, request.trackPointLimit, request.routePointLimit,
            request.trackTimes};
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
    if (request.trackTimes.days) {
        parts.push_back(Format(_("stopy po dnech (%s)"), {zoneText(request.trackTimes)}));
    }
    add(request.trackTimes.gapMinutes, _("stopy při přestávce delší než %s min"));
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
    const std::string name = fromZip() ? request.memberName : PathToText(ExtractFileName(path));
    log(Format(_("Soubor %s je menší, než požadovaná velikost, není co krájet :-)"), {name}));
}

// Nothing is cut: a file stays as it is; a zip's member is written whole, so
// that it need not be unpacked.
SplitOutcome SplitRun::leftWhole() {
    logSmallFile();
    source->close();
    if (!fromZip()) {
        return SplitOutcome::NothingToCut;
    }
    writeWhole();
    return SplitOutcome::Whole;
}

// The member's bytes as they are into piece 0, named once the member's end
// has been checked.
void SplitRun::writeWhole() {
    const std::string name = namePiece(report, base, 0);
    log(_("Vytváření souboru : ") + PathToText(name));
    pump();
    OutputTextFile piece;
    try {
        piece.create(name);
        source->open();
        int64_t written = 0;
        for (std::string_view block; !(block = source->nextBlock()).empty();) {
            piece.write(block.data(), block.size());
            written += static_cast<int64_t>(block.size());
            report.setBarPosition(Bar::File, written);
            pump();
        }
        source->close();
        piece.close();
    } catch (const Exception& error) {
        piece.discard();
        throw Exception(std::string(error.what()) + "\n" +
                        Format(_("Soubor „%s“ nebyl vytvořen."), {PathToText(name)}));
    }
    report.pieceMade(name);
    log(Format(_("Soubor : %s vytvořen ..."), {PathToText(name)}));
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
    for (std::string_view block; !(block = source->nextBlock()).empty();) {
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
    untimedPoints = cutter.untimedPoints();
    sawElement = cutter.sawElement();
    // A file no larger than the size is scanned only for the other limits:
    // it stays whole unless one of them cut it.
    const bool small = limit == 0 || fileSize <= limit;
    return cutter.cutAny() || !small || !limits().countsTags() || joined();
}

void SplitRun::finish() {
    source->close();
    writer->finish();
    if (checkedAtEnd()) {
        // The members' ends have been checked: the pieces get their names.
        writer->releaseNames();
    }
    log("");
    for (const std::string& line : summaryLines(writer->made(), partCuts, limits())) {
        log(line);
    }
    if (joined() && request.skipDuplicates) {
        logSkipped();
    }
    if (!sawElement) {
        log("");
        writer->warn(_("soubor nemá žádný bod, trasu ani stopu: přístroj z něj nic neukáže"));
    }
    if (untimedPoints > 0) {
        log("");
        writer->warn(Format(_("bodů stop bez čitelného času : %s; podle času se před nimi stopa "
                              "nedělí"),
                            {std::to_string(untimedPoints)}));
    }
    logInputEnd();
    logFlaws();
    log("");
    log(_("Hotovo ..."));
    const int all = warnings + writer->warnings();
    report.setStatus(all > 0 ? Format(_("Hotovo ... %s varování"), {std::to_string(all)})
                             : std::string(_("Hotovo ... ")));
}

// An input cut short (a download broken off), and how its last piece was
// closed.
void SplitRun::logInputEnd() {
    const PieceEnd& end = writer->inputEnd();
    if (end.complete) {
        return;
    }
    const Checker::OpenElement element = writer->checker().openElement();
    std::string where;
    if (!element.tag.empty()) {
        where = element.name.empty()
                    ? Format(_("<%s> z řádku %s"), {element.tag, std::to_string(element.line)})
                    : Format(_("<%s> „%s“ z řádku %s"),
                             {element.tag, element.name, std::to_string(element.line)});
        if (joined()) {
            if (const std::string input = request.join->inputAtLine(element.line); !input.empty()) {
                where += Format(_(" (soubor %s)"), {input});
            }
        }
    } else if (!end.open.empty()) {
        where = "<" + end.open.front() + ">";
    }
    log("");
    writer->warn(where.empty() ? std::string(_("soubor je neúplný: chybí koncová značka </gpx>"))
                               : Format(_("soubor je neúplný: končí uvnitř %s"), {where}));
    if (!request.mend) {
        log(_("Přístroj takový soubor nemusí přečíst celý; konec uzavře volba „Opravit chybné "
              "znaky“ (--fix)."));
        return;
    }
    if (!writer->endClosed()) {
        log(_("Konec souboru nelze uzavřít: nemá žádný celý prvek."));
        return;
    }
    std::string added;
    for (const std::string& tag : end.closing) {
        added += tag;
    }
    const std::string leftOut = where.empty() ? std::string(_("nic"))
                                : end.keepsPart
                                    ? Format(_("konec %s za posledním celým bodem"), {where})
                                    : where;
    log(Format(_("Uzavřen konec souboru %s: vynecháno : %s; doplněno : %s"),
               {PathToText(writer->made().back().path), leftOut, added}));
}

// What a receiver would drop the pieces for, and what was mended.
void SplitRun::logFlaws() {
    const Checker& checker = writer->checker();
    std::function<std::string(int64_t)> inputAtLine;
    if (joined()) {
        inputAtLine = [this](int64_t line) { return request.join->inputAtLine(line); };
    }
    const std::vector<std::string> found = flawWarnings(checker.flaws(), inputAtLine);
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
