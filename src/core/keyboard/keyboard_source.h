#pragma once

#include "core/keyboard/drawn_keyboard.h"
#include "core/typing/key_guidance.h"

#include <QString>

#include <memory>

namespace clavora {

// Everything the program draws and guides with for one desktop layout, built once.
struct KeyboardSource {
    QString name;  // "de(nodeadkeys)"
    DrawnKeyboard board;
    std::shared_ptr<KeyGuidance> guidance;
};

// The source of a desktop layout name ("de", "ch(fr)"), built at the first call and kept; none
// (with the reason in `error`) for a built-in layout name, a malformed name, or a keymap that
// does not compile. The compose table is the desktop's.
const KeyboardSource* keyboard_source(const QString& name, QString* error = nullptr);

// What the on-screen keyboard draws for a layout name: the keymap's keys for a desktop layout,
// the layout table's for a built-in one, AZERTY's for anything else.
DrawnKeyboard drawn_keyboard(const QString& name);

} // namespace clavora
