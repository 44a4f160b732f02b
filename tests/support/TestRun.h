#pragma once
// How a test program ends: GoogleTest's result, with skipped tests turned
// into an exit status CTest understands.

namespace testsupport {

// CTest shows a program that ends with this status as skipped.
constexpr int kSkippedExitCode = 77;

// Runs every test. A failure ends the program with GoogleTest's status. A
// program whose tests were all skipped (or that ran none) ends with
// kSkippedExitCode. With REZ_NO_SKIPPED_TESTS=1 in the environment (CI sets
// it) any skipped test fails the program instead: a check that never runs
// proves nothing.
int RunAllTests();

// The program was started as a workbook reader (`--xls-reader`, as the
// program starts its own executable): a test program holds none, so this
// says so on the standard error, and main ends with status 2 instead of
// running its tests into the reader's pipe. A test program's imports name
// the built program as their reader (tests/data/xls_reader_support.cpp).
bool StartedAsWorkbookReader(int argc, char** argv);

} // namespace testsupport
