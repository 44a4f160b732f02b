#include "program/EndSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <unistd.h>

namespace program {

namespace {

// The pipe lives as long as the process. A handler that runs on another
// thread while the handlers are given back may still write into it, and a
// descriptor closed meanwhile could by then be another file's.
struct SignalPipe {
    int readEnd = -1;
    int writeEnd = -1;
    std::string error;  // why there is none

    SignalPipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            error = std::strerror(errno);
            return;
        }
        readEnd = ends[0];
        writeEnd = ends[1];
    }
};

const SignalPipe& Pipe()
{
    static const SignalPipe pipe;
    return pipe;
}

// The write end as the handler sees it, from whatever thread the signal
// comes on.
std::atomic<int> handlerFd{-1};

// Only what a signal handler may do: one write that never blocks (a full
// pipe already holds signals enough to end the program).
void OnEndSignal(int signal)
{
    const int savedErrno = errno;
    const int fd = handlerFd.load(std::memory_order_relaxed);
    const auto byte = static_cast<unsigned char>(signal);
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        // Nothing to be done about it here.
    }
    errno = savedErrno;
}

// The next signal waiting in the pipe; -1 when none.
int TakeSignal()
{
    unsigned char byte = 0;
    for (;;) {
        const ssize_t n = ::read(Pipe().readEnd, &byte, 1);
        if (n == 1)
            return byte;
        if (n < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

} // namespace

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "a signal";
    }
}

EndSignals::EndSignals()
{
    const SignalPipe& pipe = Pipe();
    if (pipe.readEnd < 0) {
        std::fprintf(stderr, "varomet: a log-out or shut-down will end the program without saving its settings: %s\n",
                     pipe.error.c_str());
        return;
    }
    // What an earlier run of the program in this process left unread.
    while (TakeSignal() >= 0) {
    }
    handlerFd.store(pipe.writeEnd);
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // The device thread's reads and the C library's waits go on after it.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        // A signal the program was started to ignore stays ignored: started
        // with nohup, it runs on when its terminal goes.
        if (::sigaction(kSignals[i], nullptr, &previous_[i]) == 0 && previous_[i].sa_handler != SIG_IGN)
            taken_[i] = ::sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

EndSignals::~EndSignals()
{
    notifier_.reset();
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (taken_[i])
            ::sigaction(kSignals[i], &previous_[i], nullptr);
}

void EndSignals::Watch(std::function<void(int signal)> end)
{
    end_ = std::move(end);
    if (Pipe().readEnd < 0 || notifier_)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(Pipe().readEnd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Arrived(); });
}

void EndSignals::Arrived()
{
    for (int signal = TakeSignal(); signal >= 0; signal = TakeSignal())
        if (end_)
            end_(signal);
}

} // namespace program
