#include <QApplication>
#include <gtest/gtest.h>

// The program's tests with a window: the offscreen platform, one application
// object for all of them.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's texts as the tests expect them, whatever the user's
    // language; the tests of the language's choice set their own.
    qputenv("LANGUAGE", "cs");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
