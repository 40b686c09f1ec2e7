/*
 * Clamps stored figures to [0, ceiling], mapping NaN, infinities and negatives to 0;
 * figure_int(62.9, 100) gives 62.
 */
#include "core/sane_figures.h"

#include <cmath>

namespace clavora {

double figure_value(double value, double ceiling)
{
    if (!std::isfinite(value) || value <= 0)
        return 0;
    return value < ceiling ? value : ceiling;
}

int figure_int(double value, double ceiling)
{
    return static_cast<int>(std::trunc(figure_value(value, ceiling)));
}

} // namespace clavora
