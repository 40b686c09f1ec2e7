#include "core/stats/chart_range.h"

#include <algorithm>

namespace clavora {

ChartRange chart_range(const std::vector<double>& values, std::optional<double> lower,
                       std::optional<double> upper)
{
    ChartRange r;
    if (lower)
        r.vmin = *lower;
    else if (!values.empty())
        r.vmin = 0.9 * *std::min_element(values.begin(), values.end());
    if (upper)
        r.vmax = *upper;
    else if (!values.empty())
        r.vmax = 1.1 * *std::max_element(values.begin(), values.end()) + 1;
    if (r.vmax == r.vmin)
        r.vmax = r.vmin + 10;
    return r;
}

} // namespace clavora
