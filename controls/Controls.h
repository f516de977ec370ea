#pragma once

#include "controls/Toolkit.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TForm;

// The controls of a form. Each keeps its own state and shows it through the
// view its form's toolkit made for it. Texts are UTF-8.
//
// Bounds are given in the form's design units (pixels at 96 dots per inch
// with a 13-pixel line); the widget gets them scaled by the form.
class TControl {
public:
    // name: the control's name in its form ("Edit1"), which its view gets too.
    TControl(TForm* owner, std::string name);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // alBottom: docked along the form's bottom edge across its whole width.
    enum class Align { None, Bottom };

    void setBounds(int left, int top, int width, int height);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Align align() const { return align_; }
    void setAlign(Align align);
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    const std::string& Name() const { return name_; }
    ControlView& view() const { return *view_; }
    // Brings the view up to date with the state (the pump does this).
    virtual void sync() {}
    // Places the view by the bounds, the form's scale and its alignment.
    void applyBounds();
    // Gives the control the keyboard focus (the form's first activation).
    void setFocus();

protected:
    // Called by a derived control's constructor with its new view.
    template <class View> View* attach(std::unique_ptr<View> view) {
        View* kept = view.get();
        adopt(std::move(view));
        return kept;
    }
    FormView& formView() const;

private:
    void adopt(std::unique_ptr<ControlView> view);

    TForm* owner_;
    std::string name_;
    std::unique_ptr<ControlView> view_;
    int left_ = 0;
    int top_ = 0;
    int width_ = 0;
    int height_ = 0;
    Align align_ = Align::None;
    bool visible_ = true;
    bool enabled_ = true;
};

// A label that sizes itself to its text; it shows the form's background.
class TLabel : public TControl {
public:
    TLabel(TForm* owner, std::string name, const std::string& caption);
    const std::string& Caption() const { return caption_; }

private:
    std::string caption_;
};

// One-line edit field. Its text is whatever the user has typed.
class TEdit : public TControl {
public:
    TEdit(TForm* owner, std::string name);
    const std::string& Text() const { return text_; }
    void setText(const std::string& text);

private:
    // An up-down control takes the field's Up and Down keys.
    friend class TUpDown;
    std::string text_;
    EditView* edit_;
};

// An up-down control attached to the right of an edit field: its arrows (and
// the Up and Down keys in the field) step the number in the field within
// Min..Max, stopping at the ends. It is not a tab stop.
class TUpDown : public TControl {
public:
    TUpDown(TForm* owner, std::string name);
    void setAssociate(TEdit* edit);
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Increment() const { return increment_; }
    int Position() const { return position_; }
    void setRange(int min, int max);
    void setIncrement(int increment) { increment_ = increment; }
    // Also writes the value into the field.
    void setPosition(int position);
    // One step up (+1) or down (-1) from the number in the field, or from the
    // last position when the field holds no plain number.
    void step(int direction);

private:
    TEdit* associate_ = nullptr;
    int min_ = 0;
    int max_ = 100;
    int increment_ = 1;
    int position_ = 0;
};

// The log: an append-only list of lines.
class TMemo : public TControl {
public:
    TMemo(TForm* owner, std::string name);
    void Add(const std::string& line);
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    MemoView* memo_;
};

// Minimum, maximum and position. A maximum below the minimum, or a minimum
// above the maximum, is refused with an error. The view follows at the pump.
class TProgressBar : public TControl {
public:
    TProgressBar(TForm* owner, std::string name);
    int64_t Min() const { return min_; }
    int64_t Max() const { return max_; }
    int64_t Position() const { return position_; }
    void setMin(int64_t value);
    void setMax(int64_t value);
    void setPosition(int64_t value) { position_ = value; }
    void sync() override;

private:
    int64_t min_ = 0;
    int64_t max_ = 100;
    int64_t position_ = 0;
    ProgressBarView* bar_;
};

// The status line: one text across its whole width, replaced as a whole, in
// the system's font and button colours.
class TStatusBar : public TControl {
public:
    TStatusBar(TForm* owner, std::string name);
    const std::string& SimpleText() const { return text_; }
    void setSimpleText(const std::string& text);

private:
    std::string text_;
    StatusBarView* status_;
};

// A push button with a small picture left of its text; its click handler runs
// through the application's handler boundary. Neither a default nor a cancel
// button.
class TBitBtn : public TControl {
public:
    TBitBtn(TForm* owner, std::string name, const std::string& caption);
    std::function<void()> OnClick;
    // The picture (an SVG resource) and its version for the disabled button.
    void setGlyph(const std::string& resource, const std::string& disabledResource, int size);
    // Tests and the keyboard: does what a click does.
    void Click();

private:
    ButtonView* button_;
};

// A timer that raises OnTimer every Interval milliseconds while enabled, on
// the toolkit's event loop.
class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    int Interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::function<void()> OnTimer;

private:
    std::unique_ptr<TimerView> timer_;
    int interval_ = 1000;
    bool enabled_ = false;
};

// The file-open dialog.
class TOpenDialog {
public:
    std::string InitialDir;
    // Before Execute: the name the dialog starts with, or a pattern ("*.gpx",
    // several separated by ';') that lists the files it matches. After it:
    // the (first) chosen path (bytes).
    std::string FileName;
    std::string DefaultExt;
    // The name of the files the pattern lists, where the system shows one.
    std::string FilterName;
    // Several files may be chosen at once.
    bool MultiSelect = false;
    // Every chosen path (bytes), FileName first.
    std::vector<std::string> Files;
    // Shows the dialog; true with FileName and Files set to the chosen paths.
    bool Execute();

    // Tests: the next Execute() answers these instead of showing the dialog
    // (std::nullopt, or no file, for a cancelled dialog).
    static void setNextFileName(std::optional<std::string> fileName);
    static void setNextFiles(std::optional<std::vector<std::string>> files);
};
