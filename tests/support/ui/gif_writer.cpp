#include "gif_writer.h"

#include <QFile>

namespace clavora::test {

namespace {

void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// LZW codes of 3 bits, a clear code after every two pixels so the code size never grows.
QByteArray pixel_codes(int pixel_count, int colour_index)
{
    const int clear = 4, end = 5;
    QByteArray bytes;
    unsigned buffer = 0;
    int bits = 0;
    auto put_code = [&](int code) {
        buffer |= unsigned(code) << bits;
        bits += 3;
        while (bits >= 8) {
            bytes.append(char(buffer & 0xff));
            buffer >>= 8;
            bits -= 8;
        }
    };
    for (int i = 0; i < pixel_count; ++i) {
        if (i % 2 == 0)
            put_code(clear);
        put_code(colour_index);
    }
    put_code(end);
    if (bits > 0)
        bytes.append(char(buffer & 0xff));
    return bytes;
}

} // namespace

QByteArray make_gif(int width, int height, const QList<GifFrame>& frames)
{
    QByteArray out("GIF89a");
    put16(out, width);
    put16(out, height);
    out.append(char(0xf1));  // global colour table of 4 entries
    out.append(char(0));
    out.append(char(0));
    QList<QColor> palette;
    for (const GifFrame& f : frames)
        if (!palette.contains(f.color) && palette.size() < 4)
            palette << f.color;
    while (palette.size() < 4)
        palette << Qt::black;
    for (const QColor& c : palette) {
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    // Loop for ever.
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrame& f : frames) {
        const QRect area = f.area.isEmpty() ? QRect(0, 0, width, height) : f.area;
        out.append("\x21\xf9\x04\x04", 4);  // disposal: leave the frame in place
        put16(out, f.delay_cs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2c));
        put16(out, area.x());
        put16(out, area.y());
        put16(out, area.width());
        put16(out, area.height());
        out.append(char(0));
        out.append(char(2));  // minimum code size
        const QByteArray data = pixel_codes(area.width() * area.height(), int(palette.indexOf(f.color)));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        out.append(char(0));
    }
    out.append(char(0x3b));
    return out;
}

bool write_gif(const QString& path, int width, int height, const QList<GifFrame>& frames)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(make_gif(width, height, frames)) >= 0;
}

} // namespace clavora::test
