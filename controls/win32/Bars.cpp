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
// grip, in the system's status bar font. The form places it; it does not
// move itself.
class StatusBar : public Native<StatusBarView> {
public:
    StatusBar(FormWindow& form, const std::string& name)
        : Native(form, STATUSCLASSNAMEW, name, CCS_NOPARENTALIGN | CCS_NORESIZE) {
        SendMessageW(hwnd_, SB_SIMPLE, TRUE, 0);
    }
    void setText(const std::string& text) override {
        const std::wstring wide = Utf8ToWide(text);
        SendMessageW(hwnd_, SB_SETTEXTW, SB_SIMPLEID, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    void fontChanged() override {}
};

} // namespace

std::unique_ptr<ProgressBarView> makeProgressBar(FormWindow& form, const std::string& name) {
    return std::make_unique<ProgressBar>(form, name);
}

std::unique_ptr<StatusBarView> makeStatusBar(FormWindow& form, const std::string& name) {
    return std::make_unique<StatusBar>(form, name);
}
