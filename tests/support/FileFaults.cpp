/*
 * Puts in place a read function for the program's whole-file reads that fails for one file with a
 * set errno and passes every other descriptor to the system reads, and switches the effective user
 * to nobody while running as root. The failing path and errno are file-scope globals that the
 * constructor sets before installing the table; the destructor hands nullptr to UseFileReadCalls.
 */
#include "support/FileFaults.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/FileIO.h"

namespace testsupport {

namespace {

std::string failingFile;  // set before the calls are put in place, so every reader sees it
int failingError = 0;

bool Names(int fd, const std::string& path)
{
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink does not end the text with a NUL, so length bounds the string; the link names the
    // absolute resolved path, so the constructor canonicalizes the path the same way.
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    return length > 0 && std::string(target, static_cast<std::size_t>(length)) == path;
}

ssize_t FailingRead(int fd, void* bytes, std::size_t count)
{
    if (Names(fd, failingFile)) {
        errno = failingError;
        return -1;
    }
    return platform::SystemFileReadCalls().read(fd, bytes, count);
}

constexpr platform::FileReadCalls kFailingReads{FailingRead};

} // namespace

FailingReads::FailingReads(const std::string& path, int error)
{
    failingFile = std::filesystem::weakly_canonical(path).string();
    failingError = error;
    platform::UseFileReadCalls(&kFailingReads);
}

FailingReads::~FailingReads()
{
    platform::UseFileReadCalls(nullptr);
}

AsAnotherUser::AsAnotherUser() : wasRoot_(::geteuid() == 0)
{
    if (wasRoot_) {
        EXPECT_EQ(::seteuid(kNobody), 0);
    }
}

AsAnotherUser::~AsAnotherUser()
{
    if (wasRoot_) {
        EXPECT_EQ(::seteuid(0), 0);
    }
}

} // namespace testsupport
