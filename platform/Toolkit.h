#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWidget;

// What the application, the controls and the forms need from a window
// toolkit: the event loop, timers and widgets. The program runs without a
// window on the standard library alone; the toolkit lives in a module that is
// loaded only when a window is shown (ProgramMain) or linked in (tests).

// The widget of one control. Lengths are in pixels.
class ControlView {
public:
    virtual ~ControlView() = default;
    // Tests look at the widget itself.
    virtual QWidget* widget() const = 0;
    virtual void setGeometry(int left, int top, int width, int height) = 0;
    // Docked along the window's bottom edge across its whole width.
    virtual void dockBottom(int height) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setFocus() = 0;
    // Edit fields and the status line.
    virtual std::string text() const { return {}; }
    virtual void setText(const std::string&) {}
    // Edit fields: the Up and Down keys call step with +1 or -1.
    virtual void onArrowKeys(std::function<void(int)>) {}
    // The log: a line after whatever it shows; the first one fills its empty
    // first line.
    virtual void addLine(const std::string&, bool) {}
    // Progress bars.
    virtual void setRange(int, int, int) {}
    // Buttons: the picture and its version for the disabled button.
    virtual void setGlyph(const std::string&, const std::string&, int) {}
};

// What the window tells its form.
struct FormEvents {
    std::function<void()> activated;
    // true when the window may close.
    std::function<bool()> closing;
    std::function<void()> resized;
    // Back from maximised.
    std::function<void()> restored;
};

// A form's window, and the maker of its controls' widgets.
class FormView {
public:
    virtual ~FormView() = default;
    virtual QWidget* widget() const = 0;

    virtual void setCaption(const std::string& caption) = 0;
    virtual void setFixedSize(int width, int height) = 0;
    virtual void setColor(int red, int green, int blue) = 0;
    struct LabelText {
        std::string caption;
        int width;
    };
    // Sets the font, narrowed so that every label's caption keeps within its
    // width; returns the font's line height.
    virtual int setFont(const std::string& family, int pointSize,
                        const std::vector<LabelText>& labels) = 0;
    // The Tab key goes from first to second.
    virtual void setTabOrder(ControlView* first, ControlView* second) = 0;
    enum class State { Normal, Minimized, Maximized };
    virtual void show(State state) = 0;

    virtual std::unique_ptr<ControlView> createLabel(const std::string& caption) = 0;
    virtual std::unique_ptr<ControlView> createEdit() = 0;
    // Two arrow buttons; step gets +1 or -1.
    virtual std::unique_ptr<ControlView> createUpDown(std::function<void(int)> step) = 0;
    virtual std::unique_ptr<ControlView> createMemo() = 0;
    virtual std::unique_ptr<ControlView> createProgressBar() = 0;
    virtual std::unique_ptr<ControlView> createStatusBar() = 0;
    virtual std::unique_ptr<ControlView> createButton(const std::string& caption,
                                                      std::function<void()> click) = 0;
};

// A repeating timer; it calls its timeout function while started.
class TimerView {
public:
    virtual ~TimerView() = default;
    virtual void setInterval(int milliseconds) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class Toolkit {
public:
    virtual ~Toolkit() = default;
    // The application object of a program with a window, kept while the
    // holder lives. argc and argv must outlive it.
    virtual std::shared_ptr<void> createApplication(int& argc, char** argv) = 0;
    // The event loop: handles the events waiting now; runs until exit().
    virtual void processEvents() = 0;
    virtual void exec() = 0;
    virtual void exit(int status) = 0;
    virtual std::unique_ptr<TimerView> createTimer(std::function<void()> timeout) = 0;
    // The folder of the program's executable (bytes).
    virtual std::string applicationDir() const = 0;
    // The application's icon (an SVG resource) in the task bar.
    virtual void setWindowIcon(const std::string& resource) = 0;
    virtual std::unique_ptr<FormView> createForm(FormEvents events) = 0;
    // A modal box with one OK button, with an error icon or none.
    virtual void messageBox(bool error, const std::string& title, const std::string& text) = 0;
    // The file-open dialog; the chosen path (bytes), or nothing when cancelled.
    virtual std::optional<std::string> chooseFile(FormView* parent, const std::string& initialDir,
                                                  const std::string& fileName,
                                                  const std::string& defaultExt) = 0;
};

// The toolkit in use, nullptr until one is set; the program sets it before it
// creates a windowed application.
Toolkit* toolkit();
void setToolkit(Toolkit* toolkit);

// The module's entry point, a C function of this name that returns its toolkit.
inline constexpr const char* toolkitEntry = "dortelgpx_toolkit";
