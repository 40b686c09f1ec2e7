// One key of the on-screen keyboard: its cap, label, marks, and a click.
#include "ui/practice/virtual_key.h"

#include "ui/practice/virtual_keyboard.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace clavora {

VirtualKey::VirtualKey(QWidget* parent, const DrawnKey& key, int width, const QFont& font,
                       bool home_marker)
    : QWidget(parent)
    , _key(key)
    , _font(font)
    , _text(shown_key_label(key.label))
    , _has_marker(home_marker)
{
    setFixedSize(width, VirtualKeyboard::KEY_H);
    setAttribute(Qt::WA_OpaquePaintEvent);
    flash_timer = new QTimer(this);
    flash_timer->setSingleShot(true);
    flash_timer->setInterval(VirtualKeyboard::FLASH_MS);
}

void VirtualKey::set_text(const QString& text)
{
    if (text == _text)
        return;
    _text = text;
    update();
}

void VirtualKey::set_look(const QColor& bg, const QColor& ring, const QColor& fg,
                          const std::optional<QColor>& marker)
{
    _bg = bg;
    _ring_color = ring;
    _fg = fg;
    if (marker)
        _marker = *marker;
    update();
    if (_twin)
        _twin->set_look(bg, ring, fg, marker);
}

void VirtualKey::set_ring(int width, const QColor& color)
{
    _ring_width = width;
    _ring_color = color;
    update();
    if (_twin)
        _twin->set_ring(width, color);
}

void VirtualKey::set_guide(const QColor& color, bool ring, const QString& badge)
{
    if (color == _guide && ring == _guide_ring && badge == _badge)
        return;
    _guide = color;
    _guide_ring = ring;
    _badge = badge;
    update();
    if (_twin)
        _twin->set_guide(color, ring);
}

void VirtualKey::set_geometry_scale(const QSize& size, const QFont& font, double scale)
{
    setFixedSize(size);
    _font = font;
    _scale = scale;
    update();
}

QRect VirtualKey::_marker_rect() const
{
    const int bar_w = qRound(14 * _scale);
    const int bar_h = std::max(1, qRound(3 * _scale));
    const int above_bottom = qRound(5 * _scale);
    return {(width() - bar_w) / 2, height() - above_bottom - bar_h, bar_w, bar_h};
}

VirtualKey::LabelPlacement VirtualKey::_placement_of(const QString& text) const
{
    // Placed by the ink the glyphs really cover, not by the font's line box: a "_" lies on the
    // descent line and was cut off by a box a pixel too short. The line box is centred on 45 %
    // of the height, leaving room for the home marker below; a label whose ink would cross the
    // ring is moved back inside, and one too big for the key is drawn smaller until it fits.
    // The face is measured inside the thicker, 2 px ring, so that outlining a key never moves
    // its label.
    // The home marker is not drawn over the label: a "j" keeps its tail.
    LabelPlacement out{_font, {}, {}};
    const qreal ring = std::max(_ring_width, 2);
    QRectF face = QRectF(rect()).adjusted(ring, ring, -ring, -ring);
    if (_has_marker)
        face.setBottom(std::min(face.bottom(), qreal(_marker_rect().top())));
    for (int attempt = 0;; ++attempt) {
        const QFontMetricsF fm(out.font, this);
        const QRectF ink = fm.tightBoundingRect(text);
        const bool fits = ink.width() <= face.width() && ink.height() <= face.height();
        if (fits || attempt >= 40 || out.font.pointSizeF() <= 1.0) {
            const qreal baseline = height() * 0.45 + (fm.ascent() - fm.descent()) / 2;
            QPointF origin(width() / 2.0 - ink.center().x(), baseline);
            const QRectF placed = ink.translated(origin);
            if (placed.bottom() > face.bottom())
                origin.ry() -= placed.bottom() - face.bottom();
            else if (placed.top() < face.top())
                origin.ry() += face.top() - placed.top();
            out.origin = origin;
            out.ink = ink.translated(origin);
            return out;
        }
        out.font.setPointSizeF(out.font.pointSizeF() * 0.92);
    }
}

void VirtualKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, _ring_color);
    p.fillRect(all.adjusted(_ring_width, _ring_width, -_ring_width, -_ring_width), _bg);

    if (_key.code != 0) {
        _paint_keymap_cap(p);
        return;
    }
    if (!_text.isEmpty()) {
        const LabelPlacement label = label_placement();
        p.setFont(label.font);
        p.setPen(_fg);
        p.drawText(label.origin, _text);
    }
    _paint_guide_and_marker(p);
}

// The guidance frame and badge, and the home marker: the same on every kind of key.
void VirtualKey::_paint_guide_and_marker(QPainter& p)
{
    const QRect all = rect();
    if (_guide_ring) {
        // Dashed, inside the ring: it reads as "this one too" without hiding the outline.
        const qreal pen_w = std::max(1.5, 2.5 * _scale);
        QPen pen(_guide, pen_w, Qt::CustomDashLine, Qt::FlatCap);
        pen.setDashPattern({2.5, 1.5});
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal inset = 3 * std::max(0.5, _scale) + pen_w / 2;
        p.drawRoundedRect(QRectF(all).adjusted(inset, inset, -inset, -inset), 4 * _scale, 4 * _scale);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (!_badge.isEmpty()) {
        // The character wanted, in the top right corner, in the guidance colour.
        QFont small(_font);
        small.setPointSizeF(_font.pointSizeF() * 0.85);
        small.setBold(true);
        p.setFont(small);
        p.setPen(_guide);
        // Inside the dashed frame, clear of it.
        p.drawText(rect().adjusted(0, qRound(6 * _scale), -qRound(10 * _scale), 0), Qt::AlignRight | Qt::AlignTop, _badge);
    }

    if (_has_marker)
        p.fillRect(_marker_rect(), _marker);
}

void VirtualKey::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !on_click) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // The handler may rebuild the keyboard; the old keys are only deleted later.
    const auto run = on_click;
    run();
}

} // namespace clavora
