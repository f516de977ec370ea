#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/FormWindow.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The way the program was asked to show its window. Only Windows passes such
// a request to a starting program; elsewhere the window shows normally.
TForm::WindowState startRequest() {
#ifdef _WIN32
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    if (info.dwFlags & STARTF_USESHOWWINDOW) {
        switch (info.wShowWindow) {
        case SW_SHOWMAXIMIZED:
            return TForm::WindowState::Maximized;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            return TForm::WindowState::Minimized;
        default:
            break;
        }
    }
#endif
    return TForm::WindowState::Normal;
}

} // namespace

TForm::TForm() : windowState_(startRequest()) {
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
    clientWidth_ = width;
    clientHeight_ = height;
    if (window_) {
        window_->setFixedSize(scaled(width), scaled(height));
        layoutControls();
    }
}

void TForm::setColor(int red, int green, int blue) {
    if (!window_) {
        return;
    }
    QPalette palette = window_->palette();
    palette.setColor(QPalette::Window, QColor(red, green, blue));
    window_->setPalette(palette);
    // Painted by the widget itself, so every style shows it.
    window_->setAutoFillBackground(true);
}

void TForm::setFont(const std::string& family, int pointSize) {
    if (!window_) {
        return;
    }
    QFont font(QString::fromStdString(family), pointSize);
    font.setStyleHint(QFont::SansSerif);
    // The stand-in may be wider than the font the window was laid out with:
    // the labels' design widths are their texts' widths in that font, so the
    // stand-in is narrowed until every label keeps within its width.
    double narrowest = 1.0;
    for (const TControl* control : controls_) {
        const auto* label = dynamic_cast<const TLabel*>(control);
        if (!label || label->Width() <= 0) {
            continue;
        }
        const int width = QFontMetrics(font).horizontalAdvance(
            QString::fromUtf8(label->Caption().data(), qsizetype(label->Caption().size())));
        if (width > label->Width()) {
            narrowest = std::min(narrowest, double(label->Width()) / width);
        }
    }
    if (narrowest < 1.0) {
        font.setStretch(std::max(50, int(100 * narrowest)));
    }
    window_->setFont(font);
    // The design's line is 13 pixels high; a font with a taller (or shorter)
    // line gets a window scaled to match, so its texts fit.
    scaleBy_ = std::max(1, QFontMetrics(window_->font()).height());
    setClientSize(clientWidth_, clientHeight_);
}

int TForm::scaled(int length) const {
    // Rounded to the nearest pixel, halves away from zero.
    const long long product = static_cast<long long>(length) * scaleBy_;
    const long long half = scaleTo_ / 2;
    return static_cast<int>(product >= 0 ? (product + half) / scaleTo_
                                         : -((-product + half) / scaleTo_));
}

void TForm::setTabOrder(const std::vector<TControl*>& controls) {
    for (size_t i = 1; i < controls.size(); ++i) {
        if (controls[i - 1]->widget() && controls[i]->widget()) {
            QWidget::setTabOrder(controls[i - 1]->widget(), controls[i]->widget());
        }
    }
}

void TForm::layoutControls() {
    for (TControl* control : controls_) {
        control->applyBounds();
    }
}

void TForm::Show() {
    if (!window_) {
        return;
    }
    syncWidgets();
    layoutControls();
    // Centred on the primary screen by the window's outer size; the frame is
    // known up front where the system can tell it (not on X11 before the
    // window manager has framed the window).
    window_->winId();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        QSize outer = window_->size();
        if (QWindow* handle = window_->windowHandle()) {
            outer = outer.grownBy(handle->frameMargins());
        }
        window_->move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                      area.y() + std::max(0, (area.height() - outer.height()) / 2));
    }
    // A program the user has just started takes the focus, also where no
    // window manager hands it out.
    switch (windowState_) {
    case WindowState::Normal:
        window_->show();
        window_->activateWindow();
        break;
    case WindowState::Maximized:
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window_->showMaximized();
        window_->activateWindow();
        break;
    case WindowState::Minimized:
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
        window_->showMinimized();
        break;
    }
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
    if (activeControl_) {
        activeControl_->setFocus();
    }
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
