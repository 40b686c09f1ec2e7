#pragma once

#include "core/drill/progression.h"
#include "core/keystats/key_store.h"
#include "core/lessons/lessons.h"
#include "core/random.h"

#include <QString>

namespace clavora {

// The file name the targeted drill's sessions are stored under: no lesson file can have it
// (lesson files end in ".txt"), so the lessons' own progress never changes through a drill.
inline const QString DRILL_FILE = QStringLiteral("clavora:exercice-cible");

// The drill as the practice screen loads it (filename DRILL_FILE, no file behind it), and what
// it was built on.
struct Drill {
    Lesson lesson;
    bool beginner = false;
    std::u32string keys;            // the weak keys, or the beginner's keys in use
    std::optional<char32_t> next;   // beginner: the key that comes next
    QString word_source;            // the dictionary file, empty for the built-in lessons' words
};

// The words of the built-in lessons, each once: the drill's words when no dictionary is installed.
QStringList builtin_lesson_words();

// A fresh drill for a profile on a layout: on its weakest keys and sequences when the key
// figures say enough (see too_few_figures), else the beginner's progression. Words of the
// interface `language` from the system's lists (cached), or the built-in lessons' words;
// only words the layout types whole. `store` may be null (no figures: a beginner).
Drill make_drill(const KeyStore* store, int user_id, const QString& layout, const QString& language,
                 const ProgressionTargets& targets, Random& random,
                 const QString& dict_dir = QStringLiteral("/usr/share/dict"));

} // namespace clavora
