/*
 * Reads the root window's _XKB_RULES_NAMES property over the X connection Qt already holds and
 * passes its raw bytes to set_desktop_rules_names; without XCB support or an X11 connection it
 * returns at once.
 */
#include "ui/window/desktop_keyboard.h"

#include "core/keyboard/layout_registry.h"

#include <QGuiApplication>

#ifdef CLAVORA_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace clavora {

void read_desktop_keyboard()
{
#ifdef CLAVORA_HAVE_XCB
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    static const char name[] = "_XKB_RULES_NAMES";
    // Passing 1 as only_if_exists makes the server answer XCB_ATOM_NONE rather than create the
    // atom, which the check below catches.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (screen && atom->atom != XCB_ATOM_NONE) {
        // Asks for at most 1024 four-byte units (4096 bytes) from offset 0, typed STRING; a longer
        // value comes back cut short.
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr);
        if (reply) {
            const int length = xcb_get_property_value_length(reply);
            if (length > 0)
                set_desktop_rules_names(QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length));
            std::free(reply);
        }
    }
    // xcb allocates both replies with malloc, so each is released with free once read.
    std::free(atom);
#endif
}

} // namespace clavora
