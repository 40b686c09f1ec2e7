#include "ui/common/typing_input.h"

#include "core/typing/key_names.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace clavora {

namespace {

bool is_dead_key(int key)
{
    return key >= Qt::Key_Dead_Grave && key <= Qt::Key_Dead_Longsolidusoverlay;
}

} // namespace

TypingInput::TypingInput(QWidget* parent) : QLineEdit(parent)
{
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

QVariant TypingInput::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Text is typed to be compared, not predicted or corrected.
    if (query == Qt::ImHints)
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
    return QLineEdit::inputMethodQuery(query);
}

bool TypingInput::event(QEvent* event)
{
    // Tab would otherwise move the focus away from the exercise before reaching keyPressEvent.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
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

} // namespace clavora
