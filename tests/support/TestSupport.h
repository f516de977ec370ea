#pragma once

#include "platform/Application.h"
#include "window/Unit1.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

// The stamp every refreshed header gets under FixedClock.
inline constexpr const char* fixedStamp = "2024-03-07T09:05:01.042";

// A form without a window in a quiet application (no output), with the
// message boxes recorded and the clock fixed at fixedStamp. The temporary
// folder dir() is removed afterwards.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override;

    // Starts afresh with these command-line arguments.
    void start(std::vector<std::string> args, TApplication::Mode mode = TApplication::Mode::Quiet);
    std::string dir() const { return dir_.path().toStdString(); }
    std::string path(const std::string& name) const { return dir() + "/" + name; }
    // The log lines written after the greeting.
    std::vector<std::string> runLog() const;
    // The runs's error report text, or "" when none was shown.
    std::string errorText() const;

    QTemporaryDir dir_;
    std::unique_ptr<TApplication> app;
    TForm1* form = nullptr;
    size_t greetingLines = 0;
};

// Runs the real program as a process with the given arguments and
// environment additions; stdout and stderr captured.
struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};
ProcessResult runProgram(const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env = {},
                         const std::string& workDir = {}, int timeoutMs = 60000);
