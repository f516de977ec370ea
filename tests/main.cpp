#include <QApplication>
#include <gtest/gtest.h>

// The program's tests with a window: the offscreen platform, one application
// object for all of them.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
