#include "controls/win32/ChildControl.h"
#include "controls/win32/FormWindow.h"
#include "controls/win32/Views.h"
#include "runtime/Text.h"

#include <commctrl.h>

namespace {

// The log: a multi-line EDIT with a vertical scroll bar, long lines wrapped.
// The user may type into it; Enter breaks a line, Tab moves on.
class Memo : public Native<MemoView> {
public:
    Memo(FormWindow& form, const std::string& name)
        : Native(form, L"EDIT", name,
                 WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                 WS_EX_CLIENTEDGE) {
        // No length limit of the control's own.
        SendMessageW(hwnd_, EM_SETLIMITTEXT, 0, 0);
        SetWindowSubclass(hwnd_, tabMovesOn, 0, 0);
    }
    ~Memo() override { RemoveWindowSubclass(hwnd_, tabMovesOn, 0); }

    void addLine(const std::string& line) override {
        const int end = GetWindowTextLengthW(hwnd_);
        SendMessageW(hwnd_, EM_SETSEL, end, end);
        // The first line starts the text; every other one follows a line break.
        const std::wstring text = (any_ ? L"\r\n" : L"") + Utf8ToWide(line);
        any_ = true;
        SendMessageW(hwnd_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    }

private:
    static LRESULT CALLBACK tabMovesOn(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR, DWORD_PTR) {
        LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        if (message == WM_GETDLGCODE) {
            const auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
                result &= ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
            }
        }
        return result;
    }

    bool any_ = false;
};

} // namespace

std::unique_ptr<MemoView> makeMemo(FormWindow& form, const std::string& name) {
    return std::make_unique<Memo>(form, name);
}
