#pragma once

#include "core/store/config.h"

#include <QString>

namespace clavora {

namespace keys {
// A desktop layout chosen in the settings, beside `keyboard_layout` (which keeps one of the five
// built-in names, so the file still reads as before): the xkeyboard-config layout and variant.
// An empty layout means the built-in layout of `keyboard_layout`.
inline constexpr ConfigKey<QString> xkb_layout{"xkb_layout", "", false};
inline constexpr ConfigKey<QString> xkb_variant{"xkb_variant", "", false};
} // namespace keys

// The layout the program draws and guides with, and why it is not the chosen one.
struct LayoutChoice {
    QString name;     // a built-in name, or a desktop layout name ("de(nodeadkeys)")
    QString problem;  // one line for the settings page; empty when the choice holds
};

// The layout of the settings: the desktop layout of xkb_layout and xkb_variant when one is set
// and its keymap compiles, else the built-in `keyboard_layout`. A desktop layout that cannot be
// had falls back to AZERTY with a line saying so. `config` may be null (defaults).
LayoutChoice chosen_layout(const Config* config);

// What the sidebar and messages call a layout: a built-in name as it is, a desktop layout by
// its registry description in `language`, or by its name when the registry does not list it.
QString layout_display_name(const QString& name, const QString& language);

// The language the layout names are shown in: the interface language, or the one its speakers
// read the desktop's layout names in when xkeyboard-config has no catalogue for it (German for
// Luxembourgish, French for Occitan and Corsican).
QString layout_names_language();

} // namespace clavora
