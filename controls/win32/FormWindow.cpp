/*
 * Runs the form's top-level window, turning its messages into calls of the form's events and of
 * the child controls. Messages reach handle() through the object pointer kept in the window's user
 * data, and control notifications go on by id through children_, which createChild fills and
 * removeChild empties. The font, the background brush and the density are shared state: setFont
 * works from the density and sets the line height that design lengths are scaled by, so lengths
 * scaled before it are out of date. Whether dropped files are accepted follows from the form's own
 * answer and a count of open dialogs.
 */
#include "controls/win32/FormWindow.h"

#include "controls/win32/ChildControl.h"
#include "controls/win32/Views.h"
#include "runtime/Text.h"

#include <algorithm>
#include <commctrl.h>
#include <shellapi.h>

namespace {

constexpr const wchar_t* className = L"DortelGpxForm";
// A fixed dialog frame with the caption and the close box alone; the window
// menu holds only Move and Close.
constexpr DWORD frameStyle = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD frameExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

void registerClass() {
    // A class is registered once per process; later forms reuse it.
    static bool registered = false;
    if (registered) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Serves until the constructor puts windowProc in its place, so messages sent during
    // CreateWindowExW do not reach a FormWindow that has no hwnd_ yet.
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The task bar's icon; the title bar shows none (dialog frame).
    windowClass.hIcon = loadPicture("dortelgpx", GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = loadPicture("dortelgpx", GetSystemMetrics(SM_CXSMICON));
    windowClass.lpszClassName = className;
    RegisterClassExW(&windowClass);
    registered = true;
}

UINT dpiOf(HWND hwnd) {
    // GetDpiForWindow is there from Windows 10 1607 on.
    using GetDpi = UINT(WINAPI*)(HWND);
    // Looked up by name, and once only: importing it directly would keep the program from starting
    // where user32 lacks it.
    static const auto getDpi = reinterpret_cast<GetDpi>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpi) {
        return getDpi(hwnd);
    }
    HDC dc = GetDC(hwnd);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(hwnd, dc);
    return static_cast<UINT>(dpi);
}

} // namespace

FormWindow::FormWindow(FormEvents events) : events_(std::move(events)) {
    registerClass();
    hwnd_ = CreateWindowExW(frameExStyle, className, L"", frameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            100, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The pointer goes in before the procedure that reads it; windowProc falls back to the default
    // handling while it is null.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc));
    dpi_ = dpiOf(hwnd_);
    // The window menu: Move and Close.
    HMENU menu = GetSystemMenu(hwnd_, FALSE);
    for (UINT item : {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}) {
        DeleteMenu(menu, item, MF_BYCOMMAND);
    }
}

FormWindow::~FormWindow() {
    // Cleared first, because DestroyWindow still sends messages; windowProc then leaves them to
    // DefWindowProcW instead of calling into an object being destroyed.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
    // The brush and the font go after the windows that draw with them.
    if (background_) {
        DeleteObject(background_);
    }
    if (font_) {
        DeleteObject(font_);
    }
}

LRESULT CALLBACK FormWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* form = reinterpret_cast<FormWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return form ? form->handle(message, wParam, lParam)
                : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT FormWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd_, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, background_);
        // Says that the background is done; the window class has no brush of its own to erase
        // with.
        return 1;
    }
    case WM_CTLCOLORSTATIC: {
        // lParam is the asking control's window. Read-only and disabled EDITs send this message
        // too, so the control is asked whether it wants the form's background; otherwise the
        // default colours apply. The brush returned stays the form's own.
        for (const auto& [id, child] : children_) {
            if (child->handle() == reinterpret_cast<HWND>(lParam) && child->showsFormBackground()) {
                SetBkColor(reinterpret_cast<HDC>(wParam), color_);
                SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
                return reinterpret_cast<LRESULT>(background_);
            }
        }
        break;
    }
    case WM_COMMAND: {
        const auto found = children_.find(LOWORD(wParam));
        // lParam is the control's window. It is null for commands from menus and accelerators,
        // whose ids could match a control's by chance.
        if (lParam && found != children_.end()) {
            found->second->command(HIWORD(wParam));
            return 0;
        }
        break;
    }
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        const auto found = children_.find(static_cast<int>(header->idFrom));
        if (found != children_.end()) {
            // The control's answer goes back to the sender, since some notifications ask a
            // question through their result.
            return found->second->notify(header);
        }
        break;
    }
    case WM_ACTIVATE:
        // Not passed on to DefWindowProcW, which would set the focus to the form's window itself
        // and undo what activate() chose.
        activate(wParam);
        return 0;
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && events_.resized) {
            events_.resized();
        }
        // Started minimised, the window was activated while still an icon:
        // its first activation counts once it is restored.
        if (wParam != SIZE_MINIMIZED && GetActiveWindow() == hwnd_ && events_.activated) {
            events_.activated();
        }
        // SIZE_RESTORED also comes with ordinary size changes. shownAs_ tells whether the form was
        // shown maximised, and resetting it makes the event run once, at the first restore.
        if (wParam == SIZE_RESTORED && shownAs_ == State::Maximized) {
            shownAs_ = State::Normal;
            if (events_.restored) {
                events_.restored();
            }
        }
        break;
    case WM_DPICHANGED:
        dpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_DROPFILES:
        dropped(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_CLOSE:
        // Hidden, not destroyed, as the window belongs to this object and goes in its destructor.
        // A closing event that answers false keeps the form open; with no such event it closes.
        if (!events_.closing || events_.closing()) {
            ShowWindow(hwnd_, SW_HIDE);
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

// The first activation goes to the form (the focus to its first control, the
// start action armed); later ones give the focus back where it was.
void FormWindow::activate(WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        lastFocus_ = GetFocus();
        return;
    }
    if (HIWORD(wParam)) {
        return; // minimised
    }
    // Null until the form has once lost the activation, and the control may have been destroyed
    // since; the focus is then left as it is.
    if (lastFocus_ && IsWindow(lastFocus_)) {
        SetFocus(lastFocus_);
    }
    if (events_.activated) {
        events_.activated();
    }
}

// Moved to a screen of another density: the place the system suggests, and
// the font, the size and the controls made again as at start for the new
// density.
void FormWindow::dpiChanged(UINT dpi, const RECT& suggested) {
    // Stored before rescaled runs, because setFont computes the font's pixel height from it. A
    // density of 0 is replaced by the window's own.
    dpi_ = dpi ? dpi : dpiOf(hwnd_);
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (events_.rescaled) {
        events_.rescaled();
    }
    // Drawn anew, the controls with it, in their new places and font.
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

bool FormWindow::takesDrops() const {
    return dialogsOpen_ == 0 && events_.takesDrop && events_.takesDrop();
}

void FormWindow::syncDrops() {
    const bool takes = takesDrops();
    // The system is told only of a change, so calling this after every message costs little.
    if (takes != dropsOn_) {
        DragAcceptFiles(hwnd_, takes);
        dropsOn_ = takes;
    }
}

// A count, not a flag: with one dialog opened from another, drops stay off until both are closed.
// Each call needs its dialogClosed.
void FormWindow::dialogOpened() {
    ++dialogsOpen_;
    syncDrops();
}

void FormWindow::dialogClosed() {
    --dialogsOpen_;
    syncDrops();
}

// The files (any paths Explorer gives, in its order) are handed to the form,
// when it takes them now; none start nothing.
void FormWindow::dropped(HDROP drop) {
    std::vector<std::string> files;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT k = 0; k < count; ++k) {
        // With no buffer the call returns the length without the null, hence one more; the resize
        // cuts to the count copied. "a.gpx" is 5 long, gets room for 6 and ends as 5.
        std::wstring file(DragQueryFileW(drop, k, nullptr, 0) + 1, L'\0');
        file.resize(DragQueryFileW(drop, k, file.data(), static_cast<UINT>(file.size())));
        if (!file.empty()) {
            files.push_back(WideToUtf8(file));
        }
    }
    // Frees the system's drop data whether or not the files are taken; `files` holds copies.
    DragFinish(drop);
    // Asked again, as WM_DROPFILES is a posted message and can arrive after the form stopped
    // taking files.
    if (!files.empty() && takesDrops() && events_.dropped) {
        events_.dropped(files);
    }
}

bool FormWindow::handleDialogKey(MSG& msg) {
    // True means that the message has been dealt with, so the caller must not translate or
    // dispatch it again.
    return IsDialogMessageW(hwnd_, &msg);
}

void FormWindow::setCaption(const std::string& caption) {
    SetWindowTextW(hwnd_, Utf8ToWide(caption).c_str());
}

void FormWindow::setFixedSize(int width, int height) {
    // The size asked for is the client area's; the frame and caption are added round it. With,
    // say, borders of 3 pixels and a caption of 22, 300 x 200 becomes -3,-25 to 303,203: a window
    // of 306 x 228.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, frameStyle, FALSE, frameExStyle);
    if (!IsZoomed(hwnd_)) {
        SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void FormWindow::setColor(int red, int green, int blue) {
    color_ = RGB(red, green, blue);
    if (background_) {
        DeleteObject(background_);
    }
    background_ = CreateSolidBrush(color_);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

int FormWindow::setFont(const std::string& family, int pointSize,
                        const std::vector<LabelText>& labels) {
    LOGFONTW wanted{};
    // A negative height asks for the characters' size without the internal leading. A point is
    // 1/72 inch, so 8 points give -11 at 96 dpi and -16 at 144 dpi.
    wanted.lfHeight = -MulDiv(pointSize, static_cast<int>(dpi_), 72);
    wanted.lfCharSet = DEFAULT_CHARSET;
    wanted.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = Utf8ToWide(family);
    // Cuts a name too long for the field and still ends it with a null.
    lstrcpynW(wanted.lfFaceName, face.c_str(), LF_FACESIZE);

    HDC dc = GetDC(hwnd_);
    // Returns the font's average character width and sets its line height and overflow, where up
    // to 1000 means that the labels fit. A label of design width 60 at a line height of 16 has
    // room for 74 pixels; a text of 80 gives 1081. Without labels it is 0 and nothing is narrowed.
    const auto measure = [&](const LOGFONTW& font, int& lineHeight, int& overflow) {
        HFONT made = CreateFontIndirectW(&font);
        HGDIOBJ old = SelectObject(dc, made);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        lineHeight = metrics.tmHeight;
        // The widest label against its width at this font's scale, in 1/1000.
        overflow = 0;
        for (const LabelText& label : labels) {
            const std::wstring text = Utf8ToWide(label.caption);
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            const int room = MulDiv(label.width, lineHeight, 13);
            if (room > 0) {
                overflow = std::max(overflow, MulDiv(size.cx, 1000, room));
            }
        }
        // The font must be out of the device context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(made);
        return metrics.tmAveCharWidth;
    };
    int lineHeight = 13;
    int overflow = 0;
    const int averageWidth = measure(wanted, lineHeight, overflow);
    // A font wider than the design's is narrowed until the labels fit, a
    // little more each round.
    for (LOGFONTW narrower = wanted; overflow > 1000 && narrower.lfWidth != 1;) {
        const int width = narrower.lfWidth ? narrower.lfWidth : averageWidth;
        // Shrinks in proportion, but by at least one pixel, so that the loop ends. From a width of
        // 6, an overflow of 1150 gives 5; one of 1050 would round back to 6, and width - 1 makes
        // it 5. A width of 1 is the last try, whether the labels fit or not.
        narrower.lfWidth = std::max(1, std::min(width - 1, MulDiv(width, 1000, overflow)));
        // Not used further: the layout's scale stays that of the font before narrowing.
        int height = 0;
        measure(narrower, height, overflow);
        wanted = narrower;
    }
    ReleaseDC(hwnd_, dc);

    if (font_) {
        DeleteObject(font_);
    }
    font_ = CreateFontIndirectW(&wanted);
    lineHeight_ = std::max(1, lineHeight);
    // For the controls there are now; those made later get the font in createChild.
    for (const auto& [id, child] : children_) {
        child->fontChanged();
    }
    return lineHeight_;
}

void FormWindow::setTabOrder(ControlView& first, ControlView& second) {
    // Crosses from the view to the ChildControl beside it in the same object. A view without one
    // gives null, and the order stays as it is. Each call puts the second window right behind the
    // first, so a longer order is built from pairs, front to back.
    const auto* from = dynamic_cast<ChildControl*>(&first);
    const auto* to = dynamic_cast<ChildControl*>(&second);
    if (from && to) {
        // The dialog keys follow the windows' order.
        SetWindowPos(to->handle(), from->handle(), 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

void FormWindow::centre() {
    RECT frame;
    GetWindowRect(hwnd_, &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Never off the screen's left or top edge: a window 900 wide on a screen of 800 would start at
    // -50 and starts at 0.
    const int left = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
    const int top = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::show(State state) {
    centre();
    // Set first, since ShowWindow sends WM_SIZE before it returns and that handler reads it.
    shownAs_ = state;
    switch (state) {
    case State::Maximized:
        ShowWindow(hwnd_, SW_SHOWMAXIMIZED);
        break;
    case State::Minimized:
        ShowWindow(hwnd_, SW_SHOWMINNOACTIVE);
        break;
    case State::Normal:
        ShowWindow(hwnd_, SW_SHOW);
        break;
    }
    UpdateWindow(hwnd_);
}

int FormWindow::clientWidth() const {
    RECT client;
    GetClientRect(hwnd_, &client);
    return client.right;
}

int FormWindow::clientHeight() const {
    RECT client;
    GetClientRect(hwnd_, &client);
    return client.bottom;
}

HWND FormWindow::createChild(const wchar_t* childClass, const std::string& name, DWORD style,
                             DWORD exStyle, ChildControl* control) {
    // Counts up and is not reused after a control is removed. WM_COMMAND carries it in 16 bits.
    const int id = nextId_++;
    // The name goes into a property (the window's text is what it shows).
    HWND child = CreateWindowExW(exStyle, childClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                                 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    names_[id] = Utf8ToWide(name);
    // The property keeps just the pointer, so the text must not move. Entries of a std::map stay
    // where they are when others are added, and removeChild leaves names_ alone.
    SetPropW(child, L"DortelGpxName", const_cast<wchar_t*>(names_[id].c_str()));
    // The control is still being constructed here, so its address is stored and nothing is called
    // on it. The map does not own it.
    children_[id] = control;
    if (font_) {
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    return child;
}

void FormWindow::removeChild(ChildControl* control) {
    std::erase_if(children_, [control](const auto& entry) { return entry.second == control; });
}

std::unique_ptr<LabelView> FormWindow::createLabel(const std::string& name,
                                                   const std::string& caption) {
    return makeLabel(*this, name, caption);
}

std::unique_ptr<EditView> FormWindow::createEdit(const std::string& name) {
    return makeEdit(*this, name);
}

std::unique_ptr<UpDownView> FormWindow::createUpDown(const std::string& name,
                                                     std::function<void(int)> step) {
    return makeUpDown(*this, name, std::move(step));
}

std::unique_ptr<MemoView> FormWindow::createMemo(const std::string& name) {
    return makeMemo(*this, name);
}

std::unique_ptr<ProgressBarView> FormWindow::createProgressBar(const std::string& name) {
    return makeProgressBar(*this, name);
}

std::unique_ptr<StatusBarView> FormWindow::createStatusBar(const std::string& name) {
    return makeStatusBar(*this, name);
}

std::unique_ptr<ButtonView> FormWindow::createButton(const std::string& name,
                                                     const std::string& caption,
                                                     std::function<void()> click) {
    return makeButton(*this, name, caption, std::move(click));
}
