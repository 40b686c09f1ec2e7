#pragma once

#include <QString>

namespace clavora {

// A number with a fixed count of decimals, rounding the exact binary value with ties to even
// (91.25 -> "91.2"), as C's printf does. Every figure shown to the learner goes through here.
QString format_fixed(double value, int decimals);

// Durations of the home page, result panel and game end screen: "59s", "2m 5s", "2h 3m".
QString format_duration(double seconds);

// Durations of the statistics page and report: "59s", "2m", "1h 2m".
QString format_duration_short(double seconds);

} // namespace clavora
