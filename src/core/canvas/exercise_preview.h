#pragma once

#include "core/canvas/display_list.h"

#include <QString>

#include <optional>

namespace clavora {

// "#" followed by exactly six hexadecimal digits: the one form in which colours are stored.
bool is_hex_color(const QString& text);

// The font size a typed text stands for: a decimal number, a fraction counting by its whole
// part ("12.7" is 12). No value for anything else, and for sizes below 1.
std::optional<int> parse_font_size(const QString& text);

// The colour texts the sample is drawn with.
struct PreviewColors {
    QString background;
    QString correct;
    QString wrong;
    QString cursor;
    QString pending;
};

// A sample of the practice text as the learner's choices would show it.
struct ExercisePreview {
    std::optional<Color> background;  // none when the background colour is not a colour
    DisplayList list;
    // The canvas height the whole sample needs; none when drawing stopped at a colour that is
    // not a colour (the canvas then keeps its height).
    std::optional<int> height;
};

// Lays out `sample` on a canvas `width` pixels wide (500 when 0): five correct characters, one
// wrong, the cursor, then pending ones. Lines wrap between any two characters, 14 px margins,
// line height size + 8; the cursor character is underlined by a 3 px bar. Character widths come
// from `text_width` (size x 0.62 when there is none). Drawing stops at the first colour that is
// not "#rrggbb".
ExercisePreview build_exercise_preview(const QString& sample, const QString& family, int size,
                                       const PreviewColors& colors, int width,
                                       const TextWidth& text_width);

} // namespace clavora
