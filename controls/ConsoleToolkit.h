#pragma once

#include "controls/Toolkit.h"

#include <cstdio>
#include <vector>

// The toolkit of a run without a window: the log's lines go to `out` and the
// message boxes to `err` (nothing is written where a stream is nullptr); every
// other view shows nothing. The form counts as activated once shown, and
// timers fire at once, so a command-line run starts without waiting.
class ConsoleToolkit : public Toolkit {
public:
    ConsoleToolkit(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

    std::shared_ptr<void> createApplication(int& argc, char** argv) override;
    bool showsWindows() const override { return false; }
    void processEvents() override {}
    void exec() override;
    void exit(int status) override;
    std::unique_ptr<TimerView> createTimer(std::function<void()> timeout) override;
    void setWindowIcon(const std::string&) override {}
    std::unique_ptr<FormView> createForm(const std::string& name, FormEvents events) override;
    void messageBox(MessageKind kind, const std::string& title, const std::string& text) override;
    std::vector<std::string> chooseFile(FormView*, const FileChoice&) override { return {}; }
    // A console run uses its command line alone.
    std::optional<OptionTexts>
    editOptions(FormView*, const OptionTexts&,
                const std::function<std::string(const OptionTexts&)>&) override {
        return std::nullopt;
    }
    std::optional<OptionTexts> loadOptions() override { return std::nullopt; }
    std::string saveOptions(const OptionTexts&) override { return ""; }

private:
    class Timer;
    std::FILE* out_;
    std::FILE* err_;
    std::vector<Timer*> timers_;
    bool exiting_ = false;
};
