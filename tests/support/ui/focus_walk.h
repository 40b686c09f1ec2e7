#pragma once

#include <QList>
#include <QStringList>

class QWidget;

namespace clavora::test {

// What a keyboard and screen-reader user meets on the focused control: a name, a role that says
// what it is, and (except in a typing field, where the text shows the place) the focus ring of its
// window just outside it, each band standing out at least 3:1 against the side it meets. Adds
// one line per fault.
void check_focused_control(QStringList* faults);

// The controls of `window` a learner can reach with Tab: shown, enabled, taking focus by Tab, not
// drawn by another control.
QList<QWidget*> tab_stops(QWidget* window);

// Presses Tab from the focused control of `window` until the focus comes back where it started
// (at most `limit` presses), checking each control met; returns them in the order met.
QList<QWidget*> tab_round(QWidget* window, QStringList* faults, int limit = 120);

// Shown labels of `window` that a screen reader would read as bare symbols: a text without a letter
// or a digit (an emoji beside a title), or a picture without a name, not marked as decoration.
QStringList unread_symbols(QWidget* window);

} // namespace clavora::test
