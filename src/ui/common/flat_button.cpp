#include "ui/common/flat_button.h"

#include "ui/common/emoji_label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace clavora {

namespace {

// Without this a screen reader would meet an anonymous frame with a text inside; it has to find
// "Leçons" as a button it can press.
class FlatButtonAccessible : public QAccessibleWidget {
public:
    explicit FlatButtonAccessible(FlatButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // A face that is only a symbol ("…", "📁") is given a name of its own to be read out.
        if (t == QAccessible::Name)
            return _button()->accessibleName().isEmpty() ? _button()->text() : _button()->accessibleName();
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action_name) override
    {
        if (action_name == pressAction())
            _button()->click();
    }

    // The label is only the button's face; it is not a separate thing to read out.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

private:
    FlatButton* _button() const { return static_cast<FlatButton*>(widget()); }
};

QAccessibleInterface* flat_button_accessible(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<FlatButton*>(object))
        return new FlatButtonAccessible(button);
    return nullptr;
}

QColor blend(const QColor& top, const QColor& under, double opacity)
{
    const auto mix = [opacity](int a, int b) { return static_cast<int>(std::lround(a * opacity + b * (1 - opacity))); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

void fill_with(QWidget* w, const QColor& background, const QColor* foreground)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, background);
    if (foreground)
        pal.setColor(QPalette::WindowText, *foreground);
    w->setPalette(pal);
}

} // namespace

FlatButton::FlatButton(QWidget* parent, const FlatButtonOptions& options)
    : QFrame(parent)
    , command(options.command)
    , _bg(options.bg)
    , _fg(options.fg)
    , _abg(options.activebackground.value_or(options.bg))
    , _afg(options.activeforeground.value_or(options.fg))
    , _cursor(options.cursor)
{
    static const bool factory_installed = [] {
        QAccessible::installFactory(flat_button_accessible);
        return true;
    }();
    (void)factory_installed;

    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    setFocusPolicy(Qt::TabFocus);
    setAutoFillBackground(true);
    setCursor(options.cursor);

    label = new EmojiLabel(options.text, this);
    label->setAutoFillBackground(true);
    label->setAlignment(options.anchor);
    label->setContentsMargins(options.padx, options.pady, options.padx, options.pady);
    label->setFont(options.font.value_or(QApplication::font()));
    label->setCursor(options.cursor);
    label->setTextFormat(Qt::PlainText);
    label->setFocusPolicy(Qt::NoFocus);
    // The frame handles every mouse event, so moving between frame edge and label is no
    // enter/leave and a press on the label is a press on the button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(label);

    if (options.width)
        setFixedWidth(*options.width);
    if (options.height)
        setFixedHeight(*options.height);

    _show_resting();
}

void FlatButton::config(const FlatButtonChanges& changes)
{
    if (changes.text) {
        label->setText(*changes.text);
        QAccessibleEvent ev(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&ev);
    }
    if (changes.font)
        label->setFont(*changes.font);
    if (changes.activebackground)
        _abg = *changes.activebackground;
    if (changes.activeforeground)
        _afg = *changes.activeforeground;
    if (changes.command)
        command = changes.command;
    if (changes.width)
        setFixedWidth(*changes.width);
    if (changes.height)
        setFixedHeight(*changes.height);

    const auto new_bg = changes.bg ? changes.bg : changes.background;
    const auto new_fg = changes.fg ? changes.fg : changes.foreground;
    if (new_bg || new_fg) {
        if (new_bg)
            _bg = *new_bg;
        if (new_fg)
            _fg = *new_fg;
        // Shown at once even under the pointer; the hover look comes back at the next entry.
        _show_resting();
    }
}

QString FlatButton::text() const
{
    return label->text();
}

QColor FlatButton::shown_background() const
{
    return label->palette().color(QPalette::Window);
}

QColor FlatButton::shown_foreground() const
{
    return label->palette().color(QPalette::WindowText);
}

void FlatButton::click()
{
    if (command && isEnabled())
        command();
}

void FlatButton::enterEvent(QEnterEvent* event)
{
    _hovered = true;
    if (isEnabled())
        _show_hover();
    QFrame::enterEvent(event);
}

void FlatButton::leaveEvent(QEvent* event)
{
    if (_hovered)
        _pointer_left();
    QFrame::leaveEvent(event);
}

void FlatButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        _pressed = true;
    event->accept();
}

void FlatButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click: its release runs the command a second time.
    mousePressEvent(event);
}

void FlatButton::mouseMoveEvent(QMouseEvent* event)
{
    // While a button is held Qt keeps the mouse grabbed here and holds back enter and leave
    // until the release; the pointer leaving must still cancel the click at once.
    const bool inside = rect().contains(event->position().toPoint());
    if (!inside && _hovered) {
        _pointer_left();
    } else if (inside && !_hovered) {
        _hovered = true;
        _show_hover();
    }
    event->accept();
}

void FlatButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (!rect().contains(event->position().toPoint())) {
        // Released outside without a move in between: the pointer has left all the same.
        if (_hovered)
            _pointer_left();
        _pressed = false;
        return;
    }
    if (!_pressed)
        return;
    _pressed = false;
    if (command) {
        // The command may delete this button (a dialog closing itself), so copy it first.
        const auto run = command;
        run();
    }
}

void FlatButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool press = (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
                    && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!press || event->isAutoRepeat()) {
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
    if (command && isEnabled()) {
        const auto run = command;
        run();
    }
}

void FlatButton::_show_colors(const QColor& background, const QColor& foreground)
{
    fill_with(this, background, nullptr);
    fill_with(label, background, &foreground);
}

void FlatButton::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    _pressed = false;
    const Qt::CursorShape shape = isEnabled() ? _cursor : Qt::ArrowCursor;
    setCursor(shape);
    label->setCursor(shape);
    if (isEnabled() && _hovered)
        _show_hover();
    else
        _show_resting();
}

void FlatButton::_show_resting()
{
    if (!isEnabled()) {
        _show_disabled();
        return;
    }
    _show_colors(_bg, _fg);
}

void FlatButton::_show_disabled()
{
    // Faded into whatever it sits on, with its text fainter still: plainly not to be pressed,
    // yet still readable, so the learner sees what it would do.
    const QColor behind = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : _bg.darker(150);
    const QColor background = blend(_bg, behind, 0.35);
    _show_colors(background, blend(_fg, background, 0.55));
}

void FlatButton::_show_hover()
{
    _show_colors(_abg, _afg);
}

void FlatButton::_pointer_left()
{
    _hovered = false;
    _pressed = false;
    _show_resting();
}

} // namespace clavora
