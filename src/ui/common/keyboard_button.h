#pragma once

#include <QColor>

namespace clavora {

class FlatButton;

// Lets a flat button be reached with Tab and pressed with Space or Return, with a ring of
// `ring` drawn around it while it has the focus. Flat buttons take no focus of their own; the
// controls that manage a learner's data must not need a mouse.
void make_keyboard_operable(FlatButton* button, const QColor& ring);

} // namespace clavora
