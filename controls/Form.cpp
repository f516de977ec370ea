/*
 * Joins a form to its window: window events come in as callbacks, and design lengths go out as
 * widget pixels. The constructor hands the callbacks over; a drop and the first activation reach
 * their handlers through Application->call, and an agreed close ends the application. Controls are
 * kept as plain pointers, listed by addControl and dropped by removeControl. setFont changes the
 * scale and then repeats setClientSize, so the window and its controls change together.
 */
#include "controls/Form.h"

#include "controls/Application.h"
#include "controls/Controls.h"
#include "controls/Platform.h"

#include <algorithm>

// name_ is declared before window_, so createForm can read it here. The members after window_ are
// not initialised yet, so no callback may run inside createForm.
TForm::TForm(std::string name)
    : name_(std::move(name)),
      window_(Application->toolkit().createForm(
          name_, {
                     .activated = [this] { windowActivated(); },
                     .closing = [this] { return mayClose(); },
                     .resized = [this] { layoutControls(); },
                     .restored = [this] { setClientSize(clientWidth_, clientHeight_); },
                     .takesDrop = [this] { return AcceptsDroppedFile(); },
                     .dropped =
                         [this](const std::vector<std::string>& paths) {
                             Application->call([this, paths] { FormDropFile(paths); });
                         },
                     .rescaled =
                         [this] {
                             // No family means setFont was never called, so there is nothing to
                             // set again.
                             if (!fontFamily_.empty()) {
                                 setFont(fontFamily_, fontPointSize_);
                             }
                         },
                 })),
      windowState_(RequestedWindowState()) {}

TForm::~TForm() = default;

void TForm::setCaption(const std::string& caption) {
    window_->setCaption(caption);
}

void TForm::setClientSize(int width, int height) {
    clientWidth_ = width;
    clientHeight_ = height;
    window_->setFixedSize(scaled(width), scaled(height));
    layoutControls();
}

void TForm::setColor(int red, int green, int blue) {
    window_->setColor(red, green, blue);
}

void TForm::setFont(const std::string& family, int pointSize) {
    fontFamily_ = family;
    fontPointSize_ = pointSize;
    std::vector<FormView::LabelText> labels;
    for (const TControl* control : controls_) {
        if (const auto* label = dynamic_cast<const TLabel*>(control)) {
            labels.push_back({label->Caption(), label->Width()});
        }
    }
    // The design's line is 13 pixels high; a font with a taller (or shorter)
    // line gets a window scaled to match, so its texts fit.
    scaleBy_ = std::max(1, window_->setFont(family, pointSize, labels));
    // The stored design size is applied again at the new scale: with a line height of 16, a width
    // of 300 becomes 369.
    setClientSize(clientWidth_, clientHeight_);
}

int TForm::scaled(int length) const {
    // Rounded to the nearest pixel, halves away from zero.
    const long long product = static_cast<long long>(length) * scaleBy_;
    // Division cuts toward zero, so negative lengths are mirrored: at scale 16, 10 gives (160 + 6)
    // / 13 = 12 and -10 gives -12.
    const long long half = scaleTo_ / 2;
    return static_cast<int>(product >= 0 ? (product + half) / scaleTo_
                                         : -((-product + half) / scaleTo_));
}

void TForm::setTabOrder(const std::vector<TControl*>& controls) {
    // Links neighbours in pairs; an empty list or a single control links nothing.
    for (size_t i = 1; i < controls.size(); ++i) {
        window_->setTabOrder(controls[i - 1]->view(), controls[i]->view());
    }
}

void TForm::layoutControls() {
    for (TControl* control : controls_) {
        control->applyBounds();
    }
}

void TForm::Show() {
    syncViews();
    layoutControls();
    window_->show(windowState_);
}

void TForm::syncViews() {
    for (TControl* control : controls_) {
        control->sync();
    }
}

void TForm::windowActivated() {
    // Activation is reported many times, but the focus and FormActivate belong to the first; the
    // flag is set before either can cause another report.
    if (activated_) {
        return;
    }
    activated_ = true;
    if (activeControl_) {
        activeControl_->setFocus();
    }
    Application->call([this] { FormActivate(); });
}

bool TForm::mayClose() {
    if (!CloseQuery()) {
        return false;
    }
    Application->Terminate();
    return true;
}

void TForm::addControl(TControl* control) {
    controls_.push_back(control);
}

void TForm::removeControl(TControl* control) {
    std::erase(controls_, control);
}
