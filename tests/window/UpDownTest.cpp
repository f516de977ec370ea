/*
 * Sends mouse clicks and key presses to the Qt widgets of the size field and its arrows, and
 * checks that the field's text moves by 100 between 100 and 10000. Each table row starts from its
 * own text, and the result is read both from the widget and from the form's control, which must
 * agree. A last test puts text into the field that is no valid size at all.
 */
#include "window/WindowFixture.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

enum class Press { UpArrow, DownArrow, UpKey, DownKey };

struct StepCase {
    const char* text; // in the field before
    Press press;
    int times;
    const char* expected;
};

// GoogleTest prints a failing parameter with this operator. The press appears as its number in the
// enum, so the first row reads "5000" x1 press 0.
std::ostream& operator<<(std::ostream& out, const StepCase& c) {
    return out << '"' << c.text << "\" x" << c.times << " press " << static_cast<int>(c.press);
}

class UpDownTest : public WindowTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(UpDownTest, StepsByAHundredWithinItsRangeWithoutWrapping) {
    const StepCase& c = GetParam();
    // Without an active window focusWidget() would return null and the focus check at the end
    // would fail.
    showAndActivate();
    auto* edit = widget<QLineEdit>(form->Edit1);
    edit->setText(c.text);
    auto* up = widget(form->UpDown1)->findChild<QToolButton*>("up");
    auto* down = widget(form->UpDown1)->findChild<QToolButton*>("down");
    ASSERT_TRUE(up && down);
    for (int i = 0; i < c.times; ++i) {
        switch (c.press) {
        case Press::UpArrow:
            QTest::mouseClick(up, Qt::LeftButton);
            break;
        case Press::DownArrow:
            QTest::mouseClick(down, Qt::LeftButton);
            break;
        case Press::UpKey:
            // The key goes to the text field, not to the arrows, so the field has to pass the step
            // on.
            QTest::keyClick(edit, Qt::Key_Up);
            break;
        case Press::DownKey:
            QTest::keyClick(edit, Qt::Key_Down);
            break;
        }
    }
    EXPECT_EQ(edit->text().toStdString(), c.expected);
    EXPECT_EQ(form->Edit1.Text(), c.expected);
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the arrows take no focus";
}

INSTANTIATE_TEST_SUITE_P(
    Steps, UpDownTest,
    ::testing::Values(StepCase{"5000", Press::UpArrow, 1, "5100"},
                      StepCase{"5000", Press::DownArrow, 3, "4700"},
                      StepCase{"9900", Press::UpArrow, 3, "10000"},  // stops at the top
                      StepCase{"10000", Press::UpArrow, 1, "10000"}, // no wrap to 100
                      StepCase{"100", Press::DownArrow, 1, "100"},   // no wrap to 10000
                      StepCase{"200", Press::DownKey, 5, "100"},
                      StepCase{"9950", Press::UpKey, 1, "10000"}, // clamped, no separator
                      StepCase{"5000", Press::UpKey, 2, "5200"},
                      StepCase{"50", Press::UpArrow, 1, "150"},       // from the typed value
                      StepCase{"abc", Press::DownArrow, 1, "4900"})); // from its own position

TEST_F(WindowTest, FieldAcceptsAnyTextOfAnyLength) {
    auto* edit = widget<QLineEdit>(form->Edit1);
    const QString long_(100000, QChar('7'));
    edit->clear();
    // insert() obeys the field's length limit and validator as typing does. A QLineEdit holds
    // 32767 characters by default, so the full 100000 arrive only if that limit was raised.
    edit->insert(long_);
    EXPECT_EQ(form->Edit1.Text().size(), 100000u);
    edit->setText("12 345 kb");
    EXPECT_EQ(form->Edit1.Text(), "12 345 kb");
}

} // namespace
