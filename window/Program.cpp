#include "window/Program.h"

#include "controls/Application.h"
#include "controls/ConsoleToolkit.h"
#include "controls/Platform.h"
#include "runtime/Console.h"
#include "window/Unit1.h"
#include "window/Version.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* helpText =
    "použití: dortelgpx [SOUBOR.gpx [VELIKOST_KB]]\n"
    "\n"
    "Rozdělí velký GPX soubor na menší části o zhruba zadané velikosti\n"
    "(v kB, výchozí 5000) a uloží je vedle něj jako SOUBOR000.gpx, SOUBOR001.gpx, ...\n"
    "Žádný bod (wpt) se nerozdělí; každá další část začíná hlavičkou vstupu.\n"
    "Bez souboru otevře okno s tlačítkem pro výběr souboru.\n"
    "Bez grafického displeje (nebo s QT_QPA_PLATFORM=offscreen) pracuje bez okna\n"
    "a vypisuje hlášení na standardní výstup.\n"
    "\n"
    "  --help      vypíše tuto nápovědu\n"
    "  --version   vypíše verzi programu\n"
    "\n"
    "Návratový kód: 0 hotovo, 1 chyba, 2 chybné parametry.\n";

} // namespace

int ProgramMain(int argc, char** argv, ProgramKind kind) {
    if (argc > 1 &&
        (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        AttachParentConsole();
        WriteText(stdout, std::strcmp(argv[1], "--help") == 0
                              ? std::string(helpText)
                              : std::string("dortelgpx ") + DORTELGPX_VERSION + "\n");
        std::fflush(stdout);
        return 0;
    }
#ifdef SIGXFSZ
    // A file-size limit must show as a write error naming the piece, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Taken before the toolkit takes its own options (-style, -reverse, ...)
    // out of argv: every argument is the user's, a file may be named so.
    std::vector<std::string> args(argv + 1, argv + argc);
    ConsoleToolkit console(stdout, stderr);
    Toolkit* toolkit = &console;
    if (kind == ProgramKind::Window && DisplayAvailable()) {
        std::string reason;
        toolkit = LoadWindowToolkit(reason);
        if (!toolkit) {
            WriteText(stderr, std::string("dortelgpx: Nelze načíst modul okna ") +
                                  WindowToolkitModule() + ": " + reason + "\n");
            return 1;
        }
    }
    const std::shared_ptr<void> toolkitApplication = toolkit->createApplication(argc, argv);
    TApplication app(*toolkit, std::move(args));
    app.Title = "Dortel GPX";
    app.CreateForm(Form1);
    const int status = app.Run();
    std::fflush(stdout);
    return status;
}
