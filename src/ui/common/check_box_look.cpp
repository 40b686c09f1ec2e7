/*
 * Gives check boxes a self-drawn square and tick. apply_check_box_look writes the chosen colours
 * into three palette roles and switches the box to one shared proxy style. That style's
 * drawPrimitive paints the indicator from those roles and passes every other element to the
 * application's style.
 */
#include "ui/common/check_box_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>

namespace clavora {

namespace {

// Draws the square from the widget's palette (Base inside, Mid outline, Text tick) and leaves
// everything else to the application's style.
class CheckBoxStyle final : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorCheckBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Insetting by half a pixel puts the one-pixel outline on pixel centres, so it is drawn
        // crisp.
        const QRectF r = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->setPen(QPen(option->palette.color(QPalette::Mid), 1.0));
        painter->setBrush(option->palette.color(QPalette::Base));
        painter->drawRoundedRect(r, 2.0, 2.0);

        // The tick scales with the square but is never thinner than 2: a 17-pixel square gives 17
        // / 6 ≈ 2.8.
        QPen mark(option->palette.color(QPalette::Text), std::max(2.0, r.width() / 6.0));
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        const auto at = [&r](double fx, double fy) { return QPointF(r.left() + fx * r.width(), r.top() + fy * r.height()); };
        // A checked box gets a tick, a partly checked one a dash, and an unchecked one only the
        // square.
        if (option->state & State_On) {
            QPainterPath tick;
            tick.moveTo(at(0.22, 0.52));
            tick.lineTo(at(0.42, 0.72));
            tick.lineTo(at(0.78, 0.30));
            painter->drawPath(tick);
        } else if (option->state & State_NoChange) {
            painter->drawLine(at(0.25, 0.5), at(0.75, 0.5));
        }
        painter->restore();
    }
};

QStyle* check_box_style()
{
    // One style for every check box, owned by the application so it outlives them all.
    static QPointer<CheckBoxStyle> style;
    // QPointer turns null if the style is ever deleted, and a new one is then made.
    if (!style) {
        style = new CheckBoxStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void apply_check_box_look(QCheckBox* check_box, const CheckBoxColors& colors)
{
    QPalette pal = check_box->palette();
    pal.setColor(QPalette::Base, colors.box);
    pal.setColor(QPalette::Mid, colors.edge);
    pal.setColor(QPalette::Text, colors.tick);
    check_box->setPalette(pal);
    check_box->setStyle(check_box_style());
}

} // namespace clavora
