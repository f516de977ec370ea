// For the window tests under Wine: prints the log of the shown window
// "Dortel GPX souborů" (its multi-line edit control) to standard output as
// UTF-8, its CR LF line ends kept. Exit status 1 when there is no such window
// or log.

#include <string>

#include <windows.h>

namespace {

BOOL CALLBACK findLog(HWND child, LPARAM found) {
    wchar_t className[16] = {};
    GetClassNameW(child, className, 16);
    if (lstrcmpiW(className, L"EDIT") == 0 &&
        (GetWindowLongPtrW(child, GWL_STYLE) & ES_MULTILINE)) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main() {
    HWND window = FindWindowW(nullptr, L"Dortel GPX soubor\u016f");
    HWND log = nullptr;
    if (window) {
        EnumChildWindows(window, findLog, reinterpret_cast<LPARAM>(&log));
    }
    if (!log) {
        return 1;
    }
    // Sent to another process: the system copies the text across.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(log, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
        return 1;
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(log, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 5000, &copied)) {
        return 1;
    }
    text.resize(copied);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(),
                     static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                   written == bytes.size()
               ? 0
               : 1;
}
