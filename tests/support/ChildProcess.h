#pragma once
// Runs a program to its end and collects what it printed.
//
// Tests start their children here and not through QProcess: QProcess starts
// a child with the C library's clone(CLONE_VM | CLONE_VFORK), which
// ThreadSanitizer intercepts like a fork. The child shares the parent's
// memory, so the sanitizer's note "this is the child of a threaded fork"
// lands in the test process itself, and its next new thread ends it with
// "starting new threads after multi-threaded fork is not supported".
// posix_spawn starts the child without passing through that interceptor.

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
    bool started = false;  // the program could be started
    bool exited = false;   // it ended by itself (not by a signal or the time limit)
    int exitCode = -1;
    std::string out;       // its standard output
    std::string err;       // its standard error
    bool Succeeded() const { return started && exited && exitCode == 0; }
};

// Starts `program` (searched in PATH when it has no slash) with `arguments`
// and waits for its end; a child still running after `limit` is killed.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace testsupport
