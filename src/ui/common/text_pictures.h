#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace clavora {

// Short texts (an emoji, an icon character) measured and drawn once, then reused. A colour
// emoji's glyph is a PNG image inside the font, which the font engine decodes again for every
// measure and every draw; a list of a thousand rows would decode it thousands of times.

// Advance width and line height of `text` in `font`, measured once per font.
QSize text_extent(const QString& text, const QFont& font);

// Where the baseline of `text` lies in its picture, from the top: what lines a picture up with
// text drawn beside it.
int text_baseline(const QString& text, const QFont& font);

// How far text drawn after `text` starts: its advance, which `text_extent` rounds up.
qreal text_advance(const QString& text, const QFont& font);

// `text` drawn in `font` and `color` on a transparent picture of `text_extent` (in device
// independent pixels) at the device pixel ratio `dpr`; one picture per text, font, colour and
// ratio, kept (within 16 MB of pictures) and given again.
QPixmap text_picture(const QString& text, const QFont& font, const QColor& color, qreal dpr);

// Whether `text` holds a character the colour emoji font draws (pictographs, symbols given the
// emoji presentation, flags, keycaps): text that is cheaper drawn from a picture.
bool has_emoji(QStringView text);

} // namespace clavora
