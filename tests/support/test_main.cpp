// Runs a test program's GoogleTest cases inside one QApplication, so that widget, timer and event
// tests all share the application object Qt requires. The platform comes from QT_QPA_PLATFORM
// (offscreen under CTest).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvane");
    return RUN_ALL_TESTS();
}
