/*
 * Checks the chart picture built from session statistics: chart_values pulls one number per
 * session by key, chart_range turns those numbers and optional bounds into a vertical range, and
 * SimpleChart maps indexes and values to pixels inside a fixed plot box and draws tagged items
 * into a DisplayList. The tests find drawn items by tag through with_tag, so each tag string here
 * must match what draw uses. Pixel positions are compared exactly, so each expected number is
 * traced from the range and the box size.
 */
#include "core/stats/chart_picture.h"

#include <QtTest>

using namespace clavora;

namespace {

// Returns the items carrying the tag in list order; tests index the result, so that order matters.
std::vector<const Item*> tagged(const DisplayList& list, const char* tag)
{
    return list.with_tag(QString::fromLatin1(tag));
}

// Bounds-checked access: a missing point throws and fails the test instead of reading past the
// end.
Point at(const Item* item, std::size_t i = 0)
{
    return item->points.at(i);
}

} // namespace

class TestChartPicture : public QObject {
    Q_OBJECT
private slots:
    void values_are_read_under_their_key()
    {
        ChartSession s;
        s.cpm = 212;
        s.accuracy = 97.25;
        s.wpm = 42;
        const QList<ChartSession> sessions{s, s};
        QCOMPARE(chart_values(sessions, "cpm"), (std::vector<double>{212, 212}));
        QCOMPARE(chart_values(sessions, "accuracy"), (std::vector<double>{97.25, 97.25}));
        // A key left unset on the session reads as 0, one entry per session, rather than giving an
        // empty vector.
        QCOMPARE(chart_values(sessions, "errors"), (std::vector<double>{0, 0}));
    }

    void range_follows_bounds_or_the_values_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<std::optional<double>>("lower");
        QTest::addColumn<std::optional<double>>("upper");
        QTest::addColumn<double>("vmin");
        QTest::addColumn<double>("vmax");
        const std::optional<double> none;
        // Without bounds the range runs from 0.9 x the smallest value to 1.1 x the largest plus 1:
        // 100 gives 90 and 200 gives 221.
        QTest::newRow("automatic") << std::vector<double>{100, 200} << none << none << 90.0 << 221.0;
        // Equal values still get height: 0.9 x 120 = 108 and 1.1 x 120 + 1 = 133.
        QTest::newRow("equal values") << std::vector<double>{120, 120, 120} << none << none << 108.0 << 133.0;
        QTest::newRow("both bounds") << std::vector<double>{40, 99} << std::optional<double>(0)
                                     << std::optional<double>(100) << 0.0 << 100.0;
        // Only the missing side is computed from the values: the top is 1.1 x 80 + 1 = 89.
        QTest::newRow("only lower") << std::vector<double>{60, 80} << std::optional<double>(50) << none << 50.0 << 89.0;
        // Equal bounds would give zero height, so the range is widened to 0 to 10.
        QTest::newRow("zero height widened") << std::vector<double>{0, 0} << std::optional<double>(0)
                                             << std::optional<double>(0) << 0.0 << 10.0;
        // A bound never leaves a value outside the box: it moves to the multiple of ten beyond it.
        QTest::newRow("value under the lower bound") << std::vector<double>{45, 97.5} << std::optional<double>(50)
                                                     << std::optional<double>(100) << 40.0 << 100.0;
        // 121 lies past the upper bound 100, so the top moves to 130, the next multiple of ten.
        QTest::newRow("value over the upper bound") << std::vector<double>{40, 121} << std::optional<double>(0)
                                                    << std::optional<double>(100) << 0.0 << 130.0;
        // NaN and both infinities are dropped before the range is taken, leaving the same 90 to
        // 221 as the automatic row.
        QTest::newRow("values that are not numbers are left out")
            << std::vector<double>{qQNaN(), 100, qInf(), 200, -qInf()} << none << none << 90.0 << 221.0;
    }
    void range_follows_bounds_or_the_values()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(std::optional<double>, lower);
        QFETCH(std::optional<double>, upper);
        const ChartRange r = chart_range(values, lower, upper);
        QTEST(r.vmin, "vmin");
        QTEST(r.vmax, "vmax");
    }

    void plot_box_spans_48_to_464_and_28_to_144()
    {
        // A 480 by 180 picture puts the plot box at 48 to 464 across (416 wide) and 28 to 144 down
        // (116 high); the values give the range 90 to 221.
        const SimpleChart chart({100, 150, 200, 130, 170}, 480, 180);
        QCOMPARE(chart.x(0), 48);
        QCOMPARE(chart.x(4), 464);
        // Five values make four equal steps of 416 / 4 = 104, so index 1 sits at 152.
        QCOMPARE(chart.x(1), 48 + 416 / 4);
        // Larger values are higher on screen: the range top maps to the box's top row 28 and the
        // bottom to row 144.
        QCOMPARE(chart.y(chart.range().vmax), 28);
        QCOMPARE(chart.y(chart.range().vmin), 144);
        // 116 x (1 - (150 - 90) / 131) = 62.87...: the fraction is cut off.
        QCOMPARE(chart.y(150), 28 + 62);
    }

    void values_beyond_the_range_are_cut_toward_zero()
    {
        // 116 x (1 - 1.2) = -23.2 gives -23 (toward zero), not -24 (downward).
        const SimpleChart chart({90, 100}, 480, 180, 0.0, 100.0);
        QCOMPARE(chart.y(120), 28 - 23);
        // Far beyond, or not a number at all, still a pixel row an int can hold.
        for (double v : {1e300, -1e300, qInf(), -qInf(), qQNaN()}) {
            // Only a loose window is checked: the exact row for such input is not pinned, just
            // that it stays within two million of zero.
            const int y = chart.y(v);
            QVERIFY2(y > -2'000'000 && y < 2'000'000, qPrintable(QString::number(y)));
        }
    }

    void grid_has_five_lines_with_rounded_labels()
    {
        // The range is 90 to 221 as in the automatic case; five grid lines split it into four
        // steps of 32.75.
        const SimpleChart chart({100, 200}, 480, 180);
        const DisplayList list = chart.draw("Vitesse (CPM)", rgb("#22c55e"));
        const auto lines = tagged(list, "grid");
        const auto labels = tagged(list, "grid_label");
        QCOMPARE(lines.size(), std::size_t(5));
        QCOMPARE(labels.size(), std::size_t(5));
        // 90, 122.75, 155.5 (a tie, to even), 188.25, 221; 1.1 x 200 + 1 is a hair above 221, so
        // the middle line lands on 86, not 87.
        const QStringList expected{"90", "123", "156", "188", "221"};
        // Rows from the bottom line up: the quarter lines land exactly on 116 x 0.25 = 29 and 116
        // x 0.75 = 87 below the top, giving 115 and 57.
        const std::vector<double> ys{144, 28 + 87, 28 + 58, 28 + 29, 28};
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(labels[k]->text, expected[k]);
            // Each label sits at x 4, 6 pixels above its line, anchored at its top-left corner.
            QCOMPARE(at(labels[k]).x, 4.0);
            QCOMPARE(at(labels[k]).y, ys[k] - 6);
            QCOMPARE(labels[k]->anchor, Anchor::NW);
            // Every grid line spans the full width of the plot box.
            QCOMPARE(at(lines[k], 0).x, 48.0);
            QCOMPARE(at(lines[k], 1).x, 464.0);
            QCOMPARE(at(lines[k], 0).y, ys[k]);
            QCOMPARE(lines[k]->outline.color, std::optional<Color>(Color{42, 58, 85, 255}));
            QCOMPARE(lines[k]->outline.width, 1.0);
        }
    }

    void equal_values_give_a_flat_line_with_the_average_on_it()
    {
        const SimpleChart chart({120, 120, 120}, 480, 180);
        QCOMPARE(chart.range().vmin, 108.0);
        QCOMPARE(chart.range().vmax, 133.0);
        const DisplayList list = chart.draw("t", rgb("#22c55e"));
        const double flat = 28 + 60;  // 116 x (1 - 12 / 25) = 60.32
        // Each point is a 6 by 6 box centred on its value, so its corners are 3 above and 3 below
        // the line's row.
        for (const Item* point : tagged(list, "point")) {
            QCOMPARE(at(point, 0).y, flat - 3);
            QCOMPARE(at(point, 1).y, flat + 3);
        }
        // The average of equal values falls on the same row as the points.
        const auto average = tagged(list, "average");
        QCOMPARE(average.size(), std::size_t(1));
        QCOMPARE(at(average[0], 0), (Point{48, flat}));
        QCOMPARE(at(average[0], 1), (Point{464, flat}));
        QCOMPARE(average[0]->outline.color, std::optional<Color>(Color{245, 166, 35, 255}));
    }

    void area_line_points_and_title_in_drawing_order()
    {
        const Color green = rgb("#22c55e");
        const SimpleChart chart({100, 200, 150}, 480, 180);
        const DisplayList list = chart.draw("Vitesse (CPM)", green);

        const auto title = tagged(list, "title");
        QCOMPARE(title.size(), std::size_t(1));
        // The title starts at the middle 240 less 3 pixels for each of the 13 characters of
        // "Vitesse (CPM)", at row 6.
        QCOMPARE(at(title[0]), (Point{240 - 3 * 13, 6}));
        QCOMPARE(title[0]->fill, std::optional<Color>(Color{255, 255, 255, 255}));

        const auto area = tagged(list, "area");
        QCOMPARE(area.size(), std::size_t(1));
        // The polygon starts at the box bottom under the first point, follows the values at x 48,
        // 256 and 464 (100 gives 135; 200 gives 28 + 116 x 21 / 131 cut to 18, so 46; 150 gives
        // 90) and closes at the bottom under the last one.
        const std::vector<Point> expected_area{{48, 144}, {48, 135}, {256, 46}, {464, 90}, {464, 144}};
        QCOMPARE(area[0]->points, expected_area);
        // The area is filled with the line colour at alpha 40 and has no outline.
        QCOMPARE(area[0]->fill, std::optional<Color>(green.with_alpha(40)));
        QVERIFY(!area[0]->outline.color);

        const auto segments = tagged(list, "line");
        // Three values are joined by two segments, each 2 pixels wide.
        QCOMPARE(segments.size(), std::size_t(2));
        QCOMPARE(segments[1]->points, (std::vector<Point>{{256, 46}, {464, 90}}));
        QCOMPARE(segments[1]->outline.width, 2.0);

        const auto points = tagged(list, "point");
        QCOMPARE(points.size(), std::size_t(3));
        // The middle point's box runs 3 pixels either side of (256, 46).
        QCOMPARE(points[1]->points, (std::vector<Point>{{253, 43}, {259, 49}}));
        QCOMPARE(points[1]->fill, std::optional<Color>(green));

        // Later items are drawn on top: grid, title, area, line, points, average.
        QStringList order;
        // Collapses runs of items sharing their first tag, so the list records each change of tag
        // in drawing order.
        for (const Item& item : list.items())
            if (order.isEmpty() || order.back() != item.tags.front())
                order << item.tags.front();
        // Each grid line is followed by its label, five pairs, before the remaining layers.
        QCOMPARE(order, (QStringList{"grid", "grid_label", "grid", "grid_label", "grid", "grid_label", "grid",
                                     "grid_label", "grid", "grid_label", "title", "area", "line", "point", "average"}));
    }

    void title_is_centred_by_characters_not_utf16_units()
    {
        // The values matter little here; only the title's position is checked.
        const SimpleChart chart({1, 2}, 480, 180);
        const DisplayList list = chart.draw(QString::fromUtf8("\xF0\x9F\x8E\xAF ok"), rgb("#22c55e"));
        // The title counts as four characters, so it starts 3 x 4 = 12 pixels left of the centre.
        QCOMPARE(at(tagged(list, "title")[0]).x, 240.0 - 3 * 4);
    }
};


QTEST_GUILESS_MAIN(TestChartPicture)
#include "test_chart_picture.moc"
