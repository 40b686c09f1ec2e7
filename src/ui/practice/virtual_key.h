#pragma once

#include "core/keyboard/drawn_keyboard.h"
#include "core/typing/keyboard_layouts.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QTimer;

namespace clavora {

// What a key shows for its label: the names of Shift, Ctrl and the space bar in the interface
// language, every other label as it is.
QString shown_key_label(const QString& label);

// One key of the on-screen keyboard: a fixed-size cap with a coloured ring, its text, and the
// home-row marker on the two home keys. It paints itself from the state below, which is also
// what tests read.
class VirtualKey : public QWidget {
    Q_OBJECT
public:
    VirtualKey(QWidget* parent, const DrawnKey& key, int width, const QFont& font, bool home_marker);

    const LayoutKey& layout_key() const { return _key; }
    const DrawnKey& drawn_key() const { return _key; }
    // The lower part of an ISO Enter: it takes every look the Enter above it takes.
    void set_twin(VirtualKey* twin) { _twin = twin; }
    VirtualKey* twin() const { return _twin; }
    // The colour of a dead key's accent.
    void set_dead_color(const QColor& color) { _dead_color = color; }
    QString text() const { return _text; }
    QColor background() const { return _bg; }
    QColor ring_color() const { return _ring_color; }
    int ring_width() const { return _ring_width; }
    QColor text_color() const { return _fg; }
    bool has_marker() const { return _has_marker; }
    QColor marker_color() const { return _marker; }
    // The font the keyboard gave the key for its size. A label that would not fit the key in it
    // (a tall glyph on a small key, large system fonts) is painted in a smaller one.
    const QFont& label_font() const { return _font; }

    // Where and how the label is painted: the font, the left end of its base line, and the rect
    // its ink covers, all in the key's coordinates. The ink lies inside the ring, above the home
    // marker.
    struct LabelPlacement {
        QFont font;
        QPointF origin;
        QRectF ink;
    };
    LabelPlacement label_placement() const { return _cached_placement(); }

    void set_text(const QString& text);
    // Background and ring colour, text colour, and the marker (left alone when not given).
    void set_look(const QColor& bg, const QColor& ring, const QColor& fg,
                  const std::optional<QColor>& marker = std::nullopt);
    void set_ring(int width, const QColor& color);
    // The guidance mark, drawn inside the ring in its own colour so that the ring, whatever
    // state it shows, stays visible around it; `badge`, the character the key gives with its
    // modifiers, in a corner. Neither ring nor badge removes it.
    void set_guide(const QColor& color, bool ring, const QString& badge = QString());
    bool guided() const { return _guide_ring; }
    // The key to press next: a screen reader reports it selected.
    void set_next(bool next);
    bool is_next() const { return _next; }
    // What a screen reader says for the key: its character, or the name of a special key with
    // its side ("Maj gauche").
    QString spoken_name() const;
    QString guide_badge() const { return _badge; }
    // New size and label font when the keyboard is scaled; the home marker follows `scale`.
    // Colours, ring and text are left as they are. The ring keeps its width at any scale: 1 px
    // cannot get thinner, and the 2 px next-key outline has to stay the thicker of the two.
    void set_geometry_scale(const QSize& size, const QFont& font, double scale);

    // Run on a left press; none for keys that do not react.
    std::function<void()> on_click;
    // Puts the key back to normal after a flash; owned here so it dies with the key.
    QTimer* flash_timer = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRect _marker_rect() const;
    LabelPlacement _placement_of(const QString& text) const;
    // The placement of the key's own label, measured again only when the label, the size or
    // the font changed: measuring the ink shapes the text, and keys are painted at every stroke.
    const LabelPlacement& _cached_placement() const;
    // A desktop layout's keycap: Shift's character above the plain one, AltGr's in a corner.
    void _paint_keymap_cap(QPainter& p);
    void _paint_guide_and_marker(QPainter& p);

    DrawnKey _key;
    VirtualKey* _twin = nullptr;
    QColor _dead_color;
    QFont _font;
    QString _text;
    QColor _bg;
    QColor _ring_color;
    int _ring_width = 1;
    QColor _fg;
    bool _has_marker = false;
    QColor _marker;
    QColor _guide;
    bool _guide_ring = false;
    QString _badge;
    double _scale = 1.0;
    bool _next = false;
    struct PlacedLabel {
        QString text;
        QSize size;
        QFont font;
        double scale = 1.0;
        LabelPlacement placement;
    };
    mutable std::optional<PlacedLabel> _placed;
};

} // namespace clavora
