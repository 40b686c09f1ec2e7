#pragma once

#include "core/canvas/display_list.h"
#include "core/cascade/catch_effect.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace clavora {

// One row of the level table. `name` is French and translated only when shown.
struct CascadeLevel {
    QString icon;
    QString name;
    double speed;        // pixels per game-loop tick
    int max_words;       // words falling at once
    int spawn_interval;  // milliseconds between two spawns
};

// Levels 1 to 5.
extern const std::map<int, CascadeLevel> LEVELS;

inline constexpr int GROUND_H = 60;      // ground band at the bottom of the play area
inline constexpr int CLOUD_PAD_X = 48;   // text to the left and right edges of its cloud
inline constexpr int CLOUD_PAD_Y = 28;   // text to the top and bottom edges of its cloud
inline constexpr int CLOUD_MARGIN = 14;  // gap a new cloud keeps from the clouds on screen
inline constexpr int SPAWN_Y = 60;       // top edge of every new cloud
inline constexpr int START_LIVES = 3;
inline constexpr int TOP_LEVEL = 5;

// One of them is drawn for every new word.
extern const std::vector<QString> WORD_COLORS;

// A word's font: family, size in points, always bold.
struct WordFont {
    QString family;
    int size = 14;
    QString weight = QStringLiteral("bold");

    FontStyle style() const { return FontStyle{family, double(size), true, false}; }
    // Width of a character when the font cannot be measured.
    int char_w() const { return int(size * 0.65); }
};

struct CloudRect {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One word on screen, falling or playing its catch effect.
struct FallingWord {
    // `measure` gives the text's width in the bold font; when it is empty or fails the width
    // is estimated from the character count.
    FallingWord(QString text, int x, int canvas_h, QString color, WordFont font_info,
                const TextWidth& measure = {});

    QString text;
    int x = 0;
    double y = SPAWN_Y;
    QString color;
    WordFont font_info;
    QString typed;
    bool exploding = false;
    int explode_t = 0;
    std::vector<EffectParticle> particles;
    int canvas_h = 0;  // play-area height at spawn: the ground test keeps using it
    int text_w = 0;
    int cloud_w = 0;
    int cloud_h = 0;

    // Set when the word is caught.
    std::optional<bool> anim_enabled;
    QString explode_variant;

    bool done() const { return typed == text; }
    bool at_ground() const { return y + cloud_h >= canvas_h - GROUND_H; }
    CloudRect cloud_rect() const { return {double(x), y, double(x + cloud_w), y + cloud_h}; }
    // Appends `ch` when it is the next untyped character.
    bool type_char(const QString& ch);
    // The next untyped character; empty once the word is complete.
    QString next_char() const;
};

} // namespace clavora
