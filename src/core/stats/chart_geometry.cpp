/*
 * Turns a series of session values into a display list of drawing orders for one chart; the code
 * here draws nothing itself. build_session_chart measures the grid labels first to size the plot
 * box, then maps values to points with chart_x and chart_y. It emits, in painting order, the grid,
 * the filled area, the line, the points, the date labels and the average line. add_date_labels
 * thins and shifts the dates so none overlaps another or leaves the canvas. session_values picks
 * the column to plot, and hex_alpha gives the area an opaque tint by blending it onto the card
 * colour.
 */
#include "core/stats/chart_geometry.h"

#include "core/i18n.h"
#include "core/text_format.h"

#include <algorithm>
#include <numeric>

#include <QStringList>

namespace clavora {

namespace {

const Color GRID_COLOR = rgb("#2a3a55");
// The card colour the charts sit on; the area below the line is blended over it so it stays
// opaque and hides the grid behind it.
constexpr int SURFACE[3] = {22, 33, 62};

// Appends the tag and returns the same item, so a call can wrap the call that created the item.
Item& tagged(Item& item, const char* tag)
{
    item.tags.push_back(QString::fromLatin1(tag));
    return item;
}

FontStyle font(const ChartData& data, double size)
{
    return FontStyle{data.font_family, size, false, false};
}

// Room kept between a label and the canvas's edge, between a grid label and the box, and
// between two date labels.
constexpr double EDGE = 2;
constexpr double GRID_LABEL_GAP = 5;
constexpr double DATE_GAP = 6;
constexpr double DATE_LABEL_ABOVE_BOTTOM = 10;

// The days under the points, centred under their point where the canvas allows: the first and
// last are pushed inside the canvas, and a label that would then touch its right-hand
// neighbour gives way to it, so the newest day always shows.
void add_date_labels(DisplayList& list, const ChartData& data, const std::vector<Point>& points,
                      const PlotBox& box, const TextWidth& text_width)
{
    // Called only with two or more points, so n - 1 below is never zero.
    const int n = static_cast<int>(points.size());
    const FontStyle date_font = font(data, 7);
    std::vector<QString> texts(points.size());
    std::vector<double> widths(points.size());
    double widest = 0;
    for (int i = 0; i < n; ++i) {
        // Keeps the date part of "%Y-%m-%d %H:%M"; a point without a date gets an empty label.
        texts[i] = i < static_cast<int>(data.dates.size()) ? data.dates[i].left(10) : QString();
        widths[i] = text_width(texts[i], date_font);
        widest = std::max(widest, widths[i]);
    }
    // The widest label sets one step for all labels, so the chosen labels are evenly spaced.
    const int step = date_label_step(n, (box.right - box.left) / (n - 1), widest);

    struct Label {
        int index;
        double x;
    };
    std::vector<Label> shown;
    for (int i = 0; i < n; i += step) {
        const double half = widths[i] / 2;
        // Clamped so that the label stays EDGE inside both sides: with a width of 700 and a
        // 60-pixel label, x lies between 32 and 668.
        const double x = std::max(EDGE + half, std::min(points[i].x, data.width - EDGE - half));
        shown.push_back({i, x});
    }
    std::vector<Label> kept;
    // Walks right to left, so the rightmost chosen label is always kept. Each earlier label is
    // dropped when its right edge plus DATE_GAP passes the left edge of the last label kept.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        if (!kept.empty()) {
            const Label& right = kept.back();
            if (it->x + widths[it->index] / 2 + DATE_GAP > right.x - widths[right.index] / 2)
                continue;
        }
        kept.push_back(*it);
    }
    // Returns to left-to-right order for painting.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        tagged(list.text({it->x, data.height - DATE_LABEL_ABOVE_BOTTOM}, texts[it->index], date_font, data.text_dim),
               "date");
}

} // namespace

double chart_y(double value, const ChartRange& range, const PlotBox& box)
{
    // A linear map with vmin at the bottom and vmax at the top: a range of 0..100 in a box from 15
    // to 165 puts 25 at 15 + 150 × 0.75 = 127.5.
    return box.top + (box.bottom - box.top) * (1 - (value - range.vmin) / (range.vmax - range.vmin));
}

double chart_x(int index, int count, const PlotBox& box)
{
    // Points are evenly spread, the first on the left edge and the last on the right: index 2 of 5
    // in 55..680 gives 367.5.
    return box.left + (box.right - box.left) * index / (count - 1);
}

int date_label_step(int count, double spacing, double label_width)
{
    // Starts at one label per eighth of the points, then grows until one step spans a label plus
    // DATE_GAP. For 20 points 20 pixels apart with 50-pixel labels, the step starts at 2 and
    // becomes 3, since 3 × 20 = 60 reaches 56.
    int step = std::max(1, count / 8);
    if (spacing > 0 && label_width > 0)
        while (step < count && step * spacing < label_width + DATE_GAP)
            ++step;
    return step;
}

DisplayList build_session_chart(const ChartData& data, const TextWidth& text_width)
{
    DisplayList list;
    const int n = static_cast<int>(data.values.size());
    // Fewer than two values cannot make a line, and with a single value chart_x would divide by
    // zero.
    if (n < 2) {
        tagged(list.text({data.width / 2, data.height / 2}, _("Pas assez de données"), font(data, 11),
                         data.text_dim),
               "empty");
        return list;
    }

    const ChartRange range = chart_range(data.values, data.lower, data.upper);
    QStringList grid_texts;
    double widest_grid_text = 0;
    // The texts are built first so that the widest one decides box.left before anything is placed.
    for (int k = 0; k <= 4; ++k) {
        // Ties round to even: 62.5 reads 62.
        grid_texts << format_fixed(range.vmin + (range.vmax - range.vmin) * k / 4, 0);
        widest_grid_text = std::max(widest_grid_text, text_width(grid_texts.back(), font(data, 8)));
    }
    // A long grid label (a speed of 12000) pushes the box right rather than out of the canvas.
    PlotBox box;
    box.left = std::max(PLOT_MARGIN_LEFT, EDGE + widest_grid_text + GRID_LABEL_GAP);
    box.top = PLOT_MARGIN_TOP;
    // Keeps the box at least one pixel wide on a very narrow canvas.
    box.right = std::max(box.left + 1, data.width - PLOT_MARGIN_RIGHT);
    box.bottom = data.height - PLOT_MARGIN_BOTTOM;

    for (int k = 0; k <= 4; ++k) {
        const double value = range.vmin + (range.vmax - range.vmin) * k / 4;
        const double y = chart_y(value, range, box);
        tagged(list.line({{box.left, y}, {box.right, y}}, GRID_COLOR, 1.0, {4, 4}), "grid");
        tagged(list.text({box.left - GRID_LABEL_GAP, y}, grid_texts[k], font(data, 8), data.text_dim, Anchor::E),
               "grid_label");
    }

    std::vector<Point> points;
    points.reserve(data.values.size());
    for (int i = 0; i < n; ++i)
        points.push_back({chart_x(i, n, box), chart_y(data.values[i], range, box)});

    // Closed along the bottom of the box so the polygon fills the area under the line.
    std::vector<Point> area;
    area.reserve(points.size() + 2);
    area.push_back({box.left, box.bottom});
    area.insert(area.end(), points.begin(), points.end());
    area.push_back({box.right, box.bottom});
    // Blended rather than translucent, so #ff0000 becomes #381c34 and stays opaque over the grid
    // drawn before it.
    const Color area_color = rgb(hex_alpha(data.color.hex(), 0.15).toStdString());
    tagged(list.polygon(std::move(area), area_color), "area");

    for (int i = 0; i + 1 < n; ++i)
        tagged(list.line({points[i], points[i + 1]}, data.color, 2.0), "line");
    for (const Point& p : points)
        tagged(list.oval({p.x - 3, p.y - 3}, {p.x + 3, p.y + 3}, data.color, data.color), "point");

    add_date_labels(list, data, points, box, text_width);

    // The plain mean of all values, drawn across the whole box.
    const double avg = std::accumulate(data.values.begin(), data.values.end(), 0.0) / n;
    const double avg_y = chart_y(avg, range, box);
    tagged(list.line({{box.left, avg_y}, {box.right, avg_y}}, data.warning, 1.0, {6, 3}), "average");
    tagged(list.text({box.right - 2, avg_y - 8},
                     fill(_("moy: {avg:.0f}"), {{QStringLiteral("avg"), avg}}),
                     font(data, 8), data.warning, Anchor::E),
           "average_label");
    return list;
}

std::vector<double> session_values(const QList<ChartSession>& sessions, const QString& key)
{
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(sessions.size()));
    for (const ChartSession& s : sessions) {
        // An unknown key adds nothing for any session; the empty series that results makes
        // build_session_chart show its not-enough-data text.
        if (key == QLatin1String("cpm"))
            values.push_back(s.cpm);
        else if (key == QLatin1String("wpm"))
            values.push_back(s.wpm);
        else if (key == QLatin1String("accuracy"))
            values.push_back(s.accuracy);
        else if (key == QLatin1String("duration_seconds"))
            values.push_back(s.duration_seconds);
    }
    return values;
}

QString hex_alpha(const QString& color, double opacity)
{
    QStringView digits(color);
    if (digits.startsWith(u'#'))
        digits = digits.mid(1);
    // Only six hex digits are blended; "#fff" or a colour name comes back as given.
    if (digits.size() != 6)
        return color;
    static const char hex[] = "0123456789abcdef";
    const auto nibble = [](QChar c) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    };
    QString out(7, QLatin1Char('#'));
    for (int i = 0; i < 3; ++i) {
        const int high = nibble(digits[2 * i]);
        const int low = nibble(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return color;
        const int channel = high * 16 + low;
        // Each channel is mixed linearly with the card colour and truncated: red 255 at 0.15 gives
        // 255 × 0.15 + 22 × 0.85 = 56.95, so 56 (0x38). The clamp keeps the result in range when
        // opacity lies outside 0..1.
        const int blended = std::clamp(static_cast<int>(channel * opacity + SURFACE[i] * (1 - opacity)), 0, 255);
        out[1 + 2 * i] = QLatin1Char(hex[blended >> 4]);
        out[2 + 2 * i] = QLatin1Char(hex[blended & 15]);
    }
    return out;
}

} // namespace clavora
