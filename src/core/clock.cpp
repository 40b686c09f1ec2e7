/*
 * Reads the wall clock as fractional seconds since the epoch and the local date and time, and
 * shares one instance program-wide.
 */
#include "core/clock.h"

#include <chrono>

namespace clavora {

double SystemClock::now() const
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::local_now() const
{
    return QDateTime::currentDateTime();
}

const Clock& system_clock()
{
    // A function-local static, built on the first call and returned by reference on every later
    // call.
    static const SystemClock clock;
    return clock;
}

} // namespace clavora
