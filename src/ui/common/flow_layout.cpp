/*
 * Places items in lines that wrap when the next one would overrun the width, and answers Qt's size
 * queries from that same placement. _place does the work in one of two modes: heightForWidth runs
 * it without moving anything, to learn the height a width needs, and setGeometry runs it again,
 * giving each item its rectangle. minimumSize and sizeHint are worked out apart from it, as the
 * widest single item and as everything on one line. The layout deletes the items it holds when it
 * is destroyed.
 */
#include "ui/common/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace clavora {

FlowLayout::FlowLayout(QWidget* parent, int spacing, int line_spacing, bool centred)
    : QLayout(parent), _spacing(spacing), _line_spacing(line_spacing), _centred(centred)
{
    // No padding of its own by default; margins set later are still taken off the area in _place.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt removes each item from the list before it is deleted, and returns null once the list
    // is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    _items.append(item);
}

int FlowLayout::count() const
{
    return static_cast<int>(_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // QList::value gives nullptr for an index out of range, so walking itemAt until null stops at
    // the end.
    return _items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    return _items.takeAt(index);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    // Wrapping makes the height depend on the width.
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // A dry run: only the rectangle's width matters, and the height it returns is the answer.
    return _place(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: everything else can go to a line of its own.
    QSize size;
    for (const QLayoutItem* item : _items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        // Spacing goes before every item but the first: items 40 and 60 wide with spacing 8 give
        // 108.
        width += item->sizeHint().width() + (shown++ ? _spacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    _place(rect, true);
}

int FlowLayout::_place(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    // Cut the items into lines first, so that each line can be centred and its items centred
    // on its height.
    QList<QList<QLayoutItem*>> lines;
    int x = 0;
    for (QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to it, so it fills a line of its own instead of
        // overrunning.
        const int w = std::min(item->sizeHint().width(), area.width());
        // With area width 200 and spacing 8, items 120 and 80 need 120 + 8 + 80 = 208, so the 80
        // starts a second line.
        if (lines.isEmpty() || (x > 0 && x + _spacing + w > area.width())) {
            lines.append({item});
            x = w;
        } else {
            lines.last().append(item);
            x += _spacing + w;
        }
    }
    int y = area.top();
    for (const QList<QLayoutItem*>& line : std::as_const(lines)) {
        // Starting at minus one spacing leaves n items with n - 1 gaps.
        int line_width = -_spacing;
        int line_height = 0;
        for (const QLayoutItem* item : line) {
            line_width += std::min(item->sizeHint().width(), area.width()) + _spacing;
            line_height = std::max(line_height, item->sizeHint().height());
        }
        if (apply) {
            int left = area.left() + (_centred ? std::max(0, (area.width() - line_width) / 2) : 0);
            for (QLayoutItem* item : line) {
                // Items share the height of their line, as in a horizontal box; a fixed one
                // (a separator) is centred on it.
                const int w = std::min(item->sizeHint().width(), area.width());
                // Capped at the item's maximum height, so an item that cannot grow is centred
                // vertically in the taller line.
                const int h = std::min(line_height, item->maximumSize().height());
                item->setGeometry(QRect(left, y + (line_height - h) / 2, w, h));
                left += w + _spacing;
            }
        }
        y += line_height + _line_spacing;
    }
    // Takes back the spacing added after the last line; with no lines the height is only the
    // margins.
    if (!lines.isEmpty())
        y -= _line_spacing;
    return y - area.top() + m.top() + m.bottom();
}

} // namespace clavora
