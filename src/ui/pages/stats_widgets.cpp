/*
 * Two widgets that paint a prepared display list: a session chart that rebuilds its drawing
 * whenever its size differs from the size it last drew at, and a session table that shows the
 * whole name behind a shortened cell as a tooltip. Chart geometry comes from build_session_chart,
 * and the table's tips are rectangles in widget coordinates.
 */
#include "ui/pages/stats_widgets.h"

#include <QHelpEvent>
#include <QResizeEvent>
#include <QToolTip>

namespace clavora {

SessionChartWidget::SessionChartWidget(ChartData data, QWidget* parent)
    : DisplayListWidget(parent), _data(std::move(data))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(CHART_HEIGHT));
    resize(sizeHint());
    _draw();
}

void SessionChartWidget::set_data(ChartData data)
{
    _data = std::move(data);
    _draw();
}

QSize SessionChartWidget::sizeHint() const
{
    return {static_cast<int>(CHART_WIDTH), static_cast<int>(CHART_HEIGHT)};
}

QSize SessionChartWidget::minimumSizeHint() const
{
    return {MINIMUM_WIDTH, static_cast<int>(CHART_HEIGHT)};
}

void SessionChartWidget::resizeEvent(QResizeEvent* event)
{
    DisplayListWidget::resizeEvent(event);
    // A resize to the size already drawn draws nothing again, because _draw wrote that size into
    // _data.
    if (event->size().width() != static_cast<int>(_data.width) || event->size().height() != static_cast<int>(_data.height))
        _draw();
}

void SessionChartWidget::_draw()
{
    // The size is stored before drawing, so the next resizeEvent compares against this very
    // drawing.
    _data.width = width();
    _data.height = height();
    set_list(build_session_chart(_data, qt_text_width()));
    update();
}

SessionTableWidget::SessionTableWidget(std::vector<SessionTableTip> tips, QWidget* parent)
    : DisplayListWidget(parent), _tips(std::move(tips))
{
    make_accessible_table(this, &cells);
}

QString SessionTableWidget::tip_at(QPoint pos) const
{
    // The first rectangle that holds pos wins; right and bottom edges are excluded, so two
    // touching cells never both claim a point on their shared border.
    for (const SessionTableTip& tip : _tips)
        if (pos.x() >= tip.left && pos.x() < tip.right && pos.y() >= tip.top && pos.y() < tip.bottom)
            return tip.text;
    return {};
}

bool SessionTableWidget::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return DisplayListWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = tip_at(help->pos());
    // An empty text also hides a tooltip still showing for another cell; the event counts as
    // handled either way.
    if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, this);
    }
    return true;
}

} // namespace clavora
