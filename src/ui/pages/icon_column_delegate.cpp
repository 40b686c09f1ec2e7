#include "ui/pages/icon_column_delegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace clavora {

namespace {
const QString GAP = QStringLiteral("  ");
}

IconColumnDelegate::IconColumnDelegate(QStringList icons, QObject* parent)
    : QStyledItemDelegate(parent), icons_(std::move(icons))
{
}

void IconColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    const auto icon = std::find_if(icons_.cbegin(), icons_.cend(), [&text](const QString& i) {
        return text.startsWith(GAP + i + GAP);
    });
    if (icon == icons_.cend()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString name = text.mid(GAP.size() * 2 + icon->size());

    // Background and selection as the style draws them, without the text.
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QFontMetrics fm(opt.font);
    int cell = 0;
    for (const QString& i : icons_)
        cell = std::max(cell, fm.horizontalAdvance(i));
    const int gap = fm.horizontalAdvance(GAP);
    const int icon_x = area.left() + gap;
    const int name_x = icon_x + cell + gap;

    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QRect(icon_x, area.top(), cell, area.height()), Qt::AlignCenter, *icon);
    const QRect name_area(name_x, area.top(), std::max(0, area.right() + 1 - name_x), area.height());
    painter->drawText(name_area, Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(name, opt.textElideMode, name_area.width()));
    painter->restore();
}

} // namespace clavora
