/*
 * Puts a one-line text field on the form and reports what happens in it through two callbacks. A
 * change arrives from the form through command() and goes on as UTF-8 text; Up and Down are caught
 * by a subclass procedure before the EDIT sees them and go on as +1 or -1. Either callback may be
 * unset, and its events then take their default course.
 */
#include "controls/win32/ChildControl.h"
#include "controls/win32/FormWindow.h"
#include "controls/win32/Views.h"
#include "runtime/Text.h"

#include <commctrl.h>

namespace {

// A one-line EDIT. Its Up and Down keys step the up-down control beside it.
class Edit : public Native<EditView> {
public:
    Edit(FormWindow& form, const std::string& name)
        : Native(form, L"EDIT", name, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE) {
        SetWindowSubclass(hwnd_, keys, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    // Taken off before the base class destroys the window, so that keys() does not run with a
    // pointer to a destroyed Edit.
    ~Edit() override { RemoveWindowSubclass(hwnd_, keys, 0); }

    // A one-line EDIT sends EN_CHANGE for this too, so edited_ also runs for text set by the
    // program.
    void setText(const std::string& text) override {
        SetWindowTextW(hwnd_, Utf8ToWide(text).c_str());
    }
    void onEdited(std::function<void(const std::string&)> edited) override {
        edited_ = std::move(edited);
    }
    void onArrowKeys(std::function<void(int)> step) override { step_ = std::move(step); }
    // Typing replaces the whole text when the window first becomes active.
    void setFocus() override {
        focus();
        SendMessageW(hwnd_, EM_SETSEL, 0, -1);
    }
    void command(WORD code) override {
        if (code == EN_CHANGE && edited_) {
            // One more for the null that GetWindowTextW writes; the resize then cuts to the count
            // copied: "12.5" needs 5 and ends as 4.
            std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
            text.resize(static_cast<size_t>(
                GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
            edited_(WideToUtf8(text));
        }
    }

private:
    static LRESULT CALLBACK keys(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
        auto* edit = reinterpret_cast<Edit*>(data);
        if (message == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && edit->step_) {
            edit->step_(wParam == VK_UP ? 1 : -1);
            // Not passed on, or the EDIT would move its caret as well.
            return 0;
        }
        return DefSubclassProc(hwnd, message, wParam, lParam);
    }

    std::function<void(const std::string&)> edited_;
    std::function<void(int)> step_;
};

} // namespace

std::unique_ptr<EditView> makeEdit(FormWindow& form, const std::string& name) {
    return std::make_unique<Edit>(form, name);
}
