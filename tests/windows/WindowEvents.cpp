// For the window tests under Wine: runs the program's window as dortelgpx.exe
// does (ProgramMain, in the session's language and density) and drives, from
// inside its process, what Wine cannot carry from another one: files dropped
// from Explorer (a DROPFILES block posted as WM_DROPFILES) and a move to a
// screen of another density (WM_DPICHANGED with the suggested rectangle).
//
//   window_events drop FOLDER
//     started with FOLDER\started.txt (the extension message; the window
//     takes no drop while it is open), then drops one file
//     (FOLDER\dropped.txt: split at 2 KiB), then three (FOLDER\one.gpx,
//     FOLDER\gone.gpx, which is not there, and FOLDER\three.zip, which holds
//     zipped.gpx: the two split, one error box names gone.gpx), then the
//     folder FOLDER\maps with FOLDER\two.gpx (a message names the folder,
//     nothing is split), then FOLDER\big.gpx and, during its run (the
//     window takes no drop then), FOLDER\late.gpx (not split).
//   window_events shot FILE.bmp
//     the client area once the window shows its button, as a 24-bit BMP.
//   window_events rescale FILE.bmp DPI
//     the same after WM_DPICHANGED for DPI dots per inch.
// Both shots also check that the button's picture and text stand in its
// middle. Output: a line per check, "ok: ..." or "FAIL: ..."; exit status 0
// when every check passed, 1 when one failed, 2 when the program did not
// get that far.

#include "window/Program.h"
#include "windows/WindowSearch.h"

#include "runtime/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>

namespace {

int failures = 0;
bool finished = false;
HWND form = nullptr;

void print(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

void check(bool passed, const std::string& what) {
    print((passed ? "ok: " : "FAIL: ") + what);
    failures += passed ? 0 : 1;
}

// The form's control named `name`.
HWND named(const wchar_t* name) {
    return controlNamed(form, name);
}

bool takesDrops() {
    return (GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
}

std::string logText() {
    HWND memo = named(L"Memo1");
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(memo)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(memo, text.data(), int(text.size()))));
    return WideToUtf8(text);
}

size_t runsDone() {
    const std::string log = logText();
    size_t count = 0;
    for (size_t at = log.find("Hotovo"); at != std::string::npos; at = log.find("Hotovo", at + 1)) {
        ++count;
    }
    return count;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Drops the files on the window as Explorer does: a DROPFILES block with the
// wide names, each ended by a zero, and one more zero; the window frees it.
void drop(const std::vector<std::wstring>& files) {
    size_t chars = 1;
    for (const std::wstring& file : files) {
        chars += file.size() + 1;
    }
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
    block->pFiles = sizeof(DROPFILES);
    block->pt = {40, 40};
    block->fWide = TRUE;
    auto* name = reinterpret_cast<wchar_t*>(reinterpret_cast<char*>(block) + sizeof(DROPFILES));
    for (const std::wstring& file : files) {
        lstrcpyW(name, file.c_str());
        name += file.size() + 1;
    }
    GlobalUnlock(memory);
    PostMessageW(form, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// The text of the message box (or error box) that is open, or "".
std::string boxText() {
    HWND box = shownWindow(L"#32770");
    if (!box) {
        return {};
    }
    // A message box shows its text in the static control 0xFFFF.
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1024);
    return WideToUtf8(text);
}

// The test's steps, one a tick until it returns true; a tick may come in the
// middle of a run, from the loop that the run pumps.
std::vector<std::function<bool()>> steps;
size_t step = 0;
int ticks = 0;
int waited = 0;

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    // 2 minutes for all of it.
    if (++ticks == 1200 && !finished) {
        print("FAIL: step " + std::to_string(step) + " not done within 2 minutes");
        ExitProcess(2);
    }
    form = shownWindow(L"DortelGpxForm");
    if (form && step < steps.size() && steps[step]()) {
        ++step;
    }
}

// A step that waits half a second.
bool halfASecond() {
    return ++waited % 5 == 0;
}

std::wstring in(const std::wstring& folder, const wchar_t* name) {
    return folder + L"\\" + name;
}

void dropSteps(const std::wstring& folder) {
    static size_t doneBefore = 0;
    static std::string logBefore;
    static bool lateDropped = false;
    steps = {
        // The extension message for started.txt: no drops while it is open.
        [] {
            HWND box = shownWindow(L"#32770");
            if (!box) {
                return false;
            }
            check(!takesDrops(), "no drops while the extension message is open");
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return true;
        },
        [folder] {
            if (shownWindow(L"#32770") || !takesDrops()) {
                return false;
            }
            drop({in(folder, L"dropped.txt")});
            return true;
        },
        // One file, whatever its extension, is split; the window stays.
        [folder] {
            if (runsDone() < 1) {
                return false;
            }
            check(exists(in(folder, L"dropped000.txt")) && exists(in(folder, L"dropped001.txt")),
                  "one dropped file is split, also when the program was started with a file");
            check(IsWindowVisible(form), "the window stays open after the dropped file's run");
            drop({in(folder, L"one.gpx"), in(folder, L"gone.gpx"), in(folder, L"three.zip")});
            return true;
        },
        // Each split as a run of its own, one line on them all, and one
        // error box naming the one that failed.
        [folder] {
            const std::string text = boxText();
            if (text.empty()) {
                return false;
            }
            const std::string gone = WideToUtf8(in(folder, L"gone.gpx"));
            check(text == "Nepodařilo se rozdělit : „" + gone + "“",
                  "one error box names the file that failed: " + text);
            check(exists(in(folder, L"one001.gpx")) && exists(in(folder, L"zipped001.gpx")),
                  "the other dropped files are split, the zip's GPX file beside the zip");
            check(logText().find("\r\nRozděleno vstupů : 2, s chybou : 1 („" + gone + "“)") !=
                      std::string::npos,
                  "one line counts the dropped files");
            PostMessageW(shownWindow(L"#32770"), WM_COMMAND, IDOK, 0);
            return true;
        },
        [folder] {
            if (shownWindow(L"#32770") || !takesDrops()) {
                return false;
            }
            logBefore = logText();
            drop({in(folder, L"maps"), in(folder, L"two.gpx")});
            return true;
        },
        // A folder among them: a message names it, and nothing is split.
        [folder] {
            const std::string text = boxText();
            if (text.empty()) {
                return false;
            }
            check(text == "Složku nelze rozdělit: " + WideToUtf8(in(folder, L"maps")) +
                              ". Přetáhněte soubory GPX nebo zip.",
                  "a dropped folder is refused with a message: " + text);
            PostMessageW(shownWindow(L"#32770"), WM_COMMAND, IDOK, 0);
            return true;
        },
        [folder] {
            if (shownWindow(L"#32770") || !takesDrops()) {
                return false;
            }
            check(logText() == logBefore && !exists(in(folder, L"two000.gpx")),
                  "nothing is split when a folder is dropped");
            doneBefore = runsDone();
            drop({in(folder, L"big.gpx")});
            return true;
        },
        // Ticks come during the run: the window takes no drop then.
        [folder] {
            if (!lateDropped && exists(in(folder, L"big000.gpx")) && runsDone() == doneBefore) {
                check(!takesDrops(), "no drops during a run");
                drop({in(folder, L"late.gpx")});
                lateDropped = true;
            }
            return runsDone() > doneBefore;
        },
        halfASecond,
        [folder] {
            check(lateDropped, "a tick came during the run");
            check(!exists(in(folder, L"late000.gpx")) && runsDone() == doneBefore + 1,
                  "a file dropped during a run starts nothing");
            check(takesDrops(), "drops are taken again after the run");
            PostMessageW(form, WM_CLOSE, 0, 0);
            finished = true;
            return true;
        },
    };
}

// The client area as it is on the screen, saved as a 24-bit BMP. Returns the
// rows, bottom-up, 4-byte aligned.
std::vector<unsigned char> shoot(const std::wstring& file, int& width, int& height) {
    RECT client;
    GetClientRect(form, &client);
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    width = client.right;
    height = client.bottom;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    std::vector<unsigned char> pixels(static_cast<unsigned char*>(bits),
                                      static_cast<unsigned char*>(bits) + stride * height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    BITMAPFILEHEADER head{};
    head.bfType = 0x4D42;
    head.bfOffBits = sizeof head + sizeof(BITMAPINFOHEADER);
    head.bfSize = head.bfOffBits + static_cast<DWORD>(pixels.size());
    if (FILE* out = _wfopen(file.c_str(), L"wb")) {
        std::fwrite(&head, sizeof head, 1, out);
        std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out);
        std::fwrite(pixels.data(), 1, pixels.size(), out);
        std::fclose(out);
    }
    return pixels;
}

// The columns left of what the button's picture shows, where it is clear.
int clearColumns(HWND button) {
    BUTTON_IMAGELIST list{};
    SendMessageW(button, BCM_GETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
    int width = 0;
    int height = 0;
    if (!list.himl || !ImageList_GetIconSize(list.himl, &width, &height)) {
        return 0;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const COLORREF clear = RGB(255, 0, 255);
    HBRUSH brush = CreateSolidBrush(clear);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, brush);
    ImageList_Draw(list.himl, 0, memory, 0, 0, ILD_NORMAL);
    int columns = 0;
    for (bool empty = true; empty && columns < width; columns += empty ? 1 : 0) {
        for (int y = 0; y < height && empty; ++y) {
            empty = GetPixel(memory, columns, y) == clear;
        }
    }
    SelectObject(memory, old);
    DeleteObject(brush);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return columns;
}

// The button's picture and text stand in its middle: inside its edges, the
// columns that show anything but the face (the colour at the row's inner left
// edge) are as far from the left edge as from the right, to 2 pixels.
void checkCentred(const std::vector<unsigned char>& pixels, int width, int height) {
    HWND button = named(L"BitBtn1");
    RECT place;
    GetWindowRect(button, &place);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&place), 2);
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    const auto pixel = [&](int x, int y) {
        const unsigned char* p = &pixels[stride * size_t(height - 1 - y) + size_t(x) * 3];
        return RGB(p[2], p[1], p[0]);
    };
    const int inset = 4;
    int first = place.right;
    int last = place.left;
    for (int y = place.top + inset; y < place.bottom - inset; ++y) {
        const COLORREF face = pixel(place.left + inset, y);
        for (int x = place.left + inset; x < place.right - inset; ++x) {
            if (pixel(x, y) != face) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    // The picture's own clear columns on its left count as shown.
    const int left = first - place.left - clearColumns(button);
    const int right = place.right - 1 - last;
    check(first < last && std::abs(left - right) <= 2,
          "the button's picture and text are centred: " + std::to_string(left) + " px left, " +
              std::to_string(right) + " px right");
}

// Prints "system L T R B" for the parts that Wine draws at the system's
// metrics, whatever the window's density (on Windows the system scales them
// itself): the log's scroll bar and the up-down control's arrows.
void printSystemDrawn() {
    const auto print_ = [](const RECT& r) {
        print("system " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
              std::to_string(r.right) + " " + std::to_string(r.bottom));
    };
    const auto placeOf = [](HWND control) {
        RECT place;
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&place), 2);
        return place;
    };
    HWND memo = named(L"Memo1");
    RECT bar = placeOf(memo);
    RECT inside;
    GetClientRect(memo, &inside);
    MapWindowPoints(memo, form, reinterpret_cast<POINT*>(&inside), 2);
    bar.left = inside.right;
    print_(bar);
    print_(placeOf(named(L"UpDown1")));
}

void shotSteps(const std::wstring& file, UINT dpi) {
    steps = {
        // The start action shows the button after a second.
        [] {
            HWND choose = named(L"BitBtn1");
            return choose && IsWindowVisible(choose);
        },
        [dpi] {
            if (dpi) {
                RECT frame;
                GetWindowRect(form, &frame);
                // Windows suggests the frame scaled, somewhere on the new
                // screen (here where the whole of it stays on the screen).
                RECT suggested{5, 10, 5 + MulDiv(frame.right - frame.left, int(dpi), 96),
                               10 + MulDiv(frame.bottom - frame.top, int(dpi), 96)};
                SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                             reinterpret_cast<LPARAM>(&suggested));
                GetWindowRect(form, &frame);
                check(frame.left == 5 && frame.top == 10,
                      "the window takes the place Windows suggests");
            }
            return true;
        },
        // No caret in the shot: hidden before the window's pixels reach
        // the screen.
        [] {
            HideCaret(GetFocus());
            return true;
        },
        halfASecond,
        [file] {
            int width = 0;
            int height = 0;
            const std::vector<unsigned char> pixels = shoot(file, width, height);
            print("client " + std::to_string(width) + "x" + std::to_string(height));
            checkCentred(pixels, width, height);
            printSystemDrawn();
            PostMessageW(form, WM_CLOSE, 0, 0);
            finished = true;
            return true;
        },
    };
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    const std::wstring path = argc > 2 ? Utf8ToWide(argv[2]) : L"";
    std::vector<std::string> arguments{argv[0]};
    if (mode == "drop") {
        dropSteps(path);
        arguments.insert(arguments.end(), {"--size", "2", WideToUtf8(in(path, L"started.txt"))});
    } else if (mode == "shot" || (mode == "rescale" && argc > 3)) {
        shotSteps(path, mode == "rescale" ? UINT(std::atoi(argv[3])) : 0);
    } else {
        print("usage: window_events drop FOLDER | shot FILE.bmp | rescale FILE.bmp DPI");
        return 2;
    }
    std::vector<char*> args;
    for (std::string& argument : arguments) {
        args.push_back(argument.data());
    }
    args.push_back(nullptr);
    SetTimer(nullptr, 0, 100, tick);
    const int status = ProgramMain(int(args.size() - 1), args.data(), ProgramKind::Window);
    print("the program ended with status " + std::to_string(status));
    return !finished ? 2 : failures > 0 ? 1 : 0;
}
