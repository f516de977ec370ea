/*
 * Shows a fixed caption whose width comes from its text, not from the layout. setGeometry ignores
 * the width it is given and measures in the form's font of that moment, so it has to be called
 * again after a font change.
 */
#include "controls/win32/ChildControl.h"
#include "controls/win32/FormWindow.h"
#include "controls/win32/Views.h"
#include "runtime/Text.h"

namespace {

// A STATIC text on the form's background that sizes itself to its text.
class Label : public Native<LabelView> {
public:
    Label(FormWindow& form, const std::string& name, const std::string& caption)
        : Native(form, L"STATIC", name, SS_LEFT | SS_NOPREFIX), text_(Utf8ToWide(caption)) {
        SetWindowTextW(hwnd_, text_.c_str());
    }
    void setGeometry(int left, int top, int, int height) override {
        place(left, top, textWidth(), height);
    }
    bool showsFormBackground() const override { return true; }

private:
    int textWidth() const {
        HDC dc = GetDC(hwnd_);
        HGDIOBJ old =
            SelectObject(dc, form_.font() ? form_.font() : GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        // The style SS_NOPREFIX shows "&" as it stands, so counting it here matches what is drawn.
        GetTextExtentPoint32W(dc, text_.c_str(), static_cast<int>(text_.size()), &size);
        // The form's font must not stay selected in a released device context.
        SelectObject(dc, old);
        ReleaseDC(hwnd_, dc);
        return size.cx;
    }

    std::wstring text_;
};

} // namespace

std::unique_ptr<LabelView> makeLabel(FormWindow& form, const std::string& name,
                                     const std::string& caption) {
    return std::make_unique<Label>(form, name, caption);
}
