#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace clavora {

// Gives a plain widget the role a screen reader should announce it with: a frame drawn as a
// dialog is a Dialog, the result of an exercise an AlertMessage.
void set_accessible_role(QWidget* widget, QAccessible::Role role);

// Keeps a widget that only decorates (an emoji beside a title, the logo's keyboard) out of what a
// screen reader reads: it is reported invisible.
void mark_decorative(QWidget* widget);

// Says `text` through the accessibility bridge as an alert from `widget` (whose role should be
// AlertMessage): its name becomes the text, so what is read is what was announced.
void announce(QWidget* widget, const QString& text);

} // namespace clavora
