#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace clavora {

// Draws list rows written "  <icon>  <name>" with the icon centred in a column as wide as the
// widest of `icons`, so that every name starts at the same x: a colour emoji such as ✅ is
// wider than ▶ or ○ and would push its name to the right. Other rows are drawn as usual.
// The icons are measured and drawn once per font and colour (see text_pictures.h).
class IconColumnDelegate : public QStyledItemDelegate {
public:
    IconColumnDelegate(QStringList icons, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // The icon that begins `text`, or null.
    const QString* _icon_of(const QString& text) const;
    // As wide as the widest icon and as tall as the tallest.
    QSize _icon_cell(const QFont& font) const;

    QStringList icons_;
};

} // namespace clavora
