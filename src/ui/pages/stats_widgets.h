#pragma once

#include "core/stats/chart_geometry.h"
#include "core/stats/session_table.h"
#include "ui/common/display_list_painter.h"
#include "ui/pages/stats_table_accessible.h"

#include <vector>

namespace clavora {

// A session chart as wide as the page gives it: the drawing is made again for every width, so
// a wide screen gets a wide chart rather than a fixed one with empty room beside it.
class SessionChartWidget : public DisplayListWidget {
public:
    // Narrower than this the chart would not be readable; the page scrolls instead.
    static constexpr int MINIMUM_WIDTH = 420;

    explicit SessionChartWidget(ChartData data, QWidget* parent = nullptr);

    // Draws other points at the present size.
    void set_data(ChartData data);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void _draw();

    ChartData _data;
};

// The table of sessions as one picture; a lesson name the table shortened shows whole in the
// tooltip of its cell.
class SessionTableWidget : public DisplayListWidget {
public:
    explicit SessionTableWidget(std::vector<SessionTableTip> tips, QWidget* parent = nullptr);

    void set_tips(std::vector<SessionTableTip> tips) { _tips = std::move(tips); }

    // The whole name behind the cell under `pos`, or an empty text.
    QString tip_at(QPoint pos) const;

    // What each cell says, newest session first: a screen reader reads the picture as a table.
    TableCells cells;

protected:
    bool event(QEvent* event) override;

private:
    std::vector<SessionTableTip> _tips;
};

} // namespace clavora
