#pragma once

#include <QString>

#include <vector>

namespace clavora {

// A session chart in words, for those who cannot see it: how many sessions, the dates covered,
// the first, last, best and average values ("12 sessions du 2026-01-04 au 2026-02-11 : première
// 180, dernière 226, meilleure 240, moyenne 205"). `decimals` and `unit` write each value.
// `dates` are the stored "%Y-%m-%d %H:%M" texts, one per value, oldest first.
QString chart_summary(const std::vector<double>& values, const std::vector<QString>& dates, int decimals,
                      const QString& unit = QString());

} // namespace clavora
