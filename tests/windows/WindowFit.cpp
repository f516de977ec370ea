// For the window tests under Wine: runs the program's window as dortelgpx.exe
// does without a file (ProgramMain, in the language and at the density of
// the session), and once the window shows its controls opens the options
// dialog with its button. For the window and then the dialog it prints the
// title and every control that shows a text, with the text's extent measured
// in the control's own font and the room the control gives it, and closes
// them. A text fits when it is no wider and no taller than its room, and its
// control lies inside its window's client area and on no other control.
// Output, for each window a line with its title and one with how far its
// controls' font is narrowed, then one line a control: CLASS <tab> TEXT <tab>
// WxH <tab> in WxH <tab> fits | OVERFLOWS. Exit status 0 when every text fits, 1 when one does not,
// 2 when the window or the dialog did not show, or the program did not end.

#include "window/Program.h"
#include "windows/WindowSearch.h"

#include "runtime/Text.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <windows.h>

#include <commctrl.h>

namespace {

int overflows = 0;
bool missing = false;

enum class Stage { Window, Dialog, Closing, Done };
Stage stage = Stage::Window;
HWND form = nullptr;
int ticks = 0;

std::string className(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return WideToUtf8(name);
}

std::wstring windowText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

void print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The extent of one line of text in the control's font; `prefix`: "&" marks
// the access key and is not drawn.
SIZE extent(HWND control, const std::wstring& text, bool prefix) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    RECT room{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &room,
              DT_CALCRECT | DT_SINGLELINE | (prefix ? 0 : DT_NOPREFIX));
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return {room.right, room.bottom};
}

int scaled(HWND control, int length) {
    HDC dc = GetDC(control);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(control, dc);
    return MulDiv(length, dpi, 96);
}

// The text a control shows and the room it has for it; false for a control
// that shows none (or wraps it, as the log does).
bool textAndRoom(HWND control, std::wstring& text, bool& prefix, SIZE& room) {
    const std::string kind = className(control);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    RECT client;
    GetClientRect(control, &client);
    room = {client.right, client.bottom};
    text = windowText(control);
    prefix = false;
    if (lstrcmpiA(kind.c_str(), "Static") == 0) {
        prefix = !(style & SS_NOPREFIX);
        return true;
    }
    if (lstrcmpiA(kind.c_str(), "Button") == 0) {
        prefix = true;
        const DWORD type = style & BS_TYPEMASK;
        if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX) {
            // The box and the gap after it.
            room.cx -= GetSystemMetrics(SM_CXMENUCHECK) + scaled(control, 3);
            return true;
        }
        // The raised edge and the focus rectangle inside it, on each side.
        room.cx -= 2 * (GetSystemMetrics(SM_CXEDGE) + 1);
        room.cy -= 2 * (GetSystemMetrics(SM_CYEDGE) + 1);
        BUTTON_IMAGELIST images{};
        if (SendMessageW(control, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images)) &&
            images.himl) {
            int width = 0;
            int height = 0;
            ImageList_GetIconSize(images.himl, &width, &height);
            room.cx -= width + images.margin.left + images.margin.right;
        }
        return true;
    }
    if (lstrcmpiA(kind.c_str(), "Edit") == 0) {
        if (style & ES_MULTILINE) {
            return false;
        }
        if (text.empty()) {
            // The cue shown in the empty field.
            wchar_t cue[256] = {};
            SendMessageW(control, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 256);
            text = cue;
        }
        const auto margins = static_cast<DWORD>(SendMessageW(control, EM_GETMARGINS, 0, 0));
        room.cx -= LOWORD(margins) + HIWORD(margins);
        return true;
    }
    if (lstrcmpiA(kind.c_str(), STATUSCLASSNAMEA) == 0) {
        // A simple status bar's text is its part 0.
        const auto length = LOWORD(SendMessageW(control, SB_GETTEXTLENGTHW, 0, 0));
        text.assign(length + 1u, L'\0');
        SendMessageW(control, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
        text.resize(length);
        // Its border on each side.
        room.cx -= 2 * GetSystemMetrics(SM_CXEDGE);
        return true;
    }
    return false;
}

// The place of a window in its parent's client area.
RECT placeOf(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// The first other shown control of the same window that `control` covers a
// part of, as "CLASS TEXT"; empty when there is none.
std::string overlapped(HWND control) {
    const RECT place = placeOf(control);
    for (HWND other = GetWindow(GetParent(control), GW_CHILD); other;
         other = GetWindow(other, GW_HWNDNEXT)) {
        RECT common;
        const RECT otherPlace = placeOf(other);
        if (other != control && IsWindowVisible(other) &&
            IntersectRect(&common, &place, &otherPlace)) {
            return className(other) + " " + WideToUtf8(windowText(other));
        }
    }
    return {};
}

BOOL CALLBACK checkControl(HWND control, LPARAM parent) {
    if (GetParent(control) != reinterpret_cast<HWND>(parent) || !IsWindowVisible(control)) {
        return TRUE;
    }
    std::wstring text;
    bool prefix = false;
    SIZE room{};
    if (!textAndRoom(control, text, prefix, room) || text.empty()) {
        return TRUE;
    }
    const SIZE needed = extent(control, text, prefix);
    // The control inside the window's client area, on no other control.
    const RECT place = placeOf(control);
    RECT client;
    GetClientRect(reinterpret_cast<HWND>(parent), &client);
    const bool inside = place.left >= 0 && place.top >= 0 && place.right <= client.right &&
                        place.bottom <= client.bottom;
    const std::string covered = overlapped(control);
    const bool fits = inside && covered.empty() && needed.cx <= room.cx && needed.cy <= room.cy;
    overflows += fits ? 0 : 1;
    print(className(control) + "\t" + WideToUtf8(text) + "\t" + std::to_string(needed.cx) + "x" +
          std::to_string(needed.cy) + "\tin " + std::to_string(room.cx) + "x" +
          std::to_string(room.cy) + (inside ? "" : " (outside the window)") +
          (covered.empty() ? "" : " (over " + covered + ")") + "\t" +
          (fits ? "fits" : "OVERFLOWS"));
    return TRUE;
}

// How far the controls' font is narrowed (the toolkit narrows it until the
// labels keep within their design widths), for the log: the width of the
// alphabet in it against the same font's natural one, in per cent.
std::string narrowing(HWND control) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW shape{};
    if (!font || !GetObjectW(font, sizeof shape, &shape)) {
        return "?";
    }
    const auto alphabetWidth = [control](const LOGFONTW& of) {
        HFONT made = CreateFontIndirectW(&of);
        HDC dc = GetDC(control);
        HGDIOBJ old = SelectObject(dc, made);
        SIZE size{};
        GetTextExtentPoint32W(dc, L"abcdefghijklmnopqrstuvwxyz", 26, &size);
        SelectObject(dc, old);
        ReleaseDC(control, dc);
        DeleteObject(made);
        return static_cast<int>(size.cx);
    };
    LOGFONTW natural = shape;
    natural.lfWidth = 0;
    return WideToUtf8(shape.lfFaceName) + " at " +
           std::to_string(MulDiv(alphabetWidth(shape), 100, std::max(1, alphabetWidth(natural)))) +
           "% of its width";
}

void checkWindow(HWND window) {
    print("window\t" + WideToUtf8(windowText(window)));
    if (HWND first = GetWindow(window, GW_CHILD)) {
        print("font\t" + narrowing(first));
    }
    EnumChildWindows(window, checkControl, reinterpret_cast<LPARAM>(window));
}

// The form's control named `name`.
HWND named(const wchar_t* name) {
    return controlNamed(form, name);
}

// Every 200 ms on the program's thread, also inside the dialog's loop.
void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    // 30 s for all of it; 10 more for the program to close.
    ++ticks;
    if (ticks == 150 && stage != Stage::Done) {
        print("no window of the program (or no dialog) within 30 s");
        missing = true;
        stage = Stage::Closing;
        if (HWND dialog = shownWindow(L"#32770")) {
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    }
    if (ticks == 200) {
        print("the program did not close");
        std::fflush(stdout);
        ExitProcess(2);
    }
    switch (stage) {
    case Stage::Window: {
        form = shownWindow(L"DortelGpxForm");
        HWND choose = form ? named(L"BitBtn1") : nullptr;
        // The start action shows the choose button after a second.
        if (choose && IsWindowVisible(choose)) {
            checkWindow(form);
            PostMessageW(named(L"BitBtn2"), BM_CLICK, 0, 0);
            stage = Stage::Dialog;
        }
        break;
    }
    case Stage::Dialog:
        if (HWND dialog = shownWindow(L"#32770")) {
            checkWindow(dialog);
            // Storno.
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            stage = Stage::Closing;
        }
        break;
    case Stage::Closing:
        if (!shownWindow(L"#32770")) {
            if (form) {
                PostMessageW(form, WM_CLOSE, 0, 0);
            }
            stage = Stage::Done;
        }
        break;
    case Stage::Done:
        break;
    }
}

} // namespace

int main(int, char** argv) {
    SetTimer(nullptr, 0, 200, tick);
    char* args[] = {argv[0], nullptr};
    const int status = ProgramMain(1, args, ProgramKind::Window);
    if (status != 0) {
        print("the program ended with status " + std::to_string(status));
    }
    return missing || status != 0 ? 2 : overflows > 0 ? 1 : 0;
}
