#pragma once

#include <QString>

#include <optional>

namespace clavora {

// A keyboard layout as the desktop names it: a layout and an optional variant of
// xkeyboard-config ("de", "ch" with "fr"). Written "de" or "ch(fr)", as setxkbmap does.
struct LayoutId {
    QString layout;
    QString variant;

    // "ch(fr)", or "de" without a variant.
    QString name() const;
    bool operator==(const LayoutId&) const = default;

    // The id written by name(); none for anything else, the five built-in layout names included
    // (they are upper case).
    static std::optional<LayoutId> parse(const QString& name);
};

// True for the names of the five built-in layouts (AZERTY, QWERTY, BÉPO, DVORAK, COLEMAK).
bool is_builtin_layout(const QString& name);

} // namespace clavora
