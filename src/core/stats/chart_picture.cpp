/*
 * Turns stored sessions into a line chart drawn as a display list. chart_values picks one measure
 * per session by key. SimpleChart takes those values and fixes its vertical range through
 * chart_range and their mean at construction. draw then maps each value to pixels with x and y
 * inside the margin box, and emits the grid, title, filled area, line segments, point markers and
 * average line, each item tagged so callers can find it.
 */
#include "core/stats/chart_picture.h"

#include "core/text_format.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace clavora {

// Keys are compared exactly, so an unknown key or one in another case gives 0.0 rather than an
// error.
double chart_value(const ChartSession& session, const QString& key)
{
    if (key == QLatin1String("cpm"))
        return session.cpm;
    if (key == QLatin1String("wpm"))
        return session.wpm;
    if (key == QLatin1String("accuracy"))
        return session.accuracy;
    if (key == QLatin1String("duration_seconds"))
        return session.duration_seconds;
    return 0.0;
}

std::vector<double> chart_values(const QList<ChartSession>& sessions, const QString& key)
{
    std::vector<double> out;
    out.reserve(static_cast<std::size_t>(sessions.size()));
    for (const ChartSession& s : sessions)
        out.push_back(chart_value(s, key));
    return out;
}

namespace {
// Box of the plot inside the picture: left, right, top and bottom margins in pixels.
constexpr int LEFT = 48;
constexpr int RIGHT = 16;
constexpr int TOP = 28;
constexpr int BOTTOM = 36;
} // namespace

SimpleChart::SimpleChart(std::vector<double> values, int width, int height, std::optional<double> lower,
                         std::optional<double> upper)
    : values_(std::move(values)), width_(width), height_(height), range_(chart_range(values_, lower, upper))
{
    // With no values the average stays 0, so draw still places an average line at y(0).
    if (!values_.empty())
        average_ = std::accumulate(values_.begin(), values_.end(), 0.0) / static_cast<double>(values_.size());
}

int SimpleChart::x(int i) const
{
    const int n = static_cast<int>(values_.size());
    // Points spread evenly across the plot width: with width 400 and 5 values, i = 2 gives 48 +
    // 336 * 2 / 4 = 216. The max with 1 keeps a single value at LEFT instead of dividing by zero.
    return LEFT + (width_ - LEFT - RIGHT) * i / std::max(n - 1, 1);
}

int SimpleChart::y(double v) const
{
    // share is 0 at vmax and 1 at vmin, so higher values get smaller y, as screen y grows
    // downward: height 200, range 0..100 and v = 25 give share 0.75, offset 136 * 0.75 = 102, y =
    // 130.
    const double share = 1.0 - (v - range_.vmin) / (range_.vmax - range_.vmin);
    double offset = (height_ - TOP - BOTTOM) * share;
    // Every value on the chart lies in its range; a value asked for beyond it may be anything,
    // and a double outside the int range has no int.
    if (!std::isfinite(offset))
        offset = 0;
    offset = std::clamp(offset, -1.0e6, 1.0e6);
    return TOP + static_cast<int>(std::trunc(offset));
}

DisplayList SimpleChart::draw(const QString& title, Color color) const
{
    DisplayList list;
    const FontStyle font{QString(), SIMPLE_CHART_FONT_SIZE};
    const double right = width_ - RIGHT;
    const double floor_y = height_ - BOTTOM;

    // Five grid lines at 0, 1/4, 2/4, 3/4 and 4/4 of the range, vmin at the bottom. Each label is
    // rounded to a whole number and drawn at the left edge, 6 px above its line.
    for (int k = 0; k <= 4; ++k) {
        const double vk = range_.vmin + (range_.vmax - range_.vmin) * k / 4;
        const double yk = y(vk);
        list.line({{LEFT, yk}, {right, yk}}, SIMPLE_CHART_GRID).tags = {QStringLiteral("grid")};
        list.text({4, yk - 6}, format_fixed(vk, 0), font, SIMPLE_CHART_LABEL, Anchor::NW).tags
            = {QStringLiteral("grid_label")};
    }

    // Each code point is counted as about 6 px wide, so the title starts 3 px per character left
    // of the middle: width 400 and 10 characters give x = 170.
    const auto title_chars = static_cast<int>(title.toUcs4().size());
    list.text({static_cast<double>(width_ / 2 - 3 * title_chars), 6}, title, font, Color{255, 255, 255, 255},
              Anchor::NW)
        .tags = {QStringLiteral("title")};

    std::vector<Point> points;
    for (std::size_t i = 0; i < values_.size(); ++i)
        points.push_back({static_cast<double>(x(static_cast<int>(i))), static_cast<double>(y(values_[i]))});

    // The polygon closes the line down to the floor at both plot edges, so the translucent area
    // reaches LEFT and the right edge of the box.
    std::vector<Point> area{{LEFT, floor_y}};
    area.insert(area.end(), points.begin(), points.end());
    area.push_back({right, floor_y});
    list.polygon(std::move(area), color.with_alpha(40)).tags = {QStringLiteral("area")};

    // Segments join consecutive points; with fewer than two values only the markers are drawn.
    for (std::size_t i = 1; i < points.size(); ++i)
        list.line({points[i - 1], points[i]}, color, 2).tags = {QStringLiteral("line")};
    // Each marker is a 6 px circle centred on its point.
    for (const Point& p : points)
        list.oval({p.x - 3, p.y - 3}, {p.x + 3, p.y + 3}, color).tags = {QStringLiteral("point")};

    const double avg_y = y(average_);
    list.line({{LEFT, avg_y}, {right, avg_y}}, SIMPLE_CHART_AVERAGE).tags = {QStringLiteral("average")};
    return list;
}

} // namespace clavora
