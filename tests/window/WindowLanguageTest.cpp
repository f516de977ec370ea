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
#include <QLineEdit>
#include <QPushButton>

namespace {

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
};

void PrintTo(const Shown& shown, std::ostream* out) {
    *out << shown.language;
}

const Shown czech{"cs",
                  "Dortel GPX souborů",
                  "Velikost výsledných souborů",
                  "&Vyber GPX soubor",
                  "&Možnosti…",
                  "Možnosti",
                  "Storno",
                  {"&Opravit chybné znaky, pro které přístroj soubor odmítne",
                   "Spo&jit soubory do jedné sady kusů", "Vynechat &duplicitní body"}};
const Shown english{"en",
                    "Dortel GPX files",
                    "Size of the pieces",
                    "&Choose GPX file",
                    "&Options…",
                    "Options",
                    "Cancel",
                    {"&Fix bad characters for which a receiver refuses the file",
                     "&Join the files into one set of pieces", "Leave out &duplicate waypoints"}};

class WindowLanguageTest : public WindowTest, public ::testing::WithParamInterface<Shown> {
protected:
    void SetUp() override {
        UseLanguage(GetParam().language);
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        UseLanguage("cs");
    }
    static QDialog* dialog() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }

    // Each text ends before the next control begins, and each button's text
    // fits in the button.
    void expectTextsFit() const {
        const auto right = [&](const TControl& c) { return widget(c)->geometry().right(); };
        const auto left = [&](const TControl& c) { return widget(c)->x(); };
        const auto* label = widget<QLabel>(form->Label2);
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
    form->BitBtn1.setVisible(true);
    showAndActivate();
    EXPECT_EQ(window()->windowTitle().toStdString(), shown.title);
    EXPECT_EQ(widget<QLabel>(form->Label2)->text().toStdString(), shown.size);
    EXPECT_EQ(widget<QPushButton>(form->BitBtn1)->text().toStdString(), shown.choose);
    EXPECT_EQ(widget<QPushButton>(form->BitBtn2)->text().toStdString(), shown.options);
    for (int points : {8, 12}) {
        SCOPED_TRACE(std::to_string(points) + " points");
        form->setFont("MS Sans Serif", points);
        QCoreApplication::processEvents();
        expectTextsFit();
    }
}

TEST_P(WindowLanguageTest, OptionsDialogSpeaksTheLanguage) {
    const Shown& shown = GetParam();
    showAndStart("5000");
    std::string title;
    std::vector<std::string> buttons;
    std::vector<std::string> boxes;
    bool fits = true;
    bool inOrder = true;
    when([] { return dialog() != nullptr; },
         [&] {
             title = dialog()->windowTitle().toStdString();
             int okTop = 0;
             for (auto* button : dialog()->findChildren<QPushButton*>()) {
                 buttons.push_back(button->text().toStdString());
                 okTop = button->text() == "OK" ? button->mapTo(dialog(), QPoint()).y() : okTop;
             }
             for (auto* label : dialog()->findChildren<QLabel*>()) {
                 fits = fits && label->sizeHint().width() <= label->width();
             }
             // One under another, left-aligned, above OK and Storno.
             auto found = dialog()->findChildren<QCheckBox*>();
             std::sort(found.begin(), found.end(),
                       [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
             for (qsizetype k = 0; k < found.size(); ++k) {
                 boxes.push_back(found[k]->text().toStdString());
                 fits = fits && found[k]->sizeHint().width() <= found[k]->width();
                 inOrder = inOrder && found[k]->x() == found[0]->x() &&
                           found[k]->geometry().bottom() <
                               (k + 1 < found.size() ? found[k + 1]->y() : okTop);
             }
             dialog()->reject();
         });
    form->BitBtn2.Click();
    EXPECT_EQ(title, shown.dialogTitle);
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), shown.cancel), buttons.end());
    EXPECT_EQ(boxes, shown.boxes);
    EXPECT_TRUE(fits) << "a label or a check box of the dialog is cut short";
    EXPECT_TRUE(inOrder) << "the check boxes are not one under another above the buttons";
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguageTest, ::testing::Values(czech, english),
                         [](const auto& info) { return std::string(info.param.language); });

} // namespace
