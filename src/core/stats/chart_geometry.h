#pragma once

#include "core/stats/chart_range.h"

#include "core/canvas/display_list.h"
#include "core/store/database.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace clavora {

// The statistics page's session charts, drawn on a canvas of CHART_WIDTH x CHART_HEIGHT pixels
// with the plot box inside the margins below. Coordinates stay real numbers.
inline constexpr double CHART_WIDTH = 700;
inline constexpr double CHART_HEIGHT = 200;
inline constexpr double PLOT_LEFT = 55;
inline constexpr double PLOT_RIGHT = 680;
inline constexpr double PLOT_TOP = 15;
inline constexpr double PLOT_BOTTOM = 165;

// Where a value and the i-th of n points lie; values outside the range land outside the box.
double chart_y(double value, const ChartRange& range);
double chart_x(int index, int count);

// The step between date labels: one label every max(1, n div 8) points.
int date_label_step(int count);

// What one chart shows and in which colours.
struct ChartData {
    std::vector<double> values;  // oldest first
    std::vector<QString> dates;  // "%Y-%m-%d %H:%M", one per value
    std::optional<double> lower;
    std::optional<double> upper;
    Color color;       // line, points, and (blended) the area below the line
    Color text_dim;    // grid and date labels, the "not enough data" text
    Color warning;     // the average line and its label
    QString font_family;
};

// The drawing orders of one chart, in painting order. Items carry one tag each: "empty",
// "grid", "grid_label", "area", "line", "point", "date", "average", "average_label".
DisplayList build_session_chart(const ChartData& data);

// The column `key` ("cpm", "wpm", "accuracy", "duration_seconds") of every session, in order.
std::vector<double> session_values(const QList<ChartSession>& sessions, const QString& key);

// "#rrggbb" (the "#" optional) blended at `opacity` over the page's card colour #16213e, each
// channel truncated, as "#rrggbb" in lower case. A text that is not such a colour comes back
// unchanged.
QString hex_alpha(const QString& color, double opacity);

} // namespace clavora
