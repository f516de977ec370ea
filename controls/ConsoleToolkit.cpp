#include "controls/ConsoleToolkit.h"

#include "runtime/Console.h"

#include <algorithm>
#include <clocale>

namespace {

// Views that show nothing.
template <class View> class Silent : public View {
public:
    void setGeometry(int, int, int, int) override {}
    void dockBottom(int) override {}
    void setVisible(bool) override {}
    void setEnabled(bool) override {}
    void setFocus() override {}
};

class Edit : public Silent<EditView> {
public:
    void setText(const std::string&) override {}
    void onEdited(std::function<void(const std::string&)>) override {}
    void onArrowKeys(std::function<void(int)>) override {}
};

class Memo : public Silent<MemoView> {
public:
    explicit Memo(std::FILE* out) : out_(out) {}
    // Each line is out when it is made, also into a file or a pipe, which
    // the C library buffers whole (line buffering is full buffering to the
    // Windows run time): a script or `tail -f` follows a long split.
    void addLine(const std::string& line) override {
        if (out_) {
            WriteText(out_, line + "\n");
            std::fflush(out_);
        }
    }

private:
    std::FILE* out_;
};

class ProgressBar : public Silent<ProgressBarView> {
public:
    void setRange(int, int, int) override {}
};

class StatusBar : public Silent<StatusBarView> {
public:
    void setText(const std::string&) override {}
};

class Button : public Silent<ButtonView> {
public:
    void setGlyph(const std::string&, const std::string&, int) override {}
};

class Form : public FormView {
public:
    Form(std::FILE* out, FormEvents events) : out_(out), events_(std::move(events)) {}
    void setCaption(const std::string&) override {}
    void setFixedSize(int, int) override {}
    void setColor(int, int, int) override {}
    // The design's own line height: nothing is scaled.
    int setFont(const std::string&, int, const std::vector<LabelText>&) override { return 13; }
    void setTabOrder(ControlView&, ControlView&) override {}
    // Nobody has to bring the window to the front: it counts as active now.
    void show(State) override { events_.activated(); }

    std::unique_ptr<LabelView> createLabel(const std::string&, const std::string&) override {
        return std::make_unique<Silent<LabelView>>();
    }
    std::unique_ptr<EditView> createEdit(const std::string&) override {
        return std::make_unique<Edit>();
    }
    std::unique_ptr<UpDownView> createUpDown(const std::string&,
                                             std::function<void(int)>) override {
        return std::make_unique<Silent<UpDownView>>();
    }
    std::unique_ptr<MemoView> createMemo(const std::string&) override {
        return std::make_unique<Memo>(out_);
    }
    std::unique_ptr<ProgressBarView> createProgressBar(const std::string&) override {
        return std::make_unique<ProgressBar>();
    }
    std::unique_ptr<StatusBarView> createStatusBar(const std::string&) override {
        return std::make_unique<StatusBar>();
    }
    std::unique_ptr<ButtonView> createButton(const std::string&, const std::string&,
                                             std::function<void()>) override {
        return std::make_unique<Button>();
    }

private:
    std::FILE* out_;
    FormEvents events_;
};

} // namespace

// A timer of the event loop below: it fires as soon as the loop comes to it.
class ConsoleToolkit::Timer : public TimerView {
public:
    Timer(ConsoleToolkit& toolkit, std::function<void()> timeout)
        : toolkit_(toolkit), timeout_(std::move(timeout)) {
        toolkit_.timers_.push_back(this);
    }
    ~Timer() override { std::erase(toolkit_.timers_, this); }
    void setInterval(int) override {}
    void start() override { started_ = true; }
    void stop() override { started_ = false; }
    bool started() const { return started_; }
    void fire() { timeout_(); }

private:
    ConsoleToolkit& toolkit_;
    std::function<void()> timeout_;
    bool started_ = false;
};

std::shared_ptr<void> ConsoleToolkit::createApplication(int&, char**) {
    // The user's language for the system's messages, as with a window.
    std::setlocale(LC_ALL, "");
    return nullptr;
}

void ConsoleToolkit::exec() {
    exiting_ = false;
    // Runs the started timers until exit() or until none is left to wait for.
    while (!exiting_) {
        const auto started = std::find_if(timers_.begin(), timers_.end(),
                                          [](const Timer* timer) { return timer->started(); });
        if (started == timers_.end()) {
            return;
        }
        (*started)->fire();
    }
}

void ConsoleToolkit::exit(int) {
    exiting_ = true;
}

std::unique_ptr<TimerView> ConsoleToolkit::createTimer(std::function<void()> timeout) {
    return std::make_unique<Timer>(*this, std::move(timeout));
}

std::unique_ptr<FormView> ConsoleToolkit::createForm(const std::string&, FormEvents events) {
    return std::make_unique<Form>(out_, std::move(events));
}

void ConsoleToolkit::messageBox(MessageKind, const std::string&, const std::string& text) {
    if (err_) {
        WriteText(err_, "dortelgpx: " + text + "\n");
        std::fflush(err_);
    }
}
