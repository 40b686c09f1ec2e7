/*
 * Describes a chart's values in one translated sentence: the count, the first and last day, and
 * the first, last, best and average values. The wording's singular or plural form is chosen from
 * the count.
 */
#include "core/stats/chart_summary.h"

#include "core/i18n.h"
#include "core/text_format.h"

#include <algorithm>
#include <numeric>

namespace clavora {

QString chart_summary(const std::vector<double>& values, const std::vector<QString>& dates, int decimals,
                      const QString& unit)
{
    if (values.empty())
        return _("Pas encore de session");
    const auto value = [&](double v) { return format_fixed(v, decimals) + unit; };
    // A missing date gives an empty text instead of reading past the list. left(10) keeps the
    // "%Y-%m-%d" day of a stored "%Y-%m-%d %H:%M".
    const auto day = [&](std::size_t i) { return i < dates.size() ? dates[i].left(10) : QString(); };
    // values is non-empty here, so max_element, front and back are valid. The mean covers every
    // value: 180, 226 and 240 give 215.33 before it is written with `decimals`.
    const double best = *std::max_element(values.begin(), values.end());
    const double average = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    const int count = static_cast<int>(values.size());
    return fill(_n("{count} session du {from} au {to} : première {first}, dernière {last}, meilleure {best}, "
                   "moyenne {average}",
                   "{count} sessions du {from} au {to} : première {first}, dernière {last}, meilleure {best}, "
                   "moyenne {average}",
                   count),
                {{QStringLiteral("count"), count},
                 {QStringLiteral("from"), day(0)},
                 {QStringLiteral("to"), day(values.size() - 1)},
                 {QStringLiteral("first"), value(values.front())},
                 {QStringLiteral("last"), value(values.back())},
                 {QStringLiteral("best"), value(best)},
                 {QStringLiteral("average"), value(average)}});
}

} // namespace clavora
