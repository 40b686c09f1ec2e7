#pragma once

#include "core/random.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <string>
#include <vector>

namespace clavora {

class KeyGuidance;

// The words a drill draws from, prepared once per word list and layout so that building a drill
// costs only the drawing.
struct DrillWords {
    QStringList words;                 // the words the layout can type, in list order
    std::vector<std::u32string> lower; // the same words in lower case
    QHash<char32_t, qint64> key_counts;  // per lower-case character, over the words joined by blanks
    qint64 total_chars = 0;            // of the words joined by blanks

    // How often `key` (lower case) comes in plain text of these words: its share of all characters.
    double frequency(char32_t key) const;
};

// Keeps the words of `words` that `layout` can type whole.
DrillWords prepare_drill_words(const QStringList& words, const KeyGuidance& layout);

// The share of `key` among the characters of `text`, case left aside: the measure that a drill's
// weak keys are weighted by.
double key_frequency(QStringView text, char32_t key);

// About this many characters in a drill.
inline constexpr int DRILL_LENGTH = 400;
// How many times more often than in plain text a weak key comes in a drill.
inline constexpr double WEAK_KEY_BOOST = 2.5;

// Words separated by blanks, about `length` characters, drawn so that each of `weak_keys` (lower
// case) comes WEAK_KEY_BOOST times as often as in plain text of `words`, and the two-letter
// `weak_sequences` likewise where the keys allow. Each step draws a few candidate words and keeps
// the one that brings every weak key's rate nearest its aim, so the rates hold whatever the
// keys' own frequencies. Keys that no word has are left aside. The same `random` state gives the
// same drill. Empty when `words` has no word.
QString build_weak_key_drill(const DrillWords& words, const std::u32string& weak_keys,
                             const QStringList& weak_sequences, Random& random, int length = DRILL_LENGTH);

// Words of `words` typed with `keys` only (lower case), each key coming about equally often, about
// `length` characters. When too few words fit the keys (a home row without vowels), groups of two
// to five of the keys, each beginning with the key typed least so far, take their place.
QString build_key_set_drill(const DrillWords& words, const std::u32string& keys, Random& random,
                            int length = DRILL_LENGTH);

} // namespace clavora
