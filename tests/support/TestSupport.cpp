#include "support/TestSupport.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <sstream>

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool fileExists(const std::string& path) {
    return std::filesystem::exists(path);
}

void FormTest::start(std::vector<std::string> args, TApplication::Mode mode) {
    app.reset();
    Dialogs::startRecording();
    Clock::setForTests([] { return DateTime{2024, 3, 7, 9, 5, 1, 42}; });
    app = std::make_unique<TApplication>(mode, std::move(args));
    app->Title = "Dortel GPX";
    app->CreateForm(form);
    greetingLines = form->Memo1.Lines().size();
}

void FormTest::TearDown() {
    app.reset();
    Dialogs::stopRecording();
    Clock::setForTests({});
}

std::vector<std::string> FormTest::runLog() const {
    const auto& lines = form->Memo1.Lines();
    return {lines.begin() + static_cast<long>(greetingLines), lines.end()};
}

std::string FormTest::errorText() const {
    for (const auto& shown : Dialogs::recorded()) {
        if (shown.kind == Dialogs::Shown::Kind::Error) {
            return shown.text;
        }
    }
    return {};
}

ProcessResult runProgram(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::string& workDir, int timeoutMs) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [name, value] : env) {
        if (value.empty()) {
            environment.remove(QString::fromStdString(name));
        } else {
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        }
    }
    process.setProcessEnvironment(environment);
    if (!workDir.empty()) {
        process.setWorkingDirectory(QString::fromStdString(workDir));
    }
    QStringList arguments;
    for (const auto& arg : args) {
        arguments << QString::fromLocal8Bit(arg.data(), static_cast<qsizetype>(arg.size()));
    }
    process.start(DORTELGPX_BINARY, arguments);
    ProcessResult result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}
