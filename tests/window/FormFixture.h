#pragma once

#include "controls/Application.h"
#include "controls/ConsoleToolkit.h"
#include "support/TestSupport.h"
#include "window/Unit1.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The program's form as in a window that nobody sees: the console toolkit
// writing nowhere, but taken for one that shows windows, so that the form
// behaves as it does on the screen. Message boxes are recorded and the clock
// fixed at fixedStamp. The temporary folder is removed afterwards.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override;

    // Starts afresh with these command-line arguments.
    void start(std::vector<std::string> args);
    std::string path(const std::string& name) const { return dir.file(name); }
    // The log lines written after the greeting.
    std::vector<std::string> runLog() const;
    // The run's error report text, or "" when none was shown.
    std::string errorText() const;

    TempDir dir;
    class UnseenWindows : public ConsoleToolkit {
    public:
        UnseenWindows() : ConsoleToolkit(nullptr, nullptr) {}
        bool showsWindows() const override { return true; }
    } unseen;
    std::unique_ptr<TApplication> app;
    TForm1* form = nullptr;
    size_t greetingLines = 0;
};
