#pragma once

#include <QString>

namespace clavora {

// The name of a key press as the typing engine classifies it: X11 key-symbol names
// ("BackSpace", "Return", "Caps_Lock", "F1", "Shift_L", "dead_circumflex", "ISO_Level3_Shift",
// "eacute", "space"). Special keys are named from Qt's key code, so a platform that reports a
// character for Delete or Return still gets the special name; other keys are named after the
// character they produced. Qt does not tell the left and right Shift, Control and Alt keys apart:
// those get the left-hand name. Empty when the key has no name.
QString key_name(int qt_key, const QString& text);

// The key-symbol name of a character: "a", "A", "eacute", "ccedilla", "space", "comma",
// "U263A" beyond the named ones.
QString key_name_for_char(char32_t c);

} // namespace clavora
