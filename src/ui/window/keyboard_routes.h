#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

namespace clavora {

// What the window's own keys do.
struct KeyboardRouteActions {
    // Shows the page at this place of the sidebar (0 for the first).
    std::function<void(int)> show_nav_page {};
    std::function<bool()> fullscreen {};
    std::function<void()> toggle_fullscreen {};
    // The page on display, where F6 looks for a typing field and F11 for a full-screen mode.
    std::function<QWidget*()> current_page {};
};

// The keys that work on every page of the main window, whatever has the focus, typing field
// included (they type nothing):
//   Ctrl+1 … Ctrl+6  the sidebar's pages, in its order;
//   F11              full-screen practice on and off, on a page that has it;
//   Escape           leaves full-screen practice;
//   F6               from the practice text to the page's other controls, and back.
// Keys meant for a dialog or another window are left alone.
class KeyboardRoutes : public QObject {
    Q_OBJECT
public:
    KeyboardRoutes(QWidget* window, KeyboardRouteActions actions);

    // The key that shows the sidebar page at `index`, as written for the learner ("Ctrl+1").
    static QString nav_shortcut_text(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _handle(QWidget* receiver, int key, Qt::KeyboardModifiers modifiers);
    void _switch_practice_focus(QWidget* focused);

    QWidget* _window;
    KeyboardRouteActions _actions;
};

} // namespace clavora
