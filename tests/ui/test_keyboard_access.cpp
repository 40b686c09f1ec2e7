// The program used with the keyboard alone, and what a screen reader finds on the way.
#include "core/store/config.h"
#include "core/store/database.h"
#include "focus_walk.h"
#include "shown_program.h"
#include "ui/cascade/cascade_game.h"
#include "ui/common/flat_button.h"
#include "ui/common/focus_ring.h"
#include "ui/common/typing_input.h"
#include "ui/pages/lesson_selector.h"
#include "ui/pages/settings_page.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/result_panel.h"
#include "ui/practice/virtual_key.h"
#include "ui/practice/virtual_keyboard.h"
#include "ui/window/clavora_app.h"
#include "ui/window/sidebar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

struct Program : ShownProgram {
    // CLAVORA_PICTURES=<folder> keeps pictures of the road on a small screen to look at.
    Program() : ShownProgram(qEnvironmentVariableIsSet("CLAVORA_PICTURES") ? QSize(1024, 600) : QSize(1366, 768)) {}

    QWidget* focus() const { return QApplication::focusWidget(); }

    void picture(const char* name) const
    {
        const QString folder = qEnvironmentVariable("CLAVORA_PICTURES");
        if (!folder.isEmpty())
            app->grab().save(folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    QWidget* page() const { return app->pages.value(*app->current_page); }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget* target = focus() ? focus() : app.get();
        QTest::keyClick(target, k, mods);
        QCoreApplication::processEvents();
    }

    // Presses Tab (leaving a typing field with Ctrl+Tab) until `wanted` holds for the focused
    // widget; every widget met on the way is checked as a keyboard and screen-reader user meets
    // it. False when a whole round of the page never meets it.
    template <typename Pred>
    bool tab_to(Pred wanted, QStringList* faults)
    {
        for (int i = 0; i < 120; ++i) {
            QWidget* w = focus();
            if (w && wanted(w))
                return true;
            const bool typing = qobject_cast<TypingInput*>(w) != nullptr;
            key(Qt::Key_Tab, typing ? Qt::ControlModifier : Qt::NoModifier);
            check_focused(faults);
        }
        return false;
    }

    // The focused control has a name and a role, and the ring around it stands out.
    void check_focused(QStringList* faults) const
    {
        QWidget* w = focus();
        if (w && w->window() == app.get())
            check_focused_control(faults);
    }
};

} // namespace

class TestKeyboardAccess : public QObject {
    Q_OBJECT

private slots:
    void contrast_follows_the_guidelines_formula()
    {
        QCOMPARE(qRound(contrast_ratio(Qt::white, Qt::black) * 100), 2100);
        QCOMPARE(contrast_ratio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0);
        // #767676 on white is the well-known 4.54:1.
        QCOMPARE(qRound(contrast_ratio(QColor(0x76, 0x76, 0x76), Qt::white) * 100), 454);
        // The preferred colour where it stands out, else white or black.
        const QColor green(0x22, 0xc5, 0x5e);
        const QColor navy(0x16, 0x21, 0x3e);
        QCOMPARE(ring_color_against(green, navy), green);
        QVERIFY(contrast_ratio(ring_color_against(QColor(0x53, 0xd8, 0xfb), green), green) >= 3.0);
    }

    // Ctrl+1…6 reach the sidebar's pages from anywhere, the practice text included, and the
    // sidebar says so.
    void every_page_has_its_key()
    {
        Program p;
        const QStringList order{"home", "lessons", "free", "stats", "settings", "profiles"};
        for (int i = order.size() - 1; i >= 0; --i) {
            p.key(Qt::Key(Qt::Key_1 + i), Qt::ControlModifier);
            QCOMPARE(*p.app->current_page, order[i]);
            QVERIFY2(p.app->nav_buttons.value(order[i])->toolTip().contains(QStringLiteral("Ctrl+%1").arg(i + 1)),
                     qPrintable(p.app->nav_buttons.value(order[i])->toolTip()));
        }
        p.key(Qt::Key_3, Qt::ControlModifier);
        auto* free_page = qobject_cast<PracticeFrame*>(p.page());
        QVERIFY(free_page);
        free_page->input_entry->setFocus();
        QTRY_VERIFY(free_page->input_entry->hasFocus());
        p.key(Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(*p.app->current_page, QStringLiteral("stats"));
        QCOMPARE(free_page->engine().current_pos(), 0);
    }

    // F11 turns full-screen practice on and off, Escape leaves it; F6 goes from the practice
    // text to the other controls and back.
    void full_screen_and_f6_by_keyboard()
    {
        Program p;
        p.key(Qt::Key_3, Qt::ControlModifier);
        auto* practice = qobject_cast<PracticeFrame*>(p.page());
        practice->set_text(QStringLiteral("abc"));
        QTRY_VERIFY(practice->input_entry->hasFocus());
        p.key(Qt::Key_F11);
        QVERIFY(p.app->fullscreen());
        QVERIFY(!p.app->sidebar->isVisible());
        p.key(Qt::Key_Escape);
        QVERIFY(!p.app->fullscreen());
        QVERIFY(p.app->sidebar->isVisible());
        p.key(Qt::Key_F11);
        p.key(Qt::Key_F11);
        QVERIFY(!p.app->fullscreen());
        // Escape out of full screen does nothing and types nothing.
        p.key(Qt::Key_Escape);
        QVERIFY(!p.app->fullscreen());
        QCOMPARE(practice->engine().current_pos(), 0);

        p.key(Qt::Key_F6);
        QVERIFY(p.focus() != practice->input_entry);
        QVERIFY(practice->isAncestorOf(p.focus()));
        p.key(Qt::Key_F6);
        QCOMPARE(p.focus(), practice->input_entry);

        // No full screen where nothing is typed.
        p.key(Qt::Key_4, Qt::ControlModifier);
        p.key(Qt::Key_F11);
        QVERIFY(!p.app->fullscreen());
    }

    // Lesson list → lesson → result → retry → statistics → a setting → profiles → the game,
    // with key presses only; every control met has a name, a role and a visible focus.
    void the_whole_road_with_keys_only()
    {
        Program p;
        QStringList faults;

        p.key(Qt::Key_2, Qt::ControlModifier);
        auto* lessons = qobject_cast<LessonSelector*>(p.page());
        QVERIFY(lessons);
        QVERIFY(p.tab_to([&](QWidget* w) { return w == lessons->listbox; }, &faults));
        p.picture("focus-lesson-list");
        p.key(Qt::Key_Home);
        p.key(Qt::Key_Down);
        QCOMPARE(lessons->listbox->currentRow(), 1);
        p.key(Qt::Key_Return);
        PracticeFrame* practice = lessons->practice;
        QCOMPARE(practice->lesson->filename, lessons->lessons[1].filename);
        QTRY_COMPARE(p.focus(), practice->input_entry);

        // The practice text reads as the text, the caret on the next character to type.
        QAccessibleInterface* text_iface = QAccessible::queryAccessibleInterface(practice->input_entry);
        QAccessibleTextInterface* text = text_iface ? text_iface->textInterface() : nullptr;
        QVERIFY(text);
        QCOMPARE(text->text(0, text->characterCount()), practice->engine().text_qstring());
        QCOMPARE(text->cursorPosition(), 0);

        // The bridge only passes events on while a screen reader listens, which no test platform
        // has; the panel says what it announced.
        QSignalSpy announced(practice->result_frame, &ResultPanel::announced);
        const std::u32string lesson_text = practice->engine().text();
        // One wrong key first, then the text: the wrong one is marked as such.
        QTest::keyClicks(p.focus(), lesson_text[0] == U'#' ? QStringLiteral("%") : QStringLiteral("#"));
        QCOMPARE(text->cursorPosition(), 1);
        int start = -1;
        int end = -1;
        QVERIFY(text->attributes(0, &start, &end).contains(QStringLiteral("invalid")));
        QTest::keyClick(p.focus(), Qt::Key_Backspace);
        QCOMPARE(text->cursorPosition(), 0);
        for (const char32_t c : lesson_text) {
            p.clock.advance(0.2);
            QTest::keyClicks(p.focus(), QString::fromUcs4(&c, 1));
        }
        QVERIFY(practice->engine().finished());
        QCOMPARE(text->cursorPosition(), text->characterCount());
        QVERIFY(!text->attributes(0, &start, &end).contains(QStringLiteral("invalid")));

        // The result is announced once, with its figures.
        ResultPanel* result = practice->result_frame;
        QVERIFY(result->isVisible());
        QCOMPARE(announced.size(), 1);
        QAccessibleInterface* result_iface = QAccessible::queryAccessibleInterface(result);
        QCOMPARE(result_iface->role(), QAccessible::AlertMessage);
        const QString said = result_iface->text(QAccessible::Name);
        QCOMPARE(said, announced.first().first().toString());
        for (const QString& part : {QStringLiteral("Terminé ! "), QStringLiteral("CPM : "), QStringLiteral("Précision : "), QStringLiteral("Erreurs : 1,")})
            QVERIFY2(said.contains(part), qPrintable(said));

        // Retry from the result's own button.
        p.key(Qt::Key_F6);
        QVERIFY(p.tab_to([&](QWidget* w) { return w == result->buttons.value(0); }, &faults));
        p.picture("focus-result-retry");
        p.key(Qt::Key_Space);
        QVERIFY(!practice->engine().finished());
        QCOMPARE(practice->engine().current_pos(), 0);

        // Statistics: its controls are reached too.
        p.key(Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(*p.app->current_page, QStringLiteral("stats"));
        QVERIFY(p.tab_to([&](QWidget* w) { return p.page()->isAncestorOf(w); }, &faults));

        // A setting: the arrows only move through the languages; Enter changes the interface.
        p.key(Qt::Key_5, Qt::ControlModifier);
        auto* settings = qobject_cast<SettingsPage*>(p.page());
        QVERIFY(settings);
        QVERIFY(p.tab_to([&](QWidget* w) { return w == settings->language_var; }, &faults));
        p.picture("focus-language");
        const QString before = p.app->config_mgr->get(keys::language);
        const int shown = settings->language_var->currentIndex();
        p.key(shown + 1 < settings->language_var->count() ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(p.app->config_mgr->get(keys::language), before);
        QCOMPARE(p.app->current_page, std::optional<QString>(QStringLiteral("settings")));
        p.key(Qt::Key_Return);
        QTRY_VERIFY(p.app->config_mgr->get(keys::language) != before);
        QCOMPARE(*p.app->current_page, QStringLiteral("settings"));
        QTRY_COMPARE(p.focus() ? p.focus()->objectName() : QString(), QStringLiteral("language_choice"));

        // Profiles: the list is reached and Enter chooses.
        p.key(Qt::Key_6, Qt::ControlModifier);
        QVERIFY(p.tab_to([&](QWidget* w) { return qobject_cast<QListWidget*>(w) && p.page()->isAncestorOf(w); },
                         &faults));

        // The game, from the free practice page's button: a level, start, stop.
        p.key(Qt::Key_3, Qt::ControlModifier);
        auto* free_page = qobject_cast<PracticeFrame*>(p.page());
        QVERIFY(p.tab_to([&](QWidget* w) { return w == free_page->cascade_btn; }, &faults));
        p.key(Qt::Key_Return);
        QCOMPARE(*p.app->current_page, QStringLiteral("cascade"));
        auto* game = qobject_cast<CascadeGame*>(p.page());
        QVERIFY(game);
        QVERIFY(p.tab_to([&](QWidget* w) { return qobject_cast<QAbstractButton*>(w) && game->isAncestorOf(w); },
                         &faults));
        // Space chooses the level reached, the arrows the next one.
        p.key(Qt::Key_Space);
        const int level = game->level_buttons->id(qobject_cast<QAbstractButton*>(p.focus()));
        QCOMPARE(game->level_var, level);
        p.key(Qt::Key_Right);
        QVERIFY(game->level_var != level);
        QCOMPARE(game->level_var, game->level_buttons->id(qobject_cast<QAbstractButton*>(p.focus())));
        QVERIFY(p.tab_to([&](QWidget* w) { return w == game->launch_btn; }, &faults));
        p.picture("focus-game-start");
        p.key(Qt::Key_Space);
        QVERIFY(game->model().running());
        QTRY_COMPARE(p.focus(), static_cast<QWidget*>(game->entry));
        QVERIFY(p.tab_to([&](QWidget* w) { return w == game->stop_btn; }, &faults));
        p.key(Qt::Key_Space);
        QVERIFY(!game->model().running());

        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The on-screen keys have names a screen reader can say, the next one is selected.
    void on_screen_keys_are_named_and_the_next_one_selected()
    {
        Program p;
        p.key(Qt::Key_3, Qt::ControlModifier);
        auto* practice = qobject_cast<PracticeFrame*>(p.page());
        practice->set_text(QStringLiteral("fa"));
        QCoreApplication::processEvents();
        QStringList names;
        for (VirtualKey* key : practice->vkb->all_keys()) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(key);
            QVERIFY(iface);
            if (key->layout_key().label.trimmed().isEmpty()) {
                // A blank key does nothing: it is left out of what is read.
                QVERIFY(iface->state().invisible);
                continue;
            }
            QCOMPARE(iface->role(), QAccessible::Button);
            const QString name = iface->text(QAccessible::Name);
            QVERIFY2(!name.trimmed().isEmpty(), qPrintable(key->layout_key().label));
            names << name;
        }
        for (const char* expected : {"f", "Maj gauche", "Ctrl droite", "Espace", "Retour arrière", "Entrée"})
            QVERIFY2(names.contains(QString::fromUtf8(expected)), qPrintable(names.join(QLatin1Char('|'))));
        VirtualKey* f = practice->vkb->key_for(QStringLiteral("f"));
        VirtualKey* a = practice->vkb->key_for(QStringLiteral("a"));
        QVERIFY(QAccessible::queryAccessibleInterface(f)->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(a)->state().selected);
        QTest::keyClicks(practice->input_entry, QStringLiteral("f"));
        practice->vkb->highlight_next(QStringLiteral("a"));
        QVERIFY(!QAccessible::queryAccessibleInterface(f)->state().selected);
        QVERIFY(QAccessible::queryAccessibleInterface(a)->state().selected);
    }
};

QTEST_MAIN(TestKeyboardAccess)
#include "test_keyboard_access.moc"
