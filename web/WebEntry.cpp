// The web page's entry: where a program entry stands, it binds the split
// engine to the page's script (web/worker.js, or a test's script under node).
// The script calls the functions below; the engine's report comes back
// through the handlers the script sets on the module (Module.dortel).

#include "engine/JoinedSource.h"
#include "engine/LimitTexts.h"
#include "engine/PieceName.h"
#include "engine/SplitEngine.h"
#include "engine/Summary.h"
#include "runtime/Clock.h"
#include "runtime/Exceptions.h"
#include "runtime/Files.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <emscripten.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// clang-format off
EM_JS(void, pageLog, (const char* line), { Module.dortel.log(UTF8ToString(line)); });
EM_JS(void, pageBarMax, (int bar, double max), { Module.dortel.barMax(bar, max); });
EM_JS(void, pageBarPosition, (int bar, double position),
      { Module.dortel.barPosition(bar, position); });
EM_JS(void, pageStatus, (const char* text), { Module.dortel.status(UTF8ToString(text)); });
EM_JS(void, pagePiece, (const char* path), { Module.dortel.piece(UTF8ToString(path)); });
EM_JS(void, pageError, (const char* text), { Module.dortel.error(UTF8ToString(text)); });
// clang-format on

constexpr int maxPiecesWithoutWarning = 200;

// The engine's report, handed on to the script as it comes; the pieces are
// counted.
class PageReport : public SplitReport {
public:
    void log(const std::string& line) override { pageLog(line.c_str()); }
    void setBarMax(Bar bar, int64_t max) override {
        pageBarMax(static_cast<int>(bar), static_cast<double>(max));
    }
    void setBarPosition(Bar bar, int64_t position) override {
        pageBarPosition(static_cast<int>(bar), static_cast<double>(position));
    }
    void setStatus(const std::string& text) override { pageStatus(text.c_str()); }
    // The run goes on to its end in one call: the worker it runs in has
    // nothing else to do meanwhile.
    void pump() override {}
    void pieceMade(const std::string& path) override {
        ++pieces;
        pagePiece(path.c_str());
    }

    int pieces = 0;
};

// A GPX member of a zip as the worker hands it over: unpacked into a file of
// the module's file system, and checked there against the zip's directory.
struct Member {
    std::string mounted; // the unpacked bytes
    std::string name;    // as the zip names it, with its folders
    int64_t size = 0;    // as the zip's directory gives it
    // Raised when the member is opened (encrypted, another method, no local
    // header): the zip reader refuses such a member before reading it.
    std::string refusal;
    // Raised at the member's end (CRC-32 or size wrong, deflate data bad):
    // the zip reader finds these once it has read the member.
    std::string late;
};

// One chosen file: a GPX file, or a zip with its GPX members (or the error
// its directory gave).
struct Input {
    std::string name;
    std::string mounted; // a GPX file's bytes
    bool zip = false;
    std::string error;
    std::vector<Member> members;
};

// The inputs from the worker's list: fields ended by NUL bytes, for each
// input "gpx", its name and where it is mounted, or "zip", its name, its
// error and the number of its GPX members, then for each member where it is
// mounted, its name, its size, its refusal and its late error.
std::vector<Input> readInputs(std::string_view list) {
    size_t at = 0;
    const auto next = [&] {
        const size_t end = list.find('\0', at);
        if (end == std::string_view::npos) {
            throw Exception("dortel_run: the list of inputs is cut short");
        }
        std::string field(list.substr(at, end - at));
        at = end + 1;
        return field;
    };
    std::vector<Input> inputs;
    while (at < list.size()) {
        Input input;
        const std::string kind = next();
        input.name = next();
        if (kind == "gpx") {
            input.mounted = next();
        } else {
            input.zip = true;
            input.error = next();
            for (int n = std::stoi(next()); n > 0; --n) {
                Member member;
                member.mounted = next();
                member.name = next();
                member.size = std::stoll(next());
                member.refusal = next();
                member.late = next();
                input.members.push_back(std::move(member));
            }
        }
        inputs.push_back(std::move(input));
    }
    return inputs;
}

// A member read as the program's zip reader reads it (runtime/Zip.h), from
// its unpacked bytes: refused where it is opened, its error raised by the
// read that reaches its end.
class MemberSource : public BlockSource {
public:
    explicit MemberSource(Member member) : member_(std::move(member)), file_(member_.mounted) {}
    void open() override {
        close();
        if (!member_.refusal.empty()) {
            throw Exception(member_.refusal);
        }
        file_.open();
    }
    int64_t size() const override { return member_.size; }
    std::string_view nextBlock() override {
        const std::string_view block = file_.nextBlock();
        if (block.empty() && !member_.late.empty()) {
            throw Exception(member_.late);
        }
        return block;
    }
    void close() override { file_.close(); }

private:
    Member member_;
    FileSource file_;
};

std::string stem(const std::string& name) {
    return name.substr(0, name.size() - ExtractFileExt(name).size());
}

// The chosen file under its own name in the run's folder, where the engine
// splits it and writes its pieces beside it (a link to its mounted bytes; two
// files of one name are split one after the other, as on a disk).
void linkInput(const Input& input) {
    namespace fs = std::filesystem;
    fs::remove(input.name);
    fs::create_symlink(input.mounted, input.name);
}

// The settings of a run, as the page's fields give them.
struct Settings {
    std::string sizeText;
    LimitTexts limits;
    bool trackDays = false;
    bool fix = false;
    bool join = false;
    bool skipDuplicates = false;
};

// A run over the chosen files, as the program runs over the files of its
// command line (TForm1::runInputs, splitZip, joinInputs and delicka).
class Run {
public:
    explicit Run(Settings settings) : settings_(std::move(settings)) {}

    // Returns the program's exit status; a failure goes to the script's
    // error handler.
    int inputs(const std::vector<Input>& inputs) {
        const Input& first = inputs.front();
        if (inputs.size() == 1 && !first.zip && !settings_.join && !settings_.skipDuplicates) {
            // A file on its own, as the program splits it: no line on all inputs.
            return failing([&] {
                linkInput(first);
                splitFile(request(first.name), report_);
            });
        }
        // The size is read once, before the first input; a join is one run.
        const int status = failing([&] {
            checkPieceSize(request(first.name));
            if (settings_.join) {
                join(inputs);
            }
        });
        if (status != 0 || settings_.join) {
            return status;
        }
        for (const Input& input : inputs) {
            if (input.zip) {
                zip(input);
            } else {
                one(PathToText(input.name), [&] {
                    linkInput(input);
                    split(request(input.name));
                });
            }
        }
        report_.log(inputsLine(split_, failed_, report_.pieces));
        if (report_.pieces > maxPiecesWithoutWarning) {
            report_.log(_("VAROVÁNÍ: Oregon 550 umí zpracovat max 200 GPX souborů !!!"));
        }
        if (!failed_.empty()) {
            pageError(failedText(failed_).c_str());
            return 1;
        }
        return 0;
    }

private:
    // Runs what may raise: its error goes to the script; status 1.
    static int failing(const std::function<void()>& what) {
        try {
            what();
        } catch (const std::exception& error) {
            pageError(error.what());
            return 1;
        }
        return 0;
    }

    SplitRequest request(const std::string& path) const {
        SplitRequest request{path, settings_.sizeText, LocalNow};
        request.mend = settings_.fix;
        request.elementLimit = LimitOf(settings_.limits.count);
        request.trackPointLimit = LimitOf(settings_.limits.trackPoints);
        request.routePointLimit = LimitOf(settings_.limits.routePoints);
        // As the program combines its options (an empty zone: the system's
        // local time, here the browser's).
        request.trackTimes = {settings_.trackDays, ZoneValue(settings_.limits.timeZone),
                              LimitOf(settings_.limits.trackGap)};
        return request;
    }

    // One input of several (a file, or a member of a zip), a failure logged
    // and counted.
    void one(const std::string& shown, const std::function<void()>& split) {
        try {
            split();
            ++split_;
        } catch (const std::exception& error) {
            failed_.push_back(shown);
            const std::string text = error.what();
            for (size_t at = 0; at <= text.size();) {
                const size_t end = std::min(text.find('\n', at), text.size());
                report_.log((at == 0 ? _("CHYBA: ") : "") + text.substr(at, end - at));
                at = end + 1;
            }
        }
        report_.log("");
    }

    // Splits one input; with skip-duplicates, read as a join of one.
    void split(SplitRequest request) {
        if (settings_.skipDuplicates) {
            leaveDuplicatesOut(request);
        }
        splitFile(request, report_);
    }

    // A zip read as one by its first bytes, not its name, is said so.
    void noteZipByContent(const Input& input) {
        if (UpperCase(ExtractFileExt(input.name)) != ".ZIP") {
            report_.log(Format(_("Soubor %s je zip, i když se tak nejmenuje: čte se jako zip"),
                               {PathToText(input.name)}));
        }
    }

    // Each GPX member of the zip split as a file of its own, its pieces
    // named after the member.
    void zip(const Input& input) {
        one(PathToText(input.name), [&] {
            noteZipByContent(input);
            if (!input.error.empty()) {
                throw Exception(input.error);
            }
            if (input.members.empty()) {
                throw Exception(
                    Format(_("V zipu %s není žádný soubor GPX"), {PathToText(input.name)}));
            }
            report_.log(Format(_("Zip : %s, souborů GPX : %s"),
                               {PathToText(input.name), std::to_string(input.members.size())}));
            report_.log("");
            // Counted by its members.
            --split_;
        });
        std::set<std::string> taken;
        for (const Member& member : input.members) {
            SplitRequest request = this->request(input.name);
            request.source = std::make_shared<MemberSource>(member);
            request.memberName = member.name;
            request.pieceBase = memberPieceName(member.name, taken);
            one(PathToText(input.name) + " » " + member.name, [&] { split(request); });
        }
    }

    // All inputs (a zip: its GPX members) read as one into one set of
    // pieces, named after the first input (a zip: its first GPX member).
    void join(const std::vector<Input>& inputs) {
        std::vector<JoinInput> joined;
        for (const Input& input : inputs) {
            if (!input.zip) {
                joined.push_back({input.name, "", std::make_shared<FileSource>(input.mounted)});
                continue;
            }
            noteZipByContent(input);
            if (!input.error.empty()) {
                throw Exception(input.error);
            }
            if (input.members.empty()) {
                throw Exception(
                    Format(_("V zipu %s není žádný soubor GPX"), {PathToText(input.name)}));
            }
            for (const Member& member : input.members) {
                joined.push_back({input.name, member.name, std::make_shared<MemberSource>(member)});
            }
        }
        const std::string name =
            stem(joined.front().memberName.empty() ? inputs.front().name
                                                   : LastNamePart(joined.front().memberName));
        SplitRequest request = this->request(inputs.front().name);
        request.join = std::make_shared<JoinedSource>(std::move(joined), settings_.skipDuplicates);
        request.skipDuplicates = settings_.skipDuplicates;
        request.pieceBase = name + ".gpx";
        splitFile(request, report_);
    }

    Settings settings_;
    PageReport report_;
    int split_ = 0;
    std::vector<std::string> failed_;
};

} // namespace

extern "C" {

// Chooses the language as the program does, from the browser's languages in
// order (as LANGUAGE, separated by ":") and its first one (as the user's
// language); returns the code in use, "cs" or "en".
EMSCRIPTEN_KEEPALIVE const char* dortel_language(const char* list, const char* user) {
    UseLanguage(ChooseLanguage({list, user}));
    return CurrentLanguage();
}

// A text of the catalogue in the language in use.
EMSCRIPTEN_KEEPALIVE const char* dortel_text(const char* czech) {
    return _(czech);
}

// A text of the catalogue in the language in use, filled with the values
// (length bytes, each ended by a NUL byte; up to four) as Format fills it:
// the worker's errors about a zip are the program's texts.
EMSCRIPTEN_KEEPALIVE const char* dortel_format(const char* czech, const char* values, int length) {
    std::vector<std::string_view> v;
    for (std::string_view rest(values, static_cast<size_t>(length)); !rest.empty();) {
        const size_t end = rest.find('\0');
        v.push_back(rest.substr(0, end));
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    v.resize(4);
    static std::string text;
    text = Format(_(czech), {v[0], v[1], v[2], v[3]});
    return text.c_str();
}

// Splits the chosen files (the list of readInputs, length bytes) as the
// program splits the files of its command line, their pieces in the current
// folder: each on its own (a zip: each GPX member), a failure logged and the
// rest still split, then one line on them all; or, with join, all into one
// set of pieces; with skipDuplicates the duplicate waypoints left out. size
// is the size field's text, the limits the fields' texts (empty: none; the
// track gap in minutes), trackDays cuts tracks by day in timeZone's time
// (empty: the browser's local time), fix mends. Returns the program's exit
// status: 0 done, 1 a run or an input failed, 2 a file has neither a .gpx nor
// a .zip extension or a limit is wrong (the error goes to the script's error
// handler).
EMSCRIPTEN_KEEPALIVE int dortel_run(const char* list, int length, const char* size,
                                    const char* count, const char* trackPoints,
                                    const char* routePoints, const char* trackGap, int trackDays,
                                    const char* timeZone, int fix, int join, int skipDuplicates) {
    std::vector<Input> inputs;
    try {
        inputs = readInputs(std::string_view(list, static_cast<size_t>(length)));
    } catch (const std::exception& error) {
        pageError(error.what());
        return 2;
    }
    for (const Input& input : inputs) {
        const std::string extension = UpperCase(ExtractFileExt(input.name));
        if (extension != ".GPX" && extension != ".ZIP") {
            pageError(Format(_("Soubor : %s nemá příponu .gpx"), {PathToText(input.name)}).c_str());
            return 2;
        }
    }
    Settings settings;
    settings.sizeText = size;
    settings.limits = {count, trackPoints, routePoints, trackGap, timeZone};
    settings.trackDays = trackDays != 0;
    settings.fix = fix != 0;
    settings.join = join != 0;
    settings.skipDuplicates = skipDuplicates != 0;
    if (const std::string wrong = CheckLimitTexts(settings.limits); !wrong.empty()) {
        pageError(wrong.c_str());
        return 2;
    }
    if (inputs.empty()) {
        return 0;
    }
    return Run(std::move(settings)).inputs(inputs);
}

} // extern "C"
