/*
 * A Clock for tests whose monotonic seconds and local wall time stand still until advance moves
 * both by the same span, or set_local jumps the wall time alone.
 */
#pragma once

#include "core/clock.h"

namespace clavora::test {

// A clock that only moves when told to.
class FakeClock final : public Clock {
public:
    explicit FakeClock(double start = 1000.0,
                       QDateTime local = QDateTime(QDate(2026, 3, 14), QTime(9, 26)))
        : now_(start), local_(local) {}
    double now() const override { return now_; }
    QDateTime local_now() const override { return local_; }
    void advance(double seconds)
    {
        now_ += seconds;
        // The milliseconds are truncated: advancing 0.0015 s moves the wall time by 1 ms while
        // now() gains the full 0.0015.
        local_ = local_.addMSecs(static_cast<qint64>(seconds * 1000));
    }
    void set_local(const QDateTime& local) { local_ = local; }

private:
    double now_;
    QDateTime local_;
};

} // namespace clavora::test
