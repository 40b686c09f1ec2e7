#pragma once

#include "core/random.h"

#include <QString>

#include <vector>

namespace clavora {

// The ten words a game falls back on when its lesson gives none.
extern const std::vector<QString> FALLBACK_WORDS;

// Every maximal run of word characters in text order: ASCII letters, the Latin-1 letters
// (U+00C0-U+00FF without U+00D7 and U+00F7), the apostrophe and the hyphen-minus.
std::vector<QString> word_runs(const QString& text);

// The words a game draws from, before shuffling: the distinct runs (trimmed of apostrophes and
// hyphens, lower case, at least 2 characters) in order of first appearance; when fewer than 5,
// every run of at least 2 letters with repeats; when none, FALLBACK_WORDS.
std::vector<QString> pool_words(const QString& text);

// Splits the words into short (<= 4), medium (5-7) and long (>= 8) characters, shuffles each
// group and interleaves them: short[0], medium[0], long[0], short[1], ...
std::vector<QString> interleave_by_length(const std::vector<QString>& words, Random& random);

// The pool of one game: interleave_by_length(pool_words(text)).
std::vector<QString> build_word_pool(const QString& text, Random& random);

} // namespace clavora
