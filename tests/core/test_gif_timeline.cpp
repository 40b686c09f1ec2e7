#include "core/animations/gif_timeline.h"

#include <QtTest>

using namespace clavora;

namespace {

struct Played {
    QList<int> order;
    QList<int> durations;
    std::int64_t most_held = 0;
};

// A reader that reads whenever it may and a player that takes one frame at a time, over a file
// of `frames` frames of `bytes` each, frame i lasting 10 × (i + 1) ms.
Played play(GifTimeline<int>& t, int frames, std::int64_t bytes, int takes)
{
    Played p;
    int next = 0;
    bool reading = true;
    for (int n = 0; n < takes; ++n) {
        while (reading && t.has_room()) {
            t.add(next, 10 * (next + 1), bytes);
            p.most_held = std::max(p.most_held, t.held());
            if (++next == frames) {
                next = 0;
                reading = t.end_pass();
            }
        }
        if (!t.ready())
            break;
        const auto slot = t.take();
        if (slot.frame != int(slot.index))
            return {};
        p.order << slot.frame;
        p.durations << slot.duration_ms;
    }
    return p;
}

} // namespace

class TestGifTimeline : public QObject {
    Q_OBJECT
private slots:
    void frames_play_in_file_order_round_and_round_within_the_budget_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<qint64>("most_held");
        QTest::newRow("small file, held whole") << 5 << qint64(10) << qint64(100) << true << qint64(50);
        QTest::newRow("exactly the budget") << 5 << qint64(20) << qint64(100) << true << qint64(100);
        QTest::newRow("a byte over: read at each loop") << 5 << qint64(20) << qint64(99) << false << qint64(80);
        QTest::newRow("long file of large frames") << 40 << qint64(30) << qint64(100) << false << qint64(90);
        QTest::newRow("frames larger than the budget, one ahead") << 3 << qint64(500) << qint64(100) << false
                                                                  << qint64(500);
        QTest::newRow("a single frame") << 1 << qint64(10) << qint64(100) << true << qint64(10);
    }
    void frames_play_in_file_order_round_and_round_within_the_budget()
    {
        QFETCH(int, frames);
        QFETCH(qint64, bytes);
        QFETCH(qint64, budget);
        QFETCH(bool, whole);
        QFETCH(qint64, most_held);
        GifTimeline<int> t(budget);
        const int takes = frames * 2 + frames / 2 + 1;
        const Played p = play(t, frames, bytes, takes);
        QList<int> order, durations;
        for (int n = 0; n < takes; ++n) {
            order << n % frames;
            durations << 10 * (n % frames + 1);
        }
        QCOMPARE(p.order, order);
        QCOMPARE(p.durations, durations);
        QCOMPARE(t.whole(), whole);
        QCOMPARE(p.most_held, most_held);
        // A file held whole is read once; a larger one again at each loop.
        if (whole)
            QCOMPARE(t.passes(), 1);
        else
            QVERIFY(t.passes() >= 2);
    }

    void reading_stops_at_the_horizon()
    {
        // Frames of 100 ms; the first one stands only until the first step, which follows at
        // once, so 250 ms of play need the three after it.
        GifTimeline<int> t(1000, 250);
        int read = 0;
        while (t.has_room())
            t.add(read++, 100, 1);
        QCOMPARE(read, 4);
        QVERIFY(t.done());
        QCOMPARE(t.read_ms(), std::int64_t(300));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(t.take().frame, i);
        QVERIFY(!t.ready());  // the overlay is gone before this is due
    }

    void a_file_with_no_frame_ends_the_reading()
    {
        GifTimeline<int> t(100);
        QVERIFY(!t.end_pass());
        QVERIFY(t.done());
        QVERIFY(!t.ready());
        QVERIFY(!t.whole());
    }
};

QTEST_MAIN(TestGifTimeline)
#include "test_gif_timeline.moc"
