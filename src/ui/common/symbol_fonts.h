#pragma once

#include <QString>
#include <QStringList>

namespace clavora {

// The colour emoji font of the set-up; a character it has and the text fonts lack is drawn in colour.
inline constexpr const char* COLOUR_EMOJI_FAMILY = "Noto Color Emoji";

// The families tried, in this order, for a character that the interface's own family lacks: the
// broad text font (so that ⌨ or ⚡ keep the label's colour), the colour emoji font, then the
// symbol fonts that hold the rest (⛶).
const QStringList& symbol_fallback_families();

// Makes `family` fall back on symbol_fallback_families() before anything else the system
// offers. Without this fontconfig may rank a monochrome symbol font (Noto Sans Symbols 2,
// Symbola) above the colour emoji font, and 📚 or 🌧 lose their colours. A family that is not
// installed keeps being drawn in the substitute it had.
void prefer_symbol_fallbacks(const QString& family);

} // namespace clavora
