#pragma once

#include "core/keyboard/drawn_keyboard.h"
#include "core/keystats/key_store.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace clavora {

// The figures of one key of a drawn keyboard: those of every character it types, together.
struct KeyHeat {
    int count = 0;
    int misses = 0;
    std::optional<int> median_ms;
    double error_rate() const { return count > 0 ? static_cast<double>(misses) / count : 0.0; }
};

// The characters a key types alone, with Shift and with AltGr, in lower case as the key
// figures count them; a space for the space bar; none for keys that type nothing.
QStringList key_units(const DrawnKey& key);

// The key's figures from the figures per character, or none when it was never typed.
std::optional<KeyHeat> key_heat(const DrawnKey& key, const QHash<QString, KeyStore::Figures>& by_unit);

// Where a value lies between the best and the worst, from 0 to 1, for the heatmap's colours:
// error rates from 0 to ERROR_RATE_SCALE (and beyond: 1), median times between the fastest and
// the slowest key shown.
inline constexpr double ERROR_RATE_SCALE = 0.15;
double heat_of_error_rate(double rate);
double heat_of_time(int median_ms, int fastest_ms, int slowest_ms);

} // namespace clavora
