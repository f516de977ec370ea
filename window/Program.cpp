#include "window/Program.h"

#include "platform/Application.h"
#include "platform/Toolkit.h"
#include "window/Unit1.h"
#include "window/Version.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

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

bool hasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "offscreen") == 0) {
        return false;
    }
#if defined(__linux__)
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// The folder of the running executable, before any application object exists.
std::filesystem::path exeDir(const char* argv0) {
#if defined(__linux__)
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        return exe.parent_path();
    }
#endif
    return std::filesystem::absolute(argv0).parent_path();
}

// The toolkit lives in a module of its own, so that a run without a window
// loads no Qt library. It lies next to the executable in the build tree and
// in its own folder of the installed program. nullptr, with the error
// reported, when it cannot be loaded.
Toolkit* loadWidgets(const char* argv0) {
    const std::filesystem::path dir = exeDir(argv0);
    const std::filesystem::path candidates[] = {
        dir / DORTELGPX_WIDGETS_MODULE,
        (dir / DORTELGPX_MODULE_DIR / DORTELGPX_WIDGETS_MODULE).lexically_normal(),
    };
    std::string reason = "není v " + candidates[0].parent_path().string() + " ani v " +
                         candidates[1].parent_path().string();
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            continue;
        }
        // Kept loaded for the rest of the program's life.
#ifdef _WIN32
        HMODULE module = LoadLibraryW(candidate.c_str());
        if (auto entry = module ? reinterpret_cast<Toolkit* (*)()>(
                                      reinterpret_cast<void*>(GetProcAddress(module, toolkitEntry)))
                                : nullptr) {
            return entry();
        }
        reason = "chyba " + std::to_string(GetLastError());
#else
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (auto entry =
                module ? reinterpret_cast<Toolkit* (*)()>(dlsym(module, toolkitEntry)) : nullptr) {
            return entry();
        }
        const char* failure = dlerror();
        reason = failure ? failure : "";
#endif
        break;
    }
    std::fprintf(stderr, "dortelgpx: Nelze načíst modul okna %s: %s\n", DORTELGPX_WIDGETS_MODULE,
                 reason.c_str());
    return nullptr;
}

} // namespace

int ProgramMain(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("dortelgpx %s\n", DORTELGPX_VERSION);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(helpText, stdout);
        return 0;
    }
#ifdef SIGXFSZ
    // A file-size limit must show as a write error naming the piece, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const bool windowed = hasDisplay();
    // Taken before the toolkit takes its own options (-style, -reverse, ...)
    // out of argv: every argument is the user's, a file may be named so.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::shared_ptr<void> toolkitApplication;
    if (windowed) {
        Toolkit* widgets = loadWidgets(argv[0]);
        if (!widgets) {
            return 1;
        }
        setToolkit(widgets);
        toolkitApplication = widgets->createApplication(argc, argv);
    } else {
        // The user's language for the system's messages, as with a window.
        std::setlocale(LC_ALL, "");
    }
    TApplication app(windowed ? TApplication::Mode::Window : TApplication::Mode::Console,
                     std::move(args));
    app.Title = "Dortel GPX";
    app.CreateForm(Form1);
    const int status = app.Run();
    std::fflush(stdout);
    return status;
}
