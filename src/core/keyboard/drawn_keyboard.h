#pragma once

#include "core/typing/keyboard_layouts.h"

#include <QList>
#include <QString>

namespace clavora {

class Keymap;

// One key as the on-screen keyboard draws it.
struct DrawnKey : LayoutKey {
    // The character AltGr gives, shown small in a corner; empty for none.
    QString altgr_label;
    // The key's own label is a dead key: it types nothing until the next key.
    bool dead = false;
    // Width in half-key units (a letter key is 2).
    double units = 2;
    // Carries the home-row marker.
    bool home = false;
    // The lower part of an ISO Enter key, drawn as one with the Enter above it.
    bool enter_tail = false;
    // Linux key code (KEY_A = 30); 0 for the built-in layouts, which are drawn from labels.
    int code = 0;
};

struct DrawnRow {
    QList<DrawnKey> keys;
    int offset = 0;  // side indent in pixels at full size
};

struct DrawnKeyboard {
    QString name;  // the layout name it was drawn for
    QList<DrawnRow> rows;
};

// Width in half-key units of a key of the built-in layouts, by its label: 14 for the space bar,
// 3 for the wide special keys, 2 for the others.
int builtin_key_units(const QString& label);

// The keys of one of the five built-in layouts, AZERTY's for any other name: their rows, indents
// and home keys as the layout table gives them.
DrawnKeyboard drawn_builtin(const QString& name);

// The keys of a desktop keymap on the keyboard it is sold with: 105-key ISO (a key left of the
// bottom-left letter, a tall Enter) or, for the US family, 104-key ANSI. The labels are what the
// keys type alone and with Shift, dead keys shown by the accent they put (their spacing form in
// the compose table), AltGr's character in the corner.
DrawnKeyboard drawn_from_keymap(const Keymap& keymap);

// True when the layout's keyboards are ANSI (104 keys): the US family and the layouts of the
// countries that use its keyboards.
bool ansi_layout(const QString& layout);

} // namespace clavora
