#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace clavora::test {

// Everything wrong with what a learner would see of `window` right now, one line per fault,
// empty when all is well. Every visible widget under `window` must lie inside the window and
// inside each of its ancestors (a widget that sticks out is cut off), except what scrolls inside
// a scroll area. The text of every visible label, flat button, check box, text field and drop-down
// list must fit its widget in width and height; a word-wrapped label must have the height its
// lines need. Lines name the widget by class, object name and text, so a failure says where to look.
QStringList layout_problems(QWidget* window);

// Resizes `window` (shown offscreen), lets the layouts settle and returns layout_problems.
QStringList layout_problems_at(QWidget* window, const QSize& size);

// A short description of a widget for failure messages: class, object name, text if any.
QString describe(const QWidget* widget);

} // namespace clavora::test
