#include "controls/win32/ChildControl.h"
#include "controls/win32/FormWindow.h"
#include "controls/win32/Views.h"
#include "runtime/Text.h"

#include <algorithm>

#include <commctrl.h>

namespace {

// A push button; one with a picture shows it left of the text, the two
// centred together with 4 design pixels between them, as the Qt window draws
// it. The image list holds the picture for every state, the grey one for the
// disabled button; it is made again, at the new scale, when the font changes.
class Button : public Native<ButtonView> {
public:
    Button(FormWindow& form, const std::string& name, const std::string& caption,
           std::function<void()> click)
        : Native(form, L"BUTTON", name, WS_TABSTOP | BS_PUSHBUTTON), click_(std::move(click)) {
        SetWindowTextW(hwnd_, Utf8ToWide(caption).c_str());
    }
    ~Button() override { dropImages(); }
    void setGlyph(const std::string& resource, const std::string& disabledResource,
                  int size) override {
        resource_ = resource;
        disabledResource_ = disabledResource;
        size_ = size;
        makeImages();
    }
    void setGeometry(int left, int top, int width, int height) override {
        place(left, top, width, height);
        centre();
    }
    void fontChanged() override {
        ChildControl::fontChanged();
        makeImages();
    }
    void command(WORD code) override {
        if (code == BN_CLICKED) {
            click_();
        }
    }

private:
    void makeImages() {
        if (resource_.empty()) {
            return;
        }
        const int pixels = form_.scaled(size_);
        HICON normal = loadPicture(resource_, pixels);
        HICON disabled = loadPicture(disabledResource_, pixels);
        if (normal && disabled) {
            dropImages();
            images_ = ImageList_Create(pixels, pixels, ILC_COLOR32 | ILC_MASK, 6, 0);
            // Normal, hot, pressed, disabled, defaulted, stylus hot.
            for (HICON icon : {normal, normal, normal, disabled, normal, normal}) {
                ImageList_AddIcon(images_, icon);
            }
            // The text starts right after the picture and its margin.
            SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | BS_LEFT);
            RECT noMargin{0, 0, 0, 0};
            SendMessageW(hwnd_, BCM_SETTEXTMARGIN, 0, reinterpret_cast<LPARAM>(&noMargin));
            centre();
        }
        for (HICON icon : {normal, disabled}) {
            if (icon) {
                DestroyIcon(icon);
            }
        }
    }
    // The picture's left margin puts picture, gap and text in the middle of
    // the room inside the button's edges.
    void centre() {
        if (!images_) {
            return;
        }
        int pixels = 0;
        int height = 0;
        ImageList_GetIconSize(images_, &pixels, &height);
        RECT client;
        GetClientRect(hwnd_, &client);
        const int room = client.right - 2 * GetSystemMetrics(SM_CXEDGE);
        const int gap = form_.scaled(4);
        const int used = pixels + gap + textWidth();
        BUTTON_IMAGELIST list{
            images_, {std::max(0, (room - used) / 2), 0, gap, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
        SendMessageW(hwnd_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&list));
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
    // The caption's width in the button's font, without its "&".
    int textWidth() const {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
        text.resize(
            static_cast<size_t>(GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
        HDC dc = GetDC(hwnd_);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd_, WM_GETFONT, 0, 0));
        HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
        RECT extent{0, 0, 0, 0};
        DrawTextW(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_SINGLELINE);
        SelectObject(dc, old);
        ReleaseDC(hwnd_, dc);
        return extent.right;
    }
    void dropImages() {
        if (images_) {
            ImageList_Destroy(images_);
            images_ = nullptr;
        }
    }

    std::function<void()> click_;
    std::string resource_;
    std::string disabledResource_;
    int size_ = 0;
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
