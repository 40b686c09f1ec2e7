#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace clavora {

// Gives a plain widget the role a screen reader should announce it with: a frame drawn as a
// dialog is a Dialog, the result of an exercise an AlertMessage.
void set_accessible_role(QWidget* widget, QAccessible::Role role);

// Says `text` through the accessibility bridge as an alert from `widget` (whose role should be
// AlertMessage): its name becomes the text, so what is read is what was announced.
void announce(QWidget* widget, const QString& text);

} // namespace clavora
