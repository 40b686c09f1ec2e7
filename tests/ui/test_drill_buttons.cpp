// The targeted drill as a learner reaches it: the buttons on the lessons page and the home page,
// the drill typed to its end in the lessons page's practice widget, its session stored apart
// from the lessons' progress, and its targets in the settings.
#include "core/drill/drill.h"
#include "core/keystats/key_store.h"
#include "core/store/config.h"
#include "core/store/database.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "temp_home.h"
#include "typing.h"
#include "ui/common/flat_button.h"
#include "ui/pages/home_page.h"
#include "ui/pages/lesson_selector.h"
#include "ui/pages/settings_page.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/virtual_keyboard.h"
#include "ui/window/clavora_app.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedLayout>
#include <QTest>

using namespace clavora;
using namespace clavora::test;

namespace {

// Assumes the main area's layout is a QStackedLayout, since static_cast does not check the type.
QWidget* shown_page(const ClavoraApp& app)
{
    return static_cast<QStackedLayout*>(app.main_area->layout())->currentWidget();
}

// Clicks at the widget's own centre, in its local coordinates.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Tab from `start` until `target` has the focus; false when a whole round never reaches it.
bool tab_reaches(QWidget* start, QWidget* target)
{
    // The focus is set with TabFocusReason, as if reached by Tab. The walk then presses Tab at
    // most 60 times, sending the key to start whenever nothing holds the focus.
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 60; ++i) {
        if (QApplication::focusWidget() == target)
            return true;
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : start;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

// Reads the name as assistive tools get it, through the accessibility interface, so a name derived
// from a button's text counts too. It returns an empty string when no interface exists.
QString accessible_name(QWidget* w)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

} // namespace

class TestDrillButtons : public QObject {
    Q_OBJECT
private slots:
    // LANGUAGE is set before any test builds the window, which is why the expected texts below are
    // French.
    void initTestCase() { qputenv("LANGUAGE", "fr"); }

    // Opens the drill from the lessons page, types it all, then checks that it left one session,
    // key figures and no lesson progress.
    void the_lessons_page_button_starts_a_drill_that_is_stored_apart_from_the_lessons()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        ClavoraApp app(&prompts, &clock);
        app.resize(1400, 850);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        click(app.nav_buttons.value(QStringLiteral("lessons")));
        auto* lessons = dynamic_cast<LessonSelector*>(app.pages.value(QStringLiteral("lessons")));
        QVERIFY(lessons);
        QVERIFY(lessons->drill_btn);
        QCOMPARE(accessible_name(lessons->drill_btn), QStringLiteral("Exercice ciblé"));
        // The drill button must follow the lesson list somewhere in the Tab order.
        QVERIFY(tab_reaches(lessons->listbox, lessons->drill_btn));

        click(lessons->drill_btn);
        PracticeFrame* practice = lessons->practice;
        QVERIFY(practice->lesson);
        QCOMPARE(practice->lesson->filename, DRILL_FILE);
        QCOMPARE(practice->lesson_title_lbl->text(), QStringLiteral("Exercice ciblé"));
        // A new profile: the beginner's drill, its targets on show.
        QCOMPARE(lessons->info_name->text(), QStringLiteral("Exercice ciblé"));
        QVERIFY(lessons->info_desc->text().contains(QStringLiteral("100 CPM")));
        QVERIFY(lessons->info_desc->text().contains(QStringLiteral("95 %")));
        // The focus moves to the typing field, possibly after a delay, so QTRY_COMPARE waits for
        // it.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(practice->input_entry));
        const std::u32string text = practice->engine().text();
        QVERIFY(text.size() >= std::size_t(100));

        // "Recommencer" repeats the same drill.
        click(practice->restart_btn);
        QCOMPARE(practice->engine().text(), text);

        // Types one character at a time and advances the fake clock 0.25 between characters, so
        // the session gets a measurable duration.
        for (const char32_t c : text) {
            type_text(practice->input_entry, QString::fromUcs4(&c, 1));
            clock.advance(0.25);
        }
        QVERIFY(practice->engine().finished());

        // Exactly one session is stored, under the drill's name rather than a lesson's.
        const QList<RecentSession> sessions = app.db->get_recent_sessions(10);
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].lesson_name, QStringLiteral("Exercice ciblé"));
        const QMap<QString, LessonProgress> progress = app.db->get_all_lesson_progress();
        // Every stored progress entry must belong to the drill file. The check also passes when
        // the map is empty.
        for (const QString& file : progress.keys())
            QCOMPARE(file, DRILL_FILE);
        // Its key figures are recorded like any exercise's.
        qint64 typed = 0;
        // The counts of every key for this user and keyboard layout add up to the number of
        // characters typed.
        for (const KeyStore::Figures& f : app.keystats->keys(app.db->current_user_id(), practice->vkb->layout_name))
            typed += f.count;
        QCOMPARE(typed, qint64(text.size()));

        // The list keeps its ten lessons, none played.
        app.show_page(QStringLiteral("home"));
        click(app.nav_buttons.value(QStringLiteral("lessons")));
        // Each row starting with "  ○  " marks a lesson as not yet played.
        QCOMPARE(lessons->listbox->count(), 10);
        for (int row = 0; row < lessons->listbox->count(); ++row)
            QVERIFY(lessons->listbox->item(row)->text().startsWith(QStringLiteral("  ○  ")));

        // A new click builds a new drill.
        click(lessons->drill_btn);
        QVERIFY(practice->engine().text() != text);

        // Launching the selected lesson again describes that lesson, not the drill.
        if (lessons->list_folded())
            click(lessons->unfold_btn);
        click(lessons->launch_btn);
        QCOMPARE(practice->lesson->filename, QStringLiteral("01_rangee_base_index.txt"));
        QCOMPARE(lessons->info_name->text(), QStringLiteral("Rangée de base : index"));
        // The statistics line for lesson 1 shows its 125 characters and no play, so the drill
        // added nothing to it.
        QCOMPARE(lessons->info_stats->text(), QStringLiteral("125 caractères • Jamais joué"));
        // No prompt was shown at any point in the whole test.
        QVERIFY(prompts.shown.isEmpty());
    }

    void the_home_page_button_opens_the_lessons_page_on_a_drill()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        ClavoraApp app(&prompts, &clock);
        app.resize(1024, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        HomePage* home_page = app.home_page;
        QCOMPARE(accessible_name(home_page->drill_button), QStringLiteral("Exercice ciblé"));
        // Tab starts from the top-level window and must reach the drill button on the home page.
        QVERIFY(tab_reaches(home_page->lessons_button->window(), home_page->drill_button));
        // Enter on the focused button works as a click.
        QTest::keyClick(home_page->drill_button, Qt::Key_Return);
        auto* lessons = dynamic_cast<LessonSelector*>(app.pages.value(QStringLiteral("lessons")));
        QVERIFY(lessons);
        // The Return key switched the main area to the lessons page, with a drill already loaded.
        QCOMPARE(shown_page(app), static_cast<QWidget*>(lessons));
        QVERIFY(lessons->practice->lesson);
        QCOMPARE(lessons->practice->lesson->filename, DRILL_FILE);
        QVERIFY(lessons->practice->engine().length() > 0);

        click(app.nav_buttons.value(QStringLiteral("home")));
        // A second start from the home page again lands on the lessons page with a drill.
        click(home_page->drill_button);
        QCOMPARE(shown_page(app), static_cast<QWidget*>(lessons));
        QCOMPARE(lessons->practice->lesson->filename, DRILL_FILE);
    }

    // The targets are two settings of config.json; the drill's line shows the new ones.
    void the_targets_set_in_the_settings_reach_config_json_and_the_drill()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        ClavoraApp app(&prompts, &clock);
        app.resize(1400, 850);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* settings = dynamic_cast<SettingsPage*>(app.pages.value(QStringLiteral("settings")));
        QVERIFY(settings);
        // The defaults of 100 CPM and 95 % match the figures the first test expects on a new
        // profile's drill.
        QCOMPARE(settings->drill_cpm_var->value(), 100);
        QCOMPARE(settings->drill_accuracy_var->value(), 95);
        QVERIFY(!accessible_name(settings->drill_cpm_var).isEmpty());
        QVERIFY(settings->drill_cpm_var->focusPolicy() & Qt::TabFocus);
        settings->drill_cpm_var->setValue(140);
        settings->drill_accuracy_var->setValue(90);
        // The file is read right after setValue, with no wait, so each change must already be
        // saved by then.
        const QByteArray json = read_file(home.app_dir() + QStringLiteral("/config.json"));
        // The expected text has one space after the colon, the form the saved JSON uses.
        QVERIFY2(json.contains("\"drill_target_cpm\": 140"), json.constData());
        QVERIFY(json.contains("\"drill_target_accuracy\": 90"));

        auto* lessons = dynamic_cast<LessonSelector*>(app.pages.value(QStringLiteral("lessons")));
        app.show_page(QStringLiteral("lessons"));
        // Clicking the drill button after the change builds a drill whose description shows the
        // new targets.
        click(lessons->drill_btn);
        QVERIFY(lessons->info_desc->text().contains(QStringLiteral("140 CPM")));
        QVERIFY(lessons->info_desc->text().contains(QStringLiteral("90 %")));
    }
};

QTEST_MAIN(TestDrillButtons)
#include "test_drill_buttons.moc"
