#pragma once

#include <QString>

namespace clavora {

// Puts the toolkit's own texts (file and colour choosers, standard dialog buttons) in the
// language that goes with the interface language `code` (see toolkit_language), replacing the
// previous one. Without the toolkit's translation files they stay in English, as before.
// Returns whether a translation was installed.
bool install_toolkit_translations(const QString& code);

} // namespace clavora
