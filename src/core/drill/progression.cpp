/*
 * Turns settings and a profile's key figures into the beginner's progression: targets clamped into
 * range, a test of whether the figures are too few, the home-row letters, a per-key test against
 * the targets, and the part of a letter order that is in use. Each function works from its
 * arguments alone.
 */
#include "core/drill/progression.h"

#include <algorithm>

namespace clavora {

ProgressionTargets progression_targets(const Config* config)
{
    ProgressionTargets t;
    if (config) {
        t.cpm = config->get(keys::drill_target_cpm);
        t.accuracy = config->get(keys::drill_target_accuracy);
    }
    // A hand-edited 1000 cpm comes back as 600.
    t.cpm = std::clamp(t.cpm, ProgressionTargets::MIN_CPM, ProgressionTargets::MAX_CPM);
    t.accuracy = std::clamp(t.accuracy, ProgressionTargets::MIN_ACCURACY, ProgressionTargets::MAX_ACCURACY);
    return t;
}

bool too_few_figures(const QList<KeyStore::Figures>& keys)
{
    qint64 total = 0;
    int letters = 0;
    for (const KeyStore::Figures& f : keys) {
        total += f.count;
        const std::u32string unit = f.unit.toStdU32String();
        // Every unit's count adds to the total, but only single letters typed at least
        // MIN_KEY_COUNT times count as letters.
        if (unit.size() == 1 && QChar::isLetter(unit[0]) && f.count >= KeyStore::MIN_KEY_COUNT)
            ++letters;
    }
    return total < BEGINNER_BELOW_KEYS || letters < BEGINNER_BELOW_LETTERS;
}

std::u32string home_row_letters(const DrawnKeyboard& board)
{
    std::u32string letters;
    // Rows from the top: digits, upper letters, home row.
    if (board.rows.size() < 3)
        return letters;
    for (const DrawnKey& key : board.rows[2].keys) {
        const std::u32string label = key.label.toLower().toStdU32String();
        if (label.size() == 1 && QChar::isLetter(label[0]) && letters.find(label[0]) == std::u32string::npos)
            letters += label[0];
    }
    return letters;
}

bool key_meets_targets(const KeyStore::Figures& f, const ProgressionTargets& targets)
{
    if (f.count < PROGRESSION_MIN_TYPINGS || f.timed == 0 || f.mean_ms <= 0.0)
        return false;
    const double accuracy = 100.0 * (1.0 - f.error_rate());
    // A mean of 500 ms between keys gives 120 cpm.
    const double cpm = 60000.0 / f.mean_ms;
    return accuracy >= targets.accuracy && cpm >= targets.cpm;
}

Progression progression_keys(const std::u32string& order, int start, const QList<KeyStore::Figures>& figures,
                             const ProgressionTargets& targets)
{
    auto meets = [&](char32_t key) {
        const QString unit = QString::fromStdU32String(std::u32string(1, key));
        for (const KeyStore::Figures& f : figures)
            if (f.unit == unit)
                return key_meets_targets(f, targets);
        return false;
    };
    // At least one key, never more than the order holds; an empty order gives no keys and no next.
    std::size_t in_use = std::min<std::size_t>(std::size_t(std::max(start, 1)), order.size());
    // Order asdf, start 2, with a and s at the targets: d joins, then stops the growth since it
    // has no figures yet, so the keys are asd and next is f.
    while (in_use < order.size() && std::all_of(order.begin(), order.begin() + qsizetype(in_use), meets))
        ++in_use;
    Progression p;
    p.keys = order.substr(0, in_use);
    if (in_use < order.size())
        p.next = order[in_use];
    return p;
}

} // namespace clavora
