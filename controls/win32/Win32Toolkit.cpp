#include "controls/win32/Win32Toolkit.h"

#include "controls/win32/FormWindow.h"
#include "controls/win32/OptionsDialog.h"
#include "controls/win32/StoredOptions.h"
#include "controls/win32/Views.h"
#include "runtime/Text.h"

#include <cwchar>
#include <map>

#include <commctrl.h>
#include <commdlg.h>
#include <windows.h>

namespace {

// A SetTimer timer; the system calls back through the message loop.
class Timer : public TimerView {
public:
    explicit Timer(std::function<void()> timeout) : timeout_(std::move(timeout)) {}
    ~Timer() override { stop(); }
    void setInterval(int milliseconds) override {
        interval_ = milliseconds;
        if (id_) {
            start();
        }
    }
    void start() override {
        stop();
        id_ = SetTimer(nullptr, 0, static_cast<UINT>(interval_), fired);
        running()[id_] = this;
    }
    void stop() override {
        if (id_) {
            KillTimer(nullptr, id_);
            running().erase(id_);
            id_ = 0;
        }
    }

private:
    static std::map<UINT_PTR, Timer*>& running() {
        static std::map<UINT_PTR, Timer*> timers;
        return timers;
    }
    static void CALLBACK fired(HWND, UINT, UINT_PTR id, DWORD) {
        const auto found = running().find(id);
        if (found != running().end()) {
            found->second->timeout_();
        }
    }

    std::function<void()> timeout_;
    int interval_ = 1000;
    UINT_PTR id_ = 0;
};

// While a dialog of the program is open, the window takes no dropped files.
class DialogOpen {
public:
    explicit DialogOpen(FormWindow* form) : form_(form) {
        if (form_) {
            form_->dialogOpened();
        }
    }
    ~DialogOpen() {
        if (form_) {
            form_->dialogClosed();
        }
    }
    DialogOpen(const DialogOpen&) = delete;
    DialogOpen& operator=(const DialogOpen&) = delete;

private:
    FormWindow* form_;
};

class Win32Toolkit : public Toolkit {
public:
    std::shared_ptr<void> createApplication(int&, char**) override {
        beDpiAware();
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS |
                                                           ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
        return nullptr;
    }
    bool showsWindows() const override { return true; }

    void processEvents() override {
        MSG msg;
        while (!quit_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit_ = true;
                break;
            }
            dispatch(msg);
        }
    }
    void exec() override {
        MSG msg;
        syncDrops();
        while (!quit_ && GetMessageW(&msg, nullptr, 0, 0) > 0) {
            dispatch(msg);
        }
        quit_ = true;
    }
    void exit(int status) override {
        quit_ = true;
        PostQuitMessage(status);
    }
    std::unique_ptr<TimerView> createTimer(std::function<void()> timeout) override {
        return std::make_unique<Timer>(std::move(timeout));
    }
    // The window class carries the icon (see FormWindow).
    void setWindowIcon(const std::string&) override {}
    std::unique_ptr<FormView> createForm(const std::string&, FormEvents events) override {
        auto form = std::make_unique<FormWindow>(std::move(events));
        form_ = form.get();
        return form;
    }
    void messageBox(MessageKind kind, const std::string& title, const std::string& text) override {
        // Owned by the window, which takes no input while the box is open.
        const DialogOpen open(form_);
        MessageBoxW(owner(), Utf8ToWide(text).c_str(), Utf8ToWide(title).c_str(),
                    MB_OK | (kind == MessageKind::Error ? MB_ICONERROR : 0));
    }
    std::vector<std::string> chooseFile(FormView* parent, const FileChoice& choice) override;
    std::optional<OptionTexts>
    editOptions(FormView* parent, const OptionTexts& values,
                const std::function<std::string(const OptionTexts&)>& check) override {
        // In the window's font, over it.
        const auto* window = dynamic_cast<FormWindow*>(parent);
        if (!window) {
            window = form_;
        }
        HWND over = window && IsWindowVisible(window->handle()) ? window->handle() : nullptr;
        const DialogOpen open(form_);
        return runOptionsDialog(over, window ? window->font() : nullptr, values, check);
    }
    std::optional<OptionTexts> loadOptions() override { return loadStoredOptions(); }
    std::string saveOptions(const OptionTexts& values) override {
        return saveStoredOptions(values);
    }

private:
    // Sharp text at every density: the window scales itself by its font.
    static void beDpiAware() {
        using SetContext = BOOL(WINAPI*)(HANDLE);
        const auto setContext = reinterpret_cast<SetContext>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext")));
        // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
        if (!setContext || !setContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)))) {
            SetProcessDPIAware();
        }
    }
    HWND owner() const {
        return form_ && IsWindowVisible(form_->handle()) ? form_->handle() : nullptr;
    }
    void dispatch(MSG& msg) {
        if (!form_ || !form_->handleDialogKey(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // A run or a dialog may have begun or ended.
        syncDrops();
    }
    void syncDrops() {
        if (form_) {
            form_->syncDrops();
        }
    }

    FormWindow* form_ = nullptr;
    bool quit_ = false;
};

// The paths the dialog chose: one full path or, where several were chosen
// (a NUL before the first name), the folder and then each name, each ended
// by a NUL, and one more NUL.
std::vector<std::string> chosenPaths(const std::wstring& buffer, WORD nameOffset) {
    if (nameOffset == 0 || buffer[nameOffset - 1] != L'\0') {
        return {WideToUtf8(buffer.c_str())};
    }
    std::wstring folder = buffer.c_str();
    if (folder.empty() || folder.back() != L'\\') {
        folder += L'\\';
    }
    std::vector<std::string> paths;
    for (const wchar_t* at = buffer.c_str() + nameOffset; *at != L'\0'; at += std::wcslen(at) + 1) {
        paths.push_back(WideToUtf8(folder + at));
    }
    return paths;
}

std::vector<std::string> Win32Toolkit::chooseFile(FormView* parent, const FileChoice& choice) {
    std::wstring file = Utf8ToWide(choice.fileName);
    // Room for the names of some thousands of files chosen at once.
    file.resize(choice.multiple ? 1 << 18 : 32768, L'\0');
    const std::wstring folder = Utf8ToWide(choice.initialDir);
    // The dialog wants the extension without its dot.
    std::wstring extension = Utf8ToWide(choice.defaultExt);
    if (!extension.empty() && extension[0] == L'.') {
        extension.erase(0, 1);
    }
    // One list of file types: the name with its patterns, then the patterns,
    // each ended by a NUL, and one more NUL.
    std::wstring filter;
    const bool pattern = choice.fileName.find_first_of("*?") != std::string::npos;
    if (!choice.filterName.empty() && pattern) {
        const std::wstring patterns = Utf8ToWide(choice.fileName);
        filter = Utf8ToWide(choice.filterName) + L" (" + patterns + L")" + L'\0' + patterns + L'\0';
    }
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    auto* window = dynamic_cast<FormWindow*>(parent);
    dialog.hwndOwner = window ? window->handle() : owner();
    dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR |
                   (choice.multiple ? OFN_ALLOWMULTISELECT : 0);
    const DialogOpen open(form_);
    if (!GetOpenFileNameW(&dialog)) {
        return {};
    }
    return chosenPaths(file, dialog.nFileOffset);
}

} // namespace

Toolkit* win32Toolkit() {
    static Win32Toolkit toolkit;
    return &toolkit;
}

// Linked into the program: its texts are the program's, in its language.
extern "C" Toolkit* dortelgpx_toolkit(const char*) {
    return win32Toolkit();
}
