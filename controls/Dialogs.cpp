/*
 * Sends message boxes to the application's toolkit, or into a list while recording is on. One
 * optional list serves as both switch and store: engaged means record, empty means show. The
 * option functions ignore it and go straight to the toolkit.
 */
#include "controls/Dialogs.h"

#include "controls/Application.h"
#include "controls/Form.h"

#include <optional>

namespace {

std::optional<std::vector<Dialogs::Shown>>& recording() {
    // A null optional differs from an empty list: the latter means recording is on with no box so
    // far.
    static std::optional<std::vector<Dialogs::Shown>> shown;
    return shown;
}

void show(Dialogs::Shown::Kind kind, const std::string& title, const std::string& text) {
    if (recording()) {
        recording()->push_back({kind, title, text});
        return;
    }
    Application->toolkit().messageBox(kind == Dialogs::Shown::Kind::Error
                                          ? Toolkit::MessageKind::Error
                                          : Toolkit::MessageKind::Plain,
                                      title, text);
}

} // namespace

void Dialogs::ShowMessage(const std::string& title, const std::string& text) {
    show(Shown::Kind::Message, title, text);
}

void Dialogs::ErrorReport(const std::string& title, const std::string& text) {
    show(Shown::Kind::Error, title, text);
}

std::optional<OptionTexts>
Dialogs::EditOptions(const OptionTexts& values,
                     const std::function<std::string(const OptionTexts&)>& check) {
    FormView* parent = Application->mainForm() ? &Application->mainForm()->view() : nullptr;
    return Application->toolkit().editOptions(parent, values, check);
}

std::optional<OptionTexts> Dialogs::StoredOptions() {
    return Application->toolkit().loadOptions();
}

std::string Dialogs::StoreOptions(const OptionTexts& values) {
    return Application->toolkit().saveOptions(values);
}

void Dialogs::startRecording() {
    // Starting again discards the boxes recorded before.
    recording().emplace();
}

void Dialogs::stopRecording() {
    // This drops the list too, so recorded() must be read, or copied, before stopping.
    recording().reset();
}

const std::vector<Dialogs::Shown>& Dialogs::recorded() {
    // Static, so the returned reference stays valid when nothing is being recorded.
    static const std::vector<Shown> none;
    return recording() ? *recording() : none;
}
