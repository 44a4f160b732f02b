// main() of the GUI test programs: GoogleTest inside a QApplication on the
// offscreen platform.

#include <QApplication>
#include <gtest/gtest.h>

#include "support/TestRun.h"

int main(int argc, char** argv)
{
    if (testsupport::StartedAsWorkbookReader(argc, argv))
        return 2;
    // The offscreen platform, or the configuration of it that a test
    // program chose before (a screen of a given size).
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen:")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::RunAllTests();
}
