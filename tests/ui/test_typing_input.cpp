// The field that takes the learner's keys, in an exercise and in the game, under a real
// input-method path: a compose input context of our own, loaded by Qt as the platform's input
// context, holds a dead key back (shown as pre-edit text) until the letter comes and then
// commits the composed character, as the compose and IBus input contexts do. Resetting it drops
// the dead key, as theirs do.

#define QT_STATICPLUGIN

#include "practice_fixture.h"
#include "ui/cascade/cascade_game.h"

#include <QGuiApplication>
#include <QtGui/qpa/qplatforminputcontext.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtGui/qpa/qplatforminputcontextplugin_p.h>
#include <QtPlugin>

#include <functional>

using namespace clavora;
using namespace clavora::test;

class FakeComposeContext : public QPlatformInputContext {
public:
    bool isValid() const override { return true; }
    void reset() override
    {
        ++resets;
        if (pending) {
            ++dropped;
            pending.reset();
        }
    }

    // The dead key: nothing reaches the field as a key; it shows as pre-edit text.
    void dead_circumflex()
    {
        pending = QChar(0x0302);
        QInputMethodEvent preedit(QStringLiteral("^"), {});
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &preedit);
    }
    // The letter after it: composed with the dead key still pending, if any, and committed.
    void letter(const QString& letter)
    {
        QString text = letter;
        if (pending)
            text = (letter + *pending).normalized(QString::NormalizationForm_C);
        pending.reset();
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &commit);
    }

    std::optional<QChar> pending;
    int resets = 0;
    int dropped = 0;  // resets that threw a pending dead key away
};

class FakeComposePlugin : public QPlatformInputContextPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformInputContextFactoryInterface_iid FILE "fake_compose.json")
public:
    QPlatformInputContext* create(const QString&, const QStringList&) override { return new FakeComposeContext; }
};

Q_IMPORT_PLUGIN(FakeComposePlugin)

namespace {

FakeComposeContext* compose()
{
    return static_cast<FakeComposeContext*>(QGuiApplicationPrivate::platformIntegration()->inputContext());
}

void press(QWidget* w, Qt::Key key)
{
    QTest::sendKeyEvent(QTest::Press, w, key, QString(), Qt::NoModifier);
}
void release(QWidget* w, Qt::Key key)
{
    QTest::sendKeyEvent(QTest::Release, w, key, QString(), Qt::NoModifier);
}

// Sends what the keyboard sends for a dead circumflex, with the keys around it in `order`:
// "altgr-first" (AltGr held before the dead key), "altgr-late" (an asynchronous input method
// hands the AltGr press on after it has taken the dead key) or "shift" (Shift for a capital
// goes down between the dead key and the letter). The letter follows, once `before_letter` has
// looked at the state in between.
void dead_circumflex_then(QWidget* target, const QString& order, const QString& letter,
                          const std::function<void()>& before_letter = {})
{
    FakeComposeContext* ic = compose();
    if (order == QLatin1String("altgr-first")) {
        press(target, Qt::Key_AltGr);
        ic->dead_circumflex();
        release(target, Qt::Key_AltGr);
    } else if (order == QLatin1String("altgr-late")) {
        ic->dead_circumflex();
        press(target, Qt::Key_AltGr);
        release(target, Qt::Key_AltGr);
    } else {
        ic->dead_circumflex();
        press(target, Qt::Key_Shift);
    }
    QVERIFY(ic->pending.has_value());
    if (before_letter)
        before_letter();
    ic->letter(letter);
    if (order == QLatin1String("shift"))
        release(target, Qt::Key_Shift);
}

// The game page on a fresh home folder, in its own window.
struct Game {
    TempHome home;
    TestApp app;
    std::unique_ptr<Config> config;
    std::unique_ptr<LessonManager> lessons;
    std::unique_ptr<CascadeGame> page;

    Game()
    {
        config = std::make_unique<Config>();
        app.config_mgr = config.get();
        lessons = std::make_unique<LessonManager>(config->lessons_dir);
        app.lesson_mgr = lessons.get();
        page = std::make_unique<CascadeGame>(nullptr, &app);
        page->resize(1000, 700);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }
};

} // namespace

class TestTypingInput : public QObject {
    Q_OBJECT
public:
    // Before the application exists: the platform loads its input context then.
    static void initMain() { qputenv("QT_IM_MODULE", "clavora-fake-compose"); }

private slots:
    void initTestCase()
    {
        QVERIFY2(dynamic_cast<FakeComposeContext*>(QGuiApplicationPrivate::platformIntegration()->inputContext()),
                 "the test input context was not loaded");
    }

    void a_dead_key_survives_the_keys_around_it_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("expected");
        // Level-three dead keys: AltGr goes down before the dead key...
        QTest::newRow("altgr, dead key, letter") << "altgr-first" << "u" << "û";
        // ...but an asynchronous input method hands the AltGr press on after it has taken the dead key.
        QTest::newRow("dead key, late altgr, letter") << "altgr-late" << "e" << "ê";
        // A capital: Shift goes down between the dead key and the letter.
        QTest::newRow("dead key, shift, capital") << "shift" << "U" << "Û";
    }
    void a_dead_key_survives_the_keys_around_it()
    {
        QFETCH(QString, order);
        QFETCH(QString, letter);
        QFETCH(QString, expected);
        Practice p;
        p.frame->load_lesson(make_lesson(expected + QStringLiteral("ê")));
        p.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.frame.get()));
        QTRY_COMPARE(QGuiApplication::focusObject(), p.input());
        FakeComposeContext* ic = compose();
        ic->resets = ic->dropped = 0;

        dead_circumflex_then(p.input(), order, letter, [&] {
            QCOMPARE(p.engine().current_pos(), 0);  // neither the dead key nor a modifier types
        });

        QCOMPARE(ic->dropped, 0);
        QCOMPARE(ic->resets, 0);
        QCOMPARE(p.engine().current_pos(), 1);
        QCOMPARE(QString::fromUcs4(&p.engine().typed_chars()[0].typed, 1), expected);
        QVERIFY(p.engine().typed_chars()[0].correct);
        QCOMPARE(p.input()->text(), QString());
    }

    void the_game_catches_a_word_typed_with_a_dead_key_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("altgr, dead key, letter") << "altgr-first";
        QTest::newRow("dead key, late altgr, letter") << "altgr-late";
        QTest::newRow("dead key, shift, letter") << "shift";
    }
    void the_game_catches_a_word_typed_with_a_dead_key()
    {
        QFETCH(QString, order);
        Game g;
        g.page->set_lesson(make_lesson(QString::fromUtf8("bête bête")));
        g.page->launch_btn->click();
        QTRY_COMPARE(QGuiApplication::focusObject(), g.page->entry);
        QCOMPARE(g.page->model().words().size(), std::size_t(1));
        FakeComposeContext* ic = compose();
        ic->resets = ic->dropped = 0;

        type_text(g.page->entry, QStringLiteral("b"));
        dead_circumflex_then(g.page->entry, order, QStringLiteral("e"), [&] {
            QCOMPARE(g.page->model().total_chars(), 1);  // neither the dead key nor a modifier counts
        });
        QCOMPARE(g.page->model().words().front().typed, QString::fromUtf8("bê"));
        type_text(g.page->entry, QStringLiteral("te"));

        QCOMPARE(ic->dropped, 0);
        QCOMPARE(g.page->model().words_caught(), 1);
        QCOMPARE(g.page->lbl_caught->text(), QStringLiteral("1"));
        QCOMPARE(g.page->model().correct_chars(), 4);
        QCOMPARE(g.page->model().total_chars(), 4);
        QCOMPARE(g.page->entry->text(), QString());
    }

    void plain_keys_between_compositions_reset_nothing()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("ûa ê")));
        p.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.frame.get()));
        QTRY_COMPARE(QGuiApplication::focusObject(), p.input());
        FakeComposeContext* ic = compose();
        ic->resets = 0;
        ic->dead_circumflex();
        ic->letter(QStringLiteral("u"));
        p.type(QStringLiteral("a"));
        press_key(p.input(), Qt::Key_Backspace);
        p.type(QStringLiteral("a "));
        ic->dead_circumflex();
        ic->letter(QStringLiteral("e"));
        QCOMPARE(ic->resets, 0);
        QVERIFY(p.engine().finished());
        QCOMPARE(p.engine().remaining_errors(), 0);
    }

    void text_that_gets_into_the_field_is_thrown_out()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("abc")));
        p.input()->insert(QStringLiteral("abc"));  // as a middle-click paste would
        QCOMPARE(p.input()->text(), QString());
        QCOMPARE(p.engine().current_pos(), 0);
    }
};

QTEST_MAIN(TestTypingInput)
#include "test_typing_input.moc"
