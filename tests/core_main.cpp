#include <QGuiApplication>
#include <gtest/gtest.h>

// One GUI application for the whole run, made before any test, as the program makes its own:
// text and pictures need it, sockets need its event loop and system colours its palette. No test
// makes another, so the tests pass in any order and all in one process.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text is drawn with the fonts kept beside the test data, and only with them, whatever the
    // machine has installed: the pictures the render tests compare hold everywhere.
    qputenv("FONTCONFIG_FILE", METERLYN_TEST_DATA "/fonts/fonts.conf");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
