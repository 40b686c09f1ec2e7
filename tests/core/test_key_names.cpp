/*
 * Checks key_name, which turns a Qt key code and the text a key event carries into a name such as
 * "BackSpace", "KP_Enter", "eacute" or "U263A". Special keys are named by their code whatever text
 * comes with them, while characters are named by their text. The second test feeds those names to
 * a TypingEngine and requires that the special keys type nothing.
 */
#include "core/typing/key_names.h"
#include "core/typing/typing_engine.h"
#include "fake_clock.h"

#include <QTest>

using namespace clavora;

class TestKeyNames : public QObject {
    Q_OBJECT
private slots:
    // A key of 0 leaves the text alone to decide the name.
    void names_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << "BackSpace";
        QTest::newRow("return") << int(Qt::Key_Return) << "\r" << "Return";
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << "\r" << "KP_Enter";
        QTest::newRow("tab") << int(Qt::Key_Tab) << "\t" << "Tab";
        QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << "" << "ISO_Left_Tab";
        QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b" << "Escape";
        QTest::newRow("delete with its character") << int(Qt::Key_Delete) << "\x7f" << "Delete";
        QTest::newRow("left") << int(Qt::Key_Left) << "" << "Left";
        QTest::newRow("page down") << int(Qt::Key_PageDown) << "" << "Next";
        QTest::newRow("F1") << int(Qt::Key_F1) << "" << "F1";
        QTest::newRow("F12") << int(Qt::Key_F12) << "" << "F12";
        QTest::newRow("shift") << int(Qt::Key_Shift) << "" << "Shift_L";
        QTest::newRow("control") << int(Qt::Key_Control) << "" << "Control_L";
        QTest::newRow("alt") << int(Qt::Key_Alt) << "" << "Alt_L";
        QTest::newRow("right super") << int(Qt::Key_Super_R) << "" << "Super_R";
        QTest::newRow("caps lock") << int(Qt::Key_CapsLock) << "" << "Caps_Lock";
        QTest::newRow("altgr") << int(Qt::Key_AltGr) << "" << "ISO_Level3_Shift";
        QTest::newRow("compose") << int(Qt::Key_Multi_key) << "" << "Multi_key";
        QTest::newRow("dead circumflex") << int(Qt::Key_Dead_Circumflex) << "" << "dead_circumflex";
        QTest::newRow("dead diaeresis with a character") << int(Qt::Key_Dead_Diaeresis) << "¨" << "dead_diaeresis";
        QTest::newRow("dead grave") << int(Qt::Key_Dead_Grave) << "`" << "dead_grave";
        QTest::newRow("lower a") << int(Qt::Key_A) << "a" << "a";
        QTest::newRow("upper A") << int(Qt::Key_A) << "A" << "A";
        // The text wins over the key code: Key_2 carrying "é" is named "eacute", not after the
        // digit.
        QTest::newRow("e acute (AZERTY 2 key)") << int(Qt::Key_2) << "é" << "eacute";
        QTest::newRow("c cedilla") << int(Qt::Key_Ccedilla) << "ç" << "ccedilla";
        QTest::newRow("a grave") << int(Qt::Key_Agrave) << "à" << "agrave";
        QTest::newRow("space") << int(Qt::Key_Space) << " " << "space";
        QTest::newRow("comma") << int(Qt::Key_Comma) << "," << "comma";
        // A control character in the text is not a name, so the lowercase name comes from the key
        // code.
        QTest::newRow("control+a") << int(Qt::Key_A) << "\x01" << "a";
        QTest::newRow("euro") << 0 << "€" << "EuroSign";
        QTest::newRow("oe ligature") << 0 << "œ" << "oe";
        // Characters without a name become "U" followed by their code point in uppercase hex: ☺ is
        // U+263A.
        QTest::newRow("beyond the named ones") << 0 << "☺" << "U263A";
        QTest::newRow("nothing at all") << 0 << "" << "";
    }
    void names()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(key_name(key, text), name);
    }

    // The names and the engine's classification must agree: whatever character a platform
    // attaches to these keys, they never type.
    void special_keys_never_type_data()
    {
        QTest::addColumn<int>("key");
        const int keys[] = {Qt::Key_Backspace, Qt::Key_Tab,      Qt::Key_Return,   Qt::Key_Escape,
                            Qt::Key_Left,      Qt::Key_Right,    Qt::Key_Up,       Qt::Key_Down,
                            Qt::Key_Home,      Qt::Key_End,      Qt::Key_Delete,   Qt::Key_F1,
                            Qt::Key_F7,        Qt::Key_F12,      Qt::Key_Control,  Qt::Key_Alt,
                            Qt::Key_Shift,     Qt::Key_Super_L,  Qt::Key_Super_R,  Qt::Key_AltGr,
                            Qt::Key_Dead_Acute, Qt::Key_Dead_Circumflex, Qt::Key_Backtab};
        // Each row is named with key_name and empty text.
        for (const int k : keys)
            QTest::newRow(qPrintable(key_name(k, QString()))) << k;
    }
    void special_keys_never_type()
    {
        QFETCH(int, key);
        // The text is "x" and every event carries "x", so a key that typed its character would
        // match and move the position to 1; requiring "ignored" and position 0 proves it did not.
        test::FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral("x"));
        const KeyOutcome out = e.on_key(QStringLiteral("x"), key_name(key, QStringLiteral("x")));
        QCOMPARE(int(out.action), int(KeyAction::ignored));
        QCOMPARE(e.current_pos(), 0);
    }
};

QTEST_GUILESS_MAIN(TestKeyNames)
#include "test_key_names.moc"
