#include "platform/Controls.h"

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Form.h"
#include "platform/Icons.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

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
    if (!widget_) {
        return;
    }
    if (align_ == Align::Bottom) {
        const QWidget* parent = widget_->parentWidget();
        const int height = owner_->scaled(height_);
        widget_->setGeometry(0, parent->height() - height, parent->width(), height);
        return;
    }
    widget_->setGeometry(owner_->scaled(left_), owner_->scaled(top_), owner_->scaled(width_),
                         owner_->scaled(height_));
}

void TControl::setFocus() {
    if (widget_) {
        widget_->setFocus(Qt::ActiveWindowFocusReason);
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

TLabel::TLabel(TForm* owner, const std::string& caption) : TControl(owner), caption_(caption) {
    if (QWidget* parent = owner->window()) {
        attach(new QLabel(fromUtf8(caption), parent));
    }
}

void TLabel::applyBounds() {
    if (QWidget* label = widget()) {
        label->move(owner()->scaled(Left()), owner()->scaled(Top()));
        label->resize(label->sizeHint());
    }
}

TEdit::TEdit(TForm* owner) : TControl(owner) {
    if (QWidget* parent = owner->window()) {
        auto* edit = new QLineEdit(parent);
        // Any text of any length.
        edit->setMaxLength(INT_MAX);
        attach(edit);
    }
}

void TEdit::setFocus() {
    if (auto* edit = static_cast<QLineEdit*>(widget())) {
        edit->setFocus(Qt::ActiveWindowFocusReason);
        edit->selectAll();
    }
}

namespace {

// Steps the up-down control on the Up and Down keys of its field.
class ArrowKeys : public QObject {
public:
    ArrowKeys(QObject* field, TUpDown* upDown) : QObject(field), upDown_(upDown) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                upDown_->step(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TUpDown* upDown_;
};

QToolButton* arrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Held down, it repeats at an even pace.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(100);
    return button;
}

} // namespace

TUpDown::TUpDown(TForm* owner) : TControl(owner) {
    if (QWidget* parent = owner->window()) {
        auto* frame = new QWidget(parent);
        frame->setFocusPolicy(Qt::NoFocus);
        auto* layout = new QVBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        QToolButton* up = arrowButton(Qt::UpArrow, frame);
        QToolButton* down = arrowButton(Qt::DownArrow, frame);
        up->setObjectName("up");
        down->setObjectName("down");
        layout->addWidget(up);
        layout->addWidget(down);
        QObject::connect(up, &QToolButton::clicked, [this] { step(1); });
        QObject::connect(down, &QToolButton::clicked, [this] { step(-1); });
        attach(frame);
    }
}

void TUpDown::setAssociate(TEdit* edit) {
    associate_ = edit;
    if (edit && edit->widget()) {
        edit->widget()->installEventFilter(new ArrowKeys(edit->widget(), this));
    }
}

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
    int current = position_;
    if (associate_) {
        bool isNumber = false;
        const int typed = fromUtf8(associate_->Text()).toInt(&isNumber);
        if (isNumber) {
            current = typed;
        }
    }
    const long long next = static_cast<long long>(current) + direction * increment_;
    setPosition(static_cast<int>(std::clamp<long long>(next, min_, max_)));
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
        // After the last line, whatever the user has typed; the caret follows.
        // Only the very first line goes into the empty document's own line.
        QTextCursor cursor(memo->document());
        cursor.movePosition(QTextCursor::End);
        if (lines_.size() > 1 || !memo->document()->isEmpty()) {
            cursor.insertBlock();
        }
        cursor.insertText(fromUtf8(line));
        memo->setTextCursor(cursor);
        memo->ensureCursorVisible();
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
        auto* label = new QLabel(parent);
        QFont font = QApplication::font("QStatusBar");
        // Kept when the form sets its own font.
        font.setResolveMask(QFont::AllPropertiesResolved);
        label->setFont(font);
        QPalette palette = label->palette();
        const QPalette system = QApplication::palette();
        palette.setColor(QPalette::Window, system.color(QPalette::Button));
        palette.setColor(QPalette::WindowText, system.color(QPalette::ButtonText));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
        label->setIndent(2);
        attach(label);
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
        button->setAutoDefault(false);
        button->setDefault(false);
        QObject::connect(button, &QPushButton::clicked, [this] { Click(); });
        attach(button);
    }
}

void TBitBtn::setGlyph(const std::string& resource, const std::string& disabledResource, int size) {
    if (auto* button = static_cast<QPushButton*>(widget())) {
        QIcon icon;
        icon.addPixmap(svgPixmap(fromUtf8(resource), size), QIcon::Normal);
        icon.addPixmap(svgPixmap(fromUtf8(disabledResource), size), QIcon::Disabled);
        button->setIcon(icon);
        button->setIconSize(QSize(size, size));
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

namespace {

// A file name with wildcards lists the files it matches instead of choosing
// a file of that name.
class FileOpenDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void setPattern(const QString& pattern) {
        setNameFilter(pattern);
        if (auto* name = findChild<QLineEdit*>("fileNameEdit")) {
            name->setText(pattern);
        }
    }

    void accept() override {
        auto* name = findChild<QLineEdit*>("fileNameEdit");
        const QString text = name ? name->text() : QString();
        if (text.contains('*') || text.contains('?')) {
            setPattern(text);
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

bool TOpenDialog::Execute() {
    std::optional<std::string> chosen;
    if (nextFileName()) {
        chosen = *nextFileName();
        nextFileName().reset();
    } else if (Application && Application->windowed()) {
        // Qt's dialog keeps its history in the user's settings; this program
        // keeps none, so the dialog gets a settings folder that goes with it.
        // (Windows keeps native settings in the registry, out of this reach.)
        QTemporaryDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        QWidget* parent = Application->mainForm() ? Application->mainForm()->window() : nullptr;
        FileOpenDialog dialog(parent);
        // Qt's own dialog behaves the same on every system.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // One file, which need not exist.
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setSizeGripEnabled(true);
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(InitialDir)));
        const QString name = fromUtf8(FileName);
        if (name.contains('*') || name.contains('?')) {
            dialog.setPattern(name);
        } else {
            dialog.selectFile(name);
        }
        if (!DefaultExt.empty()) {
            dialog.setDefaultSuffix(fromUtf8(DefaultExt.substr(DefaultExt[0] == '.' ? 1 : 0)));
        }
        // No list of file types: a pattern as the file name filters.
        for (const char* objectName : {"fileTypeCombo", "fileTypeLabel"}) {
            if (auto* widget = dialog.findChild<QWidget*>(objectName)) {
                widget->hide();
            }
        }
        // Centred across the active window's screen, its top a third of the
        // way down the free height.
        QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            dialog.adjustSize();
            const QRect area = screen->availableGeometry();
            dialog.move(area.x() + std::max(0, (area.width() - dialog.width()) / 2),
                        area.y() + std::max(0, (area.height() - dialog.height()) / 3));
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
