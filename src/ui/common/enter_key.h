#pragma once

#include <QWidget>

#include <functional>

namespace clavora {

// Runs `action` when Return or Enter is pressed in `widget` (a list: what a double click does
// with the mouse). The key is taken; any other key goes on to the widget.
void on_enter_key(QWidget* widget, std::function<void()> action);

} // namespace clavora
