#pragma once

#include "platform/Application.h"
#include "window/Unit1.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program's window with its widgets (on the offscreen platform), message
// boxes recorded, the clock fixed. dir() is a temporary folder.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    void TearDown() override;

    void start(std::vector<std::string> args);
    // Shows the window as the event loop does and waits until it is active.
    void showAndActivate();
    std::string path(const std::string& name) const;
    // A GPX file of `waypoints` waypoints, CR LF line ends, about 150 bytes each.
    std::string writeGpx(const std::string& name, int waypoints) const;
    // Runs `action` once, from the event loop (a pump or a modal box's loop),
    // as soon as `ready` holds.
    void when(std::function<bool()> ready, std::function<void()> action);
    // Runs `action` from within the pump of the next run.
    void duringRun(std::function<void()> action) {
        when([this] { return form->busy(); }, std::move(action));
    }
    // The form's design length in pixels.
    int px(int length) const { return form->scaled(length); }
    QWidget* window() const { return form->window(); }

    QTemporaryDir dir_;
    std::unique_ptr<TApplication> app;
    TForm1* form = nullptr;
};
