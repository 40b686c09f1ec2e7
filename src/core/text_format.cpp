#include "core/text_format.h"

#include <charconv>
#include <cmath>

namespace clavora {

QString format_fixed(double value, int decimals)
{
    // to_chars ignores the process locale, which Qt sets from the environment: snprintf would
    // write "91,2" on a French desktop. It rounds the exact binary value, ties to even.
    char buf[400];
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return QString();
    return QString::fromLatin1(buf, int(end - buf));
}

namespace {
long long whole(double seconds)
{
    // Durations are never negative in practice; clamp so a clock step back cannot print "-1s".
    return seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
}
} // namespace

QString format_duration(double seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1s").arg(whole(seconds));
    if (seconds < 3600) {
        const long long s = whole(seconds);
        return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
    }
    const long long s = whole(seconds);
    return QStringLiteral("%1h %2m").arg(s / 3600).arg((s % 3600) / 60);
}

QString format_duration_short(double seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1s").arg(whole(seconds));
    const long long s = whole(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1m").arg(s / 60);
    return QStringLiteral("%1h %2m").arg(s / 3600).arg((s % 3600) / 60);
}

} // namespace clavora
