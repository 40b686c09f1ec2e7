#pragma once

namespace clavora {

// Hands the X server's keyboard names (_XKB_RULES_NAMES of the root window) to the layout list,
// so that it can offer the layout the desktop uses now. Does nothing off X11.
void read_desktop_keyboard();

} // namespace clavora
