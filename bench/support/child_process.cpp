/*
 * Starts a program with posix_spawn, with its standard output wired to a pipe the parent reads and
 * its standard error opened on /dev/null, then reaps it with wait4 to get its resource use. A
 * failed start leaves _pid and _out at -1. Both read and finish check these, so a failed start
 * reads as empty text and zeroed usage. The destructor calls finish, so a started child is killed
 * and waited for at the latest then.
 */
#include "child_process.h"

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace clavora::bench {

// Keeps the inherited entries in order unless they are named in changes or removed, then appends
// each change. For example, with PATH and HOME in environ, changes {HOME, /tmp} and removed
// {PATH}, the result is just HOME=/tmp.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& changes,
                                          const std::vector<std::string>& removed)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced = std::any_of(changes.begin(), changes.end(), [&](const auto& c) { return c.first == name; });
        if (!replaced && std::find(removed.begin(), removed.end(), name) == removed.end())
            env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        env.push_back(name + "=" + value);
    return env;
}

std::vector<char*> c_strings(const std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (const std::string& s : strings)
        out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<char*> args = c_strings(argv), envp = c_strings(env);
    int out[2];
    // An empty argv would make args[0] the null terminator, and returning here keeps running()
    // false.
    if (argv.empty() || pipe(out) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the write end becomes stdout and both original pipe ends are closed. The
    // child's stdout is then the last writer, so read sees end of file once it closes.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return;
    }
    _pid = pid;
    _out = out[0];
}

ChildProcess::~ChildProcess()
{
    finish();
}

// timeout_ms limits each silence between chunks, not the whole call. enough is asked before every
// poll, starting with the empty string.
std::string ChildProcess::read(int timeout_ms, const std::function<bool(const std::string&)>& enough)
{
    std::string text;
    if (_out < 0)
        return text;
    char buf[512];
    pollfd pfd{_out, POLLIN, 0};
    while (!(enough && enough(text)) && poll(&pfd, 1, timeout_ms) > 0) {
        const ssize_t n = ::read(_out, buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, std::size_t(n));
    }
    return text;
}

rusage ChildProcess::finish(bool wait)
{
    rusage usage{};
    if (_out >= 0) {
        close(_out);
        _out = -1;
    }
    if (_pid > 0) {
        if (!wait)
            kill(_pid, SIGKILL);
        int status = 0;
        wait4(_pid, &status, 0, &usage);
        _pid = -1;
    }
    return usage;
}

} // namespace clavora::bench
