/*
 * Turns the play area's state into display-list items: the ground band, each falling word, clouds,
 * snowflakes, a three-stage danger colour and the level-up flash. CascadeScene holds two optional
 * callbacks. draw_word uses text_width, through _measure, to centre the target word in its cloud.
 * It uses cloud_image to choose between a stored picture and drawn ellipses. Most items carry a
 * layer tag, so a whole layer can be deleted at once, as draw_ground does with its own layer
 * before redrawing. The level-flash helpers pick an icon and a caption from LEVELS, and
 * draw_level_flash draws one frame with them; its items get no tag.
 */
#include "core/cascade/cascade_scene.h"

#include "core/i18n.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>

namespace clavora {

namespace {

constexpr double PI = std::numbers::pi;

// Appends the layer name to the item's tags, so removing that tag later takes this item away with
// the rest of its layer.
void tag(Item& item, const QString& layer)
{
    item.tags.push_back(layer);
}

void print_line(const QString& line)
{
    // Flushing at once keeps the report from sitting in the stdout buffer.
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

void CascadeScene::draw_ground(DisplayList& canvas, int width, int height) const
{
    // Clearing first keeps a redraw after a resize from stacking a second band on the first. It
    // also removes any miss flash, because the flash is tagged with the ground layer too.
    canvas.remove_tag(LAYER_GROUND);
    // The band fills the bottom GROUND_H pixels; top is its upper edge, where the dashed line is
    // drawn as well.
    const double top = height - GROUND_H;
    tag(canvas.rectangle({0, top}, {double(width), double(height)}, rgb("#0a1628")), LAYER_GROUND);
    tag(canvas.line({{0, top}, {double(width), top}}, rgb(DANGER_RED), 2, {8, 4}), LAYER_GROUND);
    // The caption sits 10 pixels in from the right edge and 50 above the bottom, anchored on its
    // east side so that it extends leftward.
    tag(canvas.text({double(width - 10), double(height - 50)}, _("DANGER"),
                    FontStyle{QString(), 9, true, false}, rgb(DANGER_RED), Anchor::E),
        LAYER_GROUND);
}

// Returns the measured width truncated to int, or `estimate` in three cases: there is no callback,
// the callback throws a std::exception, or it returns NaN, infinity or a negative width. Other
// exception types still propagate. Example: a 4-character word with char_w 12 falls back to 48.
int CascadeScene::_measure(const QString& text, const FontStyle& font, int estimate) const
{
    if (!text_width)
        return estimate;
    try {
        const double w = text_width(text, font);
        if (std::isfinite(w) && w >= 0)
            return int(w);
    } catch (const std::exception&) {
    }
    return estimate;
}

void CascadeScene::draw_word(DisplayList& canvas, const FallingWord& word, bool is_target,
                             int height) const
{
    const FontStyle font = word.font_info.style();
    const int char_w = word.font_info.char_w();
    const QString typed = word.typed;
    // rest takes only typed's length, so it assumes typed is a prefix of text.
    const QString rest = word.text.mid(typed.size());

    if (!is_target) {
        // Non-target words get no cloud and sit at the vertical middle of their cloud box. The
        // rest of the word is placed by character count, not by measured width; typed "ab" with
        // char_w 10 and x 100 puts it at x 120.
        const double ty = word.y + word.cloud_h / 2;
        if (!typed.isEmpty())
            tag(canvas.text({double(word.x), ty}, typed, font, rgb("#333344"), Anchor::W), LAYER_WORD);
        if (!rest.isEmpty())
            tag(canvas.text({double(word.x + int(typed.size()) * char_w), ty}, rest, font,
                            danger_color(word.y, height), Anchor::W),
                LAYER_WORD);
        return;
    }

    std::optional<QString> picture;
    // With no callback, or a nullopt result, the cloud is built from ellipses instead.
    if (cloud_image)
        picture = cloud_image(word.cloud_w, word.cloud_h);
    if (picture)
        tag(canvas.image({double(word.x), word.y}, *picture, Anchor::NW), LAYER_WORD);
    else
        draw_cloud_shapes(canvas, word.x, int(word.y), word.cloud_w, word.cloud_h);

    // The text line sits at 58% of the cloud height, truncated; cloud_h 50 gives word.y + 29.
    const double ty = word.y + int(word.cloud_h * 0.58);
    const QString next = word.next_char();
    // after drops next_char's full length from rest, so a multi-unit next character is removed
    // whole.
    const QString after = rest.mid(next.size());
    const int typed_w = typed.isEmpty() ? 0 : _measure(typed, font, int(typed.size()) * char_w);
    const int whole_w = _measure(word.text, font, int(word.text.size()) * char_w);
    const int next_w = next.isEmpty() ? 0 : _measure(next, font, char_w);
    // Centres the whole word by its measured width, then lays out typed, next and after left to
    // right, each offset by the measured widths before it. Example: x 100, cloud_w 200 and whole_w
    // 80 give tx 160.
    const int tx = word.x + word.cloud_w / 2 - whole_w / 2;
    if (!typed.isEmpty())
        tag(canvas.text({double(tx), ty}, typed, font, rgb("#6a8a9a"), Anchor::W), LAYER_WORD);
    if (!next.isEmpty())
        tag(canvas.text({double(tx + typed_w), ty}, next, font, rgb(word.color.toStdString()),
                        Anchor::W),
            LAYER_WORD);
    if (!after.isEmpty())
        tag(canvas.text({double(tx + typed_w + next_w), ty}, after, font, rgb("#1a1a2e"), Anchor::W),
            LAYER_WORD);
}

void draw_ground_flash(DisplayList& canvas, int width, int height, const QString& own_tag)
{
    Item& flash = canvas.rectangle({0, double(height - GROUND_H)}, {double(width), double(height)},
                                   rgb(DANGER_RED));
    // Assigning the list replaces any existing tags and sets the ground layer plus
    // TAG_GROUND_FLASH.
    flash.tags = {LAYER_GROUND, TAG_GROUND_FLASH};
    if (!own_tag.isEmpty())
        flash.tags.push_back(own_tag);
}

void draw_cloud_shapes(DisplayList& canvas, int x, int y, int w, int h)
{
    struct Ellipse {
        double dx, dy, rx, ry;  // shares of the box
    };
    static constexpr Ellipse ELLIPSES[] = {
        {0, 0.10, 0.47, 0.37},     {-0.29, 0.12, 0.23, 0.29}, {0.29, 0.12, 0.23, 0.29},
        {-0.17, -0.07, 0.27, 0.37}, {0, -0.14, 0.29, 0.41},    {0.17, -0.05, 0.25, 0.35},
    };
    try {
        const int cx = x + w / 2;
        const int cy = y + h / 2;
        // Two passes over the same six ellipses. The border pass grows each one by 3 pixels, then
        // the fill pass draws them at true size on top, so only a 3-pixel rim of border shows
        // around the outline.
        for (const Color& color : {rgb(CLOUD_BORDER), rgb(CLOUD_FILL)}) {
            const int grow = color == rgb(CLOUD_BORDER) ? 3 : 0;
            for (const Ellipse& e : ELLIPSES) {
                const int ex = cx + int(e.dx * w);
                const int ey = cy + int(e.dy * h);
                const int rx = int(e.rx * w);
                const int ry = int(e.ry * h);
                // Radii truncate to int, so a tiny box gives zero radii and those ellipses are
                // skipped; w 2 gives the first ellipse rx int(0.94) = 0.
                if (rx <= 0 || ry <= 0)
                    continue;
                tag(canvas.oval({double(ex - rx - grow), double(ey - ry - grow)},
                                {double(ex + rx + grow), double(ey + ry + grow)}, color),
                    LAYER_WORD);
            }
        }
    } catch (const std::exception& e) {
        // The canvas error is reported on stdout and the cloud may be left partly drawn; the
        // caller then goes on to draw the text.
        print_line(QStringLiteral("[cloud] draw error: ") + QString::fromUtf8(e.what()));
    }
}

void draw_snowflake(DisplayList& canvas, double x, double y, double r, double alpha,
                    double angle_offset)
{
    if (r < 1)
        return;
    // Red and green rise with alpha while blue stays 255: alpha 0 gives level 200, and alpha 1
    // gives 255.
    const int v = std::clamp(int(200 + 55 * alpha), 0, 255);
    const Color color{std::uint8_t(v), std::uint8_t(v), 255, 255};
    // Widths are at least 1; alpha 0.4 gives int(0.8) = 0, raised to 1.
    const double branch_w = std::max(1, int(2 * alpha));
    const double twig_w = std::max(1, int(1.5 * alpha));
    // Each branch is a spoke of length r plus two twigs starting 55% along it, turned ±45 degrees
    // and 0.3 r long.
    for (int k = 0; k < 6; ++k) {
        const double a = angle_offset + 2 * PI * k / 6;
        tag(canvas.line({{x, y}, {x + std::cos(a) * r, y + std::sin(a) * r}}, color, branch_w),
            LAYER_PARTICLE);
        const Point base{x + std::cos(a) * r * 0.55, y + std::sin(a) * r * 0.55};
        for (const double side : {-PI / 4, PI / 4}) {
            const double b = a + side;
            tag(canvas.line({base, {base.x + std::cos(b) * r * 0.3, base.y + std::sin(b) * r * 0.3}},
                            color, twig_w),
                LAYER_PARTICLE);
        }
    }
    // The centre disc has a radius of 15% of r, truncated and at least 1.
    const int c = std::max(1, int(0.15 * r));
    tag(canvas.oval({x - c, y - c}, {x + c, y + c}, color), LAYER_PARTICLE);
}

Color danger_color(double y, int height)
{
    // p is the share of the way from SPAWN_Y down to the top of the ground band. It is capped at 1
    // but not floored, so a word above the spawn line gets the first colour. The divisor is at
    // least 1, so a tiny area cannot divide by zero. Example: 240 pixels down a 400-pixel span
    // gives p 0.6, the middle stage.
    const double p = std::min(1.0, (y - SPAWN_Y) / std::max(height - GROUND_H - SPAWN_Y, 1));
    if (p < 0.5)
        return rgb("#4ecca3");
    if (p < 0.8)
        return rgb("#f5a623");
    return rgb(DANGER_RED);
}

QString level_label(int level)
{
    const auto it = LEVELS.find(level);
    // Levels missing from LEVELS fall back to the bare number.
    if (it == LEVELS.end())
        return QString::number(level);
    return it->second.icon + QLatin1Char(' ') + _(it->second.name);
}

namespace {

int shown_level(int new_level, std::optional<int> old_level)
{
    // Uses the given old level, otherwise the level below new_level, never less than 1.
    return old_level.value_or(std::max(1, new_level - 1));
}

} // namespace

QString level_flash_icon(int new_level, std::optional<int> old_level)
{
    const auto it = LEVELS.find(shown_level(new_level, old_level));
    // Gives an empty icon when that level has no entry.
    return it == LEVELS.end() ? QString() : it->second.icon;
}

QString level_flash_caption(int new_level, std::optional<int> old_level)
{
    // Labels new_level when LEVELS knows it, otherwise the same fallback level the icon uses.
    // Example: new_level 3 missing from LEVELS, with no old level, labels level 2.
    const int label_level =
        LEVELS.count(new_level) ? new_level : shown_level(new_level, old_level);
    // The number on the first line is always new_level, substituted into the translated template;
    // the label follows on a second line.
    return fill(_("-> Niveau {level}"), {{QStringLiteral("level"), QString::number(new_level)}})
        + QLatin1Char('\n') + level_label(label_level);
}

void draw_level_flash(DisplayList& canvas, int t, const QString& icon, const QString& caption,
                      const LevelFlashLook& look)
{
    constexpr int cx = LEVEL_FLASH_W / 2;
    constexpr int cy = 95;
    int y = cy;
    // The figure slides up from 80 pixels below cy over frames 0 to 14, holds at cy through frame
    // 65, then rises to 80 pixels above cy by frame 80. Example: t 5 gives 95 + int(10 / 15 * 80)
    // = 148.
    if (t < 15)
        y = cy + int((15 - t) / 15.0 * 80);
    else if (t > 65)
        y = cy - int((t - 65) / 15.0 * 80);
    // Sways sideways by up to 10 pixels.
    const int x = cx + int(std::sin(0.25 * t) * 10);

    canvas.oval({double(x - 72), double(y - 72)}, {double(x + 72), double(y + 72)}, look.surface,
                look.accent2, 2);
    canvas.text({double(x), double(y)}, icon, FontStyle{QString(), 58, false, false}, look.icon);

    // The arm angle swings ±0.7 radians around 0.3π. The tip uses |sin|, so it is never below the
    // shoulder.
    const double a = std::sin(0.35 * t) * 0.7 + 0.3 * PI;
    const Point shoulder{double(x + 24), double(y - 8)};
    const Point tip{shoulder.x + int(std::cos(a) * 30), shoulder.y - int(std::abs(std::sin(a)) * 30)};
    const Color arm = rgb("#facc15");
    canvas.line({shoulder, tip}, arm, 4, {}, CapStyle::Round);
    canvas.oval({tip.x - 6, tip.y - 6}, {tip.x + 6, tip.y + 6}, arm);

    // The caption stays fixed at cx, 85 pixels below cy, and does not follow the moving figure.
    canvas.text({double(cx), double(cy + 85)}, caption, FontStyle{look.font_family, 14, true, false}, arm);
}

} // namespace clavora
