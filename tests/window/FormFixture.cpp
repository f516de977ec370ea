#include "window/FormFixture.h"

#include "controls/Dialogs.h"

void FormTest::start(std::vector<std::string> args) {
    app.reset();
    Dialogs::startRecording();
    app = std::make_unique<TApplication>(unseen, std::move(args));
    app->Title = "Dortel GPX";
    app->CreateForm(form);
    form->Now = fixedClock;
    greetingLines = form->Memo1.Lines().size();
}

void FormTest::TearDown() {
    app.reset();
    Dialogs::stopRecording();
}

std::vector<std::string> FormTest::runLog() const {
    const auto& lines = form->Memo1.Lines();
    return {lines.begin() + static_cast<long>(greetingLines), lines.end()};
}

std::string FormTest::errorText() const {
    for (const auto& shown : Dialogs::recorded()) {
        if (shown.kind == Dialogs::Shown::Kind::Error) {
            return shown.text;
        }
    }
    return {};
}
