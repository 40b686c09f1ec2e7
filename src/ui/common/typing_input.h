#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>

#include <QElapsedTimer>

#include <functional>
#include <optional>

namespace clavora {

// The exercise as a screen reader reads it through the field that has the focus while typing:
// the whole text, the caret on the next character to type, and which typed ranges were wrong.
struct TypingTextView {
    QString text;
    int caret = 0;                          // in the text's UTF-16 units
    QList<std::pair<int, int>> wrong;       // [start, end) ranges typed wrong
    int typed = 0;                          // end of the typed part, UTF-16 units
    QString summary;                        // one readable sentence: typed, errors, next key
};

// The field that takes the learner's keys, in an exercise (hidden) and in the game (the input
// line). It keeps nothing: every key press, and every character an input method commits (dead
// keys, compose), is handed on without entering the field, and the field never resets the input
// method in between, so an accent waiting for its letter is never lost. Whoever uses it must not
// clear it either: clearing resets the input method.
class TypingInput : public QLineEdit {
    Q_OBJECT
public:
    explicit TypingInput(QWidget* parent);

    std::function<void(const QString& ch, const QString& key_name)> on_key;
    std::function<void()> on_backspace;
    // A dead key went down: its accent waits for the next letter. Seen as the key itself when no
    // input method takes it, as pre-edit text from one that shows it, or as the key's release
    // from one that only keeps the press.
    std::function<void()> on_dead_key;

    // Set by an exercise: the field then reads as the exercise's text (name, text, caret,
    // right and wrong as text attributes). Unset, it reads as a plain input line.
    std::function<TypingTextView()> text_view;
    // Tells a screen reader the caret (or the whole text) changed.
    void announce_caret();
    void announce_new_text();
    // While on_key runs: the time of the key in milliseconds, on the clock of the key events'
    // own timestamps. A character an input method commits has no event time of its own: it
    // gets the last key event's time plus what passed since. None when nothing tells.
    std::optional<qint64> key_time() const { return _key_time; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // For a field that only takes the keys while the text is drawn elsewhere (the exercise's):
    // it draws nothing, not even its blinking caret.
    bool draws_nothing = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void _dead_key();

    // The last thing seen was text composed by the input method: a dead key released after its
    // letter (keys rolled over) has already done its work.
    bool _after_composed = false;
    void _saw_event_time(ulong timestamp);
    std::optional<qint64> _key_time;
    std::optional<qint64> _last_event_time;  // of the last key event that had one
    QElapsedTimer _since_last_event;
};

} // namespace clavora
