#include "runtime/Console.h"

#ifdef _WIN32
#include "runtime/Text.h"

#include <io.h>
#include <string>
#include <windows.h>
#endif

void WriteText(std::FILE* stream, std::string_view text) {
#ifdef _WIN32
    // -1 and -2: the stream has no handle (a program without a console).
    const intptr_t handle = _get_osfhandle(_fileno(stream));
    DWORD mode = 0;
    if (handle != -1 && handle != -2 && GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode)) {
        // What the stream holds goes first, so the order stays.
        std::fflush(stream);
        const std::wstring wide = Utf8ToWide(text);
        DWORD written = 0;
        WriteConsoleW(reinterpret_cast<HANDLE>(handle), wide.data(),
                      static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
#endif
    std::fwrite(text.data(), 1, text.size(), stream);
}

void AttachParentConsole() {
#ifdef _WIN32
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE) {
        return; // a console of its own, or redirected
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}
