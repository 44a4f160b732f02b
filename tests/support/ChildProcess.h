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
//
// A child starts as a program started from a desktop does: every signal at
// its default and none blocked, whatever the test process inherited (a
// shell script's background job ignores SIGINT, for one).

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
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

// A child that runs while the test acts on it: it may be sent signals, and
// its output is collected while the test waits for something.
class RunningChild {
public:
    // Starts `program` (searched in PATH when it has no slash) with
    // `arguments`.
    RunningChild(const std::string& program, const std::vector<std::string>& arguments);
    // A child still running is killed.
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    bool Started() const { return pid_ > 0; }
    // Collects its output until `ready` holds (asked between reads); false
    // when it ended first or `limit` passed.
    bool RunUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit);
    void Signal(int signal);
    // Waits for its end; a child still running after `limit` is killed.
    ChildResult Wait(std::chrono::milliseconds limit);

private:
    bool Drain(std::chrono::steady_clock::time_point deadline, const std::function<bool()>& ready);

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;  // the read ends of its standard output and error
    ChildResult result_;
};

// Starts `program` (searched in PATH when it has no slash) with `arguments`
// and waits for its end; a child still running after `limit` is killed.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace testsupport
