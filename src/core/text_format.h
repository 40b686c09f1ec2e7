#pragma once

#include <QString>

namespace clavora {

// The most decimals format_fixed writes; a larger count is reduced to it.
inline constexpr int MAX_FIXED_DECIMALS = 40;

// A number with a fixed count of decimals and always a decimal point, whatever the process
// locale, rounding the exact binary value with ties to even (91.25 -> "91.2"). Every figure
// shown to the learner or written to a file goes through here. A negative count means none.
QString format_fixed(double value, int decimals);

// The shortest text that reads back as the same double ("0.1", "100", "1e+300"), with a
// decimal point whatever the process locale.
QString format_shortest(double value);

// The whole seconds of a duration as every duration shown to the learner counts them: the
// fraction dropped, never negative. The live clock and the result panel both go through it, so
// they agree on the same elapsed time.
long long whole_seconds(double seconds);

// Durations of the home page, result panel and game end screen: "59s", "2m 5s", "2h 3m".
QString format_duration(double seconds);

// Durations of the statistics page and report: "59s", "2m", "1h 2m".
QString format_duration_short(double seconds);

} // namespace clavora
