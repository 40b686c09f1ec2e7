#pragma once

#include <QDate>
#include <QDateTime>

namespace clavora {

// Where "now" comes from. The program uses SystemClock; tests inject a clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin, with fraction (monotonic enough for elapsed times).
    virtual double now() const = 0;
    // The local date and time, for the texts stored in the database.
    virtual QDateTime local_now() const = 0;
    QDate today() const { return local_now().date(); }
};

class SystemClock final : public Clock {
public:
    double now() const override;
    QDateTime local_now() const override;
};

// The clock shared by the whole program unless a caller injects another.
const Clock& system_clock();

} // namespace clavora
