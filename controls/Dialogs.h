#pragma once

#include <string>
#include <vector>

// The program's message boxes, shown by the application's toolkit (the
// console toolkit writes them to standard error); in tests they can be
// recorded instead of shown.
namespace Dialogs {

// A modal box without an icon, one OK button (Enter and Esc press it), centred
// on the screen.
void ShowMessage(const std::string& title, const std::string& text);
// The error report: like ShowMessage, with an error icon.
void ErrorReport(const std::string& title, const std::string& text);

struct Shown {
    enum class Kind { Message, Error };
    Kind kind;
    std::string title;
    std::string text;
};
// Tests: boxes are recorded, not shown, until stopRecording().
void startRecording();
void stopRecording();
const std::vector<Shown>& recorded();

} // namespace Dialogs
