#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QString>

namespace clavora::test {

// One frame of a test GIF: a solid colour, with its delay in hundredths of a second (0: none).
// With an `area`, the frame paints only that rectangle and the rest of the picture stays as the
// frames before left it, which keeps a long file of large frames small.
struct GifFrame {
    QColor color;
    int delay_cs = 0;
    QRect area = QRect();
};

// A valid animated GIF of solid frames, written without compression so it needs no encoder;
// empty when the frames use more than 256 colours.
QByteArray make_gif(int width, int height, const QList<GifFrame>& frames);

// Writes it to a file; false when the file cannot be written.
bool write_gif(const QString& path, int width, int height, const QList<GifFrame>& frames);

} // namespace clavora::test
