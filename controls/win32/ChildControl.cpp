/*
 * Carries out placing, docking, showing, enabling and focusing as plain Win32 calls on a child
 * window that the form creates and registers during construction.
 */
#include "controls/win32/ChildControl.h"

#include "controls/win32/FormWindow.h"

ChildControl::ChildControl(FormWindow& form, const wchar_t* className, const std::string& name,
                           DWORD style, DWORD exStyle)
    : form_(form), hwnd_(form.createChild(className, name, style, exStyle, this)) {}

ChildControl::~ChildControl() {
    // Leaves the form's map first, so that notifications sent while the window is being destroyed
    // are not routed to this half-destroyed object.
    form_.removeChild(this);
    DestroyWindow(hwnd_);
}

void ChildControl::fontChanged() {
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.font()), TRUE);
}

void ChildControl::place(int left, int top, int width, int height) {
    MoveWindow(hwnd_, left, top, width, height, TRUE);
}

void ChildControl::dock(int height) {
    MoveWindow(hwnd_, 0, form_.clientHeight() - height, form_.clientWidth(), height, TRUE);
}

void ChildControl::show(bool visible) {
    ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void ChildControl::enable(bool enabled) {
    EnableWindow(hwnd_, enabled);
}

void ChildControl::focus() {
    SetFocus(hwnd_);
}
