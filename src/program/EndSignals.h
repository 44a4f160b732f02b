#pragma once
// The signals that end the program from outside: SIGTERM (a log-out, a
// shut-down, `kill`), SIGHUP (its terminal gone) and SIGINT (Ctrl+C in its
// terminal). Left to their default, they would end the process on the spot,
// with nothing of what a close saves. A signal handler may do next to
// nothing, so ours only writes the signal's number into a pipe; the window
// thread watches the pipe's other end and ends the program there, as its
// close does. One such object at a time.

#include <array>
#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace program {

class EndSignals final {
public:
    // Takes the three signals over, but for one that is ignored (the
    // program started by nohup, or in the background of a shell script).
    // One that comes before Watch waits in the pipe.
    EndSignals();
    // Gives them back to the handlers they had.
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // From now on `end` runs on the calling thread's event loop, once for
    // each signal that came (null: they are taken and dropped). A
    // QCoreApplication must exist.
    void Watch(std::function<void(int signal)> end);

    static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGHUP, SIGINT};

private:
    void Arrived();

    std::array<bool, kSignals.size()> taken_{};
    std::array<struct sigaction, kSignals.size()> previous_{};
    std::function<void(int signal)> end_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The signal's name as the manual pages write it ("SIGTERM").
const char* SignalName(int signal);

} // namespace program
