#include "controls/qt/QtToolkit.h"

#include "controls/qt/FormWindow.h"
#include "controls/qt/Icons.h"
#include "controls/qt/Options.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What every view of this toolkit has: its widget.
class HasWidget {
public:
    explicit HasWidget(QWidget* widget) : widget_(widget) {}
    virtual ~HasWidget() = default;
    QWidget* widget() const { return widget_; }

protected:
    QWidget* widget_;
};

// A control's widget, named after the control; its form's window owns it.
template <class View> class WidgetView : public View, public HasWidget {
public:
    WidgetView(QWidget* widget, const std::string& name) : HasWidget(widget) {
        widget_->setObjectName(QString::fromStdString(name));
    }
    void setGeometry(int left, int top, int width, int height) override {
        widget_->setGeometry(left, top, width, height);
    }
    void dockBottom(int height) override {
        const QWidget* parent = widget_->parentWidget();
        widget_->setGeometry(0, parent->height() - height, parent->width(), height);
    }
    void setVisible(bool visible) override { widget_->setVisible(visible); }
    void setEnabled(bool enabled) override { widget_->setEnabled(enabled); }
    void setFocus() override { widget_->setFocus(Qt::ActiveWindowFocusReason); }
};

// A label sizes itself to its text.
class Label : public WidgetView<LabelView> {
public:
    using WidgetView::WidgetView;
    void setGeometry(int left, int top, int, int) override {
        widget()->move(left, top);
        widget()->resize(widget()->sizeHint());
    }
};

// Calls step on the Up and Down keys of the field it watches.
class ArrowKeys : public QObject {
public:
    ArrowKeys(QObject* field, std::function<void(int)> step)
        : QObject(field), step_(std::move(step)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                step_(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> step_;
};

class Edit : public WidgetView<EditView> {
public:
    Edit(QLineEdit* edit, const std::string& name) : WidgetView(edit, name), edit_(edit) {
        // Any text of any length.
        edit_->setMaxLength(INT_MAX);
        // A file dropped here goes to the window, as on the rest of it.
        edit_->setAcceptDrops(false);
    }
    // Focus with the whole text selected, so that typing replaces it.
    void setFocus() override {
        edit_->setFocus(Qt::ActiveWindowFocusReason);
        edit_->selectAll();
    }
    void setText(const std::string& text) override { edit_->setText(fromUtf8(text)); }
    void onEdited(std::function<void(const std::string&)> edited) override {
        QObject::connect(edit_, &QLineEdit::textChanged,
                         [edited](const QString& text) { edited(text.toStdString()); });
    }
    void onArrowKeys(std::function<void(int)> step) override {
        edit_->installEventFilter(new ArrowKeys(edit_, std::move(step)));
    }

private:
    QLineEdit* edit_;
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

QWidget* upDown(QWidget* parent, const std::function<void(int)>& step) {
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
    QObject::connect(up, &QToolButton::clicked, [step] { step(1); });
    QObject::connect(down, &QToolButton::clicked, [step] { step(-1); });
    return frame;
}

class Memo : public WidgetView<MemoView> {
public:
    Memo(QPlainTextEdit* memo, const std::string& name) : WidgetView(memo, name), memo_(memo) {
        memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo_->setTabChangesFocus(true);
        // A file dropped here goes to the window, as on the rest of it.
        memo_->setAcceptDrops(false);
        flush_.setSingleShot(true);
        flush_.setInterval(0);
        QObject::connect(&flush_, &QTimer::timeout, [this] { show(); });
    }
    // Lines are shown when the window next handles its events (a run pumps
    // them every 25 ms), all at once: laying out and scrolling once a line
    // would cost a run of ten thousand pieces more than the split itself.
    void addLine(const std::string& line) override {
        pending_.append(fromUtf8(line));
        if (!flush_.isActive()) {
            flush_.start();
        }
    }

private:
    // After the last line, whatever the user has typed; the caret follows.
    // Only the very first line goes into the empty document's own line.
    void show() {
        QTextCursor cursor(memo_->document());
        cursor.movePosition(QTextCursor::End);
        if (!first_ || !memo_->document()->isEmpty()) {
            cursor.insertBlock();
        }
        first_ = false;
        cursor.insertText(pending_.join('\n'));
        pending_.clear();
        memo_->setTextCursor(cursor);
        memo_->ensureCursorVisible();
    }

    QPlainTextEdit* memo_;
    QStringList pending_;
    QTimer flush_;
    bool first_ = true;
};

class ProgressBar : public WidgetView<ProgressBarView> {
public:
    ProgressBar(QProgressBar* bar, const std::string& name) : WidgetView(bar, name), bar_(bar) {
        bar_->setTextVisible(false);
    }
    void setRange(int min, int max, int position) override {
        bar_->setRange(min, max);
        bar_->setValue(position);
    }

private:
    QProgressBar* bar_;
};

// The status line, in the system's font and button colours.
class StatusBar : public WidgetView<StatusBarView> {
public:
    StatusBar(QLabel* label, const std::string& name) : WidgetView(label, name), label_(label) {
        QFont font = QApplication::font("QStatusBar");
        // Kept when the form sets its own font.
        font.setResolveMask(QFont::AllPropertiesResolved);
        label_->setFont(font);
        QPalette palette = label_->palette();
        const QPalette system = QApplication::palette();
        palette.setColor(QPalette::Window, system.color(QPalette::Button));
        palette.setColor(QPalette::WindowText, system.color(QPalette::ButtonText));
        label_->setPalette(palette);
        label_->setAutoFillBackground(true);
        label_->setIndent(2);
    }
    void setText(const std::string& text) override { label_->setText(fromUtf8(text)); }

private:
    QLabel* label_;
};

class Button : public WidgetView<ButtonView> {
public:
    Button(QPushButton* button, const std::string& name, std::function<void()> click)
        : WidgetView(button, name), button_(button) {
        button_->setAutoDefault(false);
        button_->setDefault(false);
        QObject::connect(button_, &QPushButton::clicked, std::move(click));
    }
    void setGlyph(const std::string& resource, const std::string& disabledResource,
                  int size) override {
        QIcon icon;
        icon.addPixmap(svgPixmap(fromUtf8(resource), size), QIcon::Normal);
        icon.addPixmap(svgPixmap(fromUtf8(disabledResource), size), QIcon::Disabled);
        button_->setIcon(icon);
        button_->setIconSize(QSize(size, size));
    }

private:
    QPushButton* button_;
};

QWidget* widgetOf(ControlView& view) {
    return dynamic_cast<HasWidget&>(view).widget();
}

class WindowView : public FormView {
public:
    WindowView(const std::string& name, FormEvents events) : window_(std::move(events)) {
        window_.setObjectName(QString::fromStdString(name));
    }
    QWidget* widget() { return &window_; }

    void setCaption(const std::string& caption) override {
        window_.setWindowTitle(QString::fromStdString(caption));
    }
    void setFixedSize(int width, int height) override { window_.setFixedSize(width, height); }
    void setColor(int red, int green, int blue) override {
        QPalette palette = window_.palette();
        palette.setColor(QPalette::Window, QColor(red, green, blue));
        window_.setPalette(palette);
        // Painted by the widget itself, so every style shows it.
        window_.setAutoFillBackground(true);
    }
    int setFont(const std::string& family, int pointSize,
                const std::vector<LabelText>& labels) override {
        QFont font(QString::fromStdString(family), pointSize);
        font.setStyleHint(QFont::SansSerif);
        // The stand-in may be wider than the font the window was laid out
        // with: the labels' design widths are their texts' widths in that
        // font, so the stand-in is narrowed until every label keeps within
        // its width.
        double narrowest = 1.0;
        for (const LabelText& label : labels) {
            if (label.width <= 0) {
                continue;
            }
            const int width = QFontMetrics(font).horizontalAdvance(fromUtf8(label.caption));
            if (width > label.width) {
                narrowest = std::min(narrowest, double(label.width) / width);
            }
        }
        if (narrowest < 1.0) {
            font.setStretch(std::max(50, int(100 * narrowest)));
        }
        window_.setFont(font);
        return QFontMetrics(window_.font()).height();
    }
    void setTabOrder(ControlView& first, ControlView& second) override {
        QWidget::setTabOrder(widgetOf(first), widgetOf(second));
    }
    void show(State state) override {
        // Centred on the primary screen by the window's outer size; the frame
        // is known up front where the system can tell it (not on X11 before
        // the window manager has framed the window).
        window_.winId();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            QSize outer = window_.size();
            if (QWindow* handle = window_.windowHandle()) {
                outer = outer.grownBy(handle->frameMargins());
            }
            window_.move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
                         area.y() + std::max(0, (area.height() - outer.height()) / 2));
        }
        // A program the user has just started takes the focus, also where no
        // window manager hands it out.
        switch (state) {
        case State::Normal:
            window_.show();
            window_.activateWindow();
            break;
        case State::Maximized:
            window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            window_.showMaximized();
            window_.activateWindow();
            break;
        case State::Minimized:
            window_.setAttribute(Qt::WA_ShowWithoutActivating);
            window_.showMinimized();
            break;
        }
    }

    std::unique_ptr<LabelView> createLabel(const std::string& name,
                                           const std::string& caption) override {
        return std::make_unique<Label>(new QLabel(fromUtf8(caption), &window_), name);
    }
    std::unique_ptr<EditView> createEdit(const std::string& name) override {
        return std::make_unique<Edit>(new QLineEdit(&window_), name);
    }
    std::unique_ptr<UpDownView> createUpDown(const std::string& name,
                                             std::function<void(int)> step) override {
        return std::make_unique<WidgetView<UpDownView>>(upDown(&window_, step), name);
    }
    std::unique_ptr<MemoView> createMemo(const std::string& name) override {
        return std::make_unique<Memo>(new QPlainTextEdit(&window_), name);
    }
    std::unique_ptr<ProgressBarView> createProgressBar(const std::string& name) override {
        return std::make_unique<ProgressBar>(new QProgressBar(&window_), name);
    }
    std::unique_ptr<StatusBarView> createStatusBar(const std::string& name) override {
        return std::make_unique<StatusBar>(new QLabel(&window_), name);
    }
    std::unique_ptr<ButtonView> createButton(const std::string& name, const std::string& caption,
                                             std::function<void()> click) override {
        return std::make_unique<Button>(new QPushButton(fromUtf8(caption), &window_), name,
                                        std::move(click));
    }

private:
    FormWindow window_;
};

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

class Timer : public TimerView {
public:
    explicit Timer(std::function<void()> timeout) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(timeout));
    }
    void setInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

class QtToolkit : public Toolkit {
public:
    std::shared_ptr<void> createApplication(int& argc, char** argv) override {
        auto application = std::make_shared<QApplication>(argc, argv);
        // Qt's own texts (the file dialog, the buttons of message boxes,
        // context menus) in the user's language; the program's own in the
        // language it chose (runtime/Language.h).
        auto* translator = new QTranslator(application.get());
        if (translator->load(QLocale(), "qtbase", "_",
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
        }
        return application;
    }
    bool showsWindows() const override { return true; }
    void processEvents() override { QCoreApplication::processEvents(); }
    void exec() override { QCoreApplication::exec(); }
    void exit(int status) override { QCoreApplication::exit(status); }
    std::unique_ptr<TimerView> createTimer(std::function<void()> timeout) override {
        return std::make_unique<Timer>(std::move(timeout));
    }
    void setWindowIcon(const std::string& resource) override {
        QApplication::setWindowIcon(svgIcon(fromUtf8(resource)));
    }
    std::unique_ptr<FormView> createForm(const std::string& name, FormEvents events) override {
        return std::make_unique<WindowView>(name, std::move(events));
    }
    void messageBox(MessageKind kind, const std::string& title, const std::string& text) override {
        QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                        QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
    }
    std::vector<std::string> chooseFile(FormView* parent, const FileChoice& choice) override;
    std::optional<OptionTexts>
    editOptions(FormView* parent, const OptionTexts& values,
                const std::function<std::string(const OptionTexts&)>& check) override {
        return editOptionsDialog(parent ? static_cast<WindowView*>(parent)->widget() : nullptr,
                                 values, check);
    }
    std::optional<OptionTexts> loadOptions() override { return loadStoredOptions(); }
    std::string saveOptions(const OptionTexts& values) override {
        return saveStoredOptions(values);
    }
};

std::vector<std::string> QtToolkit::chooseFile(FormView* parentView, const FileChoice& choice) {
    const std::string& initialDir = choice.initialDir;
    const std::string& defaultExt = choice.defaultExt;
    // Qt's dialog keeps its history in the user's settings; this program
    // keeps none, so the dialog gets a settings folder that goes with it.
    // (Windows keeps native settings in the registry, out of this reach.)
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QWidget* parent = parentView ? static_cast<WindowView*>(parentView)->widget() : nullptr;
    FileOpenDialog dialog(parent);
    // Qt's own dialog behaves the same on every system.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Several existing files, or one, which need not exist.
    dialog.setFileMode(choice.multiple ? QFileDialog::ExistingFiles : QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(initialDir)));
    // Qt separates a filter's patterns with spaces.
    const QString name = fromUtf8(choice.fileName).replace(';', ' ');
    if (name.contains('*') || name.contains('?')) {
        dialog.setPattern(name);
    } else {
        dialog.selectFile(name);
    }
    if (!defaultExt.empty()) {
        dialog.setDefaultSuffix(fromUtf8(defaultExt.substr(defaultExt[0] == '.' ? 1 : 0)));
    }
    // No list of file types: a pattern as the file name filters.
    for (const char* objectName : {"fileTypeCombo", "fileTypeLabel"}) {
        if (auto* widget = dialog.findChild<QWidget*>(objectName)) {
            widget->hide();
        }
    }
    // Centred across the active window's screen, its top a third of the way
    // down the free height.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        dialog.adjustSize();
        const QRect area = screen->availableGeometry();
        dialog.move(area.x() + std::max(0, (area.width() - dialog.width()) / 2),
                    area.y() + std::max(0, (area.height() - dialog.height()) / 3));
    }
    std::vector<std::string> chosen;
    if (dialog.exec() == QDialog::Accepted) {
        for (const QString& file : dialog.selectedFiles()) {
            chosen.push_back(QFile::encodeName(file).toStdString());
        }
    }
    return chosen;
}

} // namespace

Toolkit* qtToolkit() {
    static QtToolkit toolkit;
    return &toolkit;
}
