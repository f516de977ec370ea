/*
 * Implements the window toolkit on Qt widgets and hands out one shared toolkit object at the end.
 * The toolkit makes windows, a window makes its controls' widgets as its own children, and each
 * widget is returned inside a view that forwards calls to it. User actions travel the other way,
 * through the callbacks handed over at creation. The application object has to exist before a
 * window or widget is made, and control views must not be used once their window is gone. Display
 * text crosses this border as UTF-8, while file paths cross it as bytes in the file system's
 * encoding.
 */
#include "platform/widgets/Widgets.h"

#include "platform/widgets/FormWindow.h"
#include "platform/widgets/Icons.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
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
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace {

// The length comes from the string, so a zero byte inside the text does not end it; malformed
// UTF-8 turns into replacement characters.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A control's widget; its form's window owns it.
class WidgetView : public ControlView {
public:
    // Destroying a view leaves its widget in the window.
    explicit WidgetView(QWidget* widget) : widget_(widget) {}
    QWidget* widget() const override { return widget_; }
    void setGeometry(int left, int top, int width, int height) override {
        widget_->setGeometry(left, top, width, height);
    }
    // Measures the parent at the moment of the call, so the bar has to be docked again after the
    // window changes size. In a window 400 by 300, a height of 20 gives the rectangle 0, 280, 400,
    // 20.
    void dockBottom(int height) override {
        const QWidget* parent = widget_->parentWidget();
        widget_->setGeometry(0, parent->height() - height, parent->width(), height);
    }
    void setVisible(bool visible) override { widget_->setVisible(visible); }
    void setEnabled(bool enabled) override { widget_->setEnabled(enabled); }
    void setFocus() override { widget_->setFocus(Qt::ActiveWindowFocusReason); }

private:
    QWidget* widget_;
};

// A label sizes itself to its text.
class LabelView : public WidgetView {
public:
    using WidgetView::WidgetView;
    void setGeometry(int left, int top, int, int) override {
        widget()->move(left, top);
        // The hint follows the font in force now, so a label has to be placed again after a change
        // of font, or it keeps the size of its text in the old one.
        widget()->resize(widget()->sizeHint());
    }
};

// Calls step on the Up and Down keys of the field it watches.
class ArrowKeys : public QObject {
public:
    // The field becomes the parent, so the filter is deleted together with it and nobody else has
    // to keep it.
    ArrowKeys(QObject* field, std::function<void(int)> step)
        : QObject(field), step_(std::move(step)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                // Holding the key down sends repeated key presses, so the value keeps stepping.
                step_(key == Qt::Key_Up ? 1 : -1);
                // The key ends here: the field itself does not see Up or Down, while other keys
                // pass through.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> step_;
};

class EditView : public WidgetView {
public:
    // A QLineEdit otherwise stops at 32767 characters.
    explicit EditView(QLineEdit* edit) : WidgetView(edit), edit_(edit) {
        // Any text of any length.
        edit_->setMaxLength(INT_MAX);
    }
    // Focus with the whole text selected, so that typing replaces it.
    void setFocus() override {
        edit_->setFocus(Qt::ActiveWindowFocusReason);
        // A line edit selects its text by itself when focus comes by Tab, but not for the reason
        // given here, so the selection is made explicitly.
        edit_->selectAll();
    }
    std::string text() const override { return edit_->text().toStdString(); }
    // Even the same text resets the field: the selection and undo history go and the caret moves
    // to the end. Callers should therefore set it only when it differs.
    void setText(const std::string& text) override { edit_->setText(fromUtf8(text)); }
    void onArrowKeys(std::function<void(int)> step) override {
        // A second call puts its filter in front of the earlier one and consumes the arrow keys,
        // so the latest step function is the one that runs.
        edit_->installEventFilter(new ArrowKeys(edit_, std::move(step)));
    }

private:
    QLineEdit* edit_;
};

QToolButton* arrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    // Clicking an arrow leaves the focus, and any text selection, in the field the user was
    // editing.
    button->setFocusPolicy(Qt::NoFocus);
    // The buttons' preferred sizes are ignored, so the layout can squeeze both into the control's
    // height and share it evenly.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Held down, it repeats at an even pace.
    button->setAutoRepeat(true);
    // Held for one second, a button clicks at 400, 500 and so on up to 1000 ms, about seven times,
    // and letting go adds one more click.
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(100);
    return button;
}

// The frame is the control's widget: placing, hiding or disabling it acts on both arrows, which
// are its children. Each connection keeps its own copy of step, so the caller's function object
// may go away, but whatever it refers to must outlive the buttons.
QWidget* upDown(QWidget* parent, const std::function<void(int)>& step) {
    auto* frame = new QWidget(parent);
    frame->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QToolButton* up = arrowButton(Qt::UpArrow, frame);
    QToolButton* down = arrowButton(Qt::DownArrow, frame);
    // The names let a button be found through the frame with findChild.
    up->setObjectName("up");
    down->setObjectName("down");
    layout->addWidget(up);
    layout->addWidget(down);
    QObject::connect(up, &QToolButton::clicked, [step] { step(1); });
    QObject::connect(down, &QToolButton::clicked, [step] { step(-1); });
    return frame;
}

class MemoView : public WidgetView {
public:
    explicit MemoView(QPlainTextEdit* memo) : WidgetView(memo), memo_(memo) {
        memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A bar that came and went would change the width left for the text and rewrap the lines.
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab moves on to the next control instead of typing a tab into the log.
        memo_->setTabChangesFocus(true);
    }
    void addLine(const std::string& line, bool first) override {
        // After the last line, whatever the user has typed; the caret follows.
        // Only the very first line goes into the empty document's own line.
        QTextCursor cursor(memo_->document());
        // A separate cursor does the insertion, so the line lands at the end even if the user has
        // put the caret or a selection elsewhere.
        cursor.movePosition(QTextCursor::End);
        // The first line in an empty log needs no new block, so the text starts at the top. If the
        // user has typed something beforehand, or has cleared the log later, a block is added; in
        // the cleared log this leaves an empty line on top.
        if (!first || !memo_->document()->isEmpty()) {
            cursor.insertBlock();
        }
        cursor.insertText(fromUtf8(line));
        // The cursor is a copy, so the visible caret moves only when it is handed back; the
        // scrolling below depends on that.
        memo_->setTextCursor(cursor);
        memo_->ensureCursorVisible();
    }

private:
    QPlainTextEdit* memo_;
};

class ProgressBarView : public WidgetView {
public:
    explicit ProgressBarView(QProgressBar* bar) : WidgetView(bar), bar_(bar) {
        bar_->setTextVisible(false);
    }
    void setRange(int min, int max, int value) override {
        // The range goes first, because a QProgressBar ignores a value outside its current range.
        // Going from 0..100 to 0..500 with the value 200, the other order would drop the 200. A
        // range of 0..0 shows a busy bar.
        bar_->setRange(min, max);
        bar_->setValue(value);
    }

private:
    QProgressBar* bar_;
};

// The status line, in the system's font and button colours.
class StatusBarView : public WidgetView {
public:
    explicit StatusBarView(QLabel* label) : WidgetView(label), label_(label) {
        QFont font = QApplication::font("QStatusBar");
        // Kept when the form sets its own font.
        font.setResolveMask(QFont::AllPropertiesResolved);
        label_->setFont(font);
        // Colours set explicitly on the label win over those inherited from the window, so the
        // status line keeps them when the form changes its own colour.
        QPalette palette = label_->palette();
        const QPalette system = QApplication::palette();
        palette.setColor(QPalette::Window, system.color(QPalette::Button));
        palette.setColor(QPalette::WindowText, system.color(QPalette::ButtonText));
        label_->setPalette(palette);
        // A label does not normally paint its background; without this the window's colour would
        // show through.
        label_->setAutoFillBackground(true);
        label_->setIndent(2);
    }
    void setText(const std::string& text) override { label_->setText(fromUtf8(text)); }

private:
    QLabel* label_;
};

class ButtonView : public WidgetView {
public:
    // The click function moves into the connection and the view keeps no copy. It can be called
    // for as long as the button exists, so what it refers to must live at least that long.
    ButtonView(QPushButton* button, std::function<void()> click)
        : WidgetView(button), button_(button) {
        button_->setAutoDefault(false);
        button_->setDefault(false);
        QObject::connect(button_, &QPushButton::clicked, std::move(click));
    }
    void setGlyph(const std::string& resource, const std::string& disabledResource,
                  int size) override {
        QIcon icon;
        icon.addPixmap(svgPixmap(fromUtf8(resource), size), QIcon::Normal);
        // Without a picture for the disabled state Qt would derive a greyed one from the normal
        // picture.
        icon.addPixmap(svgPixmap(fromUtf8(disabledResource), size), QIcon::Disabled);
        button_->setIcon(icon);
        // Otherwise the style's own icon size applies, and a larger picture would be shrunk to it.
        button_->setIconSize(QSize(size, size));
    }

private:
    QPushButton* button_;
};

// Holds the window by value, so destroying this view closes the window's life and deletes the
// child widgets. Font and size should be set before show(), which centres by the size it finds.
class WindowView : public FormView {
public:
    explicit WindowView(FormEvents events) : window_(std::move(events)) {}
    // The interface asks for a changeable widget from a const method, hence the cast.
    QWidget* widget() const override { return const_cast<FormWindow*>(&window_); }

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
            // Counted with a width of 0, such a label would drive the factor to 0 and narrow the
            // whole window's font to the lower limit.
            if (label.width <= 0) {
                continue;
            }
            // Every caption is measured in the unstretched font, so the factors are comparable and
            // the smallest serves all labels. A caption 100 pixels wide in a label of 80 gives
            // 0.8, one of 95 in 90 gives about 0.95, and the font ends up at 80 percent.
            const int width = QFontMetrics(font).horizontalAdvance(fromUtf8(label.caption));
            if (width > label.width) {
                narrowest = std::min(narrowest, double(label.width) / width);
            }
        }
        if (narrowest < 1.0) {
            // The percentage is cut, not rounded, so 0.857 becomes 85 and errs towards narrower
            // text. At 50 percent the narrowing stops, even for a caption that would need less.
            font.setStretch(std::max(50, int(100 * narrowest)));
        }
        window_.setFont(font);
        // Measured on the font read back from the window, so the result belongs to the font in
        // force, including its stretch.
        return QFontMetrics(window_.font()).height();
    }
    void setTabOrder(ControlView* first, ControlView* second) override {
        // Each call links one pair. A longer chain is built from the front: a to b, then b to c.
        QWidget::setTabOrder(first->widget(), second->widget());
    }
    void show(State state) override {
        // Centred on the primary screen by the window's outer size; the frame
        // is known up front where the system can tell it (not on X11 before
        // the window manager has framed the window).
        window_.winId();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            QSize outer = window_.size();
            // The native window made by winId() provides this handle; without it a window not yet
            // shown has none, and the frame would be left out of the size.
            if (QWindow* handle = window_.windowHandle()) {
                outer = outer.grownBy(handle->frameMargins());
            }
            // On a screen 1920 wide an outer width of 420 gives an offset of 750. A window larger
            // than the screen would get a negative offset; the limit of 0 keeps its top left
            // corner, and so its caption, in view.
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
            // A fixed size sets the minimum and maximum alike, so the maximum has to be lifted
            // before the window can fill the screen.
            window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            window_.showMaximized();
            window_.activateWindow();
            break;
        case State::Minimized:
            // Set before showing, and with no activation afterwards, so a program started
            // minimised does not take the focus from the one in use.
            window_.setAttribute(Qt::WA_ShowWithoutActivating);
            window_.showMinimized();
            break;
        }
    }

    // The window becomes the parent and owner of the widget, as in the other create methods. A
    // widget made before show() appears with the window; one made later stays hidden until it is
    // made visible.
    std::unique_ptr<ControlView> createLabel(const std::string& caption) override {
        return std::make_unique<LabelView>(new QLabel(fromUtf8(caption), &window_));
    }
    std::unique_ptr<ControlView> createEdit() override {
        return std::make_unique<EditView>(new QLineEdit(&window_));
    }
    std::unique_ptr<ControlView> createUpDown(std::function<void(int)> step) override {
        return std::make_unique<WidgetView>(upDown(&window_, step));
    }
    std::unique_ptr<ControlView> createMemo() override {
        return std::make_unique<MemoView>(new QPlainTextEdit(&window_));
    }
    std::unique_ptr<ControlView> createProgressBar() override {
        return std::make_unique<ProgressBarView>(new QProgressBar(&window_));
    }
    std::unique_ptr<ControlView> createStatusBar() override {
        return std::make_unique<StatusBarView>(new QLabel(&window_));
    }
    std::unique_ptr<ControlView> createButton(const std::string& caption,
                                              std::function<void()> click) override {
        return std::make_unique<ButtonView>(new QPushButton(fromUtf8(caption), &window_),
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
        // The field is looked up by the name Qt gives it inside its own dialog. If it is not
        // found, the filter still applies and only the displayed text stays as it was.
        if (auto* name = findChild<QLineEdit*>("fileNameEdit")) {
            name->setText(pattern);
        }
    }

    void accept() override {
        auto* name = findChild<QLineEdit*>("fileNameEdit");
        const QString text = name ? name->text() : QString();
        if (text.contains('*') || text.contains('?')) {
            // Typing *.txt and confirming relists the folder with that filter. Returning without
            // the base accept() keeps the dialog open for the real choice.
            setPattern(text);
            return;
        }
        QFileDialog::accept();
    }
};

// The timeout runs from the event loop, so it comes only while exec(), processEvents() or a modal
// dialog handles events. Destroying the object stops the timer and drops the connection.
class Timer : public TimerView {
public:
    explicit Timer(std::function<void()> timeout) {
        QObject::connect(&timer_, &QTimer::timeout, std::move(timeout));
    }
    // On a running timer a new interval begins a fresh wait, and so does another start(); calling
    // either more often than the interval would keep the timeout from coming.
    void setInterval(int milliseconds) override { timer_.setInterval(milliseconds); }
    void start() override { timer_.start(); }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

class WidgetsToolkit : public Toolkit {
public:
    std::shared_ptr<void> createApplication(int& argc, char** argv) override {
        // Although the type is erased to void, the pointer remembers how to destroy a
        // QApplication, so releasing the last holder shuts it down properly.
        return std::make_shared<QApplication>(argc, argv);
    }
    void processEvents() override { QCoreApplication::processEvents(); }
    void exec() override { QCoreApplication::exec(); }
    void exit(int status) override { QCoreApplication::exit(status); }
    std::unique_ptr<TimerView> createTimer(std::function<void()> timeout) override {
        return std::make_unique<Timer>(std::move(timeout));
    }
    std::string applicationDir() const override {
        // Needs the application object, from which Qt works out the folder. The result is encoded
        // for file calls, not for display.
        return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    }
    void setWindowIcon(const std::string& resource) override {
        QApplication::setWindowIcon(svgIcon(fromUtf8(resource)));
    }
    std::unique_ptr<FormView> createForm(FormEvents events) override {
        return std::make_unique<WindowView>(std::move(events));
    }
    void messageBox(bool error, const std::string& title, const std::string& text) override {
        QMessageBox box(error ? QMessageBox::Critical : QMessageBox::NoIcon,
                        QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        // Escape and the close box count as OK too, so the box can be dismissed either way.
        box.setEscapeButton(QMessageBox::Ok);
        // Blocks the caller but not the program: events are still handled inside, so timers go on
        // firing while the box is open.
        box.exec();
    }
    std::optional<std::string> chooseFile(FormView* parentView, const std::string& initialDir,
                                          const std::string& fileName,
                                          const std::string& defaultExt) override;
};

std::optional<std::string> WidgetsToolkit::chooseFile(FormView* parentView,
                                                      const std::string& initialDir,
                                                      const std::string& fileName,
                                                      const std::string& defaultExt) {
    // Qt's dialog keeps its history in the user's settings; this program
    // keeps none, so the dialog gets a settings folder that goes with it.
    // (Windows keeps native settings in the registry, out of this reach.)
    QTemporaryDir settings;
    // Has to precede the dialog, which reads its history when it is created. The folder is
    // declared before the dialog and so destroyed after it, which means it still exists when the
    // dialog saves its history on the way out.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QWidget* parent = parentView ? parentView->widget() : nullptr;
    FileOpenDialog dialog(parent);
    // Qt's own dialog behaves the same on every system.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // One file, which need not exist.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setSizeGripEnabled(true);
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(initialDir)));
    const QString name = fromUtf8(fileName);
    if (name.contains('*') || name.contains('?')) {
        dialog.setPattern(name);
    } else {
        // A plain name is preselected.
        dialog.selectFile(name);
    }
    if (!defaultExt.empty()) {
        // Qt takes the suffix without its dot, so both ".txt" and "txt" give "txt", and a typed
        // name without an extension gets it added. The check for an empty string comes first
        // because the first character is read here.
        dialog.setDefaultSuffix(fromUtf8(defaultExt.substr(defaultExt[0] == '.' ? 1 : 0)));
    }
    // No list of file types: a pattern as the file name filters.
    for (const char* objectName : {"fileTypeCombo", "fileTypeLabel"}) {
        // These are names from inside Qt's dialog, so a part that is not found is passed over.
        if (auto* widget = dialog.findChild<QWidget*>(objectName)) {
            widget->hide();
        }
    }
    // Centred across the active window's screen, its top a third of the way
    // down the free height.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        // The dialog has not been shown yet; this settles its size, on which the centring relies.
        dialog.adjustSize();
        const QRect area = screen->availableGeometry();
        // With 1080 pixels of free height and a dialog 480 high, the top lies 200 pixels down. A
        // dialog larger than the area starts at its edge.
        dialog.move(area.x() + std::max(0, (area.width() - dialog.width()) / 2),
                    area.y() + std::max(0, (area.height() - dialog.height()) / 3));
    }
    // Runs until a choice or a cancel; wildcards confirmed in between do not end it.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
    }
    return std::nullopt;
}

} // namespace

Toolkit* widgetsToolkit() {
    // Built on the first call and kept until the program ends; every call returns the same object,
    // which the caller must not delete.
    static WidgetsToolkit toolkit;
    return &toolkit;
}
