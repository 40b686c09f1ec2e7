#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace clavora {

// Contrast ratio of two colours as accessibility guidelines define it (relative luminance,
// 1:1 to 21:1).
double contrast_ratio(const QColor& a, const QColor& b);

// Of `preferred`, white and black, the first that stands out at least 3:1 against `against`, or
// the one that stands out most.
QColor ring_color_against(const QColor& preferred, const QColor& against);

// The keyboard focus, drawn the same way on every control of the window: a ring just outside the
// focused widget, in two bands where one colour cannot stand out against both sides (a green
// button on a dark page): the outer band against the page, the inner one against the widget, on a layer above every page, that takes no mouse event. Qt's styles draw focus
// faintly or not at all on our dark palette, and our own buttons draw none.
//
// The ring only shows while the learner moves by keyboard: a click gives focus without one, as
// desktop programs do, and the next Tab brings it back.
//
// The main window's ring can give every other window the program opens (profile chooser, export,
// message boxes, the reward overlay) a ring of its own when it first shows.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    // `window` is the top-level widget whose controls it follows; `preferred` the palette's
    // colour; `dialogs_too`: other windows get a ring when they show.
    FocusRing(QWidget* window, const QColor& preferred, bool dialogs_too = false);

    // The ring of a window (a dialog once shown), or none.
    static FocusRing* of(const QWidget* window);

    static constexpr int BAND = 2;
    static constexpr int WIDTH = 2 * BAND;

    // The widget it rings now, or none.
    QWidget* target() const { return _target; }
    // The outer band's colour, which meets what lies around, and the inner band's, which meets
    // the widget.
    QColor color() const { return _color; }
    QColor inner_color() const { return _inner; }
    // The colours the ring was chosen against: the focused widget's and what lies around it.
    QColor inside_color() const { return _inside; }
    QColor around_color() const { return _around; }

    void set_preferred(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _on_focus_changed(QWidget* old_widget, QWidget* now);
    void _follow();

    QPointer<QWidget> _target;
    QColor _preferred;
    QColor _color;
    QColor _inner;
    QColor _inside;
    QColor _around;
    bool _by_keyboard = true;
    bool _hands_out = false;
    // Whether the last press anywhere was a key rather than a click: a dialog opened by a key
    // shows its ring at once, one opened by a click waits for the first key.
    static inline bool _last_press_was_key = true;
};

} // namespace clavora
