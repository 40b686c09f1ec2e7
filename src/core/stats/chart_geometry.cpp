#include "core/stats/chart_geometry.h"

#include "core/i18n.h"
#include "core/text_format.h"

#include <algorithm>
#include <numeric>

namespace clavora {

namespace {

const Color GRID_COLOR = rgb("#2a3a55");
// The card colour the charts sit on; the area below the line is blended over it so it stays
// opaque and hides the grid behind it.
constexpr int SURFACE[3] = {22, 33, 62};

Item& tagged(Item& item, const char* tag)
{
    item.tags.push_back(QString::fromLatin1(tag));
    return item;
}

FontStyle font(const ChartData& data, double size)
{
    return FontStyle{data.font_family, size, false, false};
}

} // namespace

double chart_y(double value, const ChartRange& range)
{
    return PLOT_TOP + (PLOT_BOTTOM - PLOT_TOP) * (1 - (value - range.vmin) / (range.vmax - range.vmin));
}

double chart_x(int index, int count)
{
    return PLOT_LEFT + (PLOT_RIGHT - PLOT_LEFT) * index / (count - 1);
}

int date_label_step(int count)
{
    return std::max(1, count / 8);
}

DisplayList build_session_chart(const ChartData& data)
{
    DisplayList list;
    const int n = static_cast<int>(data.values.size());
    if (n < 2) {
        tagged(list.text({CHART_WIDTH / 2, 100}, _("Pas assez de données"), font(data, 11),
                         data.text_dim),
               "empty");
        return list;
    }

    const ChartRange range = chart_range(data.values, data.lower, data.upper);
    for (int k = 0; k <= 4; ++k) {
        const double value = range.vmin + (range.vmax - range.vmin) * k / 4;
        const double y = chart_y(value, range);
        tagged(list.line({{PLOT_LEFT, y}, {PLOT_RIGHT, y}}, GRID_COLOR, 1.0, {4, 4}), "grid");
        // Ties round to even: 62.5 reads 62.
        tagged(list.text({PLOT_LEFT - 5, y}, format_fixed(value, 0), font(data, 8), data.text_dim, Anchor::E),
               "grid_label");
    }

    std::vector<Point> points;
    points.reserve(data.values.size());
    for (int i = 0; i < n; ++i)
        points.push_back({chart_x(i, n), chart_y(data.values[i], range)});

    std::vector<Point> area;
    area.reserve(points.size() + 2);
    area.push_back({PLOT_LEFT, PLOT_BOTTOM});
    area.insert(area.end(), points.begin(), points.end());
    area.push_back({PLOT_RIGHT, PLOT_BOTTOM});
    const Color area_color = rgb(hex_alpha(data.color.hex(), 0.15).toStdString());
    tagged(list.polygon(std::move(area), area_color), "area");

    for (int i = 0; i + 1 < n; ++i)
        tagged(list.line({points[i], points[i + 1]}, data.color, 2.0), "line");
    for (const Point& p : points)
        tagged(list.oval({p.x - 3, p.y - 3}, {p.x + 3, p.y + 3}, data.color, data.color), "point");

    const int step = date_label_step(n);
    for (int i = 0; i < n; i += step) {
        const QString date = i < static_cast<int>(data.dates.size()) ? data.dates[i].left(10) : QString();
        tagged(list.text({points[i].x, 190}, date, font(data, 7), data.text_dim), "date");
    }

    const double avg = std::accumulate(data.values.begin(), data.values.end(), 0.0) / n;
    const double avg_y = chart_y(avg, range);
    tagged(list.line({{PLOT_LEFT, avg_y}, {PLOT_RIGHT, avg_y}}, data.warning, 1.0, {6, 3}), "average");
    tagged(list.text({PLOT_RIGHT - 2, avg_y - 8},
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
        const int blended = std::clamp(static_cast<int>(channel * opacity + SURFACE[i] * (1 - opacity)), 0, 255);
        out[1 + 2 * i] = QLatin1Char(hex[blended >> 4]);
        out[2 + 2 * i] = QLatin1Char(hex[blended & 15]);
    }
    return out;
}

} // namespace clavora
