#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

// The application object: title, main form, event loop, termination, the pump
// and the error report. One exists while the program runs; the global
// `Application` points at it.
class TApplication {
public:
    enum class Mode {
        Window,  // a window with widgets
        Console, // no window: log lines to standard output, boxes to standard error
        Quiet,   // no window and no output (tests)
    };

    // args: the command-line arguments after the program's name.
    TApplication(Mode mode, std::vector<std::string> args);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    std::string Title;
    int ExitCode = 0;

    Mode mode() const { return mode_; }
    bool windowed() const { return mode_ == Mode::Window; }
    bool console() const { return mode_ == Mode::Console; }

    // Creates the main form, runs its creation handler and keeps it.
    template <class T> T* CreateForm(T*& form) {
        auto owned = std::make_unique<T>();
        form = owned.get();
        adoptMainForm(std::move(owned));
        return form;
    }
    TForm* mainForm() const { return mainForm_.get(); }

    // Shows the main form and runs the toolkit's event loop until
    // Terminate(); without a window the form's start action runs at once.
    // Returns the exit code.
    int Run();
    // Ends the event loop once the handler now running (if any) has returned.
    void Terminate();
    bool terminated() const { return terminated_; }

    // Handles the window events waiting now. Cheap to call often: the events
    // are handled, and the controls' widgets brought up to date, only when
    // the pump interval has passed since the last time. Between
    // beginBlockPumping() and endBlockPumping() it is a flag check: the clock
    // is looked at only once after each armPump().
    void ProcessMessages() {
        if (pumpArmed_) {
            pumpIfDue();
        }
    }
    // Work that pumps once per line of a file it reads in blocks arms the
    // pump once per block instead of having every call look at the clock.
    void beginBlockPumping();
    void armPump() { pumpArmed_ = true; }
    void endBlockPumping();
    // Tests: how often the pump really pumps.
    void setPumpInterval(std::chrono::milliseconds interval);

    // Benchmarks: with DORTELGPX_REPORT_RUN_TIME=1 in the environment, the
    // time from runStarted() to runEnded() is written to standard error,
    // with how often the window events were handled meanwhile, the longest
    // time they waited and the time spent handling them.
    void runStarted();
    void runEnded();

    // Calls an event handler; an error escaping it goes to the error report.
    void call(const std::function<void()>& handler);
    void ShowException(const std::exception& error);

    // The arguments, empty ones skipped: ParamStr(1) is the first.
    int ParamCount() const { return static_cast<int>(args_.size()); }
    std::string ParamStr(int index) const;

    // The folder of the program's own executable (empty without a toolkit).
    std::string ExeDir() const;

private:
    void adoptMainForm(std::unique_ptr<TForm> form);
    void pumpIfDue();
    void quitLoop();

    Mode mode_;
    std::vector<std::string> args_;
    std::unique_ptr<TForm> mainForm_;
    bool terminated_ = false;
    int handlerDepth_ = 0;
    bool pumpArmed_ = true;
    bool blockPumping_ = false;
    // Each handling repaints what changed, which costs a few milliseconds in a
    // window: 40 times a second keeps the window alive and the run fast.
    std::chrono::steady_clock::duration pumpInterval_ = std::chrono::milliseconds(25);
    std::chrono::steady_clock::time_point lastPump_{};
    // The run being timed for a benchmark, if any.
    struct RunTiming {
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::time_point lastPump;
        std::chrono::steady_clock::duration longestWait{};
        std::chrono::steady_clock::duration pumping{};
        int64_t pumps = 0;
    };
    std::unique_ptr<RunTiming> runTiming_;
};

extern TApplication* Application;
