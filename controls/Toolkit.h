#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the application, the forms and the controls need from a toolkit: the
// event loop, timers, a window per form, a view per control, message boxes and
// the file dialog. Every control always has a view: the Qt toolkit's are
// widgets, the console toolkit's write the log to standard output and
// messages to standard error and show nothing else. Texts are UTF-8, lengths
// pixels.

// What every control's view does.
class ControlView {
public:
    virtual ~ControlView() = default;
    virtual void setGeometry(int left, int top, int width, int height) = 0;
    // Docked along the window's bottom edge across its whole width.
    virtual void dockBottom(int height) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void setFocus() = 0;
};

// A label sizes itself to its text.
class LabelView : public ControlView {};

class EditView : public ControlView {
public:
    virtual void setText(const std::string& text) = 0;
    // Called with the whole text whenever the user changes it.
    virtual void onEdited(std::function<void(const std::string& text)> edited) = 0;
    // The Up and Down keys in the field call step with +1 and -1.
    virtual void onArrowKeys(std::function<void(int direction)> step) = 0;
};

// Two arrow buttons, given their step function when made.
class UpDownView : public ControlView {};

class MemoView : public ControlView {
public:
    // A line after whatever the log shows, the user's typing included.
    virtual void addLine(const std::string& line) = 0;
};

class ProgressBarView : public ControlView {
public:
    virtual void setRange(int min, int max, int position) = 0;
};

class StatusBarView : public ControlView {
public:
    virtual void setText(const std::string& text) = 0;
};

class ButtonView : public ControlView {
public:
    // The picture (an SVG resource), its version for the disabled button and
    // its size.
    virtual void setGlyph(const std::string& resource, const std::string& disabledResource,
                          int size) = 0;
};

// What the window tells its form.
struct FormEvents {
    std::function<void()> activated;
    // true when the window may close.
    std::function<bool()> closing;
    std::function<void()> resized;
    // Back from maximised.
    std::function<void()> restored;
    // Whether the form takes files dropped on the window now, and the files
    // (local paths, bytes, in the order the drag gives them) once dropped.
    // A toolkit offers only local files; a drag that carries anything else,
    // or nothing, is refused while it is dragged.
    std::function<bool()> takesDrop;
    std::function<void(const std::vector<std::string>& paths)> dropped;
    // The screen's density changed under the window (Windows, where the
    // toolkit does not scale by itself): the form sets its font again, which
    // scales the window and its controls as at start.
    std::function<void()> rescaled;
};

// A form's window, and the maker of its controls' views. Each view is made
// with the control's name, which a toolkit may give its widget.
class FormView {
public:
    virtual ~FormView() = default;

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
    virtual void setTabOrder(ControlView& first, ControlView& second) = 0;
    enum class State { Normal, Minimized, Maximized };
    // Shows the window; it reports its activation through FormEvents.
    virtual void show(State state) = 0;

    virtual std::unique_ptr<LabelView> createLabel(const std::string& name,
                                                   const std::string& caption) = 0;
    virtual std::unique_ptr<EditView> createEdit(const std::string& name) = 0;
    virtual std::unique_ptr<UpDownView> createUpDown(const std::string& name,
                                                     std::function<void(int direction)> step) = 0;
    virtual std::unique_ptr<MemoView> createMemo(const std::string& name) = 0;
    virtual std::unique_ptr<ProgressBarView> createProgressBar(const std::string& name) = 0;
    virtual std::unique_ptr<StatusBarView> createStatusBar(const std::string& name) = 0;
    virtual std::unique_ptr<ButtonView> createButton(const std::string& name,
                                                     const std::string& caption,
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

// The file-open dialog's set-up.
struct FileChoice {
    std::string initialDir; // bytes
    // A pattern such as "*.gpx", or several separated by ';' ("*.gpx;*.zip"),
    // lists the files it matches.
    std::string fileName;
    std::string defaultExt; // with its leading dot
    // The name of the files the pattern lists, where the system shows one
    // (its list of file types); empty: none.
    std::string filterName;
    // Several files may be chosen at once.
    bool multiple = false;
};

// The options the user sets in the window's options dialog and the toolkit
// stores for the user, as texts: at most so many waypoints, routes and tracks
// in a piece, points in a track, points in a route (each empty for no limit),
// and the folder for the pieces (empty: beside the input). Whether the texts
// make sense is the caller's to check.
struct OptionTexts {
    std::string count;
    std::string trackPoints;
    std::string routePoints;
    std::string output;
    // Mend the bytes for which a receiver drops a file.
    bool fix = false;
    // Join all inputs into one set of pieces; leave duplicate waypoints out.
    bool join = false;
    bool skipDuplicates = false;
    // Cut tracks by day, in this time zone ("+HH:MM", "Z"; empty: the
    // system's local time), and at pauses of more than trackGap minutes.
    bool trackDays = false;
    std::string timeZone{};
    std::string trackGap{};
    bool operator==(const OptionTexts&) const = default;
};

class Toolkit {
public:
    virtual ~Toolkit() = default;
    // The toolkit's own application object, kept while the holder lives (or
    // nothing). argc and argv must outlive it.
    virtual std::shared_ptr<void> createApplication(int& argc, char** argv) = 0;
    // Whether it shows windows that wait for a person: without them a message
    // or an error ends a command-line run, as nobody can answer it.
    virtual bool showsWindows() const = 0;
    // The event loop: handles the events waiting now; runs until exit().
    virtual void processEvents() = 0;
    virtual void exec() = 0;
    virtual void exit(int status) = 0;
    virtual std::unique_ptr<TimerView> createTimer(std::function<void()> timeout) = 0;
    // The application's icon (an SVG resource) in the task bar.
    virtual void setWindowIcon(const std::string& resource) = 0;
    virtual std::unique_ptr<FormView> createForm(const std::string& name, FormEvents events) = 0;
    enum class MessageKind { Plain, Error };
    // A modal box with one OK button, with an error icon or none.
    virtual void messageBox(MessageKind kind, const std::string& title,
                            const std::string& text) = 0;
    // The file-open dialog over parent; the chosen paths (bytes, one unless
    // the choice allows several), or none when cancelled.
    virtual std::vector<std::string> chooseFile(FormView* parent, const FileChoice& choice) = 0;

    // The modal options dialog "Možnosti" over parent, filled with `values`:
    // three fields for the limits, one for the output folder with a button
    // that opens the system's folder chooser, the check boxes of fix, join,
    // skipDuplicates and trackDays, the fields of the time zone and the
    // track gap (with its unit after it), OK and Storno. On OK it calls
    // check with what was typed: where check returns a text, that is shown in
    // an error box and the dialog stays open; else it closes and returns the
    // values. Storno (or Esc, or its close box) returns nothing. The console
    // toolkit shows no dialog and returns nothing.
    virtual std::optional<OptionTexts>
    editOptions(FormView* parent, const OptionTexts& values,
                const std::function<std::string(const OptionTexts&)>& check) = 0;
    // The options stored for the user with the platform's own facility (see
    // each toolkit module), a value missing read as empty; nothing where none
    // were ever stored, or for the console toolkit.
    virtual std::optional<OptionTexts> loadOptions() = 0;
    // Stores them; returns "" or, when that failed, the system's reason.
    virtual std::string saveOptions(const OptionTexts& values) = 0;
};

// The module's entry point, a C function of this name that takes the language
// of the program's texts (CurrentLanguage) and returns its toolkit.
inline constexpr const char* toolkitEntry = "dortelgpx_toolkit";
