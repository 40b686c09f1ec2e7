#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRect>
#include <QSize>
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

// One frame of a GIF of indexed pixels, for testing a decoder on what real encoders write.
struct IndexedFrame {
    QRect area;                 // where it lies on the canvas
    QByteArray indices;         // area.width() × area.height() colour indices, row after row
    QList<QColor> palette = {}; // a colour table of its own when not empty
    int delay_cs = 0;
    int transparent = -1;       // the index that leaves the canvas as it is
    int disposal = 1;           // 1 keep, 2 background, 3 what was there before
    bool interlaced = false;
};

// A GIF compressed as encoders do (codes growing to 12 bits, a clear code when the table is
// full), with a global colour table when `global` is not empty. `min_code_size` 0 takes the
// table's own.
QByteArray make_indexed_gif(QSize canvas, const QList<QColor>& global, int background,
                            const QList<IndexedFrame>& frames, int min_code_size = 0);

// Writes it to a file; false when the file cannot be written.
bool write_gif(const QString& path, int width, int height, const QList<GifFrame>& frames);

} // namespace clavora::test
