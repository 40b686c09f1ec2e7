#pragma once

#include <QString>
#include <QStringList>

class QComboBox;

namespace clavora {

// How a family reads in a list of fonts: its name, followed in parentheses by the family that
// really draws it on this machine when that is another one ("Consolas (DejaVu Sans Mono)" where
// Consolas is missing), so the learner knows what the text will look like. The stored setting
// keeps the plain name.
QString font_choice_label(const QString& family);

// Fills `combo` with one entry per family, labelled by font_choice_label, with the plain family
// name as the entry's data.
void add_font_choices(QComboBox* combo, const QStringList& families);

} // namespace clavora
