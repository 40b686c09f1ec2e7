#pragma once

#include "core/stats/chart_range.h"

#include "core/canvas/display_list.h"
#include "core/store/database.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace clavora {

// The value of one session under a chart key ("cpm", "wpm", "accuracy", "duration_seconds");
// 0 for a key a session does not have.
double chart_value(const ChartSession& session, const QString& key);
std::vector<double> chart_values(const QList<ChartSession>& sessions, const QString& key);


// The chart picture drawn without a plotting library, as a display list for a picture of
// width x height pixels on SIMPLE_CHART_BACKGROUND. Every coordinate is a whole pixel.
// Tags: "grid", "grid_label", "title", "area", "line", "point", "average".
inline constexpr Color SIMPLE_CHART_BACKGROUND{22, 33, 62, 255};
inline constexpr Color SIMPLE_CHART_GRID{42, 58, 85, 255};
inline constexpr Color SIMPLE_CHART_LABEL{136, 146, 164, 255};
inline constexpr Color SIMPLE_CHART_AVERAGE{245, 166, 35, 255};
inline constexpr double SIMPLE_CHART_FONT_SIZE = 8;

class SimpleChart {
public:
    SimpleChart(std::vector<double> values, int width, int height, std::optional<double> lower = {},
                std::optional<double> upper = {});

    // Pixel position of the i-th value and of a value on the vertical axis (fractions cut off
    // toward zero).
    int x(int i) const;
    int y(double v) const;
    const ChartRange& range() const { return range_; }
    double average() const { return average_; }

    DisplayList draw(const QString& title, Color color) const;

private:
    std::vector<double> values_;
    int width_;
    int height_;
    ChartRange range_;
    double average_ = 0;
};

} // namespace clavora
