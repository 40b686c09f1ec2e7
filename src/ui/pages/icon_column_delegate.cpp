/*
 * Paints list rows whose text begins with one of the given icons set between two-space gaps,
 * putting the icon centred in a fixed-width cell and the name after it, and sizes those rows to
 * match. _icon_of finds the icon a row begins with and _icon_cell gives the cell for a font.
 * sizeHint and paint both fall back to the base delegate when no icon matches, and both assume the
 * row reads gap, icon, gap, name.
 */
#include "ui/pages/icon_column_delegate.h"

#include "ui/common/text_pictures.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace clavora {

namespace {
// The separator on each side of the icon; sizeHint and paint both strip two of these plus the icon
// to reach the name.
const QString GAP = QStringLiteral("  ");
}

IconColumnDelegate::IconColumnDelegate(QStringList icons, QObject* parent)
    : QStyledItemDelegate(parent), icons_(std::move(icons))
{
}

const QString* IconColumnDelegate::_icon_of(const QString& text) const
{
    // The first icon in list order whose gap-icon-gap prefix starts the text wins; the returned
    // pointer refers into icons_.
    const auto icon = std::find_if(icons_.cbegin(), icons_.cend(), [&text](const QString& i) {
        return text.startsWith(GAP + i + GAP);
    });
    return icon == icons_.cend() ? nullptr : &*icon;
}

QSize IconColumnDelegate::_icon_cell(const QFont& font) const
{
    QSize cell;
    // Called only after an icon has matched, so the list is non-empty and the default invalid
    // QSize is replaced by a real extent.
    for (const QString& i : icons_)
        cell = cell.expandedTo(text_extent(i, font));
    return cell;
}

QSize IconColumnDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString* icon = _icon_of(opt.text);
    if (!icon)
        return QStyledItemDelegate::sizeHint(option, index);
    // The row measured without its icon, which is then added from the measures kept per font:
    // laying the emoji out again for every row would decode its image every time.
    opt.text = GAP + GAP + opt.text.mid(GAP.size() * 2 + icon->size());
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
    const QSize cell = _icon_cell(opt.font);
    const int line = QFontMetrics(opt.font).height();
    size.rwidth() += cell.width();
    // The height grows only by how much the tallest icon exceeds one line of the font.
    size.rheight() += std::max(0, cell.height() - line);
    return size;
}

void IconColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString* icon = _icon_of(opt.text);
    if (!icon) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QString name = opt.text.mid(GAP.size() * 2 + icon->size());

    // Background and selection as the style draws them, without the text.
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    opt.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // The text rect comes from the style, so icon and name land where the style would put text,
    // after its padding.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const QFontMetrics fm(opt.font);
    const int cell = _icon_cell(opt.font).width();
    const int gap = fm.horizontalAdvance(GAP);
    const int icon_x = area.left() + gap;
    // Same order as the row text: gap, icon cell, gap, name; every name starts one cell and two
    // gaps into the text rect, whichever icon it has.
    const int name_x = icon_x + cell + gap;

    // Selected rows use the highlighted text colour for both the icon picture and the name.
    const QColor pen = opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    // The picture is made at the device's pixel ratio, and its device-independent size is what
    // gets centred in the cell.
    const QPixmap picture = text_picture(*icon, opt.font, pen, painter->device()->devicePixelRatioF());
    const QSize shown = picture.deviceIndependentSize().toSize();
    painter->drawPixmap(icon_x + (cell - shown.width()) / 2, area.top() + (area.height() - shown.height()) / 2, picture);

    // QRect::right() is inclusive, hence the +1; the width is clamped to zero when the column is
    // too narrow to reach the name.
    const QRect name_area(name_x, area.top(), std::max(0, area.right() + 1 - name_x), area.height());
    // A name with an emoji is laid out once and kept as a picture (see text_pictures.h); it is
    // shortened only when it does not fit, which measuring once tells.
    if (has_emoji(name)) {
        const QString shown = text_extent(name, opt.font).width() <= name_area.width()
                                ? name
                                : fm.elidedText(name, opt.textElideMode, name_area.width());
        const QPixmap text = text_picture(shown, opt.font, pen, painter->device()->devicePixelRatioF());
        const QSize size = text.deviceIndependentSize().toSize();
        painter->save();
        // Clipped so that a picture that was not shortened never spills past the column.
        painter->setClipRect(name_area);
        painter->drawPixmap(name_area.left(), name_area.top() + (name_area.height() - size.height()) / 2, text);
        painter->restore();
        return;
    }
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(pen);
    // Names without emoji are elided and drawn by the painter directly.
    painter->drawText(name_area, Qt::AlignLeft | Qt::AlignVCenter,
                      fm.elidedText(name, opt.textElideMode, name_area.width()));
    painter->restore();
}

} // namespace clavora
