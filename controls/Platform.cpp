/*
 * Answers questions whose answer depends on the operating system: whether a window can show, in
 * what state, where the program lies and which toolkit draws it. On Windows the toolkit is linked
 * in; elsewhere LoadWindowToolkit looks for a module in places derived from ProgramFolder. Both
 * ways pass CurrentLanguage() to the toolkit's entry point, so the language has to be chosen
 * before loading.
 */
#include "controls/Platform.h"

#include "runtime/Language.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include "runtime/Text.h"

#include <windows.h>
#else
#include <dlfcn.h>
#endif

bool DisplayAvailable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::strcmp(platform, "offscreen") == 0) {
        return false;
    }
#if defined(__linux__)
    const auto set = [](const char* name) {
        // A variable that is set but empty counts as no display.
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

FormView::State RequestedWindowState() {
#ifdef _WIN32
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    // wShowWindow holds a value only when this flag is set.
    if (info.dwFlags & STARTF_USESHOWWINDOW) {
        switch (info.wShowWindow) {
        case SW_SHOWMAXIMIZED:
            return FormView::State::Maximized;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            return FormView::State::Minimized;
        default:
            break;
        }
    }
#endif
    return FormView::State::Normal;
}

std::string ProgramFolder() {
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        // A cut-off name returns the full buffer size, so the buffer doubles (260, 520, 1040)
        // until the result is smaller. A failure returns 0 and ends the loop with an empty name.
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        name.resize(name.size() * 2);
    }
    // Held as UTF-8, as every path inside.
    return WideToUtf8(std::filesystem::path(name).parent_path().wstring());
#else
    // With an error code the call does not throw; an unreadable link gives an empty folder.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
#endif
}

#ifdef _WIN32
// The Win32 toolkit is linked into the program: Windows has no Qt of ours.
extern "C" Toolkit* dortelgpx_toolkit(const char* language);

const char* WindowToolkitModule() {
    return "dortelgpx.exe";
}

Toolkit* LoadWindowToolkit(std::string&) {
    return dortelgpx_toolkit(CurrentLanguage());
}
#else
const char* WindowToolkitModule() {
    return DORTELGPX_WIDGETS_MODULE;
}

Toolkit* LoadWindowToolkit(std::string& reason) {
    const std::filesystem::path dir = ProgramFolder();
    const std::filesystem::path candidates[] = {
        dir / DORTELGPX_WIDGETS_MODULE,
        (dir / DORTELGPX_MODULE_DIR / DORTELGPX_WIDGETS_MODULE).lexically_normal(),
    };
    // Written before the search, so it stands when neither candidate exists.
    reason = Format(_("není v %s ani v %s"),
                    {candidates[0].parent_path().string(), candidates[1].parent_path().string()});
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            continue;
        }
        // Kept loaded for the rest of the program's life.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        using Entry = Toolkit* (*)(const char* language);
        // dlsym is asked only when dlopen succeeded; otherwise dlerror below would report the
        // wrong failure.
        if (auto entry = module ? reinterpret_cast<Entry>(dlsym(module, toolkitEntry)) : nullptr) {
            // The module holds the texts of its own, in the program's language.
            return entry(CurrentLanguage());
        }
        const char* failure = dlerror();
        reason = failure ? failure : "";
        // A module that exists but fails to load ends the search, which keeps its own reason.
        break;
    }
    return nullptr;
}
#endif
