#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace clavora::bench {

// This process's environment with `changes` made (each replaces the variable of its name) and
// the variables named in `removed` left out.
std::vector<std::string> environment_with(const std::vector<std::pair<std::string, std::string>>& changes,
                                          const std::vector<std::string>& removed = {});

// `strings` as the null-terminated array of C strings that exec and posix_spawn take; valid while
// `strings` is.
std::vector<char*> c_strings(const std::vector<std::string>& strings);

// A program the benchmark starts and listens to: its standard output comes through a pipe, its
// errors go nowhere (the platform's chatter would only clutter the figures).
class ChildProcess {
public:
    // Starts `argv` (argv[0] is the program's path) with `env`; `running()` tells whether it did.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return _pid > 0; }
    // Reads its output until `enough` says so of what came so far, it closes its output, or
    // `timeout_ms` pass without a word; returns what was read.
    std::string read(int timeout_ms, const std::function<bool(const std::string&)>& enough = {});
    // Ends it and returns what it used over its whole life: killed first, or, with `wait`, left
    // to end by itself.
    rusage finish(bool wait = false);

private:
    pid_t _pid = -1;
    int _out = -1;
};

} // namespace clavora::bench
