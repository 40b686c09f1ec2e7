#include "gif_writer.h"

#include <QFile>

namespace clavora::test {

namespace {

void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// LZW codes one bit wider than the colour indices, a clear code after every two pixels so the
// code size never grows.
QByteArray pixel_codes(int pixel_count, int colour_index, int min_code_size)
{
    const int clear = 1 << min_code_size, end = clear + 1, code_bits = min_code_size + 1;
    QByteArray bytes;
    unsigned buffer = 0;
    int bits = 0;
    auto put_code = [&](int code) {
        buffer |= unsigned(code) << bits;
        bits += code_bits;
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
    QList<QColor> palette;
    for (const GifFrame& f : frames)
        if (!palette.contains(f.color))
            palette << f.color;
    if (palette.size() > 256)
        return {};
    // The colour table holds 2^bits entries, at least 4 (the smallest code size LZW allows is 2).
    int table_bits = 2;
    while ((1 << table_bits) < palette.size())
        ++table_bits;
    while (palette.size() < (1 << table_bits))
        palette << Qt::black;
    out.append(char(0xf0 | (table_bits - 1)));  // global colour table
    out.append(char(0));
    out.append(char(0));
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
        out.append(char(table_bits));  // minimum code size
        const QByteArray data = pixel_codes(area.width() * area.height(), int(palette.indexOf(f.color)), table_bits);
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
    const QByteArray bytes = make_gif(width, height, frames);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace clavora::test
