#pragma once

#include <QString>

class QWidget;

namespace clavora {

class Prompts;

// A text from outside (pasted, imported) checked against the learner's layout. When it holds
// characters the layout cannot type, the learner is told which, and asked whether to replace
// those that have a replacement; the text to use comes back (the same text on "no").
QString offer_typeable_text(QWidget* parent, Prompts& prompts, const QString& text, const QString& layout_name);

} // namespace clavora
