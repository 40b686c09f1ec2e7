/*
 * Checks stored colour and font-size texts, and lays out a sample as one text item per character,
 * coloured by the character's position. Each colour is checked just before it is used, so a bad
 * colour ends the layout early: the items drawn so far stay, and no height is set.
 */
#include "core/canvas/exercise_preview.h"

#include <QList>

#include <cmath>

namespace clavora {

bool is_hex_color(const QString& text)
{
    if (text.size() != 7 || text.front() != u'#')
        return false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

// Values from 1 to 1000 inclusive are kept and cut to a whole number: "12.7" gives 12. "0.5" and
// non-finite values give nothing.
std::optional<int> parse_font_size(const QString& text)
{
    bool ok = false;
    // QString::toDouble reads the C locale's form whatever the process locale is.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 1 || value > 1000)
        return std::nullopt;
    return static_cast<int>(value);
}

namespace {

// The strict check runs first, so forms that Color::parse would also take, such as eight digits or
// no "#", are refused.
std::optional<Color> usable(const QString& text)
{
    if (!is_hex_color(text))
        return std::nullopt;
    return Color::parse(text.toStdString());
}

} // namespace

ExercisePreview build_exercise_preview(const QString& sample, const QString& family, int size,
                                       const PreviewColors& colors, int width,
                                       const TextWidth& text_width)
{
    ExercisePreview preview;
    preview.background = usable(colors.background);
    if (!preview.background)
        return preview;

    const int canvas_w = width > 0 ? width : 500;
    const FontStyle font{family, double(size)};
    const int line_height = size + 8;
    int x = 14;
    int y = 14;

    const QList<uint> chars = sample.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char32_t code = chars[i];
        const QString ch = QString::fromUcs4(&code, 1);
        const QString* colour_text = i < 5 ? &colors.correct
                                   : i == 5 ? &colors.wrong
                                   : i == 6 ? &colors.cursor
                                            : &colors.pending;
        // Without a measure, each character gets size × 0.62, cut to a whole number: size 14 gives
        // 8.
        const int w = text_width ? static_cast<int>(text_width(ch, font)) : static_cast<int>(size * 0.62);
        // Wraps when the character would cross the right margin: on 500 px with x = 480 and w = 8,
        // 488 > 486 starts a new line at x = 14.
        if (x + w > canvas_w - 14) {
            x = 14;
            y += line_height;
        }
        const std::optional<Color> colour = usable(*colour_text);
        if (!colour)
            return preview;
        if (i == 6)
            preview.list.rectangle({double(x), double(y + size + 1)}, {double(x + w), double(y + size + 4)}, *colour);
        preview.list.text({double(x), double(y)}, ch, font, *colour, Anchor::NW);
        x += w;
    }
    // The last line's top plus one line and 10 px: a single line at size 14 gives 14 + 22 + 10 =
    // 46.
    preview.height = y + line_height + 10;
    return preview;
}

} // namespace clavora
