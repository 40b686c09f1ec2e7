#include "core/animations/gif_decoder.h"
#include "gif_writer.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstring>

using namespace clavora;
using namespace clavora::test;

namespace {

// Feeds the decoder from memory, `piece` bytes at most per read (frames and blocks then cross
// the decoder's reads at every possible place).
GifDecoder::Source from(const QByteArray& bytes, int piece = 1 << 20)
{
    auto at = std::make_shared<qsizetype>(0);
    return [bytes, at, piece](char* buffer, std::int64_t size) -> std::int64_t {
        const qsizetype n = std::min<qsizetype>({qsizetype(size), qsizetype(piece), bytes.size() - *at});
        std::memcpy(buffer, bytes.constData() + *at, std::size_t(n));
        *at += n;
        return n;
    };
}

struct Decoded {
    QList<QImage> frames;
    QList<int> delays;
    GifDecoder::Step last = GifDecoder::Step::End;
    QString error;
};

Decoded decode(const QByteArray& bytes, int piece = 1 << 20)
{
    Decoded out;
    GifDecoder decoder(from(bytes, piece));
    for (;;) {
        out.last = decoder.next();
        if (out.last != GifDecoder::Step::Frame)
            break;
        const QImage canvas(reinterpret_cast<const uchar*>(decoder.canvas()), decoder.width(), decoder.height(),
                            qsizetype(decoder.width()) * 4, QImage::Format_ARGB32_Premultiplied);
        out.frames << canvas.copy();
        out.delays << decoder.delay_ms();
        if (out.frames.size() > 1000)
            break;
    }
    out.error = decoder.error();
    return out;
}

// What Qt's own reader makes of the file: an independent reading to compare with.
QList<QImage> reference(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    QList<QImage> frames;
    QImage frame;
    while (reader.canRead() && reader.read(&frame))
        frames << frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return frames;
}

QByteArray random_indices(QSize size, int colours, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray out(qsizetype(size.width()) * size.height(), 0);
    for (char& c : out)
        c = char(rng.bounded(colours));
    return out;
}

// Long runs and repeats: the strings the table grows from, and a code used the moment it is made.
QByteArray striped_indices(QSize size, int colours)
{
    QByteArray out;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.append(char(((x / 7) + (y / 3)) % colours));
    return out;
}

QList<QColor> colours(int count, quint32 seed)
{
    QRandomGenerator rng(seed);
    QList<QColor> out;
    for (int i = 0; i < count; ++i)
        out << QColor(int(rng.bounded(256)), int(rng.bounded(256)), int(rng.bounded(256)));
    return out;
}

// The first `count` frames of a three-frame file.
QByteArray three_frames(int count = 3)
{
    const QSize size(40, 30);
    const QList<IndexedFrame> frames{{QRect(QPoint(), size), striped_indices(size, 4), {}, 5},
                                     {QRect(0, 0, 20, 15), random_indices({20, 15}, 4, 2), {}, 5},
                                     {QRect(20, 15, 20, 15), random_indices({20, 15}, 4, 3), {}, 5}};
    return make_indexed_gif(size, colours(4, 1), 0, frames.mid(0, count));
}

} // namespace

class TestGifDecoder : public QObject {
    Q_OBJECT

private slots:
    // Every frame as the toolkit's reader draws it, for what encoders write: full 8-bit noise
    // (codes up to 12 bits and a fresh table every 4096), long runs, small tables, interlaced
    // rows, tables of the frame's own, transparency over earlier frames, and each way a frame
    // is put away.
    void frames_are_drawn_as_the_reference_reader_draws_them_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QSize s(61, 37);  // odd sizes: interlaced passes end unevenly
        const QRect all(QPoint(), s);
        QTest::newRow("noise, 256 colours") << make_indexed_gif(s, colours(256, 7), 0, {{all, random_indices(s, 256, 1)}});
        QTest::newRow("runs, 256 colours") << make_indexed_gif({300, 200}, colours(256, 8), 0,
                                                                {{QRect(0, 0, 300, 200), striped_indices({300, 200}, 256)}});
        QTest::newRow("two colours") << make_indexed_gif(s, colours(2, 9), 0, {{all, random_indices(s, 2, 2)}});
        QTest::newRow("code size wider than the table")
            << make_indexed_gif(s, colours(4, 9), 0, {{all, striped_indices(s, 4)}}, 8);
        QTest::newRow("interlaced") << make_indexed_gif(s, colours(16, 10), 0,
                                                        {{all, random_indices(s, 16, 3), {}, 0, -1, 1, true}});
        QTest::newRow("a table of its own") << make_indexed_gif(
            s, colours(4, 11), 0,
            {{all, random_indices(s, 4, 5)}, {QRect(5, 5, 20, 10), random_indices({20, 10}, 8, 6), colours(8, 12)}});
        QTest::newRow("no global table") << make_indexed_gif(s, {}, 0, {{all, random_indices(s, 8, 7), colours(8, 13)}});
        QTest::newRow("transparency over the frame before") << make_indexed_gif(
            s, colours(8, 14), 0, {{all, random_indices(s, 8, 8)}, {QRect(10, 4, 30, 20), random_indices({30, 20}, 8, 9), {}, 0, 3}});
        QTest::newRow("put back what was there") << make_indexed_gif(
            s, colours(8, 15), 0,
            {{all, random_indices(s, 8, 10)},
             {QRect(3, 3, 20, 20), random_indices({20, 20}, 8, 11), {}, 0, -1, 3},
             {QRect(30, 10, 20, 20), random_indices({20, 20}, 8, 12), {}, 0, 2}});
        QTest::newRow("cleared with transparency") << make_indexed_gif(
            s, colours(8, 16), 0,
            {{all, random_indices(s, 8, 13), {}, 0, 5},
             {QRect(3, 3, 20, 20), random_indices({20, 20}, 8, 14), {}, 0, 5, 2},
             {QRect(10, 10, 20, 20), random_indices({20, 20}, 8, 15), {}, 0, 5}});
        QTest::newRow("first frame smaller than the canvas")
            << make_indexed_gif(s, colours(8, 17), 6, {{QRect(10, 10, 20, 12), random_indices({20, 12}, 8, 16)}});
    }
    void frames_are_drawn_as_the_reference_reader_draws_them()
    {
        QFETCH(QByteArray, file);
        const QList<QImage> expected = reference(file);
        QVERIFY(!expected.isEmpty());
        // Read whole, and a few bytes at a time.
        for (const int piece : {1 << 20, 7, 1}) {
            const Decoded got = decode(file, piece);
            QCOMPARE(got.last, GifDecoder::Step::End);
            QVERIFY(got.error.isEmpty());
            QCOMPARE(got.frames.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i) {
                QVERIFY2(got.frames[i] == expected[i], qPrintable(QStringLiteral("frame %1 differs, reads of %2 bytes").arg(i).arg(piece)));
            }
        }
    }

    // Each row of an interlaced picture lands in its place, however few rows there are for the
    // passes (the toolkit's reader misplaces those of a 3-row picture, so the pixels are checked against
    // the colours written).
    void interlaced_rows_land_in_place()
    {
        const QList<QColor> palette = colours(16, 21);
        for (int height = 1; height <= 19; ++height) {
            const QSize s(5, height);
            const QByteArray indices = random_indices(s, 16, quint32(height));
            const Decoded got = decode(make_indexed_gif(s, palette, 0, {{QRect(QPoint(), s), indices, {}, 0, -1, 1, true}}));
            QCOMPARE(got.frames.size(), 1);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < s.width(); ++x)
                    QVERIFY2(got.frames[0].pixelColor(x, y) == palette[quint8(indices[y * s.width() + x])],
                             qPrintable(QStringLiteral("row %1 of %2").arg(y).arg(height)));
        }
    }

    // A frame's own duration is kept; 0 and 1 hundredth mean none, as browsers read them.
    void durations_and_their_absence()
    {
        const QSize s(4, 4);
        QList<IndexedFrame> frames;
        for (const int cs : {0, 1, 2, 10, 150})
            frames.append({QRect(QPoint(), s), random_indices(s, 2, quint32(cs)), {}, cs});
        const Decoded got = decode(make_indexed_gif(s, colours(2, 1), 0, frames));
        QCOMPARE(got.delays, (QList<int>{0, 0, 20, 100, 1500}));
    }

    // A file cut short or spoiled shows what it holds, its last frame as far as it goes; one
    // that holds no frame says why.
    void cut_or_spoiled_files_end_with_what_they_hold_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("frames");  // 0: an error
        const QByteArray whole = three_frames();
        // Where each frame starts (its graphic control block, 8 bytes, then its descriptor, 10)
        // and where its image data starts, after the code size byte.
        QList<qsizetype> frame_at, data_at;
        for (int k = 0; k < 3; ++k) {
            frame_at << three_frames(k).size() - 1;  // without the trailer
            data_at << frame_at.last() + 8 + 10 + 1;
        }
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("not a GIF") << QByteArray("PNG but not really, long enough to be read") << 0;
        QTest::newRow("inside the header") << whole.left(9) << 0;
        QTest::newRow("after the colour table") << whole.left(13 + 12) << 0;
        QTest::newRow("inside the first frame's data") << whole.left(data_at[0] + 20) << 1;
        QTest::newRow("inside the third frame's data") << whole.left(data_at[2] + 5) << 3;
        QTest::newRow("no trailer") << whole.left(whole.size() - 1) << 3;
        QTest::newRow("junk after two frames") << whole.left(frame_at[2]) + QByteArray("\x99junk", 5) << 2;
        QByteArray bad_code = whole;
        bad_code[data_at[1] + 2] = char(0xff);  // codes far past the table in the second frame
        bad_code[data_at[1] + 3] = char(0xff);
        QTest::newRow("spoiled data in the second frame") << bad_code << 2;
        QByteArray huge = whole;
        huge[6] = huge[7] = huge[8] = huge[9] = char(0xff);  // 65535 × 65535
        QTest::newRow("too large to show") << huge << 0;
        QByteArray flat = whole;
        flat[8] = flat[9] = 0;
        QTest::newRow("no height") << flat << 0;
        QTest::newRow("trailer only") << whole.left(13 + 12 + 19) + QByteArray("\x3b", 1) << 0;
    }
    void cut_or_spoiled_files_end_with_what_they_hold()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, frames);
        for (const int piece : {1 << 20, 3}) {
            const Decoded got = decode(file, piece);
            QCOMPARE(got.frames.size(), frames);
            if (frames == 0) {
                QCOMPARE(got.last, GifDecoder::Step::Error);
                QVERIFY(!got.error.isEmpty());
            } else {
                QCOMPARE(got.last, GifDecoder::Step::End);
                QVERIFY(got.error.isEmpty());
            }
        }
        // Whole frames before the cut are the file's own.
        const QList<QImage> whole = reference(three_frames());
        const Decoded got = decode(file);
        for (qsizetype i = 0; i + 1 < got.frames.size(); ++i)
            QVERIFY(got.frames[i] == whole[i]);
    }

    // A source that fails (a file that cannot be read, or a reading given up) is an error, at
    // once and for good.
    void a_failing_source_is_an_error()
    {
        const QByteArray whole = three_frames();
        auto given = std::make_shared<qsizetype>(0);
        GifDecoder decoder([whole, given](char* buffer, std::int64_t size) -> std::int64_t {
            if (*given >= 200)
                return -1;
            const qsizetype n = std::min<qsizetype>(qsizetype(size), 100);
            std::memcpy(buffer, whole.constData() + *given, std::size_t(n));
            *given += n;
            return n;
        });
        GifDecoder::Step step = decoder.next();
        while (step == GifDecoder::Step::Frame)
            step = decoder.next();
        QCOMPARE(step, GifDecoder::Step::Error);
        QVERIFY(!decoder.error().isEmpty());
        QCOMPARE(decoder.next(), GifDecoder::Step::Error);
    }
};

QTEST_MAIN(TestGifDecoder)
#include "test_gif_decoder.moc"
