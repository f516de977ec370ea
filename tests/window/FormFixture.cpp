#include "window/FormFixture.h"

#include "controls/Dialogs.h"

void FormFixture::start(std::vector<std::string> args) {
    app.reset();
    Dialogs::startRecording();
    app = std::make_unique<TApplication>(toolkit(), std::move(args));
    app->Title = "Dortel GPX";
    app->CreateForm(form);
    form->Now = fixedClock;
    greetingLines = form->Memo1.Lines().size();
}

void FormFixture::TearDown() {
    app.reset();
    Dialogs::stopRecording();
}

std::vector<std::string> FormFixture::runLog() const {
    const auto& lines = form->Memo1.Lines();
    return {lines.begin() + static_cast<long>(greetingLines), lines.end()};
}

std::string FormFixture::errorText() const {
    for (const auto& shown : Dialogs::recorded()) {
        if (shown.kind == Dialogs::Shown::Kind::Error) {
            return shown.text;
        }
    }
    return {};
}
