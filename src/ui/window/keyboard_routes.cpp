/*
 * Catches key presses for the whole application through an event filter on qApp, keeps only those
 * aimed at widgets in the main window, and turns a few keys into window actions supplied as
 * callbacks. Ctrl with a digit picks a sidebar page; with no modifier, F11 and Escape toggle full
 * screen and F6 moves focus between the page's typing field and its other controls. A key that is
 * handled returns true, so it never reaches the focused widget.
 */
#include "ui/window/keyboard_routes.h"

#include "ui/common/typing_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

namespace clavora {

namespace {

// A page's typing field on display: the practice text's or the game's.
TypingInput* typing_field_of(QWidget* page)
{
    if (!page)
        return nullptr;
    // findChildren searches the whole subtree; the first visible, enabled TypingInput wins, and a
    // page without one gives null.
    for (TypingInput* input : page->findChildren<TypingInput*>()) {
        if (input->isVisible() && input->isEnabled())
            return input;
    }
    return nullptr;
}

// A full-screen mode exists on the pages where one types.
bool has_fullscreen(QWidget* page)
{
    return typing_field_of(page) != nullptr;
}

} // namespace

KeyboardRoutes::KeyboardRoutes(QWidget* window, KeyboardRouteActions actions)
    : QObject(window)
    , _window(window)
    , _actions(std::move(actions))
{
    // Filtering on the application sees each key press before the widget it targets, typing field
    // included.
    qApp->installEventFilter(this);
}

QString KeyboardRoutes::nav_shortcut_text(int index)
{
    // Index 0 gives Ctrl+1 and 5 gives Ctrl+6; NativeText writes the keys the way the platform
    // shows them.
    return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + index)).toString(QKeySequence::NativeText);
}

bool KeyboardRoutes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* receiver = static_cast<QWidget*>(watched);
    // Dialogs and pop-ups (a drop-down's list) keep their keys.
    if (receiver->window() != _window)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked off so that Ctrl with a keypad digit opens the same pages.
    return _handle(receiver, key->key(), key->modifiers() & ~Qt::KeypadModifier);
}

bool KeyboardRoutes::_handle(QWidget* receiver, int key, Qt::KeyboardModifiers modifiers)
{
    // Consumed even when show_nav_page is unset, so these keys never type into the focused widget.
    if (modifiers == Qt::ControlModifier && key >= Qt::Key_1 && key <= Qt::Key_6) {
        if (_actions.show_nav_page)
            _actions.show_nav_page(key - Qt::Key_1);
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    QWidget* page = _actions.current_page ? _actions.current_page() : nullptr;
    switch (key) {
    case Qt::Key_F11:
        if (!has_fullscreen(page))
            return false;
        _actions.toggle_fullscreen();
        return true;
    case Qt::Key_Escape:
        if (!_actions.fullscreen || !_actions.fullscreen())
            return false;
        _actions.toggle_fullscreen();
        return true;
    case Qt::Key_F6:
        _switch_practice_focus(receiver);
        return true;
    default:
        return false;
    }
}

void KeyboardRoutes::_switch_practice_focus(QWidget* focused)
{
    TypingInput* field = typing_field_of(_actions.current_page ? _actions.current_page() : nullptr);
    if (!field)
        return;
    if (focused == field) {
        // On to the next control after the text, as Tab would go if Tab were not typing.
        QWidget* next = field->nextInFocusChain();
        // Follows the focus chain to a visible, enabled widget that takes Tab focus; arriving back
        // at the field means there is none, and focus stays put.
        while (next && next != field && !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
            next = next->nextInFocusChain();
        if (next && next != field)
            next->setFocus(Qt::TabFocusReason);
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace clavora
