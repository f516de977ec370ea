/*
 * Starts the program's application and form afresh for each test and reads the outcome back from
 * the log, the recorded boxes and the pieces on disk. start() fixes the clock and notes how long
 * the greeting is. runLog() counts from that mark, so it holds for the newest start() only.
 */
#include "window/FormFixture.h"

#include "controls/Dialogs.h"

#include <regex>

void FormFixture::start(std::vector<std::string> args) {
    app.reset();
    Dialogs::startRecording();
    // As the program starts: the options taken out of the arguments.
    CommandOptions options = ParseCommandOptions(args);
    app = std::make_unique<TApplication>(toolkit(), options.args);
    app->Title = "Dortel GPX";
    app->CreateForm(form);
    // options.args has been handed to the application by now, so the options can be moved.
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

OptionTexts trackTimes(bool days, const std::string& zone, const std::string& gap) {
    OptionTexts options;
    options.trackDays = days;
    options.timeZone = zone;
    options.trackGap = gap;
    return options;
}

std::string trackParts(const std::string& file) {
    std::vector<std::string> pieces = listPieces(file);
    if (pieces.empty()) {
        pieces.push_back(readFile(file));
    }
    std::string parts;
    // Only whole-number coordinates match. The group stays unmatched at a trk element, which is
    // how the loop tells a track from a point.
    const std::regex mark("<trk>|<trkpt lat=\"[0-9]+\" lon=\"([0-9]+)\"");
    for (const std::string& piece : pieces) {
        for (std::sregex_iterator at(piece.begin(), piece.end(), mark), end; at != end; ++at) {
            if (!(*at)[1].matched) {
                parts += '|';
                continue;
            }
            if (!parts.empty() && parts.back() != '|') {
                parts += ' ';
            }
            parts.append((*at)[1].first, (*at)[1].second);
        }
    }
    return parts;
}
