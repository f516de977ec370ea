// The web page's entry: where a program entry stands, it binds the split
// engine to the page's script (web/worker.js, or a test's script under node).
// The script calls the functions below; the engine's report comes back
// through the handlers the script sets on the module (Module.dortel).

#include "engine/LimitTexts.h"
#include "engine/SplitEngine.h"
#include "runtime/Clock.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <emscripten.h>

#include <exception>
#include <string>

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

// The engine's report, handed on to the script as it comes.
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
    void pieceMade(const std::string& path) override { pagePiece(path.c_str()); }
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

// Splits the file at path (its pieces beside it) as the program does, with
// the size field's text, the limits' texts (empty: none) and mending where
// fix is set. Returns the program's exit status: 0 done, 1 the run failed, 2
// the file has no .gpx extension or a limit is wrong (the error goes to the
// script's error handler).
EMSCRIPTEN_KEEPALIVE int dortel_split(const char* path, const char* size, const char* count,
                                      const char* trackPoints, const char* routePoints, int fix) {
    if (UpperCase(ExtractFileExt(path)) != ".GPX") {
        pageError(Format(_("Soubor : %s nemá příponu .gpx"), {PathToText(path)}).c_str());
        return 2;
    }
    SplitRequest request{path, size, LocalNow};
    request.mend = fix != 0;
    const LimitTexts limits{count, trackPoints, routePoints};
    if (const std::string wrong = CheckLimitTexts(limits); !wrong.empty()) {
        pageError(wrong.c_str());
        return 2;
    }
    request.elementLimit = LimitOf(limits.count);
    request.trackPointLimit = LimitOf(limits.trackPoints);
    request.routePointLimit = LimitOf(limits.routePoints);
    try {
        PageReport report;
        splitFile(request, report);
    } catch (const std::exception& error) {
        pageError(error.what());
        return 1;
    }
    return 0;
}

} // extern "C"
