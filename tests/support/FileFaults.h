#pragma once
// Faults in file access that tests put in place for an object's life: a
// file whose reads fail, and a process that acts as a user without root's
// right to read and write any file.

#include <string>
#include <sys/types.h>

namespace testsupport {

// Every read of the file at path (through the program's whole-file reads)
// fails with `error`, as a failing disk or network share fails it; reads of
// other files go through. One at a time.
class FailingReads {
public:
    explicit FailingReads(const std::string& path, int error);
    ~FailingReads();
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;
};

// Root, which runs the tests in CI, may read and write any file: for the
// object's life the process acts as the unprivileged user "nobody" instead.
// glibc changes the effective user of every thread, so the program's own
// threads too. Without root the process is an unprivileged user already.
class AsAnotherUser {
public:
    static constexpr uid_t kNobody = 65534;
    AsAnotherUser();
    ~AsAnotherUser();
    AsAnotherUser(const AsAnotherUser&) = delete;
    AsAnotherUser& operator=(const AsAnotherUser&) = delete;

private:
    bool wasRoot_;
};

} // namespace testsupport
