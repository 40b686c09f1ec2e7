#include "core/text_format.h"

#include "core/sane_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace clavora {

QString format_fixed(double value, int decimals)
{
    // to_chars never looks at the process locale (printf would write "91,2" on a French
    // desktop) and rounds the exact binary value, ties to even.
    decimals = std::clamp(decimals, 0, MAX_FIXED_DECIMALS);
    // The widest result: sign, 309 integer digits of DBL_MAX, the point and the decimals.
    char buf[1 + 309 + 1 + MAX_FIXED_DECIMALS];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, end - buf);
}

QString format_shortest(double value)
{
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, end - buf);
}

long long whole_seconds(double seconds)
{
    return static_cast<long long>(std::floor(seconds));
}

QString format_duration(double seconds)
{
    // Durations are never negative in practice: a clock step back must not print "-1s", nor a
    // damaged total an hour count beyond the integers.
    seconds = figure_value(seconds, MAX_TOTAL_SECONDS);
    if (seconds < 60)
        return QStringLiteral("%1s").arg(whole_seconds(seconds));
    if (seconds < 3600) {
        const long long s = whole_seconds(seconds);
        return QStringLiteral("%1m %2s").arg(s / 60).arg(s % 60);
    }
    const long long s = whole_seconds(seconds);
    return QStringLiteral("%1h %2m").arg(s / 3600).arg((s % 3600) / 60);
}

QString format_duration_short(double seconds)
{
    seconds = figure_value(seconds, MAX_TOTAL_SECONDS);
    if (seconds < 60)
        return QStringLiteral("%1s").arg(whole_seconds(seconds));
    const long long s = whole_seconds(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1m").arg(s / 60);
    return QStringLiteral("%1h %2m").arg(s / 3600).arg((s % 3600) / 60);
}

} // namespace clavora
