#pragma once

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QLabel;

namespace clavora {

// How a flat button is made. Used with designated initialisers:
//   new FlatButton(parent, {.text = _("Leçons"), .command = [this] { ... }, .bg = app->color("surface")});
// Every member has an initialiser: GCC 12 warns about members a designated list leaves out
// unless they do, and warnings are errors here.
struct FlatButtonOptions {
    QString text {};
    std::function<void()> command {};
    QColor bg = QColor(0x16, 0x21, 0x3e);  // the palette's surface
    QColor fg = QColor(0xea, 0xea, 0xea);  // the palette's text
    std::optional<QColor> activebackground {};  // none: the same as bg
    std::optional<QColor> activeforeground {};  // none: the same as fg
    std::optional<QFont> font {};               // none: the application's default font
    Qt::CursorShape cursor = Qt::PointingHandCursor;
    int padx = 10;
    int pady = 6;
    Qt::Alignment anchor = Qt::AlignCenter;  // Qt::AlignLeft | Qt::AlignVCenter puts the text at the left
    // Options of the outer frame: a fixed size in pixels.
    std::optional<int> width {};
    std::optional<int> height {};
};

// Changes after construction. Anything left empty is not changed, so a command or colour
// cannot be "unset" by passing nothing.
struct FlatButtonChanges {
    std::optional<QString> text {};
    std::optional<QFont> font {};
    std::optional<QColor> bg {};
    std::optional<QColor> background {};  // bg wins when both are given
    std::optional<QColor> fg {};
    std::optional<QColor> foreground {};  // fg wins when both are given
    std::optional<QColor> activebackground {};
    std::optional<QColor> activeforeground {};
    std::function<void()> command {};  // empty: keep the current command
    std::optional<int> width {};
    std::optional<int> height {};
};

// The program's only push button: a frame holding one label, so the palette colours look the
// same on every platform. A click counts only when press and release both happen on it.
// It takes no keyboard focus. Disabled (setEnabled(false)) it fades into what lies behind it,
// does nothing when clicked and has no hover look; its tooltip still shows.
class FlatButton : public QFrame {
    Q_OBJECT
public:
    explicit FlatButton(QWidget* parent, const FlatButtonOptions& options = {});

    void config(const FlatButtonChanges& changes);
    void configure(const FlatButtonChanges& changes) { config(changes); }

    QString text() const;
    // The colours on display right now (resting or hover look).
    QColor shown_background() const;
    QColor shown_foreground() const;

    // Runs the command as a completed click would; assistive technology presses through here.
    void click();
    // Lets Tab reach the button: Space or Enter then clicks it, and it wears its hover look
    // while it has the focus. A click with the mouse still leaves the focus where it was.
    void accept_keyboard_focus();

    QLabel* label = nullptr;
    std::function<void()> command;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _show_colors(const QColor& background, const QColor& foreground);
    void _show_resting();
    void _show_hover();
    void _show_disabled();
    void _pointer_left();

    QColor _bg;
    QColor _fg;
    QColor _abg;
    QColor _afg;
    Qt::CursorShape _cursor;
    bool _pressed = false;
    bool _hovered = false;
};

} // namespace clavora
