/*
 * Starts a child program with posix_spawnp, with its standard output and error sent into two
 * pipes, and collects both while the test waits. The constructor opens the pipes, spawns the child
 * and keeps only the read ends. The write ends close when the local Pipe objects end, so the
 * parent sees end of file once the child closes its own copies. RunUntil and Wait both drain the
 * pipes through Drain. Wait then reaps the child and fills the exit fields, and the destructor
 * kills and reaps a child still running.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

// The child is given the test process's environment.
extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// A pipe whose ends the object closes.
struct Pipe {
    int ends[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of the child; the dup2 copies made for it as standard output
    // and error do not carry the flag.
    bool Open() { return ::pipe2(ends, O_CLOEXEC) == 0; }
    void Close(int which)
    {
        if (ends[which] >= 0)
            ::close(ends[which]);
        ends[which] = -1;
    }
    // The end is handed over and the slot set to -1, so the destructor leaves it open.
    int Take(int which) { return std::exchange(ends[which], -1); }
    ~Pipe()
    {
        Close(0);
        Close(1);
    }
};

// Every signal at its default, none blocked.
bool StartAsFromADesktop(posix_spawnattr_t& attributes)
{
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // The full set resets every signal to its default, the empty mask unblocks all of them, and
    // both take effect only with the two flags set.
    return posix_spawnattr_setsigdefault(&attributes, &all) == 0 && posix_spawnattr_setsigmask(&attributes, &none) == 0
           && posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
}

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, Pipe& out, Pipe& err)
{
    // posix_spawnp takes char* const[]; the strings are not changed and outlive the call.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    if (posix_spawn_file_actions_init(&files) != 0)
        return -1;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return -1;
    }
    pid_t pid = -1;
    // Any failed step leaves pid at -1, and the attributes and file actions are destroyed on every
    // path.
    if (!StartAsFromADesktop(attributes)
        || posix_spawn_file_actions_adddup2(&files, out.ends[1], STDOUT_FILENO) != 0
        || posix_spawn_file_actions_adddup2(&files, err.ends[1], STDERR_FILENO) != 0
        || posix_spawnp(&pid, program.c_str(), &files, &attributes, argv.data(), environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

void CloseEnd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

RunningChild::RunningChild(const std::string& program, const std::vector<std::string>& arguments)
{
    Pipe out;
    Pipe err;
    if (!out.Open() || !err.Open())
        return;
    pid_ = Spawn(program, arguments, out, err);
    // When the spawn fails, started stays false and both Pipe destructors close every end.
    if (pid_ <= 0)
        return;
    result_.started = true;
    out_ = out.Take(0);
    err_ = err.Take(0);
}

RunningChild::~RunningChild()
{
    // The child is killed and reaped, with the wait retried after a signal interruption, so it
    // does not stay a zombie.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    CloseEnd(out_);
    CloseEnd(err_);
}

// Reads both pipes until the child closed them, `ready` holds or the time
// is up. Without `ready`: true when the child closed them in time; with
// it: true when it holds.
bool RunningChild::Drain(Clock::time_point deadline, const std::function<bool()>& ready)
{
    // The loop runs until both read ends have been closed after end of file or an error.
    while (out_ >= 0 || err_ >= 0) {
        if (ready && ready())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // A condition outside the pipes is asked again at least every 10 ms.
        const int wait = ready ? std::min<int>(static_cast<int>(left.count()), 10) : static_cast<int>(left.count());
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        // An interrupted poll goes round the loop again; its revents are not trusted in that case.
        if (::poll(fds, 2, wait) < 0 && errno != EINTR)
            return false;
        int* ends[2] = {&out_, &err_};
        std::string* texts[2] = {&result_.out, &result_.err};
        for (int i = 0; i < 2; ++i) {
            // poll ignores an entry whose fd is -1 and leaves its revents at 0.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                texts[i]->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                CloseEnd(*ends[i]);
        }
    }
    // Both pipes closed before the deadline: without ready this counts as success, and with ready
    // it is asked once more.
    return !ready || ready();
}

bool RunningChild::RunUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit)
{
    return Started() && Drain(Clock::now() + limit, ready);
}

void RunningChild::Signal(int signal)
{
    if (pid_ > 0)
        ::kill(pid_, signal);
}

ChildResult RunningChild::Wait(std::chrono::milliseconds limit)
{
    if (!Started())
        return result_;
    // With an empty function, Drain is true only if the child closed both pipes before the limit.
    const bool inTime = Drain(Clock::now() + limit, {});
    if (!inTime)
        ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    // Reset so that the destructor does not signal a process id already reaped.
    pid_ = -1;
    // Counts as exited only when the pipes closed in time and the child ended normally; a child
    // ended by a signal gets code -1.
    result_.exited = inTime && WIFEXITED(status);
    result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result_;
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     std::chrono::milliseconds limit)
{
    RunningChild child(program, arguments);
    return child.Wait(limit);
}

} // namespace testsupport
