#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// A pipe whose ends the object closes.
struct Pipe {
    int ends[2] = {-1, -1};
    bool Open() { return ::pipe2(ends, O_CLOEXEC) == 0; }
    void Close(int which)
    {
        if (ends[which] >= 0)
            ::close(ends[which]);
        ends[which] = -1;
    }
    ~Pipe()
    {
        Close(0);
        Close(1);
    }
};

pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, Pipe& out, Pipe& err)
{
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    if (posix_spawn_file_actions_init(&files) != 0)
        return -1;
    pid_t pid = -1;
    if (posix_spawn_file_actions_adddup2(&files, out.ends[1], STDOUT_FILENO) != 0
        || posix_spawn_file_actions_adddup2(&files, err.ends[1], STDERR_FILENO) != 0
        || posix_spawnp(&pid, program.c_str(), &files, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Reads both pipes until the child closed them or the time is up; false
// when the time ran out.
bool Drain(Pipe& out, Pipe& err, ChildResult& result, Clock::time_point deadline)
{
    while (out.ends[0] >= 0 || err.ends[0] >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd fds[2] = {{out.ends[0], POLLIN, 0}, {err.ends[0], POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return false;
        Pipe* pipes[2] = {&out, &err};
        std::string* texts[2] = {&result.out, &result.err};
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0)
                texts[i]->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                pipes[i]->Close(0);
        }
    }
    return true;
}

} // namespace

ChildResult RunChild(const std::string& program, const std::vector<std::string>& arguments,
                     std::chrono::milliseconds limit)
{
    ChildResult result;
    Pipe out;
    Pipe err;
    if (!out.Open() || !err.Open())
        return result;
    const pid_t pid = Spawn(program, arguments, out, err);
    out.Close(1);
    err.Close(1);
    if (pid < 0)
        return result;
    result.started = true;
    const bool inTime = Drain(out, err, result, Clock::now() + limit);
    if (!inTime)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exited = inTime && WIFEXITED(status);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace testsupport
