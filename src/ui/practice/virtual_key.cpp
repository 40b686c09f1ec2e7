// One key of the on-screen keyboard: its cap, label, marks, and a click.
#include "ui/practice/virtual_key.h"

#include "ui/practice/virtual_keyboard.h"

#include "core/i18n.h"
#include "core/text_format.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace clavora {

namespace {

// A key for a screen reader: a button that types, named as the learner would name it, selected
// when it is the next one to press.
class VirtualKeyAccessible : public QAccessibleWidget {
public:
    explicit VirtualKeyAccessible(VirtualKey* key)
        : QAccessibleWidget(key, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // A name given to the key (the heatmap gives its figures) comes first.
        if (t == QAccessible::Name)
            return widget()->accessibleName().isEmpty() ? _key()->spoken_name() : widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = _key()->is_next();
        // A blank key types nothing and says nothing.
        if (_key()->layout_key().label.trimmed().isEmpty())
            s.invisible = true;
        return s;
    }

    QStringList actionNames() const override
    {
        return _key()->on_click ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction() && _key()->on_click) {
            const auto run = _key()->on_click;
            run();
        }
    }

private:
    VirtualKey* _key() const { return static_cast<VirtualKey*>(widget()); }
};

QAccessibleInterface* virtual_key_accessible(const QString&, QObject* object)
{
    if (auto* key = qobject_cast<VirtualKey*>(object))
        return new VirtualKeyAccessible(key);
    return nullptr;
}

} // namespace

VirtualKey::VirtualKey(QWidget* parent, const DrawnKey& key, int width, const QFont& font,
                       bool home_marker)
    : QWidget(parent)
    , _key(key)
    , _font(font)
    , _text(shown_key_label(key.label))
    , _has_marker(home_marker)
{
    static const bool factory_installed = [] {
        QAccessible::installFactory(virtual_key_accessible);
        return true;
    }();
    (void)factory_installed;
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

void VirtualKey::set_next(bool next)
{
    if (next == _next)
        return;
    _next = next;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QString VirtualKey::spoken_name() const
{
    const QString& label = _key.label;
    QString name;
    bool sided = false;
    if (label == KEY_BACKSPACE)
        name = _("Retour arrière");
    else if (label == KEY_TAB)
        name = _("Tabulation");
    else if (label == KEY_RETURN)
        name = _("Entrée");
    else if (label == KEY_CAPS)
        name = _("Verrouillage des majuscules");
    else if (label == KEY_SPACE)
        name = _text.trimmed();
    else if (label == KEY_SHIFT || label == KEY_CTRL || label == KEY_ALT) {
        name = _text.trimmed();
        sided = true;
    } else
        name = _text.trimmed().isEmpty() ? label.trimmed() : _text;
    if (!sided)
        return name;
    // Both ends of the keyboard have one: say which.
    const QWidget* board = parentWidget();
    while (board && !qobject_cast<const VirtualKeyboard*>(board))
        board = board->parentWidget();
    if (!board)
        return name;
    const int centre = mapTo(board, rect().center()).x();
    return fill(centre < board->width() / 2 ? _("{key} gauche") : _("{key} droite"), {{QStringLiteral("key"), name}});
}

void VirtualKey::set_geometry_scale(const QSize& size, const QFont& font, double scale)
{
    setFixedSize(size);
    _font = font;
    _scale = scale;
    update();
}

const VirtualKey::LabelPlacement& VirtualKey::_cached_placement() const
{
    if (!_placed || _placed->text != _text || _placed->size != size() || _placed->scale != _scale
        || _placed->font != _font)
        _placed = PlacedLabel{_text, size(), _font, _scale, _placement_of(_text)};
    return _placed->placement;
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
        const LabelPlacement& label = _cached_placement();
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
