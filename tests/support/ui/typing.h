#pragma once

#include <QString>
#include <Qt>

class QWidget;

namespace clavora::test {

// Sends one key press and release per character, as a keyboard would: the key code of the
// upper-case character and the character itself as text. Works for é, ç, à (QTest::keyClicks
// only takes ASCII).
void type_text(QWidget* target, const QString& text);

// A key without text (Backspace, Caps Lock, Return, arrows...).
void press_key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);

// What an input method delivers after a dead key or compose sequence: a commit string.
void commit_text(QWidget* target, const QString& text);

} // namespace clavora::test
