#include "controls/win32/ChildControl.h"
#include "controls/win32/FormWindow.h"
#include "controls/win32/Views.h"
#include "runtime/Text.h"

#include <commctrl.h>

namespace {

class ProgressBar : public Native<ProgressBarView> {
public:
    ProgressBar(FormWindow& form, const std::string& name)
        : Native(form, PROGRESS_CLASSW, name, 0) {}
    void setRange(int min, int max, int position) override {
        SendMessageW(hwnd_, PBM_SETRANGE32, static_cast<WPARAM>(min), max);
        SendMessageW(hwnd_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    }
};

// The status line in simple mode: one text across its whole width, no size
// grip, in the system's status bar font for the window's density. The form
// places it; it does not move itself.
class StatusBar : public Native<StatusBarView> {
public:
    StatusBar(FormWindow& form, const std::string& name)
        : Native(form, STATUSCLASSNAMEW, name, CCS_NOPARENTALIGN | CCS_NORESIZE) {
        SendMessageW(hwnd_, SB_SIMPLE, TRUE, 0);
    }
    ~StatusBar() override {
        if (font_) {
            DeleteObject(font_);
        }
    }
    void setText(const std::string& text) override {
        const std::wstring wide = Utf8ToWide(text);
        SendMessageW(hwnd_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    void fontChanged() override {
        // SystemParametersInfoForDpi is there from Windows 10 1607 on;
        // before, the system's font stays.
        using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
        static const auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, form_.dpi())) {
            return;
        }
        HFONT made = CreateFontIndirectW(&metrics.lfStatusFont);
        SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(made), TRUE);
        if (font_) {
            DeleteObject(font_);
        }
        font_ = made;
    }

private:
    HFONT font_ = nullptr;
};

} // namespace

std::unique_ptr<ProgressBarView> makeProgressBar(FormWindow& form, const std::string& name) {
    return std::make_unique<ProgressBar>(form, name);
}

std::unique_ptr<StatusBarView> makeStatusBar(FormWindow& form, const std::string& name) {
    return std::make_unique<StatusBar>(form, name);
}
