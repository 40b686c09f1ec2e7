#pragma once

#include "core/keyboard/drawn_keyboard.h"
#include "core/keystats/key_store.h"
#include "core/store/config.h"

#include <QList>

#include <optional>
#include <string>

namespace clavora {

namespace keys {
// The speed and accuracy at which the beginner's drill adds a key. Absent from a file written
// before them: the defaults apply.
inline constexpr ConfigKey<int> drill_target_cpm{"drill_target_cpm", 100, false};
inline constexpr ConfigKey<int> drill_target_accuracy{"drill_target_accuracy", 95, false};
} // namespace keys

struct ProgressionTargets {
    int cpm = 100;
    int accuracy = 95;  // per cent

    static constexpr int MIN_CPM = 20;
    static constexpr int MAX_CPM = 600;
    static constexpr int MIN_ACCURACY = 50;
    static constexpr int MAX_ACCURACY = 100;
};

// The targets of the settings, a hand-edited value out of range brought back into it. `config`
// may be null (defaults).
ProgressionTargets progression_targets(const Config* config);

// A key counts as mastered once typed this many times at the targets.
inline constexpr int PROGRESSION_MIN_TYPINGS = 10;
// Below this many recorded keys, or this many letters with enough typings to rank among the weak
// keys, the figures say too little: the learner gets the beginner's progression.
inline constexpr int BEGINNER_BELOW_KEYS = 200;
inline constexpr int BEGINNER_BELOW_LETTERS = 20;

// True when a profile's key figures on a layout are too few for a drill on its weakest keys.
bool too_few_figures(const QList<KeyStore::Figures>& keys);

// The letters of the layout's home row, from left to right, in lower case.
std::u32string home_row_letters(const DrawnKeyboard& board);
// A letter rarer than this share of plain text (AZERTY's ù in French) waits for its turn among
// the other keys instead of filling a beginner's first drills.
inline constexpr double RARE_LETTER_SHARE = 0.0002;
// The layout's letters in the order the progression adds them: the home row's common letters
// first, then the others by how often they come in `frequency` (the most common first), ties
// from the keyboard's top left. `start` gets how many of them the home row gave.
template <class Frequency>
std::u32string progression_order(const DrawnKeyboard& board, Frequency frequency, int* start = nullptr);

// Whether a key's figures meet the targets: enough typings, accuracy and speed (characters per
// minute from the mean time between keys) at least the targets.
bool key_meets_targets(const KeyStore::Figures& figures, const ProgressionTargets& targets);

struct Progression {
    std::u32string keys;            // the keys in use
    std::optional<char32_t> next;   // the key that comes when they all meet the targets
};

// The keys in use: the first `start` of `order`, and one more each time every key in use meets
// the targets. A new key has no typings yet, so in practice a drill adds one key at a time.
Progression progression_keys(const std::u32string& order, int start, const QList<KeyStore::Figures>& figures,
                             const ProgressionTargets& targets);

template <class Frequency>
std::u32string progression_order(const DrawnKeyboard& board, Frequency frequency, int* start)
{
    std::u32string order;
    std::u32string others;
    for (const char32_t c : home_row_letters(board))
        (frequency(c) >= RARE_LETTER_SHARE ? order : others) += c;
    if (start)
        *start = int(order.size());
    for (const DrawnRow& row : board.rows)
        for (const DrawnKey& key : row.keys) {
            const std::u32string label = key.label.toLower().toStdU32String();
            if (label.size() == 1 && QChar::isLetter(label[0]) && order.find(label[0]) == std::u32string::npos
                && others.find(label[0]) == std::u32string::npos)
                others += label[0];
        }
    std::stable_sort(others.begin(), others.end(), [&](char32_t a, char32_t b) { return frequency(a) > frequency(b); });
    return order + others;
}

} // namespace clavora
