#include "window/FormFixture.h"

#include "controls/Dialogs.h"

void FormFixture::start(std::vector<std::string> args) {
    app.reset();
    Dialogs::startRecording();
    // As the program starts: the options taken out of the arguments.
    CommandOptions options = ParseCommandOptions(args);
    app = std::make_unique<TApplication>(toolkit(), options.args);
    app->Title = "Dortel GPX";
    app->CreateForm(form);
    form->Options = std::move(options);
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
