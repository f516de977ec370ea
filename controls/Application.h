#pragma once

#include "controls/Toolkit.h"

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

// The application object: title, main form, event loop, termination, the pump
// and the error report, on the toolkit it is given. One exists while the
// program runs; the global `Application` points at it.
class TApplication {
public:
    // args: the command-line arguments after the program's name.
    TApplication(Toolkit& toolkit, std::vector<std::string> args);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    std::string Title;
    int ExitCode = 0;

    Toolkit& toolkit() const { return toolkit_; }
    // Whether a window waits for a person (see Toolkit::showsWindows).
    bool showsWindows() const { return toolkit_.showsWindows(); }

    // Creates the main form, runs its creation handler and keeps it.
    template <class T> T* CreateForm(T*& form) {
        auto owned = std::make_unique<T>();
        form = owned.get();
        adoptMainForm(std::move(owned));
        return form;
    }
    TForm* mainForm() const { return mainForm_.get(); }

    // Shows the main form and runs the toolkit's event loop until
    // Terminate(). Returns the exit code.
    int Run();
    // Ends the event loop once the handler now running (if any) has returned.
    void Terminate();
    bool terminated() const { return terminated_; }

    // Handles the events waiting now. Cheap to call often: the events are
    // handled, and the controls' views brought up to date, only when the pump
    // interval has passed since the last time.
    void ProcessMessages();
    // Tests: how often the pump really pumps.
    void setPumpInterval(std::chrono::milliseconds interval);
    // Told of every real pump: when it began and how long it took (or
    // nothing).
    using PumpWatch = std::function<void(std::chrono::steady_clock::time_point began,
                                         std::chrono::steady_clock::duration took)>;
    void setPumpWatch(PumpWatch watch) { pumpWatch_ = std::move(watch); }

    // Calls an event handler; an error escaping it goes to the error report.
    void call(const std::function<void()>& handler);
    void ShowException(const std::exception& error);

    // The arguments, empty ones skipped: ParamStr(1) is the first.
    int ParamCount() const { return static_cast<int>(args_.size()); }
    std::string ParamStr(int index) const;

private:
    void adoptMainForm(std::unique_ptr<TForm> form);
    void quitLoop();

    Toolkit& toolkit_;
    std::vector<std::string> args_;
    std::unique_ptr<TForm> mainForm_;
    bool terminated_ = false;
    int handlerDepth_ = 0;
    // Each handling repaints what changed, which costs a few milliseconds in a
    // window: 40 times a second keeps the window alive and the run fast.
    std::chrono::steady_clock::duration pumpInterval_ = std::chrono::milliseconds(25);
    std::chrono::steady_clock::time_point lastPump_{};
    PumpWatch pumpWatch_;
};

extern TApplication* Application;
