#pragma once

#include <QComboBox>

namespace clavora {

// Makes a drop-down whose choice rebuilds or stores something act only once the choice is
// confirmed: picked in its list (click or Enter), Enter or Return on the closed drop-down, or the
// focus leaving it. The arrow keys on the closed drop-down only move through the choices, where
// Qt would act on each one (switching the whole interface language at every step).
// Its `activated` signal then fires once per confirmed change; connect to that.
void act_on_confirm(QComboBox* combo);

} // namespace clavora
