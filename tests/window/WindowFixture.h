#pragma once

#include "window/FormFixture.h"

#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The program's window on the Qt toolkit (on the offscreen platform). The
// widgets are found by their controls' names.
class WindowTest : public FormFixture {
protected:
    // The stored options are those of the test's own configuration folder
    // (config/ in its temporary folder), not the user's.
    void SetUp() override;
    void TearDown() override;
    Toolkit& toolkit() override;
    // Shows the window as the event loop does and waits until it is active.
    void showAndActivate();
    // Shows the window, runs the start action (which asks for a file when
    // the program was started without one) and puts `size` in the size field.
    void showAndStart(const std::string& size);
    // A GPX file of `waypoints` waypoints, about 150 bytes each.
    std::string writeGpx(const std::string& name, int waypoints) const;
    // A zip (deflated) of the files of the test's folder named in members,
    // each under its name without folders.
    std::string writeZip(const std::string& name, const std::vector<std::string>& members) const;
    // Runs `action` once, from the event loop (a pump or a modal box's loop),
    // as soon as `ready` holds.
    void when(std::function<bool()> ready, std::function<void()> action);
    // Runs `action` from within the pump of the next run; every pump of the
    // run pumps, however short the run.
    void duringRun(std::function<void()> action) {
        app->setPumpInterval(std::chrono::milliseconds(0));
        when([this] { return form->busy(); }, std::move(action));
    }
    // The form's design length in pixels.
    int px(int length) const { return form->scaled(length); }
    // The window of a form, and the widget of one of its controls.
    static QWidget* windowOf(const TForm& form);
    static QWidget* widgetOf(const TForm& form, const TControl& control);
    QWidget* window() const { return windowOf(*form); }
    QWidget* widget(const TControl& control) const { return widgetOf(*form, control); }
    template <class T> T* widget(const TControl& control) const {
        return qobject_cast<T*>(widget(control));
    }

private:
    std::optional<std::string> userConfig;
};
