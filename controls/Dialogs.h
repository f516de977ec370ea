#pragma once

#include "controls/Toolkit.h"

#include <functional>
#include <optional>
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

// The options dialog over the main window (see Toolkit::editOptions): the
// values typed when the user pressed OK and check found nothing wrong,
// nothing on Storno.
std::optional<OptionTexts> EditOptions(const OptionTexts& values,
                                       const std::function<std::string(const OptionTexts&)>& check);

// The options stored for the user (see Toolkit::loadOptions), and storing
// them: "" or why it failed.
std::optional<OptionTexts> StoredOptions();
std::string StoreOptions(const OptionTexts& values);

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
