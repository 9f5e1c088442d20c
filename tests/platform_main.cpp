#include <QCoreApplication>
#include <gtest/gtest.h>

// Sockets and processes of the platform tests need an event loop: one application object for the
// whole run.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
