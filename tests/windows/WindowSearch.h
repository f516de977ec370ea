#pragma once

#include <windows.h>

// Finding the program's windows from a test program that runs it in its own
// process.

// The shown top-level window of this thread of class `kind`.
inline HWND shownWindow(const wchar_t* kind) {
    struct Search {
        const wchar_t* kind;
        HWND found;
    } search{kind, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            wchar_t name[64] = {};
            GetClassNameW(hwnd, name, 64);
            if (IsWindowVisible(hwnd) && lstrcmpiW(name, s->kind) == 0) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The control of `form` named `name` (the property the toolkit gives each).
inline HWND controlNamed(HWND form, const wchar_t* name) {
    struct Search {
        const wchar_t* name;
        HWND found;
    } search{name, nullptr};
    EnumChildWindows(
        form,
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            const auto* own = static_cast<const wchar_t*>(GetPropW(hwnd, L"DortelGpxName"));
            if (own && lstrcmpW(own, s->name) == 0) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}
