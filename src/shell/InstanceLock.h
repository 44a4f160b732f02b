#pragma once
// One running instance per user and settings section: the running program
// holds an exclusive flock on a lock file for its whole life. The kernel
// drops the lock when the process ends or crashes, so a stale lock cannot
// keep the program from starting. The descriptor is close-on-exec, so a
// program started from ours (or our own image after an exec) does not
// inherit the lock.
//
// The lock file is named after the settings section, because that section
// is also the channel through which a second start hands its file over:
// an instance found here is one that will read what is handed to it.

#include <string>
#include <string_view>

#include "platform/Seams.h"

namespace shell {

class InstanceLock {
public:
    enum class Outcome {
        Acquired,  // we are the running instance
        Taken,     // another process holds the lock
        Failed,    // no lock file could be opened (see Error())
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // $XDG_RUNTIME_DIR/ZA-Duravuri/<section>.lock; when XDG_RUNTIME_DIR is
    // unset or not absolute, the same name in the user's config folder
    // ($XDG_CONFIG_HOME or ~/.config). The folder is not created here.
    static std::string DefaultPath(std::string_view section);

    // Creates the folder (mode 0700) and the file (0600) when missing and
    // tries the lock once, without waiting.
    Outcome TryAcquire(const std::string& path);
    // Tries again until the lock is ours or maxWait has passed (used after
    // a restart of our own program, whose predecessor may still be ending).
    Outcome AcquireWithin(const std::string& path, platform::Millis maxWait, platform::Millis pause,
                          const platform::Clock& clock, platform::Sleeper& sleeper);

    bool Held() const { return fd_ >= 0; }
    const std::string& Error() const { return error_; }

private:
    void Close();
    int fd_ = -1;
    std::string error_;
};

} // namespace shell
