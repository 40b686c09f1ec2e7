#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace clavora {

// Draws list rows written "  <icon>  <name>" with the icon centred in a column as wide as the
// widest of `icons`, so that every name starts at the same x: a colour emoji such as ✅ is
// wider than ▶ or ○ and would push its name to the right. Other rows are drawn as usual.
class IconColumnDelegate : public QStyledItemDelegate {
public:
    IconColumnDelegate(QStringList icons, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QStringList icons_;
};

} // namespace clavora
