/*
 * Makes a FlatButton reachable and pressable from the keyboard, with a frame drawn while it has
 * focus. make_keyboard_operable adds a mouse-transparent child painted over the button and an
 * event filter parented to the button. The filter keeps the child sized to the button, repaints it
 * on focus changes and turns Space, Return and Enter into click(). Both helpers are children of
 * the button, so they are destroyed with it.
 */
#include "ui/common/keyboard_button.h"

#include "ui/common/flat_button.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace clavora {

namespace {

// Drawn over the button's label, so the ring shows without changing the button's size.
class FocusRing : public QWidget {
public:
    FocusRing(FlatButton* button, const QColor& ring) : QWidget(button), _button(button), _ring(ring)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The overlay stays shown and paints only while the button has focus, so a focus change
        // needs just an update.
        if (!_button->hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(_ring, 2));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }

private:
    FlatButton* _button;
    QColor _ring;
};

class KeyPress : public QObject {
public:
    KeyPress(FlatButton* button, FocusRing* ring) : QObject(button), _button(button), _ring(ring) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != _button)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Returning true stops the key at the filter, so the button's own key handling
                // never sees it.
                _button->click();
                return true;
            }
            break;
        }
        case QEvent::Resize:
            // Keeps the overlay covering the whole button, above its label, after every resize.
            _ring->setGeometry(_button->rect());
            _ring->raise();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            _ring->update();
            break;
        default:
            break;
        }
        return false;
    }

private:
    FlatButton* _button;
    FocusRing* _ring;
};

} // namespace

void make_keyboard_operable(FlatButton* button, const QColor& ring)
{
    button->setFocusPolicy(Qt::StrongFocus);
    auto* overlay = new FocusRing(button, ring);
    // Sized now, since the button may already have its final size before the filter sees any
    // resize.
    overlay->setGeometry(button->rect());
    overlay->raise();
    button->installEventFilter(new KeyPress(button, overlay));
}

} // namespace clavora
