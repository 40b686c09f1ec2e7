#include "gif_writer.h"
#include "core/animations/animation_catalogue.h"
#include "ui/animations/gif_loader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace clavora;
using namespace clavora::test;

namespace {

// `count` frames of 1200 x 750, 20 ms each: the first paints the whole picture blue, each of the
// others one more 16-pixel red square along the top, so a frame shows its own index, scaled or not.
QString counting_gif(const QTemporaryDir& dir, int count)
{
    QList<GifFrame> frames{{Qt::blue, 2}};
    for (int i = 1; i < count; ++i)
        frames << GifFrame{Qt::red, 2, QRect(16 * i, 0, 16, 16)};
    const QString path = dir.filePath("counting.gif");
    return write_gif(path, 1200, 750, frames) ? path : QString();
}

int painted_up_to(const QImage& frame)
{
    const double scale = frame.width() / 1200.0;
    const auto red = [&](int i) {
        const QColor c = frame.pixelColor(int((16 * i + 8) * scale), int(8 * scale));
        return c.red() > 200 && c.blue() < 50;
    };
    int i = 0;
    while (16 * (i + 2) <= 1200 && red(i + 1))
        ++i;
    return i;
}

} // namespace

class TestGifLoader : public QObject {
    Q_OBJECT
private slots:
    void a_long_gif_of_large_frames_is_read_again_at_each_loop_within_its_budget()
    {
        // Sixty frames of 2.3 MB at display size: three fit in the budget, not the file.
        const int count = 60;
        QTemporaryDir dir;
        const QString path = counting_gif(dir, count);
        QVERIFY(!path.isEmpty());
        GifLoader loader(path, QSize(1000, 700));
        std::int64_t most_held = 0;
        loader.on_change = [&] { most_held = std::max(most_held, loader.held_bytes()); };
        // Taken as fast as they come, for two loops and a half. The last few stay in use, as the
        // frame on show does: their memory is not used again for the frames read meanwhile.
        QList<GifLoader::Frame> in_use;
        for (int n = 0; n < count * 5 / 2; ++n) {
            QTRY_VERIFY_WITH_TIMEOUT(loader.ready() || !loader.error().isEmpty(), 30000);
            QVERIFY2(loader.error().isEmpty(), qPrintable(loader.error()));
            const GifLoader::Frame frame = loader.take();
            QCOMPARE(int(frame.index), n % count);
            QCOMPARE(frame.frame.size(), QSize(960, 600));
            QCOMPARE(frame.duration_ms, 20);
            in_use << frame;
            if (in_use.size() > 3)
                in_use.removeFirst();
            for (const GifLoader::Frame& held : in_use)
                QCOMPARE(painted_up_to(held.frame), int(held.index));
        }
        QVERIFY(!loader.whole());
        QVERIFY(loader.passes() >= 2);
        QVERIFY(most_held > 0);
        QVERIFY2(most_held <= GIF_HELD_BYTES, qPrintable(QString::number(most_held)));
    }

    void stopping_at_any_moment_ends_cleanly_data()
    {
        QTest::addColumn<int>("after_ms");
        QTest::addColumn<int>("taken");
        QTest::newRow("at once") << 0 << 0;
        QTest::newRow("during the first frame") << 5 << 0;
        QTest::newRow("while reading ahead") << 40 << 1;
        QTest::newRow("in a later loop") << 0 << 25;
    }
    void stopping_at_any_moment_ends_cleanly()
    {
        QFETCH(int, after_ms);
        QFETCH(int, taken);
        QTemporaryDir dir;
        const QString path = counting_gif(dir, 10);
        int reports = 0;
        {
            GifLoader loader(path, QSize(1000, 700));  // every frame scaled
            loader.on_change = [&] { ++reports; };
            for (int n = 0; n < taken; ++n) {
                QTRY_VERIFY_WITH_TIMEOUT(loader.ready(), 30000);
                QCOMPARE(int(loader.take().index), n % 10);
            }
            QTest::qWait(after_ms);
            loader.stop();
            const int at_stop = reports;
            QTest::qWait(50);
            QCOMPARE(reports, at_stop);  // nothing is reported once stopped
        }
        // Reports still on their way found the loader gone.
        const int at_end = reports;
        QTest::qWait(20);
        QCOMPARE(reports, at_end);

        // Gone without a stop first, while a frame is scaled on two threads; a frame taken
        // before stays whole after its loader (as the canvas keeps the last one on show).
        auto loader = std::make_unique<GifLoader>(path, QSize(1000, 700));
        QTRY_VERIFY_WITH_TIMEOUT(loader->ready(), 30000);
        const GifLoader::Frame first = loader->take();
        QTest::qWait(after_ms);
        loader.reset();
        QCOMPARE(first.frame.size(), QSize(960, 600));
        QCOMPARE(first.frame.pixelColor(480, 300), QColor(Qt::blue));
    }

    void frames_wait_for_the_overlay_size()
    {
        // The overlay starts the reading before it knows its own size.
        QTemporaryDir dir;
        const QString path = counting_gif(dir, 3);
        GifLoader loader(path);
        QTest::qWait(100);
        QVERIFY(!loader.ready());
        QVERIFY(loader.error().isEmpty());
        loader.set_overlay(QSize(640, 500));
        QTRY_VERIFY_WITH_TIMEOUT(loader.ready(), 30000);
        const auto [w, h] = gif_display_size(1200, 750, 640, 500);
        QCOMPARE(loader.take().frame.size(), QSize(w, h));
    }

    void a_file_that_cannot_be_read_says_why()
    {
        QTemporaryDir dir;
        GifLoader gone(dir.filePath("gone.gif"), QSize(800, 600));
        bool reported = false;
        gone.on_change = [&] { reported = true; };
        QTRY_VERIFY(reported);
        QVERIFY(!gone.error().isEmpty());
        QVERIFY(!gone.ready());
        QVERIFY(gone.done());
    }
};

QTEST_MAIN(TestGifLoader)
#include "test_gif_loader.moc"
