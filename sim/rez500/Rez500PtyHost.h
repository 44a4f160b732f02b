#pragma once
// Serves a simulated REZ 500 on a pseudo-terminal, on a thread of its own,
// so that the program opens it like a real port (termios and all).
//
// The host keeps a descriptor of the terminal side open itself, so a program
// that closes and reopens the port finds the same device, and it sets that
// side raw. Unplug closes the master side: the program sees the line hang
// up and the path go, as when a logger is pulled out; the host's terminal
// side descriptor keeps the terminal's number until Stop, so that the old
// path is not handed to another pseudo-terminal meanwhile.

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "platform/Seams.h"
#include "sim/rez500/Rez500Model.h"
#include "sim/rez500/Rez500Wire.h"

namespace rez500sim {

class Rez500PtyHost {
public:
    // clock: the time of the model and of the replies (shared with a test's
    // time services when they run faster than real time).
    Rez500PtyHost(Rez500Config config, const platform::Clock& clock, bool paced = false);
    ~Rez500PtyHost();
    Rez500PtyHost(const Rez500PtyHost&) = delete;
    Rez500PtyHost& operator=(const Rez500PtyHost&) = delete;

    // Creates the pseudo-terminal and starts serving; false (with a reason
    // in error) when no pseudo-terminal can be had.
    bool Start(std::string* error = nullptr);
    void Stop();
    // The terminal side's path, for example "/dev/pts/3".
    const std::string& DevicePath() const { return devicePath_; }
    Rez500Model& Model() { return *model_; }
    // Pulls the logger out now.
    void Unplug();
    // The logger was pulled out (by Unplug or by an unplug fault).
    bool Unplugged() const { return unplugged_; }

    // For a test whose clock stands still while the logger owes an answer:
    // how many bytes the logger has taken from the line so far, and whether
    // by `now` (of the host's clock) it holds reply bytes that are due and
    // that it has not yet taken up to write. Both may be asked from any
    // thread.
    std::uint64_t Received() const { return received_; }
    bool Behind(platform::MonoTime now) const;

private:
    static constexpr platform::MonoTime::rep kNothingDue = std::numeric_limits<platform::MonoTime::rep>::max();

    void Serve();
    void HangUp();
    void CloseTerminal();
    void PublishDue();

    const platform::Clock& clock_;
    std::unique_ptr<Rez500Model> model_;
    DeliveryQueue queue_;
    int master_ = -1;
    int slave_ = -1;
    std::string devicePath_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> unplugRequested_{false};
    std::atomic<bool> unplugged_{false};
    std::atomic<std::uint64_t> received_{0};
    std::atomic<platform::MonoTime::rep> nextDue_{kNothingDue};
};

} // namespace rez500sim
