#include "split/engine/SplitEngine.h"

#include "runtime/Exceptions.h"
#include "runtime/Files.h"
#include "runtime/Text.h"
#include "split/engine/HeaderTime.h"
#include "split/engine/PieceName.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using Bar = SplitReport::Bar;

constexpr size_t readBufferSize = 65536;
constexpr int64_t maxEstimateWithoutWarning = 200;

// Searches in a line look only up to its first NUL byte.
std::string_view searchable(const char* line, size_t n) {
    const void* nul = std::memchr(line, 0, n);
    return {line, nul ? static_cast<size_t>(static_cast<const char*>(nul) - line) : n};
}

bool endsWaypoint(std::string_view line) {
    return line.find("</wpt>") != std::string_view::npos;
}

// "<wpt" followed by a blank, a tab or the end of the line, whatever
// attribute comes first: exports write lon before lat, or a namespace first.
bool startsWaypoint(std::string_view line) {
    for (size_t at = line.find("<wpt"); at != std::string_view::npos;
         at = line.find("<wpt", at + 1)) {
        const size_t next = at + 4;
        if (next == line.size() || line[next] == ' ' || line[next] == '\t') {
            return true;
        }
    }
    return false;
}

// The length of the longest start of the bytes in which every CR is followed
// by an LF and every LF preceded by a CR (a CR last is let through: only its
// LF can tell). Checked 64 bytes at a time, which compilers vectorise.
size_t crLfOnlyPrefix(const char* bytes, size_t n) {
    if (n == 0 || bytes[0] == '\n') {
        return 0;
    }
    constexpr size_t chunk = 64;
    size_t at = 0;
    // Pairs (at + k, at + k + 1) with both bytes inside the n.
    while (at + chunk < n) {
        unsigned char mismatch = 0;
        for (size_t k = 0; k < chunk; ++k) {
            mismatch |= (bytes[at + k] == '\r') ^ (bytes[at + k + 1] == '\n');
        }
        if (mismatch) {
            break;
        }
        at += chunk;
    }
    for (; at + 1 < n; ++at) {
        if ((bytes[at] == '\r') != (bytes[at + 1] == '\n')) {
            return at;
        }
    }
    return n;
}

// One split of one input: the state lives as long as the run.
class SplitRun {
public:
    SplitRun(const SplitRequest& request, SplitReport& report)
        : request(request), report(report), path(request.path) {}
    SplitOutcome run() {
        if (!setUp()) {
            return SplitOutcome::NothingToCut;
        }
        copy();
        finish();
        return SplitOutcome::Split;
    }

private:
    bool setUp();
    void copy();
    void scan(const char* block, size_t n);
    size_t copyCrLfLines(const char* block, size_t at, size_t n);
    size_t copyLfLines(const char* block, size_t at, size_t end);
    void counted(int64_t bytes);
    void line(const char* text, size_t n);
    void nextPiece();
    void finish();
    void log(const std::string& text) { report.log(text); }
    void pump() { report.pump(); }
    void setBar(Bar bar, int64_t position) { report.setBarPosition(bar, position); }

    const SplitRequest& request;
    SplitReport& report;
    const std::string& path;
    int64_t fileSize = 0;
    int64_t limit = 0;
    int64_t total = 0;
    int64_t inPiece = 0;
    int index = 0;
    // The input's lines before its first waypoint, joined with CR LF.
    std::string header;
    bool headerStarted = false;
    bool headerComplete = false;
    std::string pending;
    bool afterCR = false;
    InputFile input;
    OutputTextFile piece;
};

bool SplitRun::setUp() {
    setBar(Bar::File, 0);
    setBar(Bar::Piece, 0);
    log("Zvolen soubor : " + PathToText(path));
    pump();
    fileSize = inputSize(path);
    report.setBarMax(Bar::File, fileSize);
    log("Velikost souboru : " + std::to_string(fileSize) + " b.");
    pump();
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
    log("Vytváření souboru : " + PathToText(namePiece(report, path, 0)));
    pump();
    // The input is opened before the first piece is created, so a failure
    // leaves any file of the piece's name as it was.
    input.open(path);
    pump();
    piece.create(namePiece(report, path, 0));
    pump();
    return true;
}

void SplitRun::copy() {
    std::vector<char> buffer(readBufferSize);
    while (const size_t n = input.read(buffer.data(), buffer.size())) {
        scan(buffer.data(), n);
        // Once a block: often enough for a window, rarely enough to cost
        // nothing.
        pump();
    }
    // Bytes after the last line end make a last line of their own, so an
    // input whose "</gpx>" has no line end still gives a complete piece.
    if (!pending.empty()) {
        const std::string last = std::move(pending);
        pending.clear();
        line(last.data(), last.size());
    }
}

// A line ends at CR or at LF; the LF of a CR LF pair is dropped, also when the
// pair is split between two blocks.
void SplitRun::scan(const char* block, size_t n) {
    size_t at = 0;
    if (afterCR && block[0] == '\n') {
        at = 1;
    }
    afterCR = false;
    // Where the next CR and LF are, each searched again only once passed.
    size_t nextCR = 0;
    size_t nextLF = 0;
    bool crKnown = false;
    bool lfKnown = false;
    const auto find = [&](size_t& next, bool& known, char c) {
        if (!known || next < at) {
            const void* hit = std::memchr(block + at, c, n - at);
            next = hit ? static_cast<size_t>(static_cast<const char*>(hit) - block) : n;
            known = true;
        }
        return next;
    };
    while (at < n) {
        const size_t cr = find(nextCR, crKnown, '\r');
        const size_t lf = find(nextLF, lfKnown, '\n');
        if (pending.empty() && headerComplete && inPiece < limit) {
            // Lines that can neither end the piece nor belong to the header
            // need no look at each: they are copied many at a time.
            size_t copied = at;
            if (lf == cr + 1) {
                copied = copyCrLfLines(block, at, n);
            } else if (lf < cr) {
                copied = copyLfLines(block, at, cr);
            }
            if (copied > at) {
                at = copied;
                continue;
            }
        }
        const size_t end = std::min(cr, lf);
        if (end == n) {
            pending.append(block + at, n - at);
            return;
        }
        if (pending.empty()) {
            line(block + at, end - at);
        } else {
            pending.append(block + at, end - at);
            line(pending.data(), pending.size());
            pending.clear();
        }
        at = end + 1;
        if (block[end] == '\r') {
            if (at == n) {
                afterCR = true;
            } else if (block[at] == '\n') {
                ++at;
            }
        }
    }
}

// Copies the whole lines from at on that end in CR LF and keep the piece
// below its limit straight from the block: each is written as it stands and
// counted with its own length. Returns where the copy stopped.
size_t SplitRun::copyCrLfLines(const char* block, size_t at, size_t n) {
    const auto room = static_cast<uint64_t>(limit - inPiece - 1);
    const size_t span =
        crLfOnlyPrefix(block + at, static_cast<size_t>(std::min<uint64_t>(room, n - at)));
    const size_t lastLF = std::string_view(block + at, span).rfind('\n');
    if (lastLF == std::string_view::npos) {
        return at;
    }
    const size_t end = at + lastLF + 1;
    piece.write(block + at, end - at);
    counted(static_cast<int64_t>(end - at));
    return end;
}

// Copies the lines from at on that end in a lone LF before end (where no CR
// is) and keep the piece below its limit, each ended with CR LF. Returns
// where the copy stopped.
size_t SplitRun::copyLfLines(const char* block, size_t at, size_t end) {
    const int64_t room = limit - inPiece;
    int64_t copied = 0;
    while (const void* hit = std::memchr(block + at, '\n', end - at)) {
        const size_t n = static_cast<size_t>(static_cast<const char*>(hit) - block) - at;
        if (copied + static_cast<int64_t>(n) + 2 >= room) {
            break;
        }
        piece.writeLine(block + at, n);
        copied += static_cast<int64_t>(n) + 2;
        at += n + 1;
    }
    counted(copied);
    return at;
}

// Lines of these counted bytes were copied: the totals and bars follow.
void SplitRun::counted(int64_t bytes) {
    total += bytes;
    setBar(Bar::File, total);
    inPiece += bytes;
    setBar(Bar::Piece, inPiece);
}

void SplitRun::line(const char* text, size_t n) {
    piece.writeLine(text, n);
    const auto counted = static_cast<int64_t>(n) + 2;
    total += counted;
    setBar(Bar::File, total);
    inPiece += counted;
    setBar(Bar::Piece, inPiece);
    if (inPiece >= limit && endsWaypoint(searchable(text, n))) {
        nextPiece();
    }
    if (!headerComplete) {
        if (startsWaypoint(searchable(text, n))) {
            headerComplete = true;
        } else {
            if (headerStarted) {
                header += "\r\n";
            }
            header.append(text, n);
            headerStarted = true;
        }
    }
}

void SplitRun::nextPiece() {
    piece.writeLine("", 0);
    piece.writeLine("</gpx>");
    piece.close();
    log("Soubor : " + PathToText(namePiece(report, path, index)) + " vytvořen ...");
    ++index;
    log("");
    log("Vytváření souboru : " + PathToText(namePiece(report, path, index)));
    piece.create(namePiece(report, path, index));
    header = refreshHeader(report, header, request.clock);
    piece.writeLine(header);
    // Lines ended by a lone CR or LF are counted with two bytes, so the
    // total can pass the file size: the bar's maximum stays at 0 or above.
    const int64_t toCome = fileSize - total;
    if (toCome < limit) {
        report.setBarMax(Bar::Piece, std::max<int64_t>(0, toCome));
    }
    inPiece = 0;
    setBar(Bar::Piece, 0);
    pump();
}

void SplitRun::finish() {
    input.close();
    piece.close();
    log("Soubor : " + PathToText(namePiece(report, path, index)) + " vytvořen ...");
    log("");
    log("Hotovo ...");
    report.setStatus("Hotovo ... ");
}

} // namespace

SplitOutcome splitFile(const SplitRequest& request, SplitReport& report) {
    return SplitRun(request, report).run();
}

std::string namePiece(SplitReport& report, const std::string& path, int number) {
    std::string name = pieceName(path, number);
    report.setStatus("Vytvářím : " + PathToText(name));
    return name;
}

std::string refreshHeader(SplitReport& report, const std::string& header, const Clock& clock) {
    const std::string stamp = FormatStamp(clock());
    report.setStatus(stamp);
    if (std::optional<std::string> refreshed = withFreshTime(header, stamp)) {
        return std::move(*refreshed);
    }
    report.log("CHYBA: nenašel <time> v hlavičce ...");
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
