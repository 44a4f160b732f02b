/*
 * Ends a test program with GoogleTest's status, or with the CTest skip status when nothing passed,
 * and refuses the reader option.
 */
#include "support/TestRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testsupport {

namespace {

bool SkipsAreFailures()
{
    const char* value = std::getenv("REZ_NO_SKIPPED_TESTS");
    return value && std::strcmp(value, "1") == 0;
}

} // namespace

bool StartedAsWorkbookReader(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--xls-reader") != 0)
        return false;
    std::fputs("error: a test program holds no workbook reader; name the built program as the reader\n", stderr);
    return true;
}

int RunAllTests()
{
    const int status = RUN_ALL_TESTS();
    if (status != 0)
        return status;
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    // A run in which no test passed counts as skipped, so a filter that matches nothing also ends
    // with 77 or fails under the variable.
    const bool somethingSkipped = run.skipped_test_count() > 0 || run.successful_test_count() == 0;
    if (!somethingSkipped)
        return 0;
    if (SkipsAreFailures()) {
        std::fprintf(stderr, "error: %d test(s) skipped and %d passed, and REZ_NO_SKIPPED_TESTS=1 allows no skip\n",
                     run.skipped_test_count(), run.successful_test_count());
        return 1;
    }
    // Some tests passed and some were skipped, so without the variable the program ends with 0.
    return run.successful_test_count() == 0 ? kSkippedExitCode : 0;
}

} // namespace testsupport
