#pragma once

#include "core/keyboard/drawn_keyboard.h"
#include "core/typing/keyboard_layouts.h"
#include "ui/practice/virtual_key.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QHBoxLayout;
class QTimer;

namespace clavora {

class AppContext;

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
    // With reduced motion a struck key holds its colour this long: no key blinks more than
    // three times a second.
    static constexpr int STILL_FLASH_MS = 400;
    static constexpr int FONT_SIZE = 13;
    // A shrunken keyboard's labels never get smaller than this (10 px on a 96 dpi screen).
    static constexpr double MIN_FONT_POINTS = 7.5;
    // The smallest keys that still hold such a label. A room smaller than the keyboard at this
    // scale gets no keyboard at all (it steps aside) rather than a cut or unreadable one.
    static constexpr double MIN_SCALE = 0.3;
    static inline const QColor RING_COLOR = QColor(0x2a, 0x3a, 0x55);

    // Draws the layout of the settings (AZERTY without a configuration store): a built-in layout
    // or a desktop layout.
    VirtualKeyboard(QWidget* parent, AppContext* app);

    // A click on a character key calls `cb` with the key's unshifted label (a space for the
    // space bar; "⌫", "⇥" and "⏎" as themselves).
    void set_click_callback(std::function<void(const QString&)> cb);

    // Colours the key of `ch` for "press", "correct", "wrong" or "normal" (anything else).
    void highlight(const QString& ch, const QString& state);
    // highlight, then back to "normal" FLASH_MS later (STILL_FLASH_MS with reduced motion); a new
    // flash of the key restarts the wait.
    void flash(const QString& ch, const QString& state);
    // Outlines the key of the next character and drops the previous outline; anything but
    // exactly one character only drops it.
    void highlight_next(const QString& ch);
    // Every registered key back to its plain look; the outline and the guidance are forgotten.
    void reset_all();
    // The guidance layer: marks the keys of these labels ("Maj" and "AltGr" included) and
    // unmarks the others. It never touches the outline, the flashes or the caps look.
    // `badge` is shown on the key labelled `badge_key` (which need not be one of `labels`).
    void show_guidance(const QStringList& labels, const QString& badge_key = QString(), const QString& badge = QString());
    // Labels of the keys the guidance marks, in building order.
    QStringList guided_keys() const;
    // The real Caps Lock key was pressed.
    void toggle_caps_from_key();
    // Rebuilds the keys for another layout, caps state off.
    void update_layout(const QString& layout_name);

    // Width of the widest row at full size, margins and indents included.
    int natural_width() const { return _natural_width; }
    // Height of all rows at full size.
    int natural_height() const { return static_cast<int>(_rows.size()) * (KEY_H + GAP); }
    double scale() const { return _scale; }
    // The keyboard's size at scale `s` (what fit gives it for a room of that size).
    QSize size_at(double s) const;
    // The scale at which the keyboard fills as much of `room` as it can, at most 1.
    double scale_for(const QSize& room) const;
    // Shrinks the keys in proportion so the keyboard fits in `room`, or brings them back to full
    // size when it fits as it is. Keys are resized in place, so colours, the outline and the caps
    // labels stay. Below MIN_SCALE the keys step aside (hidden) until the room grows again.
    void fit(const QSize& room);
    // fit with only a width to respect.
    void fit_width(int available);
    // True while the room is too small for legible keys and none are shown.
    bool stepped_aside() const { return _aside; }
    // Fits the keyboard to the inside of `container` now and at each of its resizes (width only).
    void follow_width_of(QWidget* container);

    bool caps_lock() const { return _caps_lock; }
    std::optional<QString> next_key() const { return _next_key; }
    // The key registered for a character (looked up in lower case), or none.
    VirtualKey* key_for(const QString& ch) const;
    // Every key drawn, registered or not, in building order.
    const QList<VirtualKey*>& all_keys() const { return _all_keys; }

    // Width of a key in units: 14 for the space bar, 3 for the wide special keys, 2 otherwise.
    static int key_units(const QString& label);
    static int key_width(int units) { return KEY_W * units + (units - 1) * GAP; }
    // The same for the fractional widths of a desktop layout's keys (a 1.75 key is 3.5 units).
    static int key_width(double units) { return qRound(KEY_W * units + (units - 1) * GAP); }

    AppContext* app;
    QString layout_name;
    QMap<QString, VirtualKey*> key_labels;
    QMap<QString, QString> key_labels_upper;

    void _on_key_click(const QString& ch);
    void _toggle_caps(VirtualKey* key);
    void _apply_caps();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Row {
        QHBoxLayout* box;
        int offset;
    };

    void _build();
    void _set_scale(double s);
    int _margin_at(double s) const;
    int _widest_row(double s, int margin) const;
    void _refit();
    void _fit_container();
    void _show_caps_key(VirtualKey* key);
    void _apply_state(VirtualKey* key, const QString& state);
    void _plain_look(VirtualKey* key);
    VirtualKey* _key_labelled(const QString& label) const;
    QColor _color(const char* name) const;

    bool _caps_lock = false;
    std::function<void(const QString&)> _on_click_cb;
    std::optional<QString> _next_key;
    QList<VirtualKey*> _guided;
    VirtualKey* _badged = nullptr;
    QWidget* _board = nullptr;
    QList<VirtualKey*> _all_keys;
    QList<Row> _rows;
    int _natural_width = 0;
    double _scale = 1.0;
    QSize _room;                 // last room given to fit; empty until then
    bool _aside = false;
    QWidget* _container = nullptr;
};

// The room the practice screen gives its keyboard: it centres the keyboard and scales it to the
// width and height it gets. It asks for the keyboard's height at the scale that fits its width,
// and may get less when the screen is short: the keyboard then shrinks further, down to the
// smallest legible scale, below which it steps aside.
class KeyboardRoom : public QWidget {
    Q_OBJECT
public:
    KeyboardRoom(QWidget* parent, VirtualKeyboard* keyboard);

    // Space kept free above and below the keyboard.
    void set_padding(int pady);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();

    VirtualKeyboard* _kb;
    int _pady = 5;
};

} // namespace clavora
