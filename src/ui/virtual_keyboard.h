#pragma once

#include "core/keyboard_layouts.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QTimer;

namespace clavora {

class AppContext;

// One key of the on-screen keyboard: a fixed-size cap with a coloured ring, its text, and the
// home-row marker on the two home keys. It paints itself from the state below, which is also
// what tests read.
class VirtualKey : public QWidget {
    Q_OBJECT
public:
    VirtualKey(QWidget* parent, const LayoutKey& key, int width, const QFont& font, bool home_marker);

    const LayoutKey& layout_key() const { return _key; }
    QString text() const { return _text; }
    QColor background() const { return _bg; }
    QColor ring_color() const { return _ring_color; }
    int ring_width() const { return _ring_width; }
    QColor text_color() const { return _fg; }
    bool has_marker() const { return _has_marker; }
    QColor marker_color() const { return _marker; }

    void set_text(const QString& text);
    // Background and ring colour, text colour, and the marker (left alone when not given).
    void set_look(const QColor& bg, const QColor& ring, const QColor& fg,
                  const std::optional<QColor>& marker = std::nullopt);
    void set_ring(int width, const QColor& color);

    // Run on a left press; none for keys that do not react.
    std::function<void()> on_click;
    // Puts the key back to normal after a flash; owned here so it dies with the key.
    QTimer* flash_timer = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    LayoutKey _key;
    QFont _font;
    QString _text;
    QColor _bg;
    QColor _ring_color;
    int _ring_width = 1;
    QColor _fg;
    bool _has_marker = false;
    QColor _marker;
};

// The on-screen keyboard of the configured layout, drawn below the practice text. The typing
// engine flashes struck keys and outlines the next one; the learner may type by clicking keys
// and toggle an on-screen caps state that only changes the labels shown.
class VirtualKeyboard : public QFrame {
    Q_OBJECT
public:
    static constexpr int KEY_W = 52;  // pixels per width unit
    static constexpr int KEY_H = 48;
    static constexpr int GAP = 4;     // between neighbouring keys: a margin of GAP / 2 all round
    static constexpr std::array<int, 5> ROW_OFFSETS = {0, 28, 42, 56, 14};
    static constexpr int FLASH_MS = 200;
    static inline const QColor RING_COLOR = QColor(0x2a, 0x3a, 0x55);

    // Draws the layout of the setting `keyboard_layout` (AZERTY without a configuration store).
    VirtualKeyboard(QWidget* parent, AppContext* app);

    // A click on a character key calls `cb` with the key's unshifted label (a space for the
    // space bar; "⌫", "⇥" and "⏎" as themselves).
    void set_click_callback(std::function<void(const QString&)> cb);

    // Colours the key of `ch` for "press", "correct", "wrong" or "normal" (anything else).
    void highlight(const QString& ch, const QString& state);
    // highlight, then back to "normal" FLASH_MS later; a new flash of the key restarts the wait.
    void flash(const QString& ch, const QString& state);
    // Outlines the key of the next character and drops the previous outline; anything but
    // exactly one character only drops it.
    void highlight_next(const QString& ch);
    // Every registered key back to its plain look; the outline is forgotten.
    void reset_all();
    // The real Caps Lock key was pressed.
    void toggle_caps_from_key();
    // Rebuilds the keys for another layout, caps state off.
    void update_layout(const QString& layout_name);

    bool caps_lock() const { return _caps_lock; }
    std::optional<QString> next_key() const { return _next_key; }
    // The key registered for a character (looked up in lower case), or none.
    VirtualKey* key_for(const QString& ch) const;
    // Every key drawn, registered or not, in building order.
    const QList<VirtualKey*>& all_keys() const { return _all_keys; }

    // Width of a key in units: 14 for the space bar, 3 for the wide special keys, 2 otherwise.
    static int key_units(const QString& label);
    static int key_width(int units) { return KEY_W * units + (units - 1) * GAP; }

    AppContext* app;
    QString layout_name;
    QMap<QString, VirtualKey*> key_labels;
    QMap<QString, QString> key_labels_upper;

    void _on_key_click(const QString& ch);
    void _toggle_caps(VirtualKey* key);
    void _apply_caps();

private:
    void _build();
    void _show_caps_key(VirtualKey* key);
    void _apply_state(VirtualKey* key, const QString& state);
    void _plain_look(VirtualKey* key);
    QColor _color(const char* name) const;

    bool _caps_lock = false;
    std::function<void(const QString&)> _on_click_cb;
    std::optional<QString> _next_key;
    QWidget* _board = nullptr;
    QList<VirtualKey*> _all_keys;
};

} // namespace clavora
