#include "platform/Controls.h"

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Form.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <QFile>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
} // namespace

TControl::TControl(TForm* owner) : owner_(owner) {
    owner_->addControl(this);
}

TControl::~TControl() {
    owner_->removeControl(this);
}

void TControl::attach(QWidget* widget) {
    widget_ = widget;
    widget_->setVisible(visible_);
}

void TControl::setBounds(int left, int top, int width, int height) {
    if (widget_) {
        widget_->setGeometry(left, top, width, height);
    }
}

void TControl::setVisible(bool visible) {
    visible_ = visible;
    if (widget_) {
        widget_->setVisible(visible);
    }
}

void TControl::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (widget_) {
        widget_->setEnabled(enabled);
    }
}

TLabel::TLabel(TForm* owner, const std::string& caption) : TControl(owner) {
    if (QWidget* parent = owner->window()) {
        attach(new QLabel(fromUtf8(caption), parent));
    }
}

TEdit::TEdit(TForm* owner) : TControl(owner) {
    if (QWidget* parent = owner->window()) {
        attach(new QLineEdit(parent));
    }
}

std::string TEdit::Text() const {
    if (auto* edit = static_cast<QLineEdit*>(widget())) {
        return edit->text().toStdString();
    }
    return text_;
}

void TEdit::setText(const std::string& text) {
    text_ = text;
    if (auto* edit = static_cast<QLineEdit*>(widget())) {
        edit->setText(fromUtf8(text));
    }
}

TMemo::TMemo(TForm* owner) : TControl(owner) {
    if (QWidget* parent = owner->window()) {
        auto* memo = new QPlainTextEdit(parent);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setTabChangesFocus(true);
        attach(memo);
    }
}

void TMemo::Add(const std::string& line) {
    lines_.push_back(line);
    if (Application && Application->console()) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    if (auto* memo = static_cast<QPlainTextEdit*>(widget())) {
        memo->appendPlainText(fromUtf8(line));
    }
}

TProgressBar::TProgressBar(TForm* owner) : TControl(owner) {
    if (QWidget* parent = owner->window()) {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        attach(bar);
        sync();
    }
}

void TProgressBar::setMin(int64_t value) {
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
    auto* bar = static_cast<QProgressBar*>(widget());
    if (!bar) {
        return;
    }
    // The widget counts in int: large files are shown at a coarser step.
    int64_t step = 1;
    while (max_ / step > INT_MAX || -(min_ / step) > INT_MAX) {
        step *= 2;
    }
    const int64_t position = std::clamp(position_, min_, max_);
    bar->setRange(static_cast<int>(min_ / step), static_cast<int>(max_ / step));
    bar->setValue(static_cast<int>(position / step));
}

TStatusBar::TStatusBar(TForm* owner) : TControl(owner) {
    if (QWidget* parent = owner->window()) {
        attach(new QLabel(parent));
    }
}

void TStatusBar::setSimpleText(const std::string& text) {
    text_ = text;
    if (auto* label = static_cast<QLabel*>(widget())) {
        label->setText(fromUtf8(text));
    }
}

TBitBtn::TBitBtn(TForm* owner, const std::string& caption) : TControl(owner) {
    if (QWidget* parent = owner->window()) {
        auto* button = new QPushButton(fromUtf8(caption), parent);
        QObject::connect(button, &QPushButton::clicked, [this] { Click(); });
        attach(button);
    }
}

void TBitBtn::Click() {
    if (OnClick && Enabled() && Visible()) {
        Application->call(OnClick);
    }
}

TTimer::TTimer() : timer_(std::make_unique<QTimer>()) {
    timer_->setInterval(interval_);
    QObject::connect(timer_.get(), &QTimer::timeout, [this] {
        if (OnTimer) {
            Application->call(OnTimer);
        }
    });
}

TTimer::~TTimer() = default;

void TTimer::setInterval(int milliseconds) {
    interval_ = milliseconds;
    timer_->setInterval(milliseconds);
}

void TTimer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled) {
        timer_->start();
    } else {
        timer_->stop();
    }
}

namespace {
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
        nextFileName().reset();
    } else if (Application && Application->windowed()) {
        QFileDialog dialog(Application->mainForm() ? Application->mainForm()->window() : nullptr);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(InitialDir)));
        dialog.selectFile(fromUtf8(FileName));
        if (!DefaultExt.empty()) {
            dialog.setDefaultSuffix(fromUtf8(DefaultExt.substr(DefaultExt[0] == '.' ? 1 : 0)));
        }
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            chosen = QFile::encodeName(dialog.selectedFiles().first()).toStdString();
        }
    }
    if (!chosen) {
        return false;
    }
    FileName = *chosen;
    return true;
}
