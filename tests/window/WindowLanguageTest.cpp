// The window and its options dialog in each language the program speaks:
// the texts are the language's, and each fits its place at 96 and at 144
// dots per inch (the design's 8-point font, and 12 points, as large).

#include "window/WindowFixture.h"

#include "runtime/Language.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <cstdlib>

namespace {

// One language's expected texts, the parameter of both tests below. They are compared exactly,
// ampersands included, because Qt's text() returns the mnemonic marks with the text. The vectors
// hold the order on the screen, so moving a control in the dialog means moving its text here.
struct Shown {
    const char* language;
    const char* title;
    const char* size;   // the size field's label
    const char* choose; // the buttons
    const char* options;
    const char* dialogTitle;
    const char* cancel;
    // The dialog's check boxes, top to bottom.
    std::vector<std::string> boxes;
    // Its labels and its fields' texts shown while they are empty, top to
    // bottom and left to right.
    std::vector<std::string> labels;
    // One fewer than the labels: "min" stands after the last field and has none of its own.
    std::vector<std::string> placeholders;
};

// Googletest finds this by argument-dependent lookup, so it stays in the namespace of Shown.
// Without it a failing test would show its parameter as raw bytes.
void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.language;
}

const Shown czech{
    "cs",
    "Dortel GPX souborů",
    "Velikost výsledných souborů",
    "&Vyber GPX soubor",
    "&Možnosti…",
    "Možnosti",
    "Storno",
    {"&Opravit chybné znaky, pro které přístroj soubor odmítne",
     "Spo&jit soubory do jedné sady kusů", "Vynechat &duplicitní body", "Rozdělit stopy po d&nech"},
    {"Nejvýše &položek v souboru:", "Nejvýše bodů ve &stopě:", "Nejvýše bodů v &trase:",
     "&Výstupní složka:", "Časové pás&mo dnů:", "Rozdělit stopy při přestávce de&lší než", "min"},
    {"bez omezení", "bez omezení", "bez omezení", "vedle vstupního souboru", "místní čas",
     "bez omezení"}};
const Shown english{
    "en",
    "Dortel GPX files",
    "Size of the pieces",
    "&Choose GPX file",
    "&Options…",
    "Options",
    "Cancel",
    {"&Fix bad characters for which a receiver refuses the file",
     "&Join the files into one set of pieces", "Leave out &duplicate waypoints",
     "&Cut tracks by day"},
    {"&Items per file at most:", "Points per &track at most:", "Points per &route at most:",
     "&Output folder:", "Time &zone of the days:", "Cut tracks at pauses &longer than", "min"},
    {"no limit", "no limit", "no limit", "beside the input file", "local time", "no limit"}};

// The room a line edit gives its text, as it lays the text out: inside its
// frame and text margins, two pixels on each side.
QSize textRoom(const QLineEdit* field) {
    // QLineEdit fills in such an option itself, but in a protected method, so it is built by hand
    // here.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->contentsRect();
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, field)
                                         : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QRect contents =
        field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    // The 4 is the two pixels on the left and the two on the right: contents 100 wide without text
    // margins leave 96. The height loses its margins alone.
    return {contents.width() - margins.left() - margins.right() - 4,
            contents.height() - margins.top() - margins.bottom()};
}

// What of a dialog does not fit: a label's, button's or check box's text
// larger than the control, a field's empty text larger than its room, a
// control outside the dialog or over another one. One line each.
std::vector<std::string> misfitsOf(QWidget* dialog) {
    std::vector<std::string> misfits;
    std::vector<std::pair<std::string, QRect>> placed;
    // The search goes down through nested widgets too, in no order that the checks below rely on.
    for (QWidget* control : dialog->findChildren<QWidget*>()) {
        QString text;
        QSize needed;
        QSize room = control->size();
        // A widget counts as visible only while its window is shown, so on a dialog not yet shown
        // this would skip everything and report no misfit.
        if (!control->isVisible()) {
            continue;
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            text = label->text();
            needed = label->sizeHint();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            text = button->text();
            // The hint includes the frame or the check mark around the text, so it is compared
            // with the whole control, unlike a field's bare text.
            needed = button->sizeHint();
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            text = field->text().isEmpty() ? field->placeholderText() : field->text();
            const QFontMetrics metrics(field->font());
            needed = {metrics.horizontalAdvance(text), metrics.height()};
            room = textRoom(field);
        } else {
            // Containers and other helper widgets are left out; they would otherwise count as
            // lying over the controls inside them.
            continue;
        }
        const std::string name = text.toStdString();
        // An exact fit passes. A text needing 120x13 in a room of 118x20 is reported as "120x13 in
        // 118x20".
        if (needed.width() > room.width() || needed.height() > room.height()) {
            misfits.push_back(name + ": " + std::to_string(needed.width()) + "x" +
                              std::to_string(needed.height()) + " in " +
                              std::to_string(room.width()) + "x" + std::to_string(room.height()));
        }
        // Mapped to the dialog, since a control's own position is relative to its parent and could
        // not be compared across parents.
        const QRect place(control->mapTo(dialog, QPoint()), control->size());
        if (!dialog->rect().contains(place)) {
            misfits.push_back(name + ": outside the dialog");
        }
        // Each pair is compared once, the later control against the earlier ones. Controls that
        // merely touch do not intersect: one at x 0, 10 wide, leaves x 10 free for the next.
        for (const auto& [other, otherPlace] : placed) {
            if (place.intersects(otherPlace)) {
                misfits.push_back(name + ": over " + other);
            }
        }
        placed.emplace_back(name, place);
    }
    return misfits;
}

class WindowLanguageTest : public WindowTest, public ::testing::WithParamInterface<Shown> {
protected:
    void SetUp() override {
        // Set before the base class prepares the window, so that its texts are taken in this
        // language.
        UseLanguage(GetParam().language);
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        // The language is not part of the fixture and would outlast it, so it goes back to Czech
        // once the window is taken down.
        UseLanguage("cs");
    }
    // Null while no modal dialog is open, which lets it serve as the condition to wait for as
    // well.
    static QDialog* dialog() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

    // Each text ends before the next control begins, and each button's text
    // fits in the button.
    void expectTextsFit() const {
        // Both helpers give positions relative to the parent, so they compare only widgets of one
        // parent. QRect::right() is x + width - 1: a control at 10, 90 wide, ends at 99.
        const auto right = [&](const TControl& c) { return widget(c)->geometry().right(); };
        const auto left = [&](const TControl& c) { return widget(c)->x(); };
        const auto* label = widget<QLabel>(form->Label2);
        // Measures the text itself, which may be wider than its label; the label's own box is
        // checked separately after it.
        EXPECT_LE(label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text()),
                  left(form->Edit1))
            << label->text().toStdString();
        EXPECT_LE(right(form->Label2), left(form->Edit1));
        EXPECT_LE(right(form->Label3), left(form->BitBtn2));
        EXPECT_LE(right(form->BitBtn2), left(form->BitBtn1));
        EXPECT_LE(right(form->BitBtn1), window()->width());
        for (const TControl* button : {&form->BitBtn1, &form->BitBtn2}) {
            const auto* shown = widget<QPushButton>(*button);
            EXPECT_LE(shown->sizeHint().width(), shown->width()) << shown->text().toStdString();
        }
    }
};

TEST_P(WindowLanguageTest, TextsAreTheLanguagesAndFitAt96And144Dpi) {
    const Shown& shown = GetParam();
    // The button's text and place are checked too, so it must be shown whatever its state at the
    // start.
    form->BitBtn1.setVisible(true);
    showAndActivate();
    EXPECT_EQ(window()->windowTitle().toStdString(), shown.title);
    EXPECT_EQ(widget<QLabel>(form->Label2)->text().toStdString(), shown.size);
    EXPECT_EQ(widget<QPushButton>(form->BitBtn1)->text().toStdString(), shown.choose);
    EXPECT_EQ(widget<QPushButton>(form->BitBtn2)->text().toStdString(), shown.options);
    // 12 is to 8 as 144 is to 96, so the larger font stands in for the higher resolution.
    for (int points : {8, 12}) {
        SCOPED_TRACE(std::to_string(points) + " points");
        form->setFont("MS Sans Serif", points);
        // Lets the events that the font change has posted run before any position is read.
        QCoreApplication::processEvents();
        expectTextsFit();
    }
}

// The dialog as it opens, then with its font half as large again, as at 144
// dots per inch against 96: laid out anew, every text still fits.
TEST_P(WindowLanguageTest, OptionsDialogSpeaksTheLanguageAndItsTextsFit) {
    const Shown& shown = GetParam();
    showAndStart("5000");
    std::string title;
    std::vector<std::string> buttons;
    std::vector<std::string> boxes;
    std::vector<std::string> labels;
    std::vector<std::string> placeholders;
    std::vector<std::string> misfits;
    bool inOrder = true;
    // Registered before the click, which does not return until the dialog is closed. The action
    // therefore runs inside the dialog's own loop, gathers what it finds in the variables above
    // and leaves the comparing for afterwards.
    when([] { return dialog() != nullptr; },
         [&] {
             QDialog* open = dialog();
             title = open->windowTitle().toStdString();
             int okTop = 0;
             for (auto* button : open->findChildren<QPushButton*>()) {
                 buttons.push_back(button->text().toStdString());
                 // "OK" is the same in both languages. Were there no such button, okTop would stay
                 // 0 and the last check box could not end above it, so the order check would fail.
                 okTop = button->text() == "OK" ? button->mapTo(open, QPoint()).y() : okTop;
             }
             // Top to bottom, and left to right in a row.
             const auto inReadingOrder = [open](auto found) {
                 std::sort(found.begin(), found.end(), [open](QWidget* a, QWidget* b) {
                     const QPoint at = a->mapTo(open, QPoint());
                     const QPoint bt = b->mapTo(open, QPoint());
                     // Tops that differ by about half a height still count as one row. With a
                     // height of 20 the limit is 11: tops 100 and 110 share a row, 100 and 111 do
                     // not. Rows must lie further apart than that for the sort to have a
                     // consistent order.
                     const bool sameRow = std::abs(at.y() - bt.y()) < a->height() / 2 + 1;
                     return sameRow ? at.x() < bt.x() : at.y() < bt.y();
                 });
                 return found;
             };
             for (auto* label : inReadingOrder(open->findChildren<QLabel*>())) {
                 labels.push_back(label->text().toStdString());
             }
             for (auto* field : inReadingOrder(open->findChildren<QLineEdit*>())) {
                 placeholders.push_back(field->placeholderText().toStdString());
             }
             // One under another, left-aligned, above OK and Storno.
             const auto found = inReadingOrder(open->findChildren<QCheckBox*>());
             for (qsizetype k = 0; k < found.size(); ++k) {
                 boxes.push_back(found[k]->text().toStdString());
                 // Each box must end above the next one's top, and the last above OK. A box's
                 // place is relative to its parent and okTop to the dialog, so this counts on the
                 // boxes being the dialog's direct children.
                 inOrder = inOrder && found[k]->x() == found[0]->x() &&
                           found[k]->geometry().bottom() <
                               (k + 1 < found.size() ? found[k + 1]->y() : okTop);
             }
             // Kept outside the loop so that each scale applies to the first size: 8 points become
             // 8 and then 12. The font must have its size in points, not in pixels.
             const QFont designed = open->font();
             for (const double scale : {1.0, 1.5}) {
                 QFont font = designed;
                 font.setPointSizeF(designed.pointSizeF() * scale);
                 open->setFont(font);
                 QCoreApplication::processEvents();
                 // The events before this deliver the new font, from which the size hints follow;
                 // activate() then lays the dialog out at once, and the events after it bring the
                 // controls to their new places.
                 open->layout()->activate();
                 QCoreApplication::processEvents();
                 for (const std::string& misfit : misfitsOf(open)) {
                     misfits.push_back((scale > 1 ? "144 dpi: " : "96 dpi: ") + misfit);
                 }
             }
             // Without this the dialog would stay open and the click below would never return.
             open->reject();
         });
    form->BitBtn2.Click();
    EXPECT_EQ(title, shown.dialogTitle);
    // Only looked up, as the buttons were gathered without sorting.
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), shown.cancel), buttons.end());
    EXPECT_EQ(boxes, shown.boxes);
    EXPECT_EQ(labels, shown.labels);
    EXPECT_EQ(placeholders, shown.placeholders);
    // Compared with an empty list rather than counted, so that a failure prints every misfit.
    EXPECT_EQ(misfits, std::vector<std::string>{});
    EXPECT_TRUE(inOrder) << "the check boxes are not one under another above the buttons";
}

// The language becomes part of the test's name, where googletest takes only letters, digits and
// underscores, and each name once; a code with a hyphen would be refused.
INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguageTest, ::testing::Values(czech, english),
                         [](const auto& info) { return std::string(info.param.language); });

} // namespace
