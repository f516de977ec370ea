#include "runtime/Clock.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The system clock's local time, to the millisecond, as Qt tells it too.
TEST(ClockTest, SystemClockIsLocalTime) {
    const QDateTime before = QDateTime::currentDateTime();
    const DateTime t = LocalNow();
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime now(QDate(t.year, t.month, t.day),
                        QTime(t.hour, t.minute, t.second, t.millisecond));
    ASSERT_TRUE(now.isValid()) << FormatStamp(t);
    EXPECT_LE(before, now) << FormatStamp(t);
    EXPECT_LE(now, after) << FormatStamp(t);
}

} // namespace
