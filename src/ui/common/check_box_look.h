#pragma once

#include <QColor>

class QCheckBox;

namespace clavora {

// Colours of a check box's square.
struct CheckBoxColors {
    QColor box;   // the square's inside
    QColor edge;  // its one-pixel outline
    QColor tick;  // the tick of a checked box
};

// Paints the check box's square in our own colours with a thick tick. The platform styles
// draw the tick in a dark shade that disappears on the program's dark surfaces.
void apply_check_box_look(QCheckBox* check_box, const CheckBoxColors& colors);

} // namespace clavora
