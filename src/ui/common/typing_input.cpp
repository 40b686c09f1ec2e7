#include "ui/common/typing_input.h"

#include "core/typing/key_names.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace clavora {

namespace {

class TypingTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TypingTextAccessible(TypingInput* input)
        : QAccessibleWidget(input, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return widget()->accessibleName();
        case QAccessible::Description:
            return _view().summary;
        case QAccessible::Value:
            return _view().text;
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;  // typed, not edited
        s.multiLine = true;
        return s;
    }

    // Text interface: no selection; the caret is where the next key goes.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return _view().caret; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return _view().text.mid(start, end - start); }
    int characterCount() const override { return int(_view().text.size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}

    // Ranges typed wrong carry "invalid:spelling" (what screen readers announce as a mistake),
    // the rest of the typed part "clavora-typed:right", what is left to type nothing.
    QString attributes(int offset, int* start, int* end) const override
    {
        const TypingTextView v = _view();
        const int n = int(v.text.size());
        if (offset < 0 || offset >= n) {
            *start = *end = offset;
            return {};
        }
        if (offset >= v.typed) {
            *start = v.typed;
            *end = n;
            return {};
        }
        int from = 0;
        for (const auto& [a, b] : v.wrong) {
            if (offset >= a && offset < b) {
                *start = a;
                *end = b;
                return QStringLiteral("invalid:spelling;");
            }
            if (a <= offset)
                from = b;
        }
        // The right run around `offset`: from the end of the last wrong range before it to the
        // start of the next one (or the end of the typed part).
        int to = v.typed;
        for (const auto& [a, b] : v.wrong) {
            (void)b;
            if (a > offset) {
                to = std::min(to, a);
                break;
            }
        }
        *start = from;
        *end = to;
        return QStringLiteral("clavora-typed:right;");
    }

private:
    TypingTextView _view() const
    {
        auto* input = static_cast<TypingInput*>(widget());
        return input->text_view ? input->text_view() : TypingTextView{};
    }
};

QAccessibleInterface* typing_text_accessible(const QString&, QObject* object)
{
    // Every typing field: whether it reads as an exercise's text is decided when asked, as the
    // exercise may say so after the interface was made.
    if (auto* input = qobject_cast<TypingInput*>(object))
        return new TypingTextAccessible(input);
    return nullptr;
}

bool is_dead_key(int key)
{
    return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
}

} // namespace

TypingInput::TypingInput(QWidget* parent) : QLineEdit(parent)
{
    static const bool factory_installed = [] {
        QAccessible::installFactory(typing_text_accessible);
        return true;
    }();
    (void)factory_installed;
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setFocusPolicy(Qt::StrongFocus);
    // Nothing may reach the exercise except through the keyboard.
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Keys and committed text never reach the field's own editing, so it stays empty without
    // being cleared. Clearing resets the input method, which drops a dead key waiting for its
    // letter: Shift for a capital, or AltGr delivered late by an asynchronous input method,
    // arrives here between the two. Only text that got in some other way (a middle-click
    // paste) is thrown out.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            clear();
    });
}

void TypingInput::announce_caret()
{
    if (!text_view || !QAccessible::isActive())
        return;
    QAccessibleTextCursorEvent event(this, text_view().caret);
    QAccessible::updateAccessibility(&event);
}

void TypingInput::announce_new_text()
{
    if (!text_view || !QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::TextUpdated);
    QAccessible::updateAccessibility(&event);
    announce_caret();
}

QVariant TypingInput::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Text is typed to be compared, not predicted or corrected.
    if (query == Qt::ImHints)
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
    return QLineEdit::inputMethodQuery(query);
}

bool TypingInput::event(QEvent* event)
{
    // Tab would otherwise move the focus away from the exercise before reaching keyPressEvent:
    // a key slipped while typing must not send the next Space to a button. Ctrl+Tab (or F6,
    // handled by the window) is the way out for a keyboard user.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            if (key->modifiers() & Qt::ControlModifier)
                focusNextPrevChild(!(key->modifiers() & Qt::ShiftModifier) && key->key() == Qt::Key_Tab);
            else
                keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TypingInput::_dead_key()
{
    if (on_dead_key)
        on_dead_key();
}

void TypingInput::_saw_event_time(ulong timestamp)
{
    // Synthesised events carry 0: they say nothing about when the key went down.
    if (timestamp == 0) {
        _last_event_time.reset();
        return;
    }
    _last_event_time = static_cast<qint64>(timestamp);
    _since_last_event.start();
}

void TypingInput::keyPressEvent(QKeyEvent* event)
{
    _after_composed = false;
    _saw_event_time(event->timestamp());
    _key_time = _last_event_time;
    if (is_dead_key(event->key()))
        _dead_key();
    if (event->key() == Qt::Key_Backspace) {
        if (on_backspace)
            on_backspace();
    } else if (on_key) {
        on_key(event->text(), key_name(event->key(), event->text()));
    }
    event->accept();
}

void TypingInput::keyReleaseEvent(QKeyEvent* event)
{
    _saw_event_time(event->timestamp());
    if (is_dead_key(event->key())) {
        if (!_after_composed)
            _dead_key();
    } else {
        _after_composed = false;
    }
    QLineEdit::keyReleaseEvent(event);
}

void TypingInput::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty())
        _after_composed = true;
    else if (!event->preeditString().isEmpty())
        _dead_key();
    // A dead key or compose sequence ends in committed text: each character is one key press.
    const std::u32string chars = event->commitString().toStdU32String();
    _key_time.reset();
    if (_last_event_time)
        _key_time = *_last_event_time + _since_last_event.elapsed();
    for (const char32_t c : chars) {
        if (on_key)
            on_key(QString::fromUcs4(&c, 1), key_name_for_char(c));
    }
    event->accept();
}

void TypingInput::paintEvent(QPaintEvent* event)
{
    if (!draws_nothing)
        QLineEdit::paintEvent(event);
}

} // namespace clavora
