// main() of the test programs without a window.

#include <gtest/gtest.h>

#include "support/TestRun.h"

int main(int argc, char** argv)
{
    if (testsupport::StartedAsWorkbookReader(argc, argv))
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    return testsupport::RunAllTests();
}
