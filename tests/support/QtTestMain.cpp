// main() of the GUI test programs: GoogleTest inside a QApplication on the
// offscreen platform.

#include <QApplication>
#include <gtest/gtest.h>

#include "support/TestRun.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::RunAllTests();
}
