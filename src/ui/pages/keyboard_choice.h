#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace clavora {

class AppContext;

// The keyboard drop-down of the settings: the five built-in layouts first, then the layout the
// desktop uses now ("Clavier de ce poste : …"), then every layout and variant of the desktop's
// registry by name. Each entry holds its layout name as its data ("AZERTY", "de(nodeadkeys)").
void fill_keyboard_choices(QComboBox* combo, const QString& chosen);

// The layout name of the entry shown.
QString keyboard_choice(const QComboBox* combo);

// A search field for the drop-down: typing part of a name offers the matching entries, and
// taking one selects it in the drop-down and runs its handler.
QLineEdit* make_layout_search(QWidget* parent, QComboBox* combo);

// Stores a layout chosen in the settings: a built-in name in keyboard_layout (a desktop layout
// chosen before is forgotten), a desktop layout in xkb_layout and xkb_variant (keyboard_layout
// keeps its built-in name). Then the sidebar and every page show it.
void apply_keyboard_choice(QWidget* parent, AppContext* app, const QString& name);

// The line under the drop-down saying that the stored desktop layout could not be had; hidden
// when it can.
void show_layout_problem(QLabel* label, AppContext* app);

} // namespace clavora
