/*
 * Keeps the state of the form's controls and passes it to their views where there are any. The
 * controls ask their owner for a view when they are created; without one they go on working on
 * their own fields, so the same program logic runs with or without a window. Input takes the
 * opposite way: views call back into step() or Click(), and the handlers of buttons and timers run
 * through Application->call, which catches their errors.
 */
#include "platform/Controls.h"

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Form.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <string_view>

namespace {
// A whole decimal number with an optional sign and blanks around it, as
// typed into a field; nothing when the text is anything else.
std::optional<int> plainNumber(std::string_view text) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    // from_chars takes a minus but no plus, so the plus is removed here. It must stand before a
    // digit, which keeps "+-5" invalid.
    if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9') {
        text.remove_prefix(1);
    }
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up and fit an int: " +12 " gives 12, while "12a" and
    // "3000000000" give nothing.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}
} // namespace

TControl::TControl(TForm* owner) : owner_(owner) {
    // The control registers itself here and signs off in its destructor, so the owner must outlive
    // it.
    owner_->addControl(this);
}

TControl::~TControl() {
    owner_->removeControl(this);
}

void TControl::attach(std::unique_ptr<ControlView> view) {
    view_ = std::move(view);
    // Passes on a visibility that was set before there was a view.
    view_->setVisible(visible_);
}

void TControl::setBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyBounds();
}

void TControl::setAlign(Align align) {
    align_ = align;
    applyBounds();
}

void TControl::applyBounds() {
    if (!view_) {
        return;
    }
    // A docked control uses only its height; left, top and width are ignored. Bounds are stored
    // unscaled and scaled each time they are applied.
    if (align_ == Align::Bottom) {
        view_->dockBottom(owner_->scaled(height_));
        return;
    }
    view_->setGeometry(owner_->scaled(left_), owner_->scaled(top_), owner_->scaled(width_),
                       owner_->scaled(height_));
}

void TControl::setFocus() {
    if (view_) {
        view_->setFocus();
    }
}

void TControl::setVisible(bool visible) {
    visible_ = visible;
    if (view_) {
        view_->setVisible(visible);
    }
}

void TControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (view_) {
        view_->setEnabled(enabled);
    }
}

TLabel::TLabel(TForm* owner, const std::string& caption) : TControl(owner), caption_(caption) {
    if (FormView* form = owner->view()) {
        attach(form->createLabel(caption));
    }
}

TEdit::TEdit(TForm* owner) : TControl(owner) {
    if (FormView* form = owner->view()) {
        attach(form->createEdit());
    }
}

TUpDown::TUpDown(TForm* owner) : TControl(owner) {
    if (FormView* form = owner->view()) {
        attach(form->createUpDown([this](int direction) { step(direction); }));
    }
}

void TUpDown::setAssociate(TEdit* edit) {
    associate_ = edit;
    if (edit && edit->view()) {
        // The arrow keys in the field take the same way as the up and down buttons.
        edit->view()->onArrowKeys([this](int direction) { step(direction); });
    }
}

void TUpDown::setRange(int min, int max) {
    min_ = min;
    max_ = max;
}

void TUpDown::setPosition(int position) {
    // The field receives the clamped number, so an entry out of range is replaced by the nearest
    // limit.
    position_ = std::clamp(position, min_, max_);
    if (associate_) {
        associate_->setText(std::to_string(position_));
    }
}

void TUpDown::step(int direction) {
    int current = position_;
    if (associate_) {
        // Stepping starts from what was typed, not from the last position: with 7 in the field, a
        // position of 3 and an increment of 1, a step up gives 8. If the text is no number, the
        // position counts.
        if (const std::optional<int> typed = plainNumber(associate_->Text())) {
            current = *typed;
        }
    }
    // Added in long long, so that a step up from a typed 2147483647 is clamped instead of
    // overflowing.
    const long long next = static_cast<long long>(current) + direction * increment_;
    setPosition(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

std::string TEdit::Text() const {
    // The user may have edited the widget, so its text counts; text_ is read only where there is
    // no view.
    if (view()) {
        return view()->text();
    }
    return text_;
}

void TEdit::setText(const std::string& text) {
    text_ = text;
    if (view()) {
        view()->setText(text);
    }
}

TMemo::TMemo(TForm* owner) : TControl(owner) {
    if (FormView* form = owner->view()) {
        attach(form->createMemo());
    }
}

void TMemo::Add(const std::string& line) {
    lines_.push_back(line);
    if (Application && Application->console()) {
        // Written by length, so the line's bytes go out as they are, whatever they contain.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    if (view()) {
        // The line is already in lines_, so a size of 1 tells the view that this is the first.
        view()->addLine(line, lines_.size() == 1);
    }
}

TProgressBar::TProgressBar(TForm* owner) : TControl(owner) {
    if (FormView* form = owner->view()) {
        attach(form->createProgressBar());
        sync();
    }
}

void TProgressBar::setMin(int64_t value) {
    // Both setters keep the minimum at or below the maximum, which the clamp in sync() relies on.
    // The order of calls matters: to go from 0–100 to 200–300, set the maximum first. Neither
    // touches the widget, which changes in sync().
    if (value > max_) {
        throw Exception("Neplatná hodnota ukazatele průběhu: minimum " + std::to_string(value) +
                        " je větší než maximum " + std::to_string(max_));
    }
    min_ = value;
}

void TProgressBar::setMax(int64_t value) {
    if (value < min_) {
        throw Exception("Neplatná hodnota ukazatele průběhu: maximum " + std::to_string(value) +
                        " je menší než minimum " + std::to_string(min_));
    }
    max_ = value;
}

void TProgressBar::sync() {
    if (!view()) {
        return;
    }
    // The widget counts in int: large files are shown at a coarser step.
    int64_t step = 1;
    // Doubles the step until both ends fit an int: a maximum of 5000000000 needs step 4 and is
    // shown as 1250000000.
    while (max_ / step > INT_MAX || -(min_ / step) > INT_MAX) {
        step *= 2;
    }
    // Clamped for display only; position_ keeps its value.
    const int64_t position = std::clamp(position_, min_, max_);
    view()->setRange(static_cast<int>(min_ / step), static_cast<int>(max_ / step),
                     static_cast<int>(position / step));
}

TStatusBar::TStatusBar(TForm* owner) : TControl(owner) {
    if (FormView* form = owner->view()) {
        attach(form->createStatusBar());
    }
}

void TStatusBar::setSimpleText(const std::string& text) {
    text_ = text;
    if (view()) {
        view()->setText(text);
    }
}

TBitBtn::TBitBtn(TForm* owner, const std::string& caption) : TControl(owner) {
    if (FormView* form = owner->view()) {
        attach(form->createButton(caption, [this] { Click(); }));
    }
}

void TBitBtn::setGlyph(const std::string& resource, const std::string& disabledResource, int size) {
    if (view()) {
        view()->setGlyph(resource, disabledResource, size);
    }
}

void TBitBtn::Click() {
    // Click() can also be called from code, where no widget holds back a disabled or hidden
    // button, so it checks for itself.
    if (OnClick && Enabled() && Visible()) {
        Application->call(OnClick);
    }
}

TTimer::TTimer() {
    if (toolkit()) {
        timer_ = toolkit()->createTimer([this] {
            // Looked up at each tick, so OnTimer may be set or changed after the timer was
            // created.
            if (OnTimer) {
                Application->call(OnTimer);
            }
        });
        timer_->setInterval(interval_);
    }
}

TTimer::~TTimer() = default;

void TTimer::setInterval(int milliseconds) {
    interval_ = milliseconds;
    if (timer_) {
        timer_->setInterval(milliseconds);
    }
}

void TTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Without a toolkit only the flag is kept, and no ticks come.
    if (!timer_) {
        return;
    }
    if (enabled) {
        timer_->start();
    } else {
        timer_->stop();
    }
}

namespace {
// The outer optional tells whether an answer is waiting, the inner one what it is: a file name, or
// nothing for a cancelled dialog.
std::optional<std::optional<std::string>>& nextFileName() {
    static std::optional<std::optional<std::string>> next;
    return next;
}
} // namespace

void TOpenDialog::setNextFileName(std::optional<std::string> fileName) {
    nextFileName() = std::move(fileName);
}

bool TOpenDialog::Execute() {
    std::optional<std::string> chosen;
    if (nextFileName()) {
        chosen = *nextFileName();
        // An answer serves one call; the next Execute() asks the toolkit again.
        nextFileName().reset();
    } else if (Application && Application->windowed() && toolkit()) {
        FormView* parent = Application->mainForm() ? Application->mainForm()->view() : nullptr;
        chosen = toolkit()->chooseFile(parent, InitialDir, FileName, DefaultExt);
    }
    // Reached by a cancelled dialog and also without a window when no answer was set; FileName
    // then keeps its old value.
    if (!chosen) {
        return false;
    }
    FileName = *chosen;
    return true;
}
