#pragma once

#include "controls/Application.h"
#include "controls/ConsoleToolkit.h"
#include "support/TestSupport.h"
#include "window/Unit1.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The program's application and form on the toolkit a derived fixture gives:
// message boxes are recorded and the clock fixed at fixedStamp. The temporary
// folder is removed afterwards.
class FormFixture : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override;

    virtual Toolkit& toolkit() = 0;
    // Starts afresh with these command-line arguments.
    void start(std::vector<std::string> args);
    std::string path(const std::string& name) const { return dir.file(name); }
    // The log lines written after the greeting.
    std::vector<std::string> runLog() const;
    // The run's error report text, or "" when none was shown.
    std::string errorText() const;

    TempDir dir;
    std::unique_ptr<TApplication> app;
    TForm1* form = nullptr;
    size_t greetingLines = 0;
};

// Options that cut tracks by day in `zone` (days) and at pauses longer than
// `gap` minutes, the others as they are by default.
OptionTexts trackTimes(bool days, const std::string& zone, const std::string& gap);

// The tracks in the pieces of `file` (in the file itself where it stayed
// whole), as each point's longitude, a bar before each track: "|0 1|2" (the
// points of tests/data/limits/days.gpx).
std::string trackParts(const std::string& file);

// The form as in a window that nobody sees: the console toolkit writing
// nowhere, but taken for one that shows windows, so that the form behaves as
// it does on the screen.
class FormTest : public FormFixture {
protected:
    Toolkit& toolkit() override { return unseen; }

    class UnseenWindows : public ConsoleToolkit {
    public:
        UnseenWindows() : ConsoleToolkit(nullptr, nullptr) {}
        bool showsWindows() const override { return true; }
    } unseen;
};
