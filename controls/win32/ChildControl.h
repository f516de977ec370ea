#pragma once

#include "controls/Toolkit.h"

#include <string>

#include <windows.h>

class FormWindow;

// A native control inside a form's window: what every control's view does,
// and the notifications its window sends to the form.
class ChildControl {
public:
    ChildControl(FormWindow& form, const wchar_t* className, const std::string& name, DWORD style,
                 DWORD exStyle = 0);
    virtual ~ChildControl();
    ChildControl(const ChildControl&) = delete;
    ChildControl& operator=(const ChildControl&) = delete;

    HWND handle() const { return hwnd_; }
    // The form's font has changed.
    virtual void fontChanged();
    // WM_COMMAND and WM_NOTIFY from this control.
    virtual void command(WORD) {}
    virtual LRESULT notify(NMHDR*) { return 0; }
    // Labels show the form's background.
    virtual bool showsFormBackground() const { return false; }

    void place(int left, int top, int width, int height);
    void dock(int height);
    void show(bool visible);
    void enable(bool enabled);
    void focus();

protected:
    FormWindow& form_;
    HWND hwnd_;
};

// The ControlView of a kind of view, on a ChildControl.
template <class View> class Native : public View, public ChildControl {
public:
    using ChildControl::ChildControl;
    void setGeometry(int left, int top, int width, int height) override {
        place(left, top, width, height);
    }
    void dockBottom(int height) override { dock(height); }
    void setVisible(bool visible) override { show(visible); }
    void setEnabled(bool enabled) override { enable(enabled); }
    void setFocus() override { focus(); }
};
