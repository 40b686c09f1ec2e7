/*
 * Attaches an event filter that takes unmodified Return or Enter presses and runs a stored action
 * instead. The filter is parented to the widget, so it is deleted along with it.
 */
#include "ui/common/enter_key.h"

#include <QEvent>
#include <QKeyEvent>

namespace clavora {

namespace {

class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(QWidget* widget, std::function<void()> action)
        : QObject(widget)
        , _action(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked off so that the number pad's Enter counts; with Shift, Ctrl or
        // Alt held, the key passes on to the widget.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // The action may rebuild what holds the widget; run a copy.
        const auto run = _action;
        run();
        return true;
    }

private:
    std::function<void()> _action;
};

} // namespace

void on_enter_key(QWidget* widget, std::function<void()> action)
{
    new EnterKeyFilter(widget, std::move(action));
}

} // namespace clavora
