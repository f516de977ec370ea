#pragma once

#include "controls/Toolkit.h"

#include <memory>
#include <string>
#include <vector>

class TControl;

// A form: the controls' owner and the window its application's toolkit makes
// for them. Derived forms override the event handlers.
class TForm {
public:
    // name: the form's name ("Form1"), which its window gets too.
    explicit TForm(std::string name);
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    virtual void FormCreate() {}
    virtual void FormActivate() {}
    // Asked when the user closes the window: false keeps it open.
    virtual bool CloseQuery() { return true; }
    // Files dragged onto the window: whether the form takes them now, and the
    // files once dropped (local paths, bytes; one or more).
    virtual bool AcceptsDroppedFile() const { return false; }
    virtual void FormDropFile(const std::vector<std::string>&) {}

    using WindowState = FormView::State;

    void setCaption(const std::string& caption);
    // The fixed client size in design units.
    void setClientSize(int width, int height);
    void setColor(int red, int green, int blue);
    // Asks for a font by name and size; the nearest one the system has is
    // used, and the form and its controls are scaled by its line height / 13.
    // Call it once the controls are placed: a font wider than the design's
    // is narrowed so that the labels keep within their design widths.
    void setFont(const std::string& family, int pointSize);
    // A length in design units as the widgets get it.
    int scaled(int length) const;
    // The focus goes here when the window first becomes active.
    void setActiveControl(TControl* control) { activeControl_ = control; }
    void setTabOrder(const std::vector<TControl*>& controls);
    // How Show() shows the window; the program's start request by default.
    void setWindowState(WindowState state) { windowState_ = state; }
    void Show();
    const std::string& Name() const { return name_; }
    FormView& view() const { return *window_; }

    // Brings every control's view up to date (the pump does this).
    void syncViews();

    // Places every control; docked ones follow the window's current size.
    void layoutControls();

    // Called by the controls.
    void addControl(TControl* control);
    void removeControl(TControl* control);

private:
    // Called by the window.
    void windowActivated();
    bool mayClose();

    std::string name_;
    std::unique_ptr<FormView> window_;
    std::vector<TControl*> controls_;
    TControl* activeControl_ = nullptr;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    // Widgets get design lengths * scaleBy_ / scaleTo_ (rounded).
    int scaleBy_ = 13;
    int scaleTo_ = 13;
    // The font asked for, set again when the screen's density changes.
    std::string fontFamily_;
    int fontPointSize_ = 0;
    WindowState windowState_;
    bool activated_ = false;
};
