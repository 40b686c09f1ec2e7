#pragma once

#include "core/stats/chart_range.h"

#include "core/canvas/display_list.h"
#include "core/store/database.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace clavora {

// The statistics page's session charts: a canvas CHART_HEIGHT pixels high and as wide as the
// page allows (CHART_WIDTH when nothing else is said). The plot box leaves PLOT_MARGIN_LEFT
// (more when a grid label needs it), PLOT_MARGIN_RIGHT, PLOT_MARGIN_TOP and PLOT_MARGIN_BOTTOM
// pixels around it. Coordinates stay real numbers.
inline constexpr double CHART_WIDTH = 700;
inline constexpr double CHART_HEIGHT = 200;
inline constexpr double PLOT_MARGIN_LEFT = 55;
inline constexpr double PLOT_MARGIN_RIGHT = 20;
inline constexpr double PLOT_MARGIN_TOP = 15;
inline constexpr double PLOT_MARGIN_BOTTOM = 35;

struct PlotBox {
    double left = PLOT_MARGIN_LEFT;
    double top = PLOT_MARGIN_TOP;
    double right = CHART_WIDTH - PLOT_MARGIN_RIGHT;
    double bottom = CHART_HEIGHT - PLOT_MARGIN_BOTTOM;
};

// Where a value and the i-th of n points lie in the box.
double chart_y(double value, const ChartRange& range, const PlotBox& box = {});
double chart_x(int index, int count, const PlotBox& box = {});

// The step between date labels: one label every max(1, n div 8) points, or further apart when
// labels `label_width` wide would touch at a spacing of `spacing` pixels between points.
int date_label_step(int count, double spacing = 0, double label_width = 0);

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
    double width = CHART_WIDTH;  // of the canvas, in pixels
    double height = CHART_HEIGHT;
};

// The drawing orders of one chart, in painting order. Items carry one tag each: "empty",
// "grid", "grid_label", "area", "line", "point", "date", "average", "average_label".
// Texts are measured with `text_width` so that every label stays inside the canvas.
DisplayList build_session_chart(const ChartData& data, const TextWidth& text_width);

// The column `key` ("cpm", "wpm", "accuracy", "duration_seconds") of every session, in order.
std::vector<double> session_values(const QList<ChartSession>& sessions, const QString& key);

// "#rrggbb" (the "#" optional) blended at `opacity` over the page's card colour #16213e, each
// channel truncated, as "#rrggbb" in lower case. A text that is not such a colour comes back
// unchanged.
QString hex_alpha(const QString& color, double opacity);

} // namespace clavora
