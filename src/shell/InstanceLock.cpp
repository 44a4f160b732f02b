/*
 * Keeps one running instance by holding an exclusive, non-blocking flock on a lock file whose path
 * DefaultPath builds from XDG_RUNTIME_DIR or the config folder. TryAcquire creates the missing
 * folders, opens the file and tries the lock once. It keeps the descriptor in fd_ until Close,
 * which the destructor calls. AcquireWithin repeats TryAcquire while another process holds the
 * lock.
 */
#include "shell/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileIO.h"

namespace shell {

using platform::ErrnoText;

namespace {

// Unset and relative values both count as absent, so a relative variable never yields a path that
// depends on the working folder.
std::string AbsoluteEnv(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/')
        return {};
    return value;
}

std::string ConfigFolder()
{
    std::string base = AbsoluteEnv("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = AbsoluteEnv("HOME");
        base = (home.empty() ? std::string("/tmp") : home) + "/.config";
    }
    return base;
}

// mkdir -p with mode 0700 for the folders it creates.
bool MakeFolders(const std::string& folder, std::string& error)
{
    // Creates each prefix in turn: for "/run/user/1000/ZA-Duravuri" it tries "/run", "/run/user",
    // "/run/user/1000", then the whole folder (slash is npos); levels that exist fail with EEXIST
    // and are passed over.
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = ErrnoText("cannot create the folder", part);
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

} // namespace

InstanceLock::~InstanceLock()
{
    Close();
}

void InstanceLock::Close()
{
    if (fd_ >= 0)
        ::close(fd_);  // drops the lock
    fd_ = -1;
}

std::string InstanceLock::DefaultPath(std::string_view section)
{
    std::string base = AbsoluteEnv("XDG_RUNTIME_DIR");
    if (base.empty())
        base = ConfigFolder();
    return base + "/ZA-Duravuri/" + std::string(section) + ".lock";
}

InstanceLock::Outcome InstanceLock::TryAcquire(const std::string& path)
{
    if (fd_ >= 0)
        return Outcome::Acquired;
    error_.clear();
    const auto slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), error_))
        return Outcome::Failed;
    const int fd = platform::OpenOwnFile(path, O_RDWR | O_CREAT, 0600, "cannot open the lock file", &error_);
    if (fd < 0)
        return Outcome::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved because close may change it, and it is restored for ErrnoText.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return Outcome::Taken;
        errno = err;
        error_ = ErrnoText("cannot lock", path);
        return Outcome::Failed;
    }
    fd_ = fd;
    // The process number, for whoever wonders which process holds it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // The file is emptied first so a shorter number leaves no digits of an earlier one behind; a
    // failure here still leaves the lock held.
    if (::ftruncate(fd_, 0) == 0 && ::write(fd_, pid.data(), pid.size()) < 0) {
        // Only informative; the lock itself is what counts.
    }
    return Outcome::Acquired;
}

InstanceLock::Outcome InstanceLock::AcquireWithin(const std::string& path, platform::Millis maxWait,
                                                  platform::Millis pause, const platform::Clock& clock,
                                                  platform::Sleeper& sleeper)
{
    const auto deadline = clock.Monotonic() + maxWait;
    for (;;) {
        const Outcome outcome = TryAcquire(path);
        // At least one try is made even when maxWait is 0; Acquired and Failed end the loop at
        // once, and only Taken is retried.
        if (outcome != Outcome::Taken || clock.Monotonic() >= deadline)
            return outcome;
        sleeper.Sleep(pause);
    }
}

} // namespace shell
