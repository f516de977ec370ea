/*
 * Runs the program around one main form: creation, the event loop or the windowless start action,
 * handling of window events during long work, and the end. Handlers go through call(), which sends
 * their errors to the error report and counts nesting, so that a Terminate() inside a handler ends
 * the loop only after the outermost one has returned. Work that holds up the loop calls
 * ProcessMessages(), which leads to pumpIfDue() and is limited by a time interval.
 */
#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Toolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

TApplication* Application = nullptr;

TApplication::TApplication(Mode mode, std::vector<std::string> args) : mode_(mode) {
    // An empty argument cannot be given: the next one takes its place.
    for (auto& arg : args) {
        if (!arg.empty()) {
            args_.push_back(std::move(arg));
        }
    }
    Application = this;
    if (windowed() && toolkit()) {
        // The task bar shows the application's icon.
        toolkit()->setWindowIcon(":/icons/dortelgpx.svg");
    }
}

TApplication::~TApplication() {
    // The form is destroyed while the global still points here, so code that runs meanwhile can
    // use Application.
    mainForm_.reset();
    // Another application object may have taken over the global since; that one is left alone.
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::adoptMainForm(std::unique_ptr<TForm> form) {
    // The form is stored before its creation handler runs, so the handler already finds it through
    // mainForm().
    mainForm_ = std::move(form);
    TForm* created = mainForm_.get();
    call([created] { created->FormCreate(); });
}

int TApplication::Run() {
    if (!mainForm_) {
        return ExitCode;
    }
    if (windowed()) {
        mainForm_->Show();
    } else if (!terminated_) {
        // No window to activate: the start action runs now.
        TForm* form = mainForm_.get();
        call([form] { form->startWithoutWindow(); });
    }
    // Without a toolkit there are no events: nothing to wait for.
    if (!terminated_ && toolkit()) {
        toolkit()->exec();
    }
    return ExitCode;
}

void TApplication::Terminate() {
    terminated_ = true;
    // Inside a handler only the flag is set; call() quits the loop when the depth is back at 0.
    if (handlerDepth_ == 0) {
        quitLoop();
    }
}

void TApplication::quitLoop() {
    if (toolkit()) {
        toolkit()->exit(ExitCode);
    }
}

void TApplication::setPumpInterval(std::chrono::milliseconds interval) {
    pumpInterval_ = interval;
}

void TApplication::beginBlockPumping() {
    blockPumping_ = true;
    pumpArmed_ = true;
}

void TApplication::endBlockPumping() {
    blockPumping_ = false;
    pumpArmed_ = true;
}

void TApplication::pumpIfDue() {
    // In block mode the pump is disarmed even if the interval has not passed, so later calls skip
    // the clock until armPump().
    pumpArmed_ = !blockPumping_;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < pumpInterval_) {
        return;
    }
    // Set before the events are handled: a handler that pumps again within the interval then
    // returns at once.
    lastPump_ = now;
    if (runTiming_) {
        runTiming_->longestWait = std::max(runTiming_->longestWait, now - runTiming_->lastPump);
        runTiming_->lastPump = now;
        ++runTiming_->pumps;
    }
    // The widgets are brought up to date first, so that a repaint among the events shows the
    // current values.
    if (mainForm_) {
        mainForm_->syncWidgets();
    }
    if (toolkit()) {
        toolkit()->processEvents();
    }
    // Tested again because a handler run by processEvents() may have ended the timed run and freed
    // runTiming_.
    if (runTiming_) {
        runTiming_->pumping += std::chrono::steady_clock::now() - now;
    }
}

void TApplication::runStarted() {
    runTiming_.reset();
    const char* report = std::getenv("DORTELGPX_REPORT_RUN_TIME");
    if (report && std::strcmp(report, "1") == 0) {
        const auto now = std::chrono::steady_clock::now();
        runTiming_ = std::make_unique<RunTiming>(RunTiming{now, now});
    }
}

void TApplication::runEnded() {
    if (!runTiming_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // The stretch since the last pump counts as a wait too; with no pump at all it is the whole
    // run.
    const auto longestWait = std::max(runTiming_->longestWait, now - runTiming_->lastPump);
    using Seconds = std::chrono::duration<double>;
    using Milliseconds = std::chrono::duration<double, std::milli>;
    std::fprintf(stderr, "run-time: %.6f s, pumps: %lld, longest wait: %.1f ms, pumping: %.1f ms\n",
                 Seconds(now - runTiming_->start).count(),
                 static_cast<long long>(runTiming_->pumps), Milliseconds(longestWait).count(),
                 Milliseconds(runTiming_->pumping).count());
    std::fflush(stderr);
    runTiming_.reset();
}

void TApplication::call(const std::function<void()>& handler) {
    ++handlerDepth_;
    try {
        handler();
    } catch (const std::exception& error) {
        ShowException(error);
    } catch (...) {
        ShowException(std::runtime_error("Neznámá chyba"));
    }
    --handlerDepth_;
    if (handlerDepth_ == 0 && terminated_) {
        quitLoop();
    }
}

void TApplication::ShowException(const std::exception& error) {
    if (mainForm_) {
        mainForm_->syncWidgets();
    }
    Dialogs::ErrorReport(Title, error.what());
    if (console()) {
        // Nobody is there to close a window: a failed command-line run ends here.
        ExitCode = 1;
        // The exit code must be set before this, since quitLoop() hands it to the toolkit.
        Terminate();
    }
}

std::string TApplication::ParamStr(int index) const {
    if (index < 1 || index > ParamCount()) {
        return {};
    }
    return args_[static_cast<size_t>(index - 1)];
}

std::string TApplication::ExeDir() const {
    return toolkit() ? toolkit()->applicationDir() : std::string();
}
