#pragma once

#include "controls/Toolkit.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

class ChildControl;

// A form's top-level window: a fixed dialog frame with a caption and a close
// box, the form's background colour and font, and the maker of the controls'
// views. It hands the controls' notifications to them.
class FormWindow : public FormView {
public:
    explicit FormWindow(FormEvents events);
    ~FormWindow() override;

    HWND handle() const { return hwnd_; }
    HFONT font() const { return font_; }
    // Design lengths as pixels, by the font's line height / 13.
    int scaled(int length) const { return MulDiv(length, lineHeight_, 13); }
    // Whether the message is one of the window's dialog keys (Tab, Alt+V).
    bool handleDialogKey(MSG& msg);
    // The dots per inch the window is drawn for.
    UINT dpi() const { return dpi_; }
    // Files dropped from Explorer are taken while the form takes them and no
    // dialog of the program is open; brought up to date after every message
    // and around each dialog, so that Explorer shows whether they are.
    void syncDrops();
    void dialogOpened();
    void dialogClosed();

    void setCaption(const std::string& caption) override;
    void setFixedSize(int width, int height) override;
    void setColor(int red, int green, int blue) override;
    int setFont(const std::string& family, int pointSize,
                const std::vector<LabelText>& labels) override;
    void setTabOrder(ControlView& first, ControlView& second) override;
    void show(State state) override;

    std::unique_ptr<LabelView> createLabel(const std::string& name,
                                           const std::string& caption) override;
    std::unique_ptr<EditView> createEdit(const std::string& name) override;
    std::unique_ptr<UpDownView> createUpDown(const std::string& name,
                                             std::function<void(int direction)> step) override;
    std::unique_ptr<MemoView> createMemo(const std::string& name) override;
    std::unique_ptr<ProgressBarView> createProgressBar(const std::string& name) override;
    std::unique_ptr<StatusBarView> createStatusBar(const std::string& name) override;
    std::unique_ptr<ButtonView> createButton(const std::string& name, const std::string& caption,
                                             std::function<void()> click) override;

    // Called by the controls.
    HWND createChild(const wchar_t* className, const std::string& name, DWORD style, DWORD exStyle,
                     ChildControl* control);
    void removeChild(ChildControl* control);
    int clientWidth() const;
    int clientHeight() const;

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void activate(WPARAM wParam);
    void centre();
    bool takesDrops() const;
    void dropped(HDROP drop);
    void dpiChanged(UINT dpi, const RECT& suggested);

    FormEvents events_;
    HWND hwnd_ = nullptr;
    HBRUSH background_ = nullptr;
    COLORREF color_ = RGB(192, 192, 192);
    HFONT font_ = nullptr;
    int lineHeight_ = 13;
    std::map<int, ChildControl*> children_;
    std::map<int, std::wstring> names_;
    int nextId_ = 100;
    HWND lastFocus_ = nullptr;
    State shownAs_ = State::Normal;
    UINT dpi_ = 96;
    bool dropsOn_ = false;
    int dialogsOpen_ = 0;
};
