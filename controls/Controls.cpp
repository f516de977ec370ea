/*
 * Holds the state of the form's controls and passes it to toolkit views. A control first registers
 * with its form, then its derived constructor creates a view and attaches it; bounds, focus and
 * visibility go through that view, so they need it attached. User input comes back through
 * callbacks that update the state or run handlers. Timers and the file dialog have no owning form
 * and reach the toolkit through the global Application, which must exist first.
 */
#include "controls/Controls.h"

#include "controls/Application.h"
#include "controls/Form.h"
#include "runtime/Exceptions.h"
#include "runtime/Language.h"
#include "runtime/Text.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>

TControl::TControl(TForm* owner, std::string name) : owner_(owner), name_(std::move(name)) {
    // The view is still null at this point, since the derived constructor attaches it later.
    owner_->addControl(this);
}

TControl::~TControl() {
    owner_->removeControl(this);
}

void TControl::adopt(std::unique_ptr<ControlView> view) {
    view_ = std::move(view);
    view_->setVisible(visible_);
}

FormView& TControl::formView() const {
    return owner_->view();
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
    if (align_ == Align::Bottom) {
        // Only the height matters when docked. The other bounds are kept and apply again once the
        // alignment returns to None.
        view_->dockBottom(owner_->scaled(height_));
        return;
    }
    view_->setGeometry(owner_->scaled(left_), owner_->scaled(top_), owner_->scaled(width_),
                       owner_->scaled(height_));
}

void TControl::setFocus() {
    view_->setFocus();
}

void TControl::setVisible(bool visible) {
    visible_ = visible;
    view_->setVisible(visible);
}

void TControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    view_->setEnabled(enabled);
}

TLabel::TLabel(TForm* owner, std::string name, const std::string& caption)
    : TControl(owner, std::move(name)), caption_(caption) {
    attach(formView().createLabel(Name(), caption));
}

TEdit::TEdit(TForm* owner, std::string name)
    : TControl(owner, std::move(name)), edit_(attach(formView().createEdit(Name()))) {
    // Typing only stores the text. It does not go through setText(), so nothing is written back
    // into the field while the user edits.
    edit_->onEdited([this](const std::string& text) { text_ = text; });
}

TUpDown::TUpDown(TForm* owner, std::string name) : TControl(owner, std::move(name)) {
    attach(formView().createUpDown(Name(), [this](int direction) { step(direction); }));
}

void TUpDown::setAssociate(TEdit* edit) {
    associate_ = edit;
    if (edit) {
        edit->edit_->onArrowKeys([this](int direction) { step(direction); });
    }
}

// The position is not adjusted here; the new range takes effect at the next setPosition() or
// step(). min must not exceed max, because std::clamp is undefined otherwise.
void TUpDown::setRange(int min, int max) {
    min_ = min;
    max_ = max;
}

void TUpDown::setPosition(int position) {
    position_ = std::clamp(position, min_, max_);
    if (associate_) {
        associate_->setText(std::to_string(position_));
    }
}

void TUpDown::step(int direction) {
    // From the number in the field, read as a run reads it.
    int current = position_;
    if (associate_) {
        current = TryStrToInt(associate_->Text()).value_or(position_);
    }
    // The sum is made in long long so that a number near the int limit cannot overflow. With a
    // range of 0 to 100 and 500 typed in the field, one step down gives 499, which is clamped to
    // 100.
    const long long next = static_cast<long long>(current) + direction * increment_;
    setPosition(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

void TEdit::setText(const std::string& text) {
    text_ = text;
    edit_->setText(text);
}

TMemo::TMemo(TForm* owner, std::string name)
    : TControl(owner, std::move(name)), memo_(attach(formView().createMemo(Name()))) {}

void TMemo::Add(const std::string& line) {
    // The line is kept here as well, so Lines() is complete even when the view shows nothing.
    lines_.push_back(line);
    memo_->addLine(line);
}

TProgressBar::TProgressBar(TForm* owner, std::string name)
    : TControl(owner, std::move(name)), bar_(attach(formView().createProgressBar(Name()))) {
    sync();
}

void TProgressBar::setMin(int64_t value) {
    // Order matters when both ends move: from 0 to 100, setMin(500) throws, but setMax(1000)
    // followed by setMin(500) works. Equal ends are accepted, and a refused value leaves the old
    // one in place.
    if (value > max_) {
        throw Exception(
            Format(_("Neplatná hodnota ukazatele průběhu: minimum %s je větší než maximum %s"),
                   {std::to_string(value), std::to_string(max_)}));
    }
    min_ = value;
}

void TProgressBar::setMax(int64_t value) {
    if (value < min_) {
        throw Exception(
            Format(_("Neplatná hodnota ukazatele průběhu: maximum %s je menší než minimum %s"),
                   {std::to_string(value), std::to_string(min_)}));
    }
    max_ = value;
}

void TProgressBar::sync() {
    // The widget counts in int: large files are shown at a coarser step.
    int64_t step = 1;
    // Doubles the step until both ends fit. A maximum of 5,000,000,000 gives step 4 and is shown
    // as 1,250,000,000; a position of 3,000,000,000 becomes 750,000,000.
    while (max_ / step > INT_MAX || -(min_ / step) > INT_MAX) {
        step *= 2;
    }
    // setPosition() takes any value, so the shown copy is clamped here, which also makes its
    // quotient fit an int. The stored position stays as it was set.
    const int64_t position = std::clamp(position_, min_, max_);
    bar_->setRange(static_cast<int>(min_ / step), static_cast<int>(max_ / step),
                   static_cast<int>(position / step));
}

TStatusBar::TStatusBar(TForm* owner, std::string name)
    : TControl(owner, std::move(name)), status_(attach(formView().createStatusBar(Name()))) {}

void TStatusBar::setSimpleText(const std::string& text) {
    text_ = text;
    status_->setText(text);
}

TBitBtn::TBitBtn(TForm* owner, std::string name, const std::string& caption)
    : TControl(owner, std::move(name)),
      button_(attach(formView().createButton(Name(), caption, [this] { Click(); }))) {}

void TBitBtn::setGlyph(const std::string& resource, const std::string& disabledResource, int size) {
    button_->setGlyph(resource, disabledResource, size);
}

void TBitBtn::Click() {
    // Click() can also be called from code, so the state is checked here and not left to the
    // widget. Calling an empty OnClick would throw.
    if (OnClick && Enabled() && Visible()) {
        Application->call(OnClick);
    }
}

TTimer::TTimer()
    : timer_(Application->toolkit().createTimer([this] {
          // OnTimer is looked up at each firing, so it can be assigned or replaced after
          // construction.
          if (OnTimer) {
              Application->call(OnTimer);
          }
      })) {
    timer_->setInterval(interval_);
}

TTimer::~TTimer() = default;

void TTimer::setInterval(int milliseconds) {
    interval_ = milliseconds;
    timer_->setInterval(milliseconds);
}

void TTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled) {
        // On the console toolkit a started timer fires again and again until it is stopped, so a
        // one-time handler has to disable its timer.
        timer_->start();
    } else {
        timer_->stop();
    }
}

namespace {
// The answer the next Execute() gives instead of the dialog's (empty for a
// cancelled dialog).
std::optional<std::vector<std::string>>& nextFiles() {
    static std::optional<std::vector<std::string>> next;
    return next;
}
} // namespace

void TOpenDialog::setNextFileName(std::optional<std::string> fileName) {
    setNextFiles(fileName ? std::vector{std::move(*fileName)} : std::vector<std::string>{});
}

void TOpenDialog::setNextFiles(std::optional<std::vector<std::string>> files) {
    // No value and an empty list both become an engaged, empty answer, which Execute() takes as a
    // cancelled dialog.
    nextFiles() = files ? std::move(*files) : std::vector<std::string>{};
}

bool TOpenDialog::Execute() {
    std::vector<std::string> chosen;
    if (nextFiles()) {
        chosen = std::move(*nextFiles());
        // Moving the list out leaves the optional engaged; without the reset, later calls would
        // not show the dialog.
        nextFiles().reset();
    } else {
        FormView* parent = Application->mainForm() ? &Application->mainForm()->view() : nullptr;
        chosen = Application->toolkit().chooseFile(
            parent, {InitialDir, FileName, DefaultExt, FilterName, MultiSelect});
    }
    if (chosen.empty()) {
        // On cancel, FileName and Files keep what they held before.
        return false;
    }
    Files = std::move(chosen);
    FileName = Files.front();
    return true;
}
