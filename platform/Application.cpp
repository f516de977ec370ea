#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Icons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

TApplication* Application = nullptr;

TApplication::TApplication(Mode mode, std::vector<std::string> args) : mode_(mode) {
    // An empty argument cannot be given: the next one takes its place.
    for (auto& arg : args) {
        if (!arg.empty()) {
            args_.push_back(std::move(arg));
        }
    }
    Application = this;
    if (windowed()) {
        // The task bar shows the application's icon.
        QApplication::setWindowIcon(svgIcon(":/icons/dortelgpx.svg"));
    }
}

TApplication::~TApplication() {
    mainForm_.reset();
    if (Application == this) {
        Application = nullptr;
    }
}

void TApplication::adoptMainForm(std::unique_ptr<TForm> form) {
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
    } else {
        // No window to activate: the start action runs as soon as the loop does.
        QTimer::singleShot(0, QCoreApplication::instance(), [this] {
            TForm* form = mainForm_.get();
            call([form] { form->startWithoutWindow(); });
        });
    }
    if (!terminated_) {
        QCoreApplication::exec();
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
    QCoreApplication::exit(ExitCode);
}

void TApplication::setPumpInterval(std::chrono::milliseconds interval, int callsPerClockCheck) {
    pumpInterval_ = interval;
    callsPerClockCheck_ = callsPerClockCheck;
}

void TApplication::pumpIfDue() {
    callsSinceClock_ = 0;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPump_ < pumpInterval_) {
        return;
    }
    lastPump_ = now;
    if (mainForm_) {
        mainForm_->syncWidgets();
    }
    QCoreApplication::processEvents();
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
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}
