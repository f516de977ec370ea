#pragma once

#include <memory>
#include <string>
#include <vector>

class QWidget;
class TControl;
class FormWindow;

// A form: the controls' owner and, when the application has a window, the
// window that shows them. Derived forms override the event handlers.
class TForm {
public:
    TForm();
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    virtual void FormCreate() {}
    virtual void FormActivate() {}
    // What the form does when the program runs without a window, in place
    // of waiting for an activation that never comes.
    virtual void startWithoutWindow() {}

    void setCaption(const std::string& caption);
    void setClientSize(int width, int height);
    void Show();
    // The window, or nullptr when the program runs without one.
    QWidget* window() const;

    // Brings every control's widget up to date (the pump does this).
    void syncWidgets();

    // Runs must not overlap, and a close asked for during one waits for its end.
    bool busy() const { return busy_; }
    void beginRun() { busy_ = true; }
    // Ends the run; true when the user asked to close meanwhile.
    bool endRun();

    // Called by the window.
    void windowActivated();
    bool mayClose();

    // Called by the controls.
    void addControl(TControl* control);
    void removeControl(TControl* control);

private:
    std::unique_ptr<FormWindow> window_;
    std::vector<TControl*> controls_;
    bool activated_ = false;
    bool busy_ = false;
    bool closePending_ = false;
};
