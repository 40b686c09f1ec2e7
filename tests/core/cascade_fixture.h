#pragma once

// A cascade game in core with scripted or seeded draws, a fake clock and a text width of 10
// pixels per character, so tests can replay a game tick by tick.

#include "core/cascade/cascade_model.h"
#include "core/lessons/lessons.h"
#include "core/typing/key_names.h"

#include "fake_clock.h"
#include "scripted_random.h"

#include <QString>

#include <memory>

namespace clavora::test {

inline Lesson lesson_of(const QString& text, const QString& name = QStringLiteral("Leçon"))
{
    Lesson l;
    l.name = name;
    l.filename = name + QStringLiteral(".txt");
    l.text = text;
    return l;
}

template <class R = ScriptedRandom>
struct CascadeRun {
    R random;
    FakeClock clock;
    CascadeScene scene;
    CascadeModel model{random, clock, scene};
    DisplayList canvas;
    int width = 800;
    int height = 600;

    template <class... Args>
    explicit CascadeRun(const QString& text, Args&&... seed) : random(std::forward<Args>(seed)...)
    {
        scene.text_width = [](const QString& t, const FontStyle&) { return 10.0 * t.size(); };
        model.word_font = [] { return WordFont{QStringLiteral("Mono"), 20}; };
        model.set_lessons_ref({lesson_of(text)});
    }

    TickOutcome tick(int n = 1)
    {
        TickOutcome last;
        for (int i = 0; i < n; ++i) {
            TickOutcome o = model.game_loop(canvas, width, height);
            last.ran = o.ran;
            last.game_over = last.game_over || o.game_over;
            last.missed.insert(last.missed.end(), o.missed.begin(), o.missed.end());
        }
        return last;
    }

    CascadeKeyOutcome key(const QString& ch)
    {
        const char32_t c = ch.isEmpty() ? 0 : ch.toUcs4().front();
        return model.on_key(ch, key_name_for_char(c));
    }

    // Types each character as one key; returns the outcome of the last.
    CascadeKeyOutcome type(const QString& text)
    {
        CascadeKeyOutcome last;
        for (const QChar c : text)
            last = key(QString(c));
        return last;
    }

    const FallingWord& word(std::size_t i) const { return model.words().at(i); }
};

} // namespace clavora::test
