/*
 * Passes what a running split reports straight on to the form's controls, synchronously, so the
 * calls take effect in the order the engine makes them.
 */
#include "split/FormReport.h"

#include "controls/Application.h"
#include "window/Unit1.h"

namespace {
TProgressBar& barOf(TForm1& form, SplitReport::Bar bar) {
    return bar == SplitReport::Bar::File ? form.ProgressBar1 : form.ProgressBar2;
}
} // namespace

void FormReport::log(const std::string& line) {
    form_.Memo1.Add(line);
}

void FormReport::setBarMax(Bar bar, int64_t max) {
    barOf(form_, bar).setMax(max);
}

void FormReport::setBarPosition(Bar bar, int64_t position) {
    barOf(form_, bar).setPosition(position);
}

void FormReport::setStatus(const std::string& text) {
    form_.StatusBar1.setSimpleText(text);
}

// Handles queued window events in mid-split, so their handlers can run before this returns.
void FormReport::pump() {
    Application->ProcessMessages();
}

void FormReport::pieceMade(const std::string&) {
    form_.pieceMade();
}
