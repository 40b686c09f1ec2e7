#pragma once

#include <QLayout>
#include <QList>

namespace clavora {

// Lays its widgets out left to right like words on a line, and starts a new line when the next
// one does not fit: a row of buttons that stays whole on a narrow screen. With room enough it
// is one line with the given spacing, exactly as a horizontal box would place it.
class FlowLayout : public QLayout {
public:
    // `centred`: each line is centred in the width, else it starts at the left.
    FlowLayout(QWidget* parent, int spacing, int line_spacing, bool centred = false);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    int _place(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    int _spacing;
    int _line_spacing;
    bool _centred;
};

} // namespace clavora
