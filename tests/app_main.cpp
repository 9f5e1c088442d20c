#include <QCoreApplication>
#include <gtest/gtest.h>

// The end-to-end tests run servers of their own (sockets need an event loop) beside the program
// they start; one application object serves the whole run.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
