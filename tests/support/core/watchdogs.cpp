#include "watchdogs.h"

#include "core/file_read.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <limits>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#else
#include <QElapsedTimer>
#endif

namespace clavora::test {

PipeGuard::PipeGuard(QStringList pipes, int patience_seconds)
    : _pipes(std::move(pipes))
{
    _thread = std::thread([this, patience_seconds] { _watch(patience_seconds); });
}

PipeGuard::~PipeGuard()
{
    finish();
}

bool PipeGuard::finish()
{
    {
        const std::lock_guard lock(_mutex);
        _done = true;
    }
    _finished.notify_all();
    if (_thread.joinable())
        _thread.join();
    return _fired;
}

void PipeGuard::_watch(int patience_seconds)
{
    std::unique_lock lock(_mutex);
    if (_finished.wait_for(lock, std::chrono::seconds(patience_seconds), [this] { return _done; }))
        return;
    // Stuck: keep freeing whoever waits on a pipe until the guarded code returns.
    while (!_done) {
        _fired = true;
#if defined(Q_OS_UNIX)
        for (const QString& pipe : _pipes) {
            const QByteArray name = QFile::encodeName(pipe);
            // A writer lets a blocked reader's open return; closing it at once gives an end of
            // file to its read. Opening without waiting fails when nobody reads: nothing to free.
            const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
            // A reader does the same for a blocked writer.
            const int reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (reader >= 0)
                ::close(reader);
        }
#endif
        _finished.wait_for(lock, std::chrono::milliseconds(200), [this] { return _done; });
    }
}

double thread_cpu_seconds(const std::function<void()>& work, int runs)
{
    double least = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
#if defined(Q_OS_UNIX)
        timespec start{};
        timespec end{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        work();
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        least = std::min(least, double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) * 1e-9);
#else
        QElapsedTimer clock;
        clock.start();
        work();
        least = std::min(least, double(clock.nsecsElapsed()) * 1e-9);
#endif
    }
    return least;
}

double growth(const std::function<void(int)>& prepare, const std::function<void(int)>& work, int small, int big)
{
    const auto cost = [&](int n) {
        double least = std::numeric_limits<double>::infinity();
        for (int run = 0; run < 3; ++run) {
            prepare(n);
            least = std::min(least, thread_cpu_seconds([&] { work(n); }, 1));
        }
        return least;
    };
    const double small_cost = cost(small);
    const double big_cost = cost(big);
    return big_cost / std::max(small_cost, 1e-6);
}

qint64 bytes_read_so_far()
{
    const FileRead io = read_regular_file(QStringLiteral("/proc/self/io"), 1 << 16);
    // /proc files report a size of 0 but read whole; the reader copes with that.
    if (!io.ok())
        return -1;
    for (const QByteArray& line : io.bytes.split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

} // namespace clavora::test
