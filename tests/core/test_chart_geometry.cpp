/*
 * Checks the layout of the session chart. chart() fills a ChartData with values, optional fixed
 * bounds, made-up date strings and three colours; build_session_chart lays it out into a
 * DisplayList; and the tests pick items by tag (grid, grid_label, area, line, point, date,
 * average, average_label) to compare their points, anchors, fonts and colours. Text widths come
 * from fake_width, so label placement depends only on character counts. At the default size the
 * tests expect the plot box to run from x 55 to 680 and from y 15 at the top to 165 at the bottom.
 * The last tests cover hex_alpha's colour blending and session_values' column extraction.
 */
#include "core/stats/chart_geometry.h"

#include <QTest>

#include <cmath>

using namespace clavora;

namespace {

// The three colours given to every chart. The tests expect points, lines, labels and the average
// to use exactly these.
const Color ACCENT = rgb("#22c55e");
const Color TEXT_DIM = rgb("#8892a4");
const Color WARNING = rgb("#f5a623");

ChartData chart(std::vector<double> values, std::optional<double> lower = {}, std::optional<double> upper = {})
{
    ChartData data;
    // Each value gets a date string whose day is i + 1 and whose minute is i % 60, both padded to
    // two digits. Leaving lower and upper empty asks for an automatic range.
    for (std::size_t i = 0; i < values.size(); ++i)
        data.dates.push_back(QStringLiteral("2026-03-%1 09:%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
    data.values = std::move(values);
    data.lower = lower;
    data.upper = upper;
    data.color = ACCENT;
    data.text_dim = TEXT_DIM;
    data.warning = WARNING;
    data.font_family = QStringLiteral("DejaVu Sans Mono");
    return data;
}

// Texts as wide as `factor` times three quarters of their size per character.
TextWidth fake_width(double factor = 1.0)
{
    // Counts code points rather than UTF-16 units. For example, a ten-character date at font size
    // 7 is 10 × 7 × 0.75 = 52.5 px, the width the date tests rely on.
    return [factor](const QString& text, const FontStyle& font) {
        return static_cast<double>(text.toUcs4().size()) * font.size * 0.75 * factor;
    };
}
const TextWidth WIDTH = fake_width();

DisplayList build(const ChartData& data)
{
    return build_session_chart(data, WIDTH);
}

QStringList texts(const DisplayList& list, const char* tag)
{
    QStringList out;
    for (const Item* item : list.with_tag(QString::fromLatin1(tag)))
        out << item->text;
    return out;
}

std::vector<Point> centres(const DisplayList& list)
{
    // The centre of each point's oval, taken from the two corners of its box, in list order.
    std::vector<Point> out;
    for (const Item* item : list.with_tag("point"))
        out.push_back({(item->points[0].x + item->points[1].x) / 2, (item->points[0].y + item->points[1].y) / 2});
    return out;
}

// The tag of every item in painting order, with runs of the same tag written once.
QStringList painting_order(const DisplayList& list)
{
    QStringList out;
    for (const Item& item : list.items()) {
        // An untagged item counts as the empty tag; only an item's first tag is used.
        const QString tag = item.tags.empty() ? QString() : item.tags.front();
        if (out.isEmpty() || out.back() != tag)
            out << tag;
    }
    return out;
}

// Coordinates are computed in floating point: equal within a millionth of a pixel.
bool near(const std::vector<Point>& got, const std::vector<Point>& want)
{
    if (got.size() != want.size())
        return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i].x - want[i].x) > 1e-6 || std::abs(got[i].y - want[i].y) > 1e-6)
            return false;
    return true;
}

QByteArray written(const std::vector<Point>& points)
{
    QStringList out;
    for (const Point& p : points)
        out << QStringLiteral("(%1, %2)").arg(p.x).arg(p.y);
    return out.join(QLatin1Char(' ')).toUtf8();
}

// Each argument is evaluated once into a copy, and the do/while(false) lets the macro stand as one
// statement. On failure both lists are printed.
#define COMPARE_POINTS(got, want)                                                                     \
    do {                                                                                              \
        const std::vector<Point> got_ = (got), want_ = (want);                                        \
        QVERIFY2(near(got_, want_), written(got_) + " instead of " + written(want_));                 \
    } while (false)

} // namespace

// Needed so that std::vector<double> can be a QTest data column.
Q_DECLARE_METATYPE(std::vector<double>)

class TestChartGeometry : public QObject {
    Q_OBJECT
private slots:
    void grid_spans_the_range_with_labels_rounded_half_to_even_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<double>("lower");  // NaN: automatic
        QTest::addColumn<double>("upper");
        QTest::addColumn<QStringList>("labels");  // bottom to top
        const double automatic = qQNaN();
        // Labels sit at the five quarters of the range, rounded half to even. 90 to 221 gives 90,
        // 122.75, 155.5, 188.25 and 221, shown as 90, 123, 156, 188 and 221; 50 to 100 turns 62.5
        // into 62 and 87.5 into 88.
        QTest::newRow("speed 100 and 200: 90 to 221") << std::vector<double>{100, 200} << automatic << automatic
                                                       << QStringList{"90", "123", "156", "188", "221"};
        QTest::newRow("accuracy, fixed 50 to 100") << std::vector<double>{93.4, 97.1} << 50.0 << 100.0
                                                   << QStringList{"50", "62", "75", "88", "100"};
        // A value below the fixed lower bound moves the bottom down: 30 to 100 in steps of 17.5
        // gives 47.5, shown as 48, and 82.5, shown as 82.
        QTest::newRow("accuracy below the fixed range starts lower") << std::vector<double>{30, 99} << 50.0 << 100.0
                                                                     << QStringList{"30", "48", "65", "82", "100"};
        QTest::newRow("down to the multiple of ten below") << std::vector<double>{47.5, 99} << 50.0 << 100.0
                                                           << QStringList{"40", "55", "70", "85", "100"};
        QTest::newRow("above a fixed top ends higher") << std::vector<double>{40, 104} << 0.0 << 100.0
                                                       << QStringList{"0", "28", "55", "82", "110"};
        // All zeros span 0 to 1, so 0.5 rounds to 0. Equal bounds of 70 widen to 70 to 80, where
        // 77.5 rounds to 78.
        QTest::newRow("all zero: 0 to 1") << std::vector<double>{0, 0, 0} << automatic << automatic
                                          << QStringList{"0", "0", "0", "1", "1"};
        QTest::newRow("equal bounds widen to ten") << std::vector<double>{70, 70} << 70.0 << 70.0
                                                   << QStringList{"70", "72", "75", "78", "80"};
    }
    void grid_spans_the_range_with_labels_rounded_half_to_even()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(QStringList, labels);
        const DisplayList list = build(chart(values, qIsNaN(lower) ? std::nullopt : std::optional(lower),
                                                           qIsNaN(upper) ? std::nullopt : std::optional(upper)));
        QCOMPARE(texts(list, "grid_label"), labels);

        const auto grid = list.with_tag("grid");
        const auto grid_labels = list.with_tag("grid_label");
        QCOMPARE(grid.size(), std::size_t(5));
        for (std::size_t k = 0; k < 5; ++k) {
            // Grid lines run bottom to top in steps of 37.5 px: 165, 127.5, 90, 52.5 and 15. Each
            // label sits 5 px left of the box, anchored on its east side so that it ends there.
            const double y = 165 - 150.0 * k / 4;  // bottom of the plot box up to its top
            COMPARE_POINTS(grid[k]->points, (std::vector<Point>{{55, y}, {680, y}}));
            QCOMPARE(grid[k]->outline.color, std::optional(rgb("#2a3a55")));
            QCOMPARE(grid[k]->outline.dash, (std::vector<double>{4, 4}));
            COMPARE_POINTS(grid_labels[k]->points, (std::vector<Point>{{50, y}}));
            QCOMPARE(grid_labels[k]->anchor, Anchor::E);
            QCOMPARE(grid_labels[k]->fill, std::optional(TEXT_DIM));
            QCOMPARE(grid_labels[k]->font.size, 8.0);
        }
    }

    void points_map_values_into_the_plot_box()
    {
        const DisplayList list = build(chart({50, 100, 75, 60, 87.5}, 50.0, 100.0));
        // With the fixed range 50 to 100 over 150 px, y = 165 − 3 × (v − 50), so 75 maps to 90 and
        // 87.5 to 52.5. The five points are spread 156.25 px apart from 55 to 680.
        const std::vector<Point> expected{{55, 165}, {211.25, 15}, {367.5, 90}, {523.75, 135}, {680, 52.5}};
        COMPARE_POINTS(centres(list), expected);
        for (const Item* point : list.with_tag("point")) {
            QCOMPARE(point->kind, ItemKind::Oval);
            QCOMPARE(point->points[1].x - point->points[0].x, 6.0);
            QCOMPARE(point->fill, std::optional(ACCENT));
            QCOMPARE(point->outline.color, std::optional(ACCENT));
        }

        const auto lines = list.with_tag("line");
        // One segment joins each consecutive pair of points, so n values give n − 1 lines.
        QCOMPARE(lines.size(), std::size_t(4));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            COMPARE_POINTS(lines[i]->points, (std::vector<Point>{expected[i], expected[i + 1]}));
            QCOMPARE(lines[i]->outline.width, 2.0);
            QCOMPARE(lines[i]->outline.color, std::optional(ACCENT));
        }

        // Automatic range of 100 and 200 is 90 to 221.
        const std::vector<Point> speed = centres(build(chart({100, 200})));
        QCOMPARE(speed.size(), std::size_t(2));
        QCOMPARE(speed[0].x, 55.0);
        // The automatic range 90 to 221 spans 131, so 100 sits 10/131 up from the bottom and 200
        // sits 110/131 up.
        QCOMPARE(speed[0].y, 15 + 150 * (1 - 10.0 / 131));
        QCOMPARE(speed[1].x, 680.0);
        QCOMPARE(speed[1].y, 15 + 150 * (1 - 110.0 / 131));
    }

    void area_closes_on_the_bottom_of_the_box_in_an_opaque_blend()
    {
        const DisplayList list = build(chart({50, 100, 75}, 50.0, 100.0));
        const auto area = list.with_tag("area");
        QCOMPARE(area.size(), std::size_t(1));
        QCOMPARE(area[0]->kind, ItemKind::Polygon);
        // The polygon starts at the box's bottom-left corner, passes through every point (the
        // first, value 50, coincides with that corner) and closes at the bottom-right. Its fill is
        // the accent blended at 0.15 over the card colour, the same #173942 as in the blend test's
        // accent row.
        COMPARE_POINTS(area[0]->points, (std::vector<Point>{{55, 165}, {55, 165}, {367.5, 15}, {680, 90}, {680, 165}}));
        QCOMPARE(area[0]->fill, std::optional(rgb("#173942")));
        QVERIFY(!area[0]->outline.color);
        // Over the grid, under the line and points, with the labels and the average on top.
        QCOMPARE(painting_order(list), (QStringList{"grid", "grid_label", "grid", "grid_label", "grid", "grid_label",
                                                    "grid", "grid_label", "grid", "grid_label", "area", "line", "point",
                                                    "date", "average", "average_label"}));
    }

    void date_labels_every_nth_point_data()
    {
        // Fake dates are 52.5 px wide and keep 6 px between them.
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("width");
        QTest::addColumn<QList<int>>("indexes");
        // Points stop 20 px before the right edge. Fifteen points at 700 px lie 625 / 14 ≈ 44.6 px
        // apart, less than a 52.5 px label plus its 6 px gap; at 1400 px the spacing is about 94.6
        // px.
        QTest::newRow("2") << 2 << 700.0 << QList<int>{0, 1};
        QTest::newRow("15 on a wide chart: every point") << 15 << 1400.0
                                                         << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
        QTest::newRow("15 at 700 px would touch: every second") << 15 << 700.0 << QList<int>{0, 2, 4, 6, 8, 10, 12, 14};
        QTest::newRow("16: every second") << 16 << 700.0 << QList<int>{0, 2, 4, 6, 8, 10, 12, 14};
        QTest::newRow("50: every sixth") << 50 << 700.0 << QList<int>{0, 6, 12, 18, 24, 30, 36, 42, 48};
        QTest::newRow("50 on a narrow chart: every ninth") << 50 << 420.0 << QList<int>{0, 9, 18, 27, 36, 45};
    }
    void date_labels_every_nth_point()
    {
        QFETCH(int, count);
        QFETCH(double, width);
        QFETCH(QList<int>, indexes);
        std::vector<double> values(static_cast<std::size_t>(count), 60.0);
        ChartData data = chart(values, 50.0, 100.0);
        data.width = width;
        const DisplayList list = build(data);
        const std::vector<Point> points = centres(list);
        const auto dates = list.with_tag("date");
        QCOMPARE(dates.size(), static_cast<std::size_t>(indexes.size()));
        for (std::size_t k = 0; k < dates.size(); ++k) {
            const auto i = static_cast<std::size_t>(indexes[static_cast<int>(k)]);
            // Dates are cut to their first ten characters.
            QCOMPARE(dates[k]->text, data.dates[i].left(10));
            // Centred under its point, unless that would cut it at the canvas's edge: then just
            // inside it.
            const double half = WIDTH(dates[k]->text, dates[k]->font) / 2;
            // Only the right edge is clamped. With the last point at 680 on a 700 px canvas,
            // min(680, 700 − 2 − 26.25) puts the label at 671.75.
            const double x = std::min(points[i].x, width - 2 - half);
            COMPARE_POINTS(dates[k]->points, (std::vector<Point>{{x, 190}}));
            QCOMPARE(dates[k]->anchor, Anchor::Center);
            QCOMPARE(dates[k]->font.size, 7.0);
        }
        // The last point sits 20 px from the right edge: its label moves in.
        if (indexes.constLast() == count - 1)
            QCOMPARE(dates.back()->points[0].x, width - 2 - 52.5 / 2);
    }

    void every_label_and_point_stays_inside_the_canvas()
    {
        // Sweeps 1 to 50 values across four widths and three text scales. Accuracy sometimes falls
        // far below its fixed 50 to 100 range and speed spikes to 99999 under an automatic range,
        // so both range stretching and label layout meet extremes.
        for (int n = 1; n <= 50; ++n) {
            std::vector<double> accuracy;
            std::vector<double> speed;
            for (int i = 0; i < n; ++i) {
                accuracy.push_back(i % 7 == 3 ? 4.0 * (i % 5) : 55.0 + i % 45);
                speed.push_back(i % 13 == 5 ? 99999.0 : 80.0 + 17 * (i % 9));
            }
            for (double width : {420.0, 700.0, 1000.0, 1900.0})
                for (double factor : {0.6, 1.0, 1.3}) {
                    const TextWidth measure = fake_width(factor);
                    for (int which = 0; which < 2; ++which) {
                        ChartData data = which == 0 ? chart(accuracy, 50.0, 100.0) : chart(speed);
                        data.width = width;
                        const DisplayList list = build_session_chart(data, measure);
                        const QString where =
                            QStringLiteral("%1 values, %2 px, factor %3, %4").arg(n).arg(width).arg(factor)
                                .arg(which == 0 ? "accuracy" : "speed");
                        for (const Item& item : list.items()) {
                            if (item.kind != ItemKind::Text)
                                continue;
                            const double w = measure(item.text, item.font);
                            // A text's box is its measured width by 1.5 times its font size,
                            // centred on its point, or ending at the point when anchored east.
                            const double h = item.font.size * 1.5;
                            double left = item.points[0].x - w / 2;
                            if (item.anchor == Anchor::E)
                                left = item.points[0].x - w;
                            const double top = item.points[0].y - h / 2;
                            QVERIFY2(left >= 0 && left + w <= width && top >= 0 && top + h <= data.height,
                                     qPrintable(where + ": " + item.text));
                        }
                        // Below two values there is no grid and no points, only the text already
                        // checked above.
                        if (n < 2)
                            continue;
                        const auto grid = list.with_tag("grid");
                        // The first grid line is the bottom one and the last is the top one, so
                        // these two points are the plot box's opposite corners.
                        const Point low_left = grid.front()->points[0];
                        const Point high_right = grid.back()->points[1];
                        QVERIFY2(low_left.x >= 0 && high_right.x <= width, qPrintable(where));
                        for (const Point& p : centres(list))
                            QVERIFY2(p.x >= low_left.x - 1e-9 && p.x <= high_right.x + 1e-9
                                         && p.y <= low_left.y + 1e-9 && p.y >= high_right.y - 1e-9,
                                     qPrintable(where + QStringLiteral(": point at %1,%2").arg(p.x).arg(p.y)));
                        // Date labels never run into each other.
                        const auto dates = list.with_tag("date");
                        // The inequality is strict: the right edge of each date must lie left of
                        // the next date's left edge.
                        for (std::size_t k = 1; k < dates.size(); ++k)
                            QVERIFY2(dates[k - 1]->points[0].x + measure(dates[k - 1]->text, dates[k - 1]->font) / 2
                                         < dates[k]->points[0].x - measure(dates[k]->text, dates[k]->font) / 2,
                                     qPrintable(where));
                    }
                }
        }
    }

    void a_missing_date_leaves_an_empty_label()
    {
        ChartData data = chart({80, 90});
        data.dates[0] = QString();
        // An empty date gives an empty label in its place rather than shifting later labels along.
        QCOMPARE(texts(build(data), "date"), (QStringList{QString(), "2026-03-02"}));
    }

    void average_line_and_its_label_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("label");
        // The average sets the line's height the same way a value sets a point's: 150 in 90..221
        // is 60/131 up the box. The label is "moy: " followed by the average rounded half to even,
        // so 100.5 shows 100 and 101.5 shows 102.
        QTest::newRow("150 in 90..221") << std::vector<double>{100, 200} << 15 + 150 * (1 - 60.0 / 131) << "moy: 150";
        QTest::newRow("100.5 rounds to even") << std::vector<double>{100, 101} << 15 + 150 * (1 - 10.5 / 22.1)
                                              << "moy: 100";
        QTest::newRow("101.5 rounds to even") << std::vector<double>{101, 102} << 15 + 150 * (1 - 10.6 / 22.3)
                                              << "moy: 102";
    }
    void average_line_and_its_label()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(double, y);
        QFETCH(QString, label);
        const DisplayList list = build(chart(values));
        const auto line = list.with_tag("average");
        QCOMPARE(line.size(), std::size_t(1));
        QCOMPARE(line[0]->points[0].x, 55.0);
        QCOMPARE(line[0]->points[1].x, 680.0);
        QCOMPARE(line[0]->points[0].y, y);
        QCOMPARE(line[0]->points[1].y, y);
        QCOMPARE(line[0]->outline.dash, (std::vector<double>{6, 3}));
        QCOMPARE(line[0]->outline.width, 1.0);
        QCOMPARE(line[0]->outline.color, std::optional(WARNING));
        const auto text = list.with_tag("average_label");
        QCOMPARE(text.size(), std::size_t(1));
        QCOMPARE(text[0]->text, label);
        // The label ends 2 px left of the line's right end and sits 8 px above it.
        QCOMPARE(text[0]->points[0].x, 678.0);
        QCOMPARE(text[0]->points[0].y, y - 8);
        QCOMPARE(text[0]->anchor, Anchor::E);
        QCOMPARE(text[0]->fill, std::optional(WARNING));
    }

    void fewer_than_two_values_say_so_and_draw_nothing_else_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::newRow("none") << std::vector<double>{};
        QTest::newRow("one") << std::vector<double>{120};
    }
    void fewer_than_two_values_say_so_and_draw_nothing_else()
    {
        QFETCH(std::vector<double>, values);
        const DisplayList list = build(chart(values));
        // The message is the only item: no grid, area or date labels are drawn.
        QCOMPARE(list.size(), std::size_t(1));
        const Item& only = list.items().front();
        QCOMPARE(only.kind, ItemKind::Text);
        QCOMPARE(only.text, QStringLiteral("Pas assez de données"));
        QCOMPARE(only.points, (std::vector<Point>{{350, 100}}));
        QCOMPARE(only.fill, std::optional(TEXT_DIM));
        QCOMPARE(only.font.size, 11.0);
    }

    void colour_blended_over_the_card_colour_data()
    {
        QTest::addColumn<QString>("color");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("blended");
        // The expected values match a blend over the card colour #16213e (the transparent row's
        // result) with each channel truncated: red is 0.15 × 0x22 + 0.85 × 0x16 = 23.8, which
        // becomes 0x17. Input may lack # or use capitals; output is lower case with #, and #12345g
        // and #fff come back as given.
        QTest::newRow("accent") << "#22c55e" << 0.15 << "#173942";
        QTest::newRow("success") << "#4ecca3" << 0.15 << "#1e3a4d";
        QTest::newRow("without #, capitals") << "4ECCA3" << 0.15 << "#1e3a4d";
        QTest::newRow("opaque") << "#FF0080" << 1.0 << "#ff0080";
        QTest::newRow("transparent") << "#ffffff" << 0.0 << "#16213e";
        QTest::newRow("not a colour stays as given") << "#12345g" << 0.5 << "#12345g";
        QTest::newRow("too short stays as given") << "#fff" << 0.5 << "#fff";
    }
    void colour_blended_over_the_card_colour()
    {
        QFETCH(QString, color);
        QFETCH(double, opacity);
        QFETCH(QString, blended);
        QCOMPARE(hex_alpha(color, opacity), blended);
    }

    void session_columns_become_chart_values()
    {
        const QList<ChartSession> sessions{{"2026-03-14 09:26", 210, 42, 91.25, "Base", 61.5},
                                           {"2026-03-14 09:30", 180, 36, 88.0, "Index", 40.0}};
        // Each name picks one column of the sessions, in session order.
        QCOMPARE(session_values(sessions, "cpm"), (std::vector<double>{210, 180}));
        QCOMPARE(session_values(sessions, "wpm"), (std::vector<double>{42, 36}));
        QCOMPARE(session_values(sessions, "accuracy"), (std::vector<double>{91.25, 88.0}));
        QCOMPARE(session_values(sessions, "duration_seconds"), (std::vector<double>{61.5, 40.0}));
    }
};

QTEST_GUILESS_MAIN(TestChartGeometry)
#include "test_chart_geometry.moc"
