#include "ui/common/confirmed_choice.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>

namespace clavora {

namespace {

class ConfirmFilter : public QObject {
public:
    explicit ConfirmFilter(QComboBox* combo)
        : QObject(combo)
        , _combo(combo)
    {
        combo->installEventFilter(this);
        // A choice made in the list is confirmed by being made.
        connect(combo, &QComboBox::activated, this, [this] { _pending = false; });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A drop-down being destroyed is no longer one (its own destructor has run): a focus
        // change sent from there must not act.
        if (!qobject_cast<QComboBox*>(watched))
            return false;
        if (event->type() == QEvent::FocusOut) {
            // Its own list opening takes the focus for a moment; that is no confirmation.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
                _confirm();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
            return false;  // Alt+Down opens the list
        const int count = _combo->count();
        const int now = _combo->currentIndex();
        int next = now;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            next = now - 1;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            next = now + 1;
            break;
        case Qt::Key_PageUp:
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_PageDown:
        case Qt::Key_End:
            next = count - 1;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!_pending)
                return false;
            _confirm();
            return true;
        default:
            return false;
        }
        // Skip entries that cannot be chosen (headings).
        const int step = next < now ? -1 : 1;
        while (next >= 0 && next < count && !(_combo->model()->flags(_combo->model()->index(next, 0)) & Qt::ItemIsEnabled))
            next += step;
        if (next >= 0 && next < count && next != now) {
            _combo->setCurrentIndex(next);
            _pending = true;
        }
        return true;
    }

private:
    void _confirm()
    {
        if (!_pending)
            return;
        _pending = false;
        emit _combo->activated(_combo->currentIndex());
    }

    QComboBox* _combo;
    bool _pending = false;
};

} // namespace

void act_on_confirm(QComboBox* combo)
{
    new ConfirmFilter(combo);
}

} // namespace clavora
