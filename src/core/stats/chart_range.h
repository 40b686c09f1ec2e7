#pragma once

#include <optional>
#include <vector>

namespace clavora {

// The value shown at the bottom and at the top of a chart's plot box.
struct ChartRange {
    double vmin = 0;
    double vmax = 0;
};

// A given bound wins, otherwise 0.9 x the smallest value and 1.1 x the largest + 1; a range of
// zero height is widened to ten units. A bound that would leave a value outside the box (an
// accuracy of 30 % under a chart starting at 50) gives way to the multiple of ten beyond that
// value, so every point is drawn inside. Values that are not finite are left out. Shared by the
// statistics page and the chart pictures.
ChartRange chart_range(const std::vector<double>& values, std::optional<double> lower,
                       std::optional<double> upper);

} // namespace clavora
