#include "sim/rez500/Rez500PtyHost.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <ctime>

namespace rez500sim {

namespace {

// How long the thread sleeps at most: short while replies are on their
// way (the line rate needs sub-millisecond steps), longer while idle.
constexpr long kBusyWaitNs = 250'000;
constexpr long kIdleWaitNs = 20'000'000;

bool MakeRaw(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B115200);
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

} // namespace

Rez500PtyHost::Rez500PtyHost(Rez500Config config, const platform::Clock& clock, bool paced)
    : clock_(clock), model_(std::make_unique<Rez500Model>(std::move(config), clock)), queue_(paced)
{
}

Rez500PtyHost::~Rez500PtyHost()
{
    Stop();
}

bool Rez500PtyHost::Start(std::string* error)
{
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        CloseTerminal();
        return false;
    };
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        return fail("posix_openpt");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        return fail("grantpt/unlockpt");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0)
        return fail("ptsname");
    devicePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0 || !MakeRaw(slave_))
        return fail("open terminal side");
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void Rez500PtyHost::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    CloseTerminal();
}

void Rez500PtyHost::Unplug()
{
    unplugRequested_ = true;
    if (!thread_.joinable()) {
        unplugged_ = true;
        HangUp();
    }
}

// The line hangs up and its path goes; the terminal side stays open until
// Stop, so a reopen of the old path fails instead of reaching another
// program's pseudo-terminal that was given the freed number.
void Rez500PtyHost::HangUp()
{
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

void Rez500PtyHost::CloseTerminal()
{
    HangUp();
    if (slave_ >= 0)
        ::close(slave_);
    slave_ = -1;
}

void Rez500PtyHost::Serve()
{
    std::string pendingWrite;
    char buffer[4096];
    while (!stop_) {
        if (unplugRequested_ || queue_.UnplugDue(clock_.Monotonic())) {
            // Pulled out from the moment the line goes: whoever sees the
            // hang-up must find it said.
            unplugged_ = true;
            HangUp();
            nextDue_ = kNothingDue;
            return;
        }
        pollfd p{master_, POLLIN, 0};
        const timespec wait{0, queue_.Empty() && pendingWrite.empty() ? kIdleWaitNs : kBusyWaitNs};
        ::ppoll(&p, 1, &wait, nullptr);
        if (p.revents & POLLIN) {
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                const platform::MonoTime arrival = clock_.Monotonic();
                for (const Reply& reply : model_->Receive(std::string_view(buffer, static_cast<std::size_t>(n))))
                    queue_.Add(reply, arrival, static_cast<std::size_t>(n));
                // The replies are known before the request counts as taken.
                PublishDue();
                received_ += static_cast<std::uint64_t>(n);
            }
        }
        pendingWrite += queue_.TakeDue(clock_.Monotonic(), sizeof buffer);
        if (!pendingWrite.empty()) {
            const ssize_t written = ::write(master_, pendingWrite.data(), pendingWrite.size());
            if (written > 0)
                pendingWrite.erase(0, static_cast<std::size_t>(written));
        }
        PublishDue();
    }
    nextDue_ = kNothingDue;
}

void Rez500PtyHost::PublishDue()
{
    const std::optional<platform::MonoTime> next = queue_.NextDue();
    nextDue_ = next ? next->time_since_epoch().count() : kNothingDue;
}

bool Rez500PtyHost::Behind(platform::MonoTime now) const
{
    return !unplugged_ && nextDue_ <= now.time_since_epoch().count();
}

} // namespace rez500sim
