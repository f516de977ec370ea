/*
 * Checks the form as Qt shows it: sizes and places, colours, focus order, what the first
 * activation does, and where log lines go. Expected bounds are written in unscaled units, and
 * scaledBy() turns them into pixels by the line height of the font in use, so they hold whichever
 * font stands in. Tests of the focus or the start timer show and activate the window first, since
 * both follow from activation. The last test repeats the scaling on a small form with a taller
 * font.
 */
#include "window/WindowFixture.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

const QColor moneyGreen(192, 220, 192);

// Bounds are in the form's own units, which Left(), Top(), Width() and Height() report unscaled.
// Only the widget's geometry is in scaled pixels.
struct Placement {
    const char* name;
    bool label; // sizes itself to its text
    int left, top, width, height;
};

// The window's make-up at 96 dots per inch with a 13-pixel line.
const Placement placements[] = {
    {"Label2", true, 200, 9, 134, 13},        {"Edit1", false, 344, 4, 65, 21},
    {"UpDown1", false, 409, 4, 17, 21},       {"Label3", true, 439, 9, 12, 13},
    {"BitBtn1", false, 541, 4, 147, 25},      {"Memo1", false, 0, 31, 691, 137},
    {"ProgressBar1", false, 0, 171, 691, 17}, {"ProgressBar2", false, 0, 190, 692, 17},
    {"StatusBar1", false, 0, 208, 692, 19},
};

// A new row in the table needs a branch here: a name that matches none of them gets StatusBar1.
TControl& controlNamed(TForm1& form, const std::string& name) {
    if (name == "Label2")
        return form.Label2;
    if (name == "Edit1")
        return form.Edit1;
    if (name == "UpDown1")
        return form.UpDown1;
    if (name == "Label3")
        return form.Label3;
    if (name == "BitBtn1")
        return form.BitBtn1;
    if (name == "Memo1")
        return form.Memo1;
    if (name == "ProgressBar1")
        return form.ProgressBar1;
    if (name == "ProgressBar2")
        return form.ProgressBar2;
    return form.StatusBar1;
}

// Rounds to the nearest pixel, as 6 is half of 13 rounded down. With a 16-pixel line, 21 becomes
// (336 + 6) / 13 = 26, where plain division would give 25. With a 13-pixel line each length stays
// as it is.
int scaledBy(int length, int lineHeight) {
    return (length * lineHeight + 6) / 13;
}

} // namespace

TEST_F(WindowTest, WindowIsAFixedDialogScaledByItsFontsLineHeight) {
    const int line = QFontMetrics(window()->font()).height();
    EXPECT_EQ(window()->windowTitle().toStdString(), "Dortel GPX souborů");
    EXPECT_EQ(window()->size(), QSize(scaledBy(692, line), scaledBy(227, line)));
    EXPECT_EQ(window()->minimumSize(), window()->maximumSize()) << "the frame is fixed";
    const Qt::WindowFlags flags = window()->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    // Nobody has "MS Sans Serif": a sans serif stands in at 8 points.
    EXPECT_EQ(window()->font().pointSize(), 8);
    EXPECT_GT(line, 0);
}

TEST_F(WindowTest, ControlsSitWhereTheTableSaysScaledAndTheirTextsFit) {
    // The button starts hidden, so it is shown here to be measured like the others.
    form->BitBtn1.setVisible(true);
    showAndActivate();
    const int line = QFontMetrics(window()->font()).height();
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        TControl& control = controlNamed(*form, p.name);
        EXPECT_EQ(control.Left(), p.left);
        EXPECT_EQ(control.Top(), p.top);
        EXPECT_EQ(control.Width(), p.width);
        EXPECT_EQ(control.Height(), p.height);
        const QRect shown = widget(control)->geometry();
        EXPECT_EQ(shown.topLeft(), QPoint(scaledBy(p.left, line), scaledBy(p.top, line)));
        if (p.label) {
            // Labels size themselves to their text.
            auto* label = static_cast<QLabel*>(widget(control));
            // Only a lower bound: the text's width depends on the font that stands in, so it need
            // not match the table's width scaled by the line height.
            EXPECT_GE(shown.width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
            EXPECT_GE(shown.height(), QFontMetrics(label->font()).height());
        } else {
            EXPECT_EQ(shown.size(), QSize(scaledBy(p.width, line), scaledBy(p.height, line)));
        }
    }
    // What the scaling is for: the texts fit in their places.
    EXPECT_LE(widget(form->Label2)->geometry().right(), widget(form->Edit1)->x());
    EXPECT_LE(widget(form->Label3)->geometry().right(), widget(form->BitBtn1)->x());
    EXPECT_LE(widget(form->BitBtn1)->sizeHint().width(), widget(form->BitBtn1)->width());
    const auto* edit = widget<QLineEdit>(form->Edit1);
    EXPECT_GE(edit->height(), edit->fontMetrics().height() + 4);
    // 10000 is the up-down control's maximum, the longest number it can set.
    EXPECT_LE(edit->fontMetrics().horizontalAdvance("10000"), edit->width());
}

TEST_F(WindowTest, ControlsStartWithTheirDefaults) {
    auto* edit = widget<QLineEdit>(form->Edit1);
    EXPECT_EQ(edit->text(), "5000");
    EXPECT_EQ(form->UpDown1.Min(), 100);
    EXPECT_EQ(form->UpDown1.Max(), 10000);
    EXPECT_EQ(form->UpDown1.Increment(), 100);
    EXPECT_EQ(form->UpDown1.Position(), 5000);

    EXPECT_FALSE(form->BitBtn1.Visible());
    auto* button = widget<QPushButton>(form->BitBtn1);
    EXPECT_EQ(button->text(), "&Vyber GPX soubor");
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
    EXPECT_EQ(button->iconSize(), QSize(18, 18));
    const QImage normal = button->icon().pixmap(18, QIcon::Normal).toImage();
    const QImage disabled = button->icon().pixmap(18, QIcon::Disabled).toImage();
    ASSERT_FALSE(normal.isNull());
    ASSERT_FALSE(disabled.isNull());
    // Each comparison adds 0 or 1, so these count pixels. Alpha above 200 leaves out see-through
    // edges. A pixel of (0, 128, 0) counts as green, while (100, 128, 100) does not, since 128 is
    // less than twice 100. Grey needs three equal channels below 160, which leaves out white.
    int green = 0;
    int greenWhenDisabled = 0;
    int grey = 0;
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            const QColor a = normal.pixelColor(x, y);
            const QColor b = disabled.pixelColor(x, y);
            green += a.alpha() > 200 && a.green() > 2 * a.red() && a.green() > 2 * a.blue();
            greenWhenDisabled += b.alpha() > 200 && b.green() > 2 * b.red();
            grey +=
                b.alpha() > 200 && b.red() == b.green() && b.green() == b.blue() && b.red() < 160;
        }
    }
    EXPECT_GT(green, 20) << "a green figure";
    EXPECT_EQ(greenWhenDisabled, 0);
    EXPECT_GT(grey, 20) << "a grey outline";

    auto* memo = widget<QPlainTextEdit>(form->Memo1);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_TRUE(memo->tabChangesFocus());

    for (TProgressBar* bar : {&form->ProgressBar1, &form->ProgressBar2}) {
        auto* shown = widget<QProgressBar>(*bar);
        EXPECT_EQ(shown->minimum(), 0);
        EXPECT_EQ(shown->maximum(), 100);
        EXPECT_EQ(shown->value(), 0);
        EXPECT_EQ(shown->focusPolicy(), Qt::NoFocus);
    }
    auto* status = widget<QLabel>(form->StatusBar1);
    EXPECT_TRUE(status->text().startsWith("|  ver : 0.001   |   "));
    // The status line keeps Qt's own font for status bars and not the form's.
    EXPECT_EQ(status->font(), QApplication::font("QStatusBar"));
    // The timer stays off until the window is first activated.
    EXPECT_FALSE(form->Timer1.Enabled());
    EXPECT_EQ(form->Timer1.Interval(), 1100);
}

// The background is money green whatever the style; the labels show it, the
// field and the log have the system's window colour, the status line the
// button face.
TEST_F(WindowTest, ColoursHoldInEveryStyle) {
    // The style belongs to the whole process, so it is put back at the end for the tests that
    // follow. It is kept by name because setStyle() takes over the style objects and the old one
    // may be gone by then. The loop uses EXPECT only: an ASSERT would leave the test before the
    // style is restored.
    const QString original = QApplication::style()->name();
    for (const QString& name : QStyleFactory::keys()) {
        SCOPED_TRACE(name.toStdString());
        QApplication::setStyle(QStyleFactory::create(name));
        // A new form, so that its widgets are made under the style just set.
        start({});
        // grab() draws the window into an image without its being shown.
        const QImage shot = window()->grab().toImage();
        // Both points lie left of Label2, which starts at 200, so they show the bare background.
        EXPECT_EQ(shot.pixelColor(px(100), px(15)), moneyGreen);
        EXPECT_EQ(shot.pixelColor(px(170), px(15)), moneyGreen);
        const QRect label = widget(form->Label2)->geometry();
        // The label's corner has the form's green only if the label paints no background of its
        // own.
        EXPECT_EQ(shot.pixelColor(label.topLeft()), moneyGreen);
        const QPalette system = QApplication::palette();
        EXPECT_EQ(widget(form->Edit1)->palette().color(QPalette::Base),
                  system.color(QPalette::Base));
        EXPECT_EQ(widget(form->Memo1)->palette().color(QPalette::Base),
                  system.color(QPalette::Base));
        const QRect status = widget(form->StatusBar1)->geometry();
        EXPECT_EQ(shot.pixelColor(status.right() - 2, status.center().y()),
                  system.color(QPalette::Button));
    }
    QApplication::setStyle(QStyleFactory::create(original));
}

TEST_F(WindowTest, ApplicationIconIsGpxOnAYellowWedgeOverRed) {
    const QImage icon = QApplication::windowIcon().pixmap(32).toImage();
    ASSERT_FALSE(icon.isNull());
    // QIcon may return a smaller pixmap than asked for but does not enlarge one. The pixel
    // positions below, up to 31, rely on this size.
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // Wide limits, so that shades pass, but the groups stay apart: red needs green below 80 and
    // yellow needs it above 180.
    const auto isRed = [](QColor c) { return c.red() > 150 && c.green() < 80 && c.blue() < 80; };
    const auto isYellow = [](QColor c) {
        return c.red() > 200 && c.green() > 180 && c.blue() < 80;
    };
    const auto isBlue = [](QColor c) { return c.blue() > 150 && c.red() < 80; };
    EXPECT_TRUE(isRed(icon.pixelColor(1, 2)));
    EXPECT_TRUE(isRed(icon.pixelColor(2, 29)));
    EXPECT_TRUE(isYellow(icon.pixelColor(3, 16))) << "the wedge's point at the left edge";
    EXPECT_TRUE(isYellow(icon.pixelColor(30, 27))) << "the wedge is widest at the right";
    int blue = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            blue += isBlue(icon.pixelColor(x, y));
        }
    }
    EXPECT_GT(blue, 40) << "the letters";
}

TEST_F(WindowTest, TabGoesFromTheFieldToTheButtonsToTheLog) {
    // Tab passes over hidden widgets, so the button has to be visible to be a stop.
    form->BitBtn1.setVisible(true);
    showAndActivate();
    QWidget* order[] = {widget(form->Edit1), widget(form->BitBtn1), widget(form->BitBtn2),
                        widget(form->Memo1), widget(form->Edit1)};
    // The up-down control, the labels and the progress bars are no tab stops.
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        // The focus is read before each Tab, so the first round also checks that the field has it
        // once the window is active.
        ASSERT_EQ(QApplication::focusWidget(), order[i]) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (QWidget* w : widget(form->UpDown1)->findChildren<QWidget*>()) {
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(WindowTest, FirstActivationSelectsTheSizeSoTypingReplacesIt) {
    showAndActivate();
    auto* edit = widget<QLineEdit>(form->Edit1);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), "5000");
    // The keys replace the selection; without one they would be added to the 5000 already there.
    QTest::keyClicks(edit, "1000");
    EXPECT_EQ(form->Edit1.Text(), "1000");
    EXPECT_TRUE(form->Timer1.Enabled()) << "activation arms the start timer";
}

TEST_F(WindowTest, ComingBackToTheWindowDoesNotArmTheTimerAgain) {
    showAndActivate();
    // Turned off by hand, so that a second arming would show.
    form->Timer1.setEnabled(false);
    QWidget other;
    other.show();
    other.activateWindow();
    // The other window must really have become active, or activating the form again would change
    // nothing and prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    EXPECT_FALSE(form->Timer1.Enabled());
}

TEST_F(WindowTest, StartedMinimisedNothingHappensUntilRestored) {
    form->setWindowState(TForm::WindowState::Minimized);
    form->Show();
    // There is no event to wait for when nothing should happen, so the window just gets 50 ms to
    // do something wrong.
    QTest::qWait(50);
    EXPECT_TRUE(window()->isMinimized());
    EXPECT_FALSE(form->Timer1.Enabled());
    window()->showNormal();
    window()->activateWindow();
    // This is the first real activation, and it arms the timer as it does for a window opened
    // normally.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
    EXPECT_TRUE(form->Timer1.Enabled());
    EXPECT_EQ(window()->size(), QSize(px(692), px(227)));
}

TEST_F(WindowTest, MaximisedOnlyTheStatusLineFollowsTheBottomEdge) {
    form->setWindowState(TForm::WindowState::Maximized);
    showAndActivate();
    // The window system may resize the window some time after it is shown, so the geometry is read
    // only once it is wider than the normal 692 units.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window()->width() > px(692); }));
    const QRect status = widget(form->StatusBar1)->geometry();
    // Only the status line is measured from the window's current size; the log and the field keep
    // their places from the table.
    EXPECT_EQ(status, QRect(0, window()->height() - px(19), window()->width(), px(19)));
    EXPECT_EQ(widget(form->Memo1)->geometry(), QRect(0, px(31), px(691), px(137)));
    EXPECT_EQ(widget(form->Edit1)->geometry(), QRect(px(344), px(4), px(65), px(21)));
}

TEST_F(WindowTest, FirstShownCentredOnThePrimaryScreen) {
    showAndActivate();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect outer = window()->frameGeometry();
    // The frame counts in the centring, and so does the whole screen, not just the part left free
    // by panels. A window larger than the screen starts at its edge: 800 - 900 halves to -50,
    // which max() raises to 0.
    EXPECT_EQ(outer.x(), std::max(0, (screen.width() - outer.width()) / 2));
    EXPECT_EQ(outer.y(), std::max(0, (screen.height() - outer.height()) / 2));
}

TEST_F(WindowTest, LogLinesGoAfterTheLastLineWhateverTheUserTyped) {
    showAndActivate();
    auto* memo = widget<QPlainTextEdit>(form->Memo1);
    // Lines show when the window next handles its events.
    QCoreApplication::processEvents();
    // The greeting as logged, its leading empty line included.
    EXPECT_EQ(memo->toPlainText().split('\n').size(), int(form->Memo1.Lines().size()));
    // The cursor goes to the start of the text, so a log line inserted at the user's cursor would
    // land there and not at the end.
    QTextCursor cursor(memo->document());
    cursor.movePosition(QTextCursor::Start);
    memo->setTextCursor(cursor);
    QTest::keyClicks(memo, "typed");
    form->Memo1.Add("next line");
    form->Memo1.Add("and the one after");
    QCoreApplication::processEvents();
    const QStringList lines = memo->toPlainText().split('\n');
    // The greeting's first line is empty, so the typed word stands alone on it.
    EXPECT_EQ(lines.first(), "typed");
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"next line", "and the one after"}));
    // characterCount() includes the closing paragraph separator, so the last cursor position is
    // one less: a document of "ab" counts 3 and ends at position 2.
    EXPECT_EQ(memo->textCursor().position(), memo->document()->characterCount() - 1);
}

namespace {

// A form laid out at a 13-pixel line, given a font with a taller line.
class LargeFontForm : public TForm {
public:
    LargeFontForm() : TForm("LargeFontForm") {
        setClientSize(692, 227);
        Field.setBounds(344, 4, 65, 21);
        Status.setBounds(0, 208, 692, 19);
        Status.setAlign(TControl::Align::Bottom);
        // Set after the bounds, which are therefore given for a 13-pixel line and have to be
        // scaled afterwards.
        setFont("MS Sans Serif", 14);
    }
    // Members are initialised before the constructor's body runs, so it can place them although
    // they are declared below it.
    TEdit Field{this, "Field"};
    TStatusBar Status{this, "Status"};
};

} // namespace

TEST_F(WindowTest, LargerFontScalesTheWindowAndEveryControlByItsLineHeight) {
    LargeFontForm large;
    const int line = QFontMetrics(windowOf(large)->font()).height();
    // At 13 pixels scaledBy() returns its argument, and a form that never scales would pass. At 26
    // pixels the field's width of 65 has to become 130.
    ASSERT_GT(line, 13);
    EXPECT_EQ(windowOf(large)->size(), QSize(scaledBy(692, line), scaledBy(227, line)));
    EXPECT_EQ(
        widgetOf(large, large.Field)->geometry(),
        QRect(scaledBy(344, line), scaledBy(4, line), scaledBy(65, line), scaledBy(21, line)));
    // Docked along the bottom edge across the whole width.
    const int status = scaledBy(19, line);
    EXPECT_EQ(widgetOf(large, large.Status)->geometry(),
              QRect(0, windowOf(large)->height() - status, windowOf(large)->width(), status));
}
