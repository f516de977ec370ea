/*
 * Runs the form on the Qt toolkit with the configuration folder moved into the test's own
 * directory, so the user's settings are neither read nor changed. Qt widgets are found through the
 * names of the form's controls, and small helpers write input files and wait for conditions inside
 * the event loop.
 */
#include "window/WindowFixture.h"

#include <cstdlib>

#include "controls/qt/QtToolkit.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

void WindowTest::SetUp() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
        // Copied, because the setenv below may invalidate the pointer from getenv. When the
        // variable was unset, userConfig stays empty and TearDown removes the variable again.
        userConfig = old;
    }
    setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    // Comes after the variable is set, so that nothing created here sees the user's folder.
    FormFixture::SetUp();
}

void WindowTest::TearDown() {
    FormFixture::TearDown();
    if (userConfig) {
        setenv("XDG_CONFIG_HOME", userConfig->c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

Toolkit& WindowTest::toolkit() {
    return *qtToolkit();
}

void WindowTest::showAndActivate() {
    form->Show();
    window()->activateWindow();
    // Activation is asynchronous: the window system grants it some time after the request.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
}

void WindowTest::showAndStart(const std::string& size) {
    showAndActivate();
    form->Timer1Timer();
    // Set after the start action, so that nothing the action writes to the field replaces it.
    form->Edit1.setText(size);
}

QWidget* WindowTest::windowOf(const TForm& form) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName().toStdString() == form.Name()) {
            return top;
        }
    }
    return nullptr;
}

QWidget* WindowTest::widgetOf(const TForm& form, const TControl& control) {
    QWidget* window = windowOf(form);
    // Null when the window or the control is not found, so callers can test for either.
    return window ? window->findChild<QWidget*>(QString::fromStdString(control.Name())) : nullptr;
}

std::string WindowTest::writeGpx(const std::string& name, int waypoints) const {
    writeFile(path(name), gpxFixture(waypoints, 80));
    return path(name);
}

std::string WindowTest::writeZip(const std::string& name,
                                 const std::vector<std::string>& members) const {
    std::string command = "python3 '" MAKEZIP_SCRIPT "' '" + path(name) + "'";
    for (const std::string& member : members) {
        // The member is stored under its bare file name: sub/a.gpx becomes deflated:a.gpx=,
        // followed by the full path. Without a slash, npos + 1 wraps to 0 and the whole name is
        // kept.
        command +=
            " 'deflated:" + member.substr(member.find_last_of('/') + 1) + "=" + path(member) + "'";
    }
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path(name);
}

void WindowTest::when(std::function<bool()> ready, std::function<void()> action) {
    // Owned by the window, so a condition that never comes true ends with it.
    auto* timer = new QTimer(window());
    // An interval of 0 checks the condition on each turn of the event loop, including the nested
    // loop of a modal dialog.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, action] {
        if (ready()) {
            // Stopped before the action, which may run an event loop of its own where the timer
            // would fire again. Deletion is deferred because the timer is still emitting its
            // signal.
            timer->stop();
            timer->deleteLater();
            action();
        }
    });
    timer->start();
}
