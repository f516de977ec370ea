#include "controls/win32/ChildControl.h"
#include "controls/win32/FormWindow.h"
#include "controls/win32/Views.h"
#include "runtime/Text.h"

#include <commctrl.h>

namespace {

// A push button with its picture left of the text. The image list holds the
// picture for every state, the grey one for the disabled button.
class Button : public Native<ButtonView> {
public:
    Button(FormWindow& form, const std::string& name, const std::string& caption,
           std::function<void()> click)
        : Native(form, L"BUTTON", name, WS_TABSTOP | BS_PUSHBUTTON), click_(std::move(click)) {
        SetWindowTextW(hwnd_, Utf8ToWide(caption).c_str());
    }
    ~Button() override {
        if (images_) {
            ImageList_Destroy(images_);
        }
    }
    void setGlyph(const std::string& resource, const std::string& disabledResource,
                  int size) override {
        const int pixels = form_.scaled(size);
        HICON normal = loadPicture(resource, pixels);
        HICON disabled = loadPicture(disabledResource, pixels);
        if (!normal || !disabled) {
            return;
        }
        images_ = ImageList_Create(pixels, pixels, ILC_COLOR32 | ILC_MASK, 6, 0);
        // Normal, hot, pressed, disabled, defaulted, stylus hot.
        for (HICON icon : {normal, normal, normal, disabled, normal, normal}) {
            ImageList_AddIcon(images_, icon);
        }
        DestroyIcon(normal);
        DestroyIcon(disabled);
        BUTTON_IMAGELIST list{
            images_, {form_.scaled(4), 0, form_.scaled(4), 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
        SendMessageW(hwnd_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
    }
    void command(WORD code) override {
        if (code == BN_CLICKED) {
            click_();
        }
    }

private:
    std::function<void()> click_;
    HIMAGELIST images_ = nullptr;
};

} // namespace

std::unique_ptr<ButtonView> makeButton(FormWindow& form, const std::string& name,
                                       const std::string& caption, std::function<void()> click) {
    return std::make_unique<Button>(form, name, caption, std::move(click));
}

HICON loadPicture(const std::string& resource, int size) {
    // ":/icons/choose-disabled.svg" -> CHOOSE_DISABLED
    std::string stem = resource.substr(resource.find_last_of('/') + 1);
    stem = stem.substr(0, stem.find('.'));
    std::wstring name;
    for (char c : stem) {
        name += c == '-' ? L'_' : static_cast<wchar_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), name.c_str(), IMAGE_ICON, size, size, 0));
}
