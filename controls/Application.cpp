/*
 * Runs the program around one main form: it keeps the arguments, enters the toolkit's event loop,
 * and passes handlers through call(), which counts their nesting and turns an escaping exception
 * into an error report. Terminate() sets a flag, and the loop is told to exit only when no handler
 * is running.
 */
#include "controls/Application.h"

#include "controls/Dialogs.h"
#include "controls/Form.h"
#include "runtime/Language.h"

TApplication* Application = nullptr;

TApplication::TApplication(Toolkit& toolkit, std::vector<std::string> args) : toolkit_(toolkit) {
    // An empty argument cannot be given: the next one takes its place.
    for (auto& arg : args) {
        if (!arg.empty()) {
            args_.push_back(std::move(arg));
        }
    }
    Application = this;
    // The task bar shows the application's icon.
    toolkit_.setWindowIcon(":/icons/dortelgpx.svg");
}

TApplication::~TApplication() {
    mainForm_.reset();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::adoptMainForm(std::unique_ptr<TForm> form) {
    mainForm_ = std::move(form);
    // The form is already owned here, so FormCreate can reach it through mainForm() and an error
    // in it is reported normally.
    TForm* created = mainForm_.get();
    call([created] { created->FormCreate(); });
}

int TApplication::Run() {
    if (!mainForm_) {
        return ExitCode;
    }
    mainForm_->Show();
    // A handler may have terminated before the loop began. ConsoleToolkit::exec() clears an
    // earlier exit(), so the flag must be tested here.
    if (!terminated_) {
        toolkit_.exec();
    }
    return ExitCode;
}

void TApplication::Terminate() {
    terminated_ = true;
    if (handlerDepth_ == 0) {
        quitLoop();
    }
}

void TApplication::quitLoop() {
    toolkit_.exit(ExitCode);
}

void TApplication::setPumpInterval(std::chrono::milliseconds interval) {
    pumpInterval_ = interval;
}

void TApplication::ProcessMessages() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < pumpInterval_) {
        return;
    }
    // Set before the events are handled, so a handler that pumps again within the interval returns
    // at once.
    lastPump_ = now;
    if (mainForm_) {
        mainForm_->syncViews();
    }
    toolkit_.processEvents();
    if (pumpWatch_) {
        pumpWatch_(now, std::chrono::steady_clock::now() - now);
    }
}

void TApplication::call(const std::function<void()>& handler) {
    ++handlerDepth_;
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error(_("Neznámá chyba")));
    }
    --handlerDepth_;
    // Only the outermost handler quits: Terminate() at depth 2 waits until the count is back to 0.
    if (handlerDepth_ == 0 && terminated_) {
        quitLoop();
    }
}

void TApplication::ShowException(const std::exception& error) {
    if (mainForm_) {
        mainForm_->syncViews();
    }
    Dialogs::ErrorReport(Title, error.what());
    if (!showsWindows()) {
        // Nobody is there to close a window: a failed command-line run ends here.
        ExitCode = 1;
        Terminate();
    }
}

std::string TApplication::ParamStr(int index) const {
    if (index < 1 || index > ParamCount()) {
        return {};
    }
    return args_[static_cast<size_t>(index - 1)];
}
