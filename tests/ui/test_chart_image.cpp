/*
 * Checks how session charts become pictures: `_make_chart_image` writes a PNG into the temporary
 * folder, `DetailedChart` lays out axes and labels, `SimpleChart` draws geometry at whole pixels,
 * and `make_chart_image_with` tries renderers in order, logging each failure to stdout.
 * `TempFolder` points TMPDIR at a private folder for one test, so the PNGs a call leaves behind
 * can be counted. `sessions` builds rising speed series whose first and last values the assertions
 * can predict.
 */
#include "captured_stdout.h"
#include "core/stats/chart_picture.h"
#include "ui/common/display_list_painter.h"
#include "ui/pages/chart_image.h"

#include <QChart>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>

#include <stdexcept>

using namespace clavora;
using namespace clavora::test;

namespace {

// Builds n sessions with speed first_cpm + cpm_step*i and accuracy 80 to 99. For example,
// sessions(3, 100, 25) gives speeds 100, 125 and 150. The day number wraps after 28, so i = 28
// gives day 01 again and every date stays valid.
QList<ChartSession> sessions(int n, int first_cpm = 100, int cpm_step = 10)
{
    QList<ChartSession> out;
    for (int i = 0; i < n; ++i) {
        ChartSession s;
        s.date = QStringLiteral("2026-03-%1 10:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        s.cpm = first_cpm + cpm_step * i;
        s.accuracy = 80 + (i % 20);
        out << s;
    }
    return out;
}

// The temporary folder of the test, so that leftover pictures can be counted.
struct TempFolder {
    QTemporaryDir dir;
    // Members are initialised in declaration order, so the previous TMPDIR is read before the
    // constructor body replaces it. The destructor puts it back.
    QByteArray old = qgetenv("TMPDIR");
    TempFolder() { qputenv("TMPDIR", dir.path().toUtf8()); }
    ~TempFolder() { qputenv("TMPDIR", old); }
    QStringList files() const { return QDir(dir.path()).entryList({"*.png"}, QDir::Files); }
};

// A renderer that always throws, for testing fallback and logging. The lambda keeps only the
// pointer, so `error` must outlive the renderer; here it is always a string literal.
ChartRenderer failing(const char* name, const char* error)
{
    return {QString::fromLatin1(name), [error](const ChartRequest&, const QString&) { throw std::runtime_error(error); }};
}

ChartRenderer simple()
{
    return {QStringLiteral("simple"), _chart_simple_file};
}

// Compares only red, green and blue, each within `tolerance`; alpha is ignored. This absorbs
// rounding from antialiasing and blending.
bool near(QRgb pixel, QColor expected, int tolerance = 2)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance && std::abs(qGreen(pixel) - expected.green()) <= tolerance
           && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

} // namespace

class TestChartImage : public QObject {
    Q_OBJECT
private slots:
    void fewer_than_two_sessions_make_no_file()
    {
        TempFolder tmp;
        QVERIFY(!_make_chart_image(sessions(1), "cpm", "Vitesse (CPM)", "#22c55e", 480, 180));
        QVERIFY(!_make_chart_image({}, "cpm", "Vitesse (CPM)", "#22c55e", 480, 180));
        QCOMPARE(tmp.files(), QStringList());
    }

    // Asking for 480x180 must give a 640x240 file, 4/3 in each direction.
    void detailed_picture_is_four_thirds_of_the_asked_size()
    {
        TempFolder tmp;
        CapturedStdout out;
        const auto path = _make_chart_image(sessions(12), "cpm", "Vitesse (CPM)", "#22c55e", 480, 180);
        QVERIFY(path);
        // Empty output means no renderer reported a failure, so the first renderer produced the
        // file.
        QCOMPARE(out.lines(), QStringList());  // the first renderer did it
        QVERIFY(path->startsWith(tmp.dir.path() + "/"));
        QVERIFY(path->endsWith(".png"));
        const QImage picture(*path);
        QCOMPARE(picture.size(), QSize(640, 240));
        // Pixel (1, 1) lies outside the plot, so it shows the picture's background colour.
        QVERIFY(near(picture.pixel(1, 1), QColor("#1a1a2e")));
        QVERIFY(QFile::remove(*path));
    }

    void detailed_axes_follow_bounds_and_days_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("indexes");
        // Each row gives a session count and the session indexes that get a day label. 50 sessions
        // are labelled every 6th, 16 every 2nd and 5 every one.
        QTest::newRow("50 sessions: every 6th day") << 50 << QList<int>{0, 6, 12, 18, 24, 30, 36, 42, 48};
        QTest::newRow("5 sessions: every day") << 5 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("16 sessions: every 2nd day") << 16 << QList<int>{0, 2, 4, 6, 8, 10, 12, 14};
    }
    void detailed_axes_follow_bounds_and_days()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, indexes);
        const QList<ChartSession> data = sessions(count);
        const DetailedChart accuracy({data, "accuracy", "Précision (%)", "#53d8fb", 500, 200, 0.0, 100.0});
        QCOMPARE(accuracy.value_axis()->min(), 0.0);
        QCOMPARE(accuracy.value_axis()->max(), 100.0);
        // 500x200 times 4/3 is 666.67x266.67, which comes out as 666x266.
        QCOMPARE(accuracy.pixel_size(), QSize(666, 266));
        QCOMPARE(accuracy.day_indexes(), indexes);
        for (int k = 0; k < indexes.size(); ++k) {
            // Each day label is the first ten characters of its session's date, which drops the
            // time, and is tilted by -30 degrees.
            QCOMPARE(accuracy.day_labels()[k]->text(), data[indexes[k]].date.left(10));
            QCOMPARE(accuracy.day_labels()[k]->rotation(), -30.0);
        }

        // Without bounds the filled area down to zero keeps zero in view.
        const DetailedChart speed({data, "cpm", "Vitesse (CPM)", "#22c55e", 500, 200, std::nullopt, std::nullopt});
        QCOMPARE(speed.value_axis()->min(), 0.0);
        QVERIFY(speed.value_axis()->max() > data.back().cpm);
        QCOMPARE(speed.value_axis()->labelFormat(), QString("%.0f"));
    }

    void detailed_average_label_is_untranslated_and_right_aligned()
    {
        // The third argument is the step, so the speeds are 100, 125 and 150.
        const QList<ChartSession> data = sessions(3, 100, 25);  // 100, 125, 150: mean 125
        const DetailedChart chart({data, "cpm", "t", "#22c55e", 480, 180, std::nullopt, std::nullopt});
        QGraphicsSimpleTextItem* label = chart.average_label();
        QCOMPARE(label->text(), QString("moy: 125"));
        // The label's bottom-right corner must sit on the point at the last index (2) and 2% above
        // the mean: 125 * 1.02 = 127.5, mapped through the chart's second series.
        const QPointF end = chart.chart()->mapToPosition(QPointF(2, 125 * 1.02), chart.chart()->series().at(1));
        QCOMPARE(label->pos().x() + label->boundingRect().width(), end.x());
        QCOMPARE(label->pos().y() + label->boundingRect().height(), end.y());
    }

    // Covers every count from 2 to 50, both requested sizes and both keys. Every 7th accuracy is
    // pulled down to 3*(i%5), so i = 7 gives 6 and i = 21 gives 3, which stretches the axis.
    void every_text_of_a_picture_lies_inside_it()
    {
        // The report's sizes, for every session count a report can chart; some accuracies far
        // below the rest and a long lesson date.
        for (int n = 2; n <= 50; ++n) {
            QList<ChartSession> data = sessions(n);
            for (int i = 0; i < n; i += 7)
                data[i].accuracy = 3.0 * (i % 5);
            for (const QSize size : {QSize(500, 200), QSize(480, 180)})
                for (const char* key : {"cpm", "accuracy"}) {
                    const QString where = QStringLiteral("%1 sessions, %2x%3, %4").arg(n).arg(size.width())
                                              .arg(size.height()).arg(key);
                    const DetailedChart detailed({data, key, "Précision (%)", "#53d8fb", size.width(), size.height(),
                                                  std::nullopt, std::nullopt});
                    const QRectF picture(QPointF(0, 0), QSizeF(detailed.pixel_size()));
                    QList<QGraphicsSimpleTextItem*> texts = detailed.day_labels();
                    texts << detailed.average_label();
                    for (const QGraphicsSimpleTextItem* text : texts)
                        QVERIFY2(picture.contains(text->sceneBoundingRect()),
                                 qPrintable(where + QStringLiteral(": \"%1\"").arg(text->text())));

                    const SimpleChart simple(chart_values(data, key), size.width(), size.height());
                    const DisplayList list = simple.draw(QStringLiteral("Précision (%)"), rgb("#53d8fb"));
                    const QRectF own(QPointF(0, 0), QSizeF(size));
                    for (const Item& item : list.items())
                        if (item.kind == ItemKind::Text)
                            QVERIFY2(own.contains(text_item_rect(item)), qPrintable(where + ": " + item.text));
                    for (const Item* point : list.with_tag("point")) {
                        // A point's height is taken as the midpoint of its two stored coordinates.
                        const double y = (point->points[0].y + point->points[1].y) / 2;
                        // Points must stay between row 28 and height-36, so for a height of 180
                        // they must lie between rows 28 and 144.
                        QVERIFY2(y >= 28 && y <= size.height() - 36, qPrintable(where));
                    }
                }
        }
    }

    // Writes through `_chart_simple_file` directly and compares exact pixel colours, which only
    // holds when lines fall on whole pixel rows.
    void simple_picture_draws_its_geometry_at_whole_pixels()
    {
        TempFolder tmp;
        const QString path = tmp.dir.filePath("c.png");
        const QList<ChartSession> data = sessions(3, 120, 0);  // flat at 120
        _chart_simple_file({data, "cpm", "Vitesse", "#22c55e", 480, 180, std::nullopt, std::nullopt}, path);
        const QImage picture(path);
        QCOMPARE(picture.size(), QSize(480, 180));
        const SimpleChart geometry(chart_values(data, "cpm"), 480, 180);
        // `y` gives the row of value 120. Because every value is 120, the mean is also 120, so the
        // average line and the data line share this row.
        const int flat = geometry.y(120);
        // The average line lies on the flat line; it is drawn last, on its own pixel row.
        QCOMPARE(QColor(picture.pixel(300, flat)), QColor(245, 166, 35));
        // Background outside the plot, grid line at the bottom of the box, area under the line.
        QCOMPARE(QColor(picture.pixel(470, 170)), QColor(22, 33, 62));
        // Row 144 is 180 - 36, the lowest row where the point test above allows a point.
        QCOMPARE(QColor(picture.pixel(470, 144)), QColor(22, 33, 62));
        QVERIFY(near(picture.pixel(300, flat - 20), QColor(22, 33, 62)));  // above the line: nothing
        // Under the line the area tints the background with the chart colour (alpha 40).
        const auto blend = [](int over, int base) { return qRound(base + (over - base) * 40 / 255.0); };
        QVERIFY(near(picture.pixel(300, flat + 30), QColor(blend(0x22, 22), blend(0xc5, 33), blend(0x5e, 62)), 1));
    }

    // 0: the first renderer throws; 1: the first returns without writing; 2: every renderer
    // throws.
    void renderers_are_tried_in_order_data()
    {
        QTest::addColumn<int>("case_");
        QTest::newRow("first fails, second draws") << 0;
        QTest::newRow("first leaves an empty file") << 1;
        QTest::newRow("both fail") << 2;
    }
    void renderers_are_tried_in_order()
    {
        QFETCH(int, case_);
        TempFolder tmp;
        std::vector<ChartRenderer> renderers;
        QStringList expected_lines;
        if (case_ == 0) {
            renderers = {failing("Qt Charts", "no QApplication"), simple()};
            expected_lines = {"[PDF] Qt Charts: no QApplication"};
        } else if (case_ == 1) {
            // A renderer that writes nothing, so the file check after it reports an empty picture.
            renderers = {{"lazy", [](const ChartRequest&, const QString&) {}}, simple()};
            expected_lines = {"[PDF] lazy: the picture file is empty"};
        } else {
            renderers = {failing("Qt Charts", "broken"), failing("QPainter", "also broken")};
            expected_lines = {"[PDF] Qt Charts: broken", "[PDF] QPainter: also broken"};
        }
        CapturedStdout out;
        // The two empty braces leave both value-axis bounds unset.
        const auto path = make_chart_image_with(renderers, {sessions(4), "cpm", "t", "#22c55e", 480, 180, {}, {}});
        QCOMPARE(out.lines(), expected_lines);
        if (case_ == 2) {
            QVERIFY(!path);
            // When every renderer fails, the call returns no path and leaves no PNG behind.
            QCOMPARE(tmp.files(), QStringList());
        } else {
            QVERIFY(path);
            QCOMPARE(QImage(*path).size(), QSize(480, 180));
            // Exactly one PNG remains, so any file a failed attempt left is not kept next to the
            // good one.
            QCOMPARE(tmp.files().size(), 1);
        }
    }
};

QTEST_MAIN(TestChartImage)
#include "test_chart_image.moc"
