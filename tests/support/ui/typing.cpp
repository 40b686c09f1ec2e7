/*
 * Offers three ways to feed a widget input: per-character key clicks, bare keys with modifiers,
 * and input-method commits. Each goes straight to `target`, whether it has focus or not.
 */
#include "typing.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace clavora::test {

void type_text(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        const QString s(c);
        // The key code is that of the upper-case character, so 'é' is sent as the key of 'É' with
        // the text "é".
        const auto key = static_cast<Qt::Key>(s.toUpper().at(0).unicode());
        QTest::sendKeyEvent(QTest::Click, target, key, s, Qt::NoModifier);
    }
}

void press_key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods)
{
    QTest::sendKeyEvent(QTest::Click, target, key, QString(), mods);
}

void commit_text(QWidget* target, const QString& text)
{
    // A commit string with no preedit, sent synchronously, inserts text without any key event.
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QApplication::sendEvent(target, &ev);
}

} // namespace clavora::test
