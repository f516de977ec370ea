#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/FormWindow.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

TForm::TForm() {
    if (Application && Application->windowed()) {
        window_ = std::make_unique<FormWindow>(this);
    }
}

TForm::~TForm() = default;

QWidget* TForm::window() const {
    return window_.get();
}

void TForm::setCaption(const std::string& caption) {
    if (window_) {
        window_->setWindowTitle(QString::fromStdString(caption));
    }
}

void TForm::setClientSize(int width, int height) {
    if (window_) {
        window_->setFixedSize(width, height);
    }
}

void TForm::Show() {
    if (!window_) {
        return;
    }
    syncWidgets();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize outer = window_->frameSize();
        window_->move(std::max(0, (area.width() - outer.width()) / 2),
                      std::max(0, (area.height() - outer.height()) / 2));
    }
    window_->show();
}

void TForm::syncWidgets() {
    for (TControl* control : controls_) {
        control->sync();
    }
}

bool TForm::endRun() {
    busy_ = false;
    const bool close = closePending_;
    closePending_ = false;
    return close;
}

void TForm::windowActivated() {
    if (activated_) {
        return;
    }
    activated_ = true;
    Application->call([this] { FormActivate(); });
}

bool TForm::mayClose() {
    if (busy_) {
        closePending_ = true;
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
