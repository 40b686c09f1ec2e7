#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QThreadPool;

namespace clavora {

// How a family reads in a list of fonts: its name, followed in parentheses by the family that
// really draws it on this machine when that is another one ("Consolas (DejaVu Sans Mono)" where
// Consolas is missing), so the learner knows what the text will look like. The stored setting
// keeps the plain name.
// Each family is matched once per run; safe from any thread.
QString font_choice_label(const QString& family);
// Matches `families` on a thread of `pool`, so that a list built later finds its labels ready;
// the calling thread does not wait for it. The pool must be gone before the application is.
void prepare_font_choice_labels(const QStringList& families, QThreadPool& pool);

// Fills `combo` with one entry per family, labelled by font_choice_label, with the plain family
// name as the entry's data.
void add_font_choices(QComboBox* combo, const QStringList& families);

} // namespace clavora
