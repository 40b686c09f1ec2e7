#pragma once

#include "core/canvas/display_list.h"
#include "core/cascade/falling_word.h"

#include <QString>

#include <functional>
#include <optional>

namespace clavora {

// Layers (item tags) of the play area. The game loop redraws `word` and `particle` every tick;
// `ground` is drawn at a start, on a resize and for the miss flash.
inline const QString LAYER_GROUND = QStringLiteral("ground");
inline const QString LAYER_WORD = QStringLiteral("word");
inline const QString LAYER_PARTICLE = QStringLiteral("particle");
// The red rectangle of a miss, removed on its own after a moment.
inline const QString TAG_GROUND_FLASH = QStringLiteral("ground_flash");

inline constexpr const char* PLAY_AREA_BG = "#0d1b2a";
inline constexpr const char* CLOUD_FILL = "#e8f2fc";
inline constexpr const char* CLOUD_BORDER = "#5a8ab0";
inline constexpr const char* DANGER_RED = "#e94560";

// Draws the play area's ground band and falling words as display-list items.
class CascadeScene {
public:
    // Measures texts; empty (or failing) means the widths are estimated from character counts.
    TextWidth text_width;
    // The key under which the painter holds the cloud picture of that size; none draws the
    // cloud with shapes.
    std::function<std::optional<QString>(int w, int h)> cloud_image;

    // Deletes the `ground` layer and draws the band, its dashed line and "DANGER".
    void draw_ground(DisplayList& canvas, int width, int height) const;
    // One word in the `word` layer: the target in its cloud with its three-part text, any other
    // word as bare text in the colour of its danger stage. May throw; the caller reports it.
    void draw_word(DisplayList& canvas, const FallingWord& word, bool is_target, int height) const;

private:
    int _measure(const QString& text, const FontStyle& font, int estimate) const;
};

// The red rectangle over the ground band when a word is missed, in the `ground` layer and under
// `own_tag` too when given, so that this one flash can be taken away later.
void draw_ground_flash(DisplayList& canvas, int width, int height, const QString& own_tag = {});

// A cloud of six ellipses in the box, border first then fill, in the `word` layer.
void draw_cloud_shapes(DisplayList& canvas, int x, int y, int w, int h);

// A six-branched snowflake in the `particle` layer: 19 items, nothing when r < 1.
void draw_snowflake(DisplayList& canvas, double x, double y, double r, double alpha,
                    double angle_offset);

// Green, orange or red by how far the cloud's top edge has come from the spawn line towards the
// ground line of a play area `height` pixels high.
Color danger_color(double y, int height);

// The level flash: a 260 x 230 window whose figure rises in, sways with a waving arm, and
// rises away over LEVEL_FLASH_FRAMES frames.
inline constexpr int LEVEL_FLASH_W = 260;
inline constexpr int LEVEL_FLASH_H = 230;
inline constexpr int LEVEL_FLASH_FRAMES = 80;

struct LevelFlashLook {
    Color surface;
    Color accent2;
    Color icon;
    QString font_family;  // the interface font, for the caption
};

// Figure shown and caption of the flash for a level-up from `old_level` (none: the level below
// `new_level`).
QString level_flash_icon(int new_level, std::optional<int> old_level);
QString level_flash_caption(int new_level, std::optional<int> old_level);
// Frame t of the flash, 0 <= t < LEVEL_FLASH_FRAMES.
void draw_level_flash(DisplayList& canvas, int t, const QString& icon, const QString& caption,
                      const LevelFlashLook& look);

// The level's icon, one space and its translated name.
QString level_label(int level);

} // namespace clavora
