/*
 * Reads the local time from Qt, or from a replacement set for tests, and writes it as a
 * fixed-format stamp.
 */
#include "platform/Clock.h"

#include <QDateTime>

#include <cstdio>

namespace {
std::function<DateTime()>& testClock() {
    static std::function<DateTime()> clock;
    return clock;
}
} // namespace

DateTime Clock::now() {
    if (testClock()) {
        return testClock()();
    }
    // Date and time come from one reading, so they belong together even when midnight passes
    // between the lines below.
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime h = t.time();
    return {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second(), h.msec()};
}

void Clock::setForTests(std::function<DateTime()> clock) {
    testClock() = std::move(clock);
}

std::string FormatStamp(const DateTime& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}
