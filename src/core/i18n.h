#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

namespace clavora {

// The translation function: French source text in, text of the installed language out;
// the source text itself when no catalogue holds it.
QString _(const QString& source);

// Fills named placeholders ("{count}") of an already translated template. Unknown names stay
// as they are, so a catalogue with a typo shows the placeholder instead of losing text.
QString fill(const QString& tmpl, std::initializer_list<std::pair<QString, QString>> values);

} // namespace clavora
