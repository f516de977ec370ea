#include "window/WindowFixture.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "support/TestSupport.h"

#include <QTest>
#include <QTimer>

void WindowTest::start(std::vector<std::string> args) {
    app.reset();
    Dialogs::startRecording();
    Clock::setForTests([] { return DateTime{2024, 3, 7, 9, 5, 1, 42}; });
    app = std::make_unique<TApplication>(TApplication::Mode::Window, std::move(args));
    app->Title = "Dortel GPX";
    app->CreateForm(form);
}

void WindowTest::TearDown() {
    app.reset();
    Dialogs::stopRecording();
    Clock::setForTests({});
}

void WindowTest::showAndActivate() {
    form->Show();
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));
}

std::string WindowTest::path(const std::string& name) const {
    return dir_.path().toStdString() + "/" + name;
}

std::string WindowTest::writeGpx(const std::string& name, int waypoints) const {
    std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                      "<gpx version=\"1.1\" creator=\"test\">\r\n"
                      "<metadata><time>2020-01-01T00:00:00Z</time></metadata>\r\n";
    for (int i = 0; i < waypoints; ++i) {
        gpx += "<wpt lat=\"50." + std::to_string(i) + "\" lon=\"14." + std::to_string(i) +
               "\">\r\n  <name>WPT" + std::to_string(i) +
               "</name>\r\n  <desc>a waypoint of the test file</desc>\r\n</wpt>\r\n";
    }
    gpx += "</gpx>\r\n";
    writeFile(path(name), gpx);
    return path(name);
}

void WindowTest::when(std::function<bool()> ready, std::function<void()> action) {
    // Owned by the window, so a condition that never comes true ends with it.
    auto* timer = new QTimer(window());
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ready, action] {
        if (ready()) {
            timer->stop();
            timer->deleteLater();
            action();
        }
    });
    timer->start();
}
