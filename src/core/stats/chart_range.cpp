/*
 * Works out a chart's vertical range from its values and optional fixed bounds, so that every
 * finite value falls inside the range.
 */
#include "core/stats/chart_range.h"

#include <algorithm>
#include <cmath>

namespace clavora {

ChartRange chart_range(const std::vector<double>& values, std::optional<double> lower,
                       std::optional<double> upper)
{
    std::optional<double> lowest;
    std::optional<double> highest;
    // NaN and infinities are skipped. With no finite value, a bound not given stays 0, and the
    // zero-height rule then gives 0..10.
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        lowest = lowest ? std::min(*lowest, v) : v;
        highest = highest ? std::max(*highest, v) : v;
    }

    ChartRange r;
    if (lower)
        r.vmin = *lower;
    else if (lowest)
        r.vmin = 0.9 * *lowest;
    if (upper)
        r.vmax = *upper;
    else if (highest)
        r.vmax = 1.1 * *highest + 1;
    // The automatic bounds already hold every non-negative value; a fixed bound may not.
    if (lowest && r.vmin > *lowest)
        r.vmin = std::floor(*lowest / 10) * 10;
    if (highest && r.vmax < *highest)
        r.vmax = std::ceil(*highest / 10) * 10;
    if (r.vmax == r.vmin)
        r.vmax = r.vmin + 10;
    return r;
}

} // namespace clavora
