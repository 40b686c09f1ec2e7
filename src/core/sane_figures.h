#pragma once

namespace clavora {

// What a figure may hold before it is shown or turned into an integer. progress.db is a plain
// file: another program, a hand edit or a damaged disk can leave infinities, NaN, 1e300 or
// negative numbers in any column, and turning such a real into an integer is undefined
// behaviour in C++. Every figure read from the database goes through figure_value or figure_int,
// so a damaged row shows a bounded, non-negative figure instead of "-2562047788015215h".
//
// The ceilings lie far above anything an exercise can produce while keeping every sum and
// integer conversion of them in range.
inline constexpr double MAX_RATE = 100000;             // cpm and wpm
inline constexpr double MAX_ACCURACY = 100;            // percent
inline constexpr double MAX_SESSION_SECONDS = 1.0e6;   // one exercise (some eleven days)
inline constexpr double MAX_COUNT = 1.0e7;             // errors, keystrokes, attempts
inline constexpr double MAX_TOTAL_SECONDS = 1.0e15;    // any sum of exercises

// The value within [0, ceiling]; NaN and infinities count as 0.
double figure_value(double value, double ceiling);
// The same cut to a whole number (toward zero). `ceiling` must fit in an int.
int figure_int(double value, double ceiling);

} // namespace clavora
