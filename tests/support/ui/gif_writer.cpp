/*
 * Builds GIF byte streams in memory for tests and writes them to files. make_gif paints solid
 * frames with a tiny code stream from pixel_codes that needs no real compression. make_indexed_gif
 * compresses real index data through lzw, widening the codes and resetting the table as encoders
 * do. Both end their code streams through CodeWriter and split them into length-prefixed
 * sub-blocks. write_gif builds the bytes before it opens the file.
 */
#include "gif_writer.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <utility>

namespace clavora::test {

namespace {

// Writes a 16-bit value low byte first, so 300 becomes the bytes 44, 1.
void put16(QByteArray& out, int v)
{
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

// LZW codes packed into bytes, least significant bit first.
struct CodeWriter {
    // Holds the finished bytes, with `buffer` keeping the `bits` bits not yet a whole byte.
    QByteArray bytes;
    unsigned buffer = 0;
    int bits = 0;

    void put(int code, int width)
    {
        // Each new code goes above the bits still waiting. For example, put(4,3), put(1,3),
        // put(1,3) leaves 9 bits, sends the byte 76 and keeps 1 bit.
        buffer |= unsigned(code) << bits;
        bits += width;
        while (bits >= 8) {
            bytes.append(char(buffer & 0xff));
            buffer >>= 8;
            bits -= 8;
        }
    }
    QByteArray finish()
    {
        // Pads the last partial byte with zero bits so no code is lost.
        if (bits > 0)
            bytes.append(char(buffer & 0xff));
        bits = 0;
        return bytes;
    }
};

// LZW codes one bit wider than the colour indices, a clear code after every two pixels so the
// code size never grows.
QByteArray pixel_codes(int pixel_count, int colour_index, int min_code_size)
{
    // With min_code_size 2, clear is 4, end is 5 and every code is 3 bits. Three pixels of colour
    // 1 give 4,1,1,4,1,5, which is 18 bits or 3 bytes.
    const int clear = 1 << min_code_size, end = clear + 1, code_bits = min_code_size + 1;
    CodeWriter codes;
    for (int i = 0; i < pixel_count; ++i) {
        if (i % 2 == 0)
            codes.put(clear, code_bits);
        codes.put(colour_index, code_bits);
    }
    codes.put(end, code_bits);
    return codes.finish();
}

// Smallest power of two that holds `colours`: 3 gives 2, 5 gives 3, 1 gives 1.
int table_bits_for(qsizetype colours)
{
    int bits = 1;
    while ((qsizetype(1) << bits) < colours)
        ++bits;
    return bits;
}

void put_table(QByteArray& out, QList<QColor> palette, int bits)
{
    // A table must have exactly 2^bits entries, so missing entries are filled with black. The list
    // is taken by value, so the caller's palette is left as it was.
    while (palette.size() < (1 << bits))
        palette << Qt::black;
    for (const QColor& c : palette) {
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
}

// Textbook LZW as GIF wants it: a clear code first, codes widened when the next one would not
// fit, a clear code and a fresh table once 4096 codes are made.
QByteArray lzw(const QByteArray& indices, int min_code_size)
{
    const int clear = 1 << min_code_size, end = clear + 1;
    CodeWriter codes;
    int code_bits = min_code_size + 1, next = clear + 2;
    QHash<quint32, int> table;
    const auto put_code = [&](int code) { codes.put(code, code_bits); };
    put_code(clear);
    int current = -1;
    for (const char c : indices) {
        const int k = quint8(c);
        if (current < 0) {
            current = k;
            continue;
        }
        // Each string in the table is named by the code of its prefix and the next index. Codes
        // stay below 4096 and indices below 256, so no two pairs share a key.
        const quint32 key = quint32(current) << 8 | quint32(k);
        if (const auto found = table.constFind(key); found != table.cend()) {
            current = *found;
            continue;
        }
        // `current` is the longest string already known. Its code goes out before a new entry for
        // the pair is made.
        put_code(current);
        if (next < 4096) {
            table.insert(key, next++);
            // The decoder widens its codes once its table reaches the current width's limit.
            if (next > (1 << code_bits) && code_bits < 12)
                ++code_bits;
        } else {
            // The clear code goes out at the width in use, 12 bits, before the width falls back.
            // The pair that did not fit is never added.
            put_code(clear);
            table.clear();
            next = clear + 2;
            code_bits = min_code_size + 1;
        }
        current = k;
    }
    // Empty input sends only a clear code and the end code.
    if (current >= 0)
        put_code(current);
    put_code(end);
    return codes.finish();
}

void put_blocks(QByteArray& out, const QByteArray& data)
{
    // Splits data into sub-blocks of at most 255 bytes, each led by its length, then a zero length
    // ends them. 600 bytes give blocks of 255, 255 and 90.
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
}

} // namespace

QByteArray make_indexed_gif(QSize canvas, const QList<QColor>& global, int background, const QList<IndexedFrame>& frames,
                            int min_code_size)
{
    QByteArray out("GIF89a");
    put16(out, canvas.width());
    put16(out, canvas.height());
    // An empty global table leaves the flags byte at 0 and writes no table. Otherwise the low bits
    // store bits minus one.
    const int global_bits = global.isEmpty() ? 0 : table_bits_for(global.size());
    out.append(char(global.isEmpty() ? 0 : 0x80 | (global_bits - 1)));
    out.append(char(background));
    out.append(char(0));
    if (!global.isEmpty())
        put_table(out, global, global_bits);
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const IndexedFrame& f : frames) {
        out.append("\x21\xf9\x04", 3);
        // Disposal sits in bits 2–4 and bit 0 says whether a transparent index is set. The index
        // byte is 0 when none is set.
        out.append(char((f.disposal & 7) << 2 | (f.transparent >= 0 ? 1 : 0)));
        put16(out, f.delay_cs);
        out.append(char(f.transparent >= 0 ? f.transparent : 0));
        out.append(char(0));
        out.append(char(0x2c));
        put16(out, f.area.x());
        put16(out, f.area.y());
        put16(out, f.area.width());
        put16(out, f.area.height());
        const int local_bits = f.palette.isEmpty() ? 0 : table_bits_for(f.palette.size());
        out.append(char((f.palette.isEmpty() ? 0 : 0x80 | (local_bits - 1)) | (f.interlaced ? 0x40 : 0)));
        if (!f.palette.isEmpty())
            put_table(out, f.palette, local_bits);
        // Without an override, the code size follows the frame's own table, or the global one when
        // the frame has none, and is never below 2.
        const int code_size = min_code_size > 0 ? min_code_size : std::max(2, f.palette.isEmpty() ? global_bits : local_bits);
        out.append(char(code_size));
        // Interlaced pictures send rows 0, 8, 16…, then 4, 12…, then 2, 6…, then the odd ones.
        QByteArray sent = f.indices;
        // For an area 10 rows high, the rows go out in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        if (f.interlaced) {
            sent.clear();
            const int w = f.area.width();
            for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
                for (int y = start; y < f.area.height(); y += step)
                    sent.append(f.indices.mid(qsizetype(y) * w, w));
        }
        put_blocks(out, lzw(sent, code_size));
    }
    out.append(char(0x3b));
    return out;
}

QByteArray make_gif(int width, int height, const QList<GifFrame>& frames)
{
    QByteArray out("GIF89a");
    put16(out, width);
    put16(out, height);
    QList<QColor> palette;
    // Colours are numbered by first appearance, and a repeated colour reuses its index.
    for (const GifFrame& f : frames)
        if (!palette.contains(f.color))
            palette << f.color;
    if (palette.size() > 256)
        return {};
    // The colour table holds 2^bits entries, at least 4 (the smallest code size LZW allows is 2).
    const int table_bits = std::max(2, table_bits_for(palette.size()));
    out.append(char(0xf0 | (table_bits - 1)));  // global colour table
    out.append(char(0));
    out.append(char(0));
    put_table(out, palette, table_bits);
    // Loop for ever.
    out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const GifFrame& f : frames) {
        // An empty area paints the whole canvas.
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
        // The same table_bits is used as the clear-code base in pixel_codes, so colour indices,
        // all below 2^table_bits, never clash with clear or end.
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
    // Building the bytes first means an over-full palette returns false without the file ever
    // being opened. A short write also gives false.
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace clavora::test
