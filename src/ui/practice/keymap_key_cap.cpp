// How the keys of a desktop layout are painted: like the keycaps of a real keyboard, with the
// Shift character above the plain one, AltGr's in the lower right corner and dead keys in their
// own colour. The built-in layouts keep their single centred label.
#include "ui/practice/virtual_keyboard.h"

#include "core/i18n.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace clavora {

QString shown_key_label(const QString& label)
{
    if (label == KEY_SHIFT)
        return _("Maj");
    if (label == KEY_CTRL)
        return _("Ctrl");
    if (label == KEY_SPACE)
        return QStringLiteral("  ") + _("Espace") + QStringLiteral("  ");
    return label;
}

void VirtualKey::_paint_keymap_cap(QPainter& p)
{
    const QString shifted = _key.shift_label;
    // Letters show their capital only, as on the keycap; a key whose Shift character is another
    // one shows both, Shift's above.
    const int pad = std::max(2, qRound(7 * _scale));
    QFont small(_font);
    small.setPointSizeF(std::max(6.5, _font.pointSizeF() * 0.8));
    // Two lines only where they fit one above the other; a small key shows its plain character.
    const bool two = !shifted.isEmpty() && shifted != _key.label.toUpper() && _text == shown_key_label(_key.label)
                  && 2 * QFontMetrics(small).height() + pad <= height();
    QColor dim = _fg;
    dim.setAlphaF(0.7);

    if (!two) {
        p.setPen(_key.dead ? _dead_color : _fg);
        // A Latin letter shows its capital, as keycaps do; an accented letter stays small, where
        // its accent reads at any size (é, ü, ñ).
        QString text = _text;
        const QString upper = _key.label.toUpper();
        if (_text == _key.label && upper.size() == 1 && upper != _key.label && upper.at(0).unicode() < 0x80
            && (shifted.isEmpty() || shifted == upper))
            text = upper;
        const LabelPlacement label = _placement_of(text);
        p.setFont(label.font);
        p.drawText(label.origin, text);
    } else {
        p.setFont(small);
        const int line = QFontMetrics(small).height();
        p.setPen(_fg);
        p.drawText(QRect(pad, pad - 1, width() - 2 * pad, line), Qt::AlignLeft | Qt::AlignTop, shifted);
        p.setPen(_key.dead ? _dead_color : _fg);
        p.drawText(QRect(pad, height() - pad - line, width() - 2 * pad, line), Qt::AlignLeft | Qt::AlignBottom, _text);
    }
    // AltGr's character is a reminder, left out when the keys are too small to read it.
    if (!_key.altgr_label.isEmpty() && _font.pointSizeF() * 0.62 >= 6.0) {
        QFont corner(_font);
        corner.setPointSizeF(_font.pointSizeF() * 0.62);
        p.setFont(corner);
        p.setPen(dim);
        const int line = QFontMetrics(corner).height();
        p.drawText(QRect(pad, height() - pad - line, width() - 2 * pad, line), Qt::AlignRight | Qt::AlignBottom,
                   _key.altgr_label);
    }

    _paint_guide_and_marker(p);
    // The two parts of an ISO Enter are one key: no ring where they meet.
    if (_key.enter_tail)
        p.fillRect(QRect(_ring_width, 0, width() - 2 * _ring_width, _ring_width), _bg);
    if (_twin)
        p.fillRect(QRect(_ring_width, height() - _ring_width, width() - 2 * _ring_width, _ring_width), _bg);
}

} // namespace clavora
