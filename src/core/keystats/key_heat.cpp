/*
 * Gathers the per-character typing figures into per-key figures for a heatmap of a drawn keyboard.
 * key_units lists the lower-cased characters a key types, key_heat adds up the figures of those
 * units found in the map, and heat_of_error_rate and heat_of_time place a key's error rate or
 * median time between 0 and 1 for its colour.
 */
#include "core/keystats/key_heat.h"

#include "core/typing/keyboard_layouts.h"

#include <algorithm>

namespace clavora {

QStringList key_units(const DrawnKey& key)
{
    QStringList out;
    // The space bar's label is not a one-character label, so its unit is given directly.
    if (key.label == KEY_SPACE)
        return {QStringLiteral(" ")};
    for (const QString& label : {key.label, key.shift_label, key.altgr_label}) {
        if (label.toUcs4().size() != 1)
            continue;  // empty, or a named key ("Maj", "⌫" is one character but types nothing)
        // Lower-casing and the check below make a key labelled "a" with Shift label "A" give the
        // single unit "a".
        const QString unit = label.toLower();
        if (!out.contains(unit))
            out << unit;
    }
    // Labels of one character that type nothing are removed after the loop.
    static const QStringList silent = {KEY_BACKSPACE, KEY_TAB, KEY_RETURN, KEY_CAPS, KEY_SHIFT_ARROW};
    out.removeIf([](const QString& unit) { return silent.contains(unit); });
    return out;
}

std::optional<KeyHeat> key_heat(const DrawnKey& key, const QHash<QString, KeyStore::Figures>& by_unit)
{
    QList<const KeyStore::Figures*> found;
    for (const QString& unit : key_units(key)) {
        const auto it = by_unit.constFind(unit);
        // A unit counted zero times is ignored, so a key whose units were never typed gets none.
        if (it != by_unit.cend() && it->count > 0)
            found << &*it;
    }
    if (found.isEmpty())
        return std::nullopt;
    KeyHeat heat;
    for (const KeyStore::Figures* f : found) {
        heat.count += f->count;
        heat.misses += f->misses;
    }
    // With one unit its stored median is kept as is.
    if (found.size() == 1) {
        heat.median_ms = found.front()->median_ms;
        return heat;
    }
    // Several characters on one key: their time counts together give the key's median.
    QMap<int, qint64> times;
    for (const KeyStore::Figures* f : found)
        for (const auto& [ms, n] : f->times)
            times[ms] += n;
    QList<std::pair<int, qint64>> list;
    list.reserve(times.size());
    for (auto it = times.cbegin(); it != times.cend(); ++it)
        list.append({it.key(), it.value()});
    heat.median_ms = KeyStore::median_of(list);
    return heat;
}

double heat_of_error_rate(double rate)
{
    // An error rate of 0.06 gives 0.06 / 0.15 = 0.4; 0.3 gives 2, clamped to 1.
    return std::clamp(rate / ERROR_RATE_SCALE, 0.0, 1.0);
}

double heat_of_time(int median_ms, int fastest_ms, int slowest_ms)
{
    // When every shown key has the same median, or the bounds are reversed, all get 0 and no
    // division by zero happens.
    if (slowest_ms <= fastest_ms)
        return 0.0;
    // Fastest 120 ms, slowest 320 ms, median 220 ms: (220 − 120) / 200 = 0.5.
    return std::clamp(static_cast<double>(median_ms - fastest_ms) / (slowest_ms - fastest_ms), 0.0, 1.0);
}

} // namespace clavora
