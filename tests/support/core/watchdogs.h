#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace clavora::test {

// Turns a wait on a named pipe into a failure instead of a frozen test run. While the guard
// lives, a thread waits `patience_seconds`; if the guarded code has not finished by then, it is
// stuck (no real work on these small fixtures takes that long, however loaded the machine), and
// the thread opens each pipe from the other end, so that a blocked open or read returns. The
// test then checks finish(), which is true when the guard had to step in.
class PipeGuard {
public:
    explicit PipeGuard(QStringList pipes, int patience_seconds = 60);
    ~PipeGuard();
    PipeGuard(const PipeGuard&) = delete;
    PipeGuard& operator=(const PipeGuard&) = delete;

    // Ends the watch; true when the guarded code had blocked on a pipe.
    bool finish();

private:
    QStringList _pipes;
    std::mutex _mutex;
    std::condition_variable _finished;
    bool _done = false;
    std::atomic<bool> _fired{false};
    std::thread _thread;

    void _watch(int patience_seconds);
};

// CPU time that this thread spends in `work`, the least of `runs` runs. Other programs on a busy
// machine take CPU time of their own, not this thread's, and the least of a few runs drops a
// run that a cache flush or a page fault storm slowed down: a figure for growth checks that load
// does not fool, unlike the wall clock.
double thread_cpu_seconds(const std::function<void()>& work, int runs = 3);

// CPU time for `work(big)` divided by that for `work(small)`; `prepare(n)` runs before each
// measured run and is not counted. A linear `work` gives about big / small.
double growth(const std::function<void(int)>& prepare, const std::function<void(int)>& work, int small, int big);

// Bytes this process has read through read() and its kin so far, or -1 where the system does not
// tell (Linux does, in /proc/self/io). The difference across a call tells how much it read.
qint64 bytes_read_so_far();

} // namespace clavora::test
