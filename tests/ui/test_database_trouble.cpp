// The program against a progress database it cannot use for a while: held by another program,
// or moved away while Clavora runs. Every way the learner reaches the database must end in a
// message, never in a crash, and leave the window usable and the learner's work in place.
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "temp_home.h"
#include "typing.h"
#include "ui/common/flat_button.h"
#include "ui/pages/home_page.h"
#include "ui/pages/lesson_selector.h"
#include "ui/pages/profile_dialog.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/result_panel.h"
#include "ui/window/clavora_app.h"
#include "ui/window/sidebar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStackedLayout>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace clavora;
using namespace clavora::test;

namespace {

enum class Trouble { Held, Moved };

enum class Entry {
    StartUp,
    StartUpProfilePrompt,
    HomeRefresh,
    LessonsRefresh,
    LessonSelection,
    LessonLaunch,
    SavingAResult,
    Chooser,
    ProfileSwitchOnHome,
    ProfileSwitchOnLessons,
    Rebuild,
};

const QString LESSON_FILE = QStringLiteral("01_rangee_base_index.txt");

QWidget* shown_page(const ClavoraApp& app)
{
    return static_cast<QStackedLayout*>(app.main_area->layout())->currentWidget();
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

void double_click(QListWidget* list, int row)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    // The view reports a double click only on a row that a press before it had chosen.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void click_row(QListWidget* list, int row)
{
    const QRect r = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// A home folder with a progress database that has one profile "Léa" besides "Défaut" and one
// session of lesson 1, and the program started on it.
struct Program {
    TempHome home;
    FakePrompts prompts;
    FakeClock clock;
    std::unique_ptr<ClavoraApp> app;
    std::optional<sqlite::Connection> holder;
    int lea = 0;

    QString data_dir() const { return home.app_dir() + QStringLiteral("/data"); }
    QString moved_dir() const { return home.app_dir() + QStringLiteral("/data-moved"); }
    QString db_file() const { return data_dir() + QStringLiteral("/progress.db"); }

    void prepare()
    {
        QDir().mkpath(data_dir());
        Database db(data_dir(), clock);
        lea = db.create_user(QStringLiteral("Léa"));
        db.save_session(QStringLiteral("Rangée de base : index"), LESSON_FILE, 180, 36, 95.0, 1, 42.0, 130,
                        QStringLiteral("AZERTY"));
    }

    ClavoraApp& start()
    {
        app = std::make_unique<ClavoraApp>(&prompts, &clock);
        app->resize(1400, 850);
        app->show();
        return *app;
    }

    void make_trouble(Trouble trouble)
    {
        if (trouble == Trouble::Held) {
            holder.emplace(db_file(), sqlite::Connection::Mode::ReadWrite);
            holder->exec("BEGIN EXCLUSIVE");
        } else {
            QVERIFY(QDir().rename(data_dir(), moved_dir()));
        }
    }

    void end_trouble()
    {
        if (holder) {
            holder->exec("ROLLBACK");
            holder.reset();
        } else if (QFileInfo::exists(moved_dir())) {
            QVERIFY(QDir().rename(moved_dir(), data_dir()));
        }
    }

    int session_rows() const
    {
        sqlite::Connection db(db_file(), sqlite::Connection::Mode::ReadWrite);
        auto query = db.prepare("SELECT COUNT(*) AS n FROM sessions");
        query.step();
        return static_cast<int>(query.integer("n"));
    }

    LessonSelector* lessons() const
    {
        return dynamic_cast<LessonSelector*>(app->pages.value(QStringLiteral("lessons")));
    }
};

// What was said to the learner: every prompt but the profile chooser.
QList<FakePrompts::Shown> told(const FakePrompts& prompts)
{
    QList<FakePrompts::Shown> out;
    for (const FakePrompts::Shown& shown : prompts.shown)
        if (shown.kind != QLatin1String("profile"))
            out << shown;
    return out;
}

} // namespace

class TestDatabaseTrouble : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(qputenv("LANGUAGE", "fr"));
    }

    void every_entry_point_tells_the_learner_and_goes_on_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<Trouble>("trouble");
        const std::pair<const char*, Entry> entries[] = {
            {"start-up", Entry::StartUp},
            {"start-up profile prompt", Entry::StartUpProfilePrompt},
            {"home refresh", Entry::HomeRefresh},
            {"lessons refresh", Entry::LessonsRefresh},
            {"lesson selection", Entry::LessonSelection},
            {"lesson launch", Entry::LessonLaunch},
            {"saving a result", Entry::SavingAResult},
            {"profile chooser", Entry::Chooser},
            {"profile switch on home", Entry::ProfileSwitchOnHome},
            {"profile switch on lessons", Entry::ProfileSwitchOnLessons},
            {"rebuild after a language change", Entry::Rebuild},
        };
        for (const auto& [name, entry] : entries) {
            QTest::newRow(qPrintable(QStringLiteral("%1, held").arg(QLatin1String(name)))) << entry << Trouble::Held;
            QTest::newRow(qPrintable(QStringLiteral("%1, moved away").arg(QLatin1String(name))))
                << entry << Trouble::Moved;
        }
    }
    void every_entry_point_tells_the_learner_and_goes_on()
    {
        QFETCH(Entry, entry);
        QFETCH(Trouble, trouble);
        Program p;
        p.prepare();
        const QString says = trouble == Trouble::Held ? QStringLiteral("est verrouillée")
                                                      : QStringLiteral("ne peut être ni ouverte ni créée");

        if (entry == Entry::StartUp) {
            p.make_trouble(trouble);
            // While the question is open the other program lets go.
            p.prompts.while_retry_asked = [&] { p.end_trouble(); };
            p.prompts.retry_answers.enqueue(true);
            Startup startup;
            try {
                startup = start_clavora(p.prompts, p.clock);
            } catch (const std::exception& e) {
                QFAIL(e.what());
            }
            QVERIFY(startup.app);
            QCOMPARE(startup.exit_code, 0);
            if (trouble == Trouble::Held) {
                QCOMPARE(p.prompts.kinds(), QStringList{"retry"});
                QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Clavora ne peut pas démarrer"));
                QVERIFY2(p.prompts.shown[0].text.contains(says), qPrintable(p.prompts.shown[0].text));
            } else {
                // Before start-up a moved folder is a first start: a new database, no question;
                // what was moved stays where the learner put it.
                QVERIFY(p.prompts.shown.isEmpty());
                QCOMPARE(Database(p.moved_dir(), p.clock).get_users().size(), 2);
            }
            startup.app->show();
            QCOMPARE(shown_page(*startup.app), static_cast<QWidget*>(startup.app->home_page));
            QVERIFY(startup.app->home_page->isVisible());
            return;
        }

        ClavoraApp& app = p.start();
        if (entry == Entry::StartUpProfilePrompt)
            p.make_trouble(trouble);  // before the 100 ms are up
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QPointer<ClavoraApp> alive(&app);
        LessonSelector* lessons = p.lessons();
        QVERIFY(lessons);
        // Where the program stands before the trouble, and the page the learner must still see.
        QWidget* expected_page = app.home_page;
        std::function<void()> action;
        std::optional<ProfileDialog*> dialog;
        qsizetype messages = 1;
        switch (entry) {
        case Entry::StartUp:
            break;
        case Entry::StartUpProfilePrompt:
            // Two profiles: the chooser would be asked for 100 ms after the window.
            action = [&] { QTRY_VERIFY(!app.startup_prompt_timer().isActive()); };
            break;
        case Entry::HomeRefresh:
            click(app.nav_buttons.value(QStringLiteral("lessons")));
            action = [&] { click(app.nav_buttons.value(QStringLiteral("home"))); };
            break;
        case Entry::LessonsRefresh:
            expected_page = lessons;
            action = [&] { click(app.nav_buttons.value(QStringLiteral("lessons"))); };
            break;
        case Entry::LessonSelection:
            expected_page = lessons;
            click(app.nav_buttons.value(QStringLiteral("lessons")));
            action = [&] { click_row(lessons->listbox, 2); };
            break;
        case Entry::LessonLaunch:
            expected_page = lessons;
            click(app.nav_buttons.value(QStringLiteral("lessons")));
            action = [&] { double_click(lessons->listbox, 1); };
            break;
        case Entry::SavingAResult:
            expected_page = lessons;
            click(app.nav_buttons.value(QStringLiteral("lessons")));
            click(lessons->launch_btn);
            break;
        case Entry::Chooser:
            action = [&] { dialog = new ProfileDialog(&app, &app, true); };
            break;
        case Entry::ProfileSwitchOnHome:
            action = [&] {
                p.prompts.profile_answers.enqueue(ProfileChoice{p.lea, QStringLiteral("Léa")});
                app.change_profile();
            };
            break;
        case Entry::ProfileSwitchOnLessons:
            expected_page = lessons;
            click(app.nav_buttons.value(QStringLiteral("lessons")));
            action = [&] {
                p.prompts.profile_answers.enqueue(ProfileChoice{p.lea, QStringLiteral("Léa")});
                app.change_profile();
            };
            break;
        case Entry::Rebuild:
            // The new home page reads its figures, and the profile prompt, armed again, its list.
            messages = 2;
            action = [&] {
                app.reload_ui();
                QTRY_VERIFY(!app.startup_prompt_timer().isActive());
            };
            break;
        }
        if (entry != Entry::StartUpProfilePrompt) {
            // Whatever ran at start-up is settled before the trouble begins; the chooser is not wanted.
            QTRY_VERIFY(!app.startup_prompt_timer().isActive());
            p.prompts.shown.clear();
        }

        PracticeFrame* practice = lessons->practice;
        std::u32string text;
        if (entry == Entry::SavingAResult) {
            // The whole lesson but its last key, then the trouble, then the last key.
            text = practice->engine().text();
            QVERIFY(text.size() > 2);
            for (std::size_t i = 0; i + 1 < text.size(); ++i) {
                type_text(practice->input_entry, QString::fromUcs4(&text[i], 1));
                p.clock.advance(0.25);
            }
            action = [&] { type_text(practice->input_entry, QString::fromUcs4(&text.back(), 1)); };
            // When the question comes, the result is on screen and the exercise is where it ended;
            // then the file comes back and the learner tries again.
            p.prompts.while_retry_asked = [&] {
                QVERIFY(practice->engine().finished());
                QCOMPARE(practice->engine().text(), text);
                QCOMPARE(practice->engine().current_pos(), static_cast<int>(text.size()));
                QVERIFY(practice->result_frame->isVisible());
                p.end_trouble();
            };
            p.prompts.retry_answers.enqueue(true);
        }

        if (entry != Entry::StartUpProfilePrompt)
            p.make_trouble(trouble);
        try {
            action();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        p.end_trouble();

        // One message for each reading or writing that failed, telling why in the program's own
        // words (the chooser the program may open is no message).
        const QList<FakePrompts::Shown> said = told(p.prompts);
        QCOMPARE(said.size(), messages);
        for (const FakePrompts::Shown& shown : said) {
            QVERIFY2(shown.text.contains(says), qPrintable(shown.text));
            QVERIFY2(shown.text.contains(QDir::toNativeSeparators(p.db_file())), qPrintable(shown.text));
            QCOMPARE(shown.kind, QString(entry == Entry::SavingAResult ? "retry" : "error"));
            QCOMPARE(shown.title, entry == Entry::SavingAResult ? QStringLiteral("Résultat non enregistré")
                                                                : QStringLiteral("Erreur"));
        }

        // The window is still there, on the page the learner asked for.
        QVERIFY(alive);
        QVERIFY(app.isVisible());
        LessonSelector* now_lessons = p.lessons();
        if (entry == Entry::Rebuild)
            expected_page = app.home_page;
        QCOMPARE(shown_page(app), expected_page);
        QVERIFY(expected_page->isVisible());

        // What the page shows does not pretend to know figures it could not read.
        switch (entry) {
        case Entry::HomeRefresh:
        case Entry::ProfileSwitchOnHome:
        case Entry::Rebuild:
            for (QLabel* value : app.home_page->home_stat_widgets)
                QCOMPARE(value->text(), QStringLiteral("—"));
            QVERIFY(app.home_page->recent_frame->findChildren<QLabel*>().isEmpty());
            break;
        case Entry::LessonsRefresh:
        case Entry::ProfileSwitchOnLessons:
            QCOMPARE(now_lessons->listbox->count(), 10);
            QCOMPARE(now_lessons->listbox->item(0)->text(), QStringLiteral("    Rangée de base : index"));
            QCOMPARE(now_lessons->info_name->text(), QStringLiteral("Rangée de base : index"));
            QCOMPARE(now_lessons->info_stats->text(), QString());
            break;
        case Entry::LessonSelection:
            QCOMPARE(now_lessons->selected_lesson->filename, now_lessons->lessons[2].filename);
            QCOMPARE(now_lessons->info_name->text(), now_lessons->lessons[2].name);
            QCOMPARE(now_lessons->info_stats->text(), QString());
            break;
        case Entry::LessonLaunch:
            // The lesson is launched all the same: only its figures were missing.
            QVERIFY(practice->lesson);
            QCOMPARE(practice->lesson->filename, now_lessons->lessons[1].filename);
            QCOMPARE(practice->engine().current_pos(), 0);
            break;
        case Entry::SavingAResult: {
            // Stored once, after the retry, with the exercise's own figures.
            QCOMPARE(p.session_rows(), 2);
            const QList<RecentSession> newest = app.db->get_recent_sessions(1);
            QCOMPARE(newest.size(), 1);
            QCOMPARE(practice->result_frame->value_labels.value(0)->text(), QString::number(newest[0].cpm));
            QCOMPARE(newest[0].accuracy, 100.0);
            QCOMPARE(newest[0].duration_seconds, 0.25 * static_cast<double>(text.size() - 1));
            QCOMPARE(app.db->get_lesson_progress(LESSON_FILE)->attempts, 2);
            QVERIFY(practice->result_frame->isVisible());
            break;
        }
        case Entry::Chooser:
            QVERIFY(dialog && (*dialog)->isVisible());
            QVERIFY(!(*dialog)->is_closed());
            // Once the file is back, the names come in and a profile can be chosen.
            (*dialog)->select_button->click();
            QCOMPARE((*dialog)->combo->count(), 2);
            (*dialog)->combo->setCurrentIndex((*dialog)->combo->findText(QStringLiteral("Léa")));
            (*dialog)->select_button->click();
            QCOMPARE((*dialog)->result, std::optional(ProfileChoice{p.lea, QStringLiteral("Léa")}));
            QCOMPARE(told(p.prompts).size(), messages);
            delete *dialog;
            return;
        case Entry::StartUpProfilePrompt:
            // No chooser over a file that cannot be read; the default profile stays.
            QVERIFY(!p.prompts.kinds().contains(QStringLiteral("profile")));
            QCOMPARE(app.db->current_user_id(), 1);
            break;
        case Entry::StartUp:
            break;
        }
        if (entry == Entry::ProfileSwitchOnHome || entry == Entry::ProfileSwitchOnLessons) {
            QCOMPARE(app.db->current_user_id(), p.lea);
            QCOMPARE(app.profile_label->text(), QStringLiteral("👤 Léa"));
        }

        // With the file back, showing the page again brings the figures back, without a word.
        app.show_page(*app.current_page);
        QCOMPARE(told(p.prompts).size(), messages);
        if (expected_page == app.home_page) {
            const bool lea = app.db->current_user_id() == p.lea;
            QCOMPARE(app.home_page->home_stat_widgets.value(QStringLiteral("sessions_count"))->text(),
                     lea ? QStringLiteral("0") : QStringLiteral("1"));
        } else if (entry != Entry::SavingAResult) {
            const bool lea = app.db->current_user_id() == p.lea;
            QCOMPARE(now_lessons->listbox->item(0)->text(),
                     (lea ? QStringLiteral("  ○  ") : QStringLiteral("  ✅  ")) + QStringLiteral("Rangée de base : index"));
        }
    }

    void start_up_on_a_held_file_can_be_given_up()
    {
        Program p;
        p.prepare();
        p.make_trouble(Trouble::Held);
        const QByteArray before = read_file(p.db_file());
        // One more try while it is still held, then the learner gives up.
        p.prompts.retry_answers.enqueue(true);
        p.prompts.retry_answers.enqueue(false);
        const Startup startup = start_clavora(p.prompts, p.clock);
        p.end_trouble();
        QVERIFY(!startup.app);
        QCOMPARE(startup.exit_code, 1);
        QCOMPARE(p.prompts.kinds(), (QStringList{"retry", "retry"}));
        QCOMPARE(read_file(p.db_file()), before);
    }

    // Pages prepared in the background while the database is held say nothing to a learner who
    // has not opened them; the page that met the trouble is built again when opened, and tells.
    void pages_prepared_ahead_keep_quiet_until_opened()
    {
        for (const Trouble trouble : {Trouble::Held, Trouble::Moved}) {
            Program p;
            p.prepare();
            ClavoraApp& app = p.start();
            QTRY_VERIFY(!app.startup_prompt_timer().isActive());
            p.prompts.shown.clear();
            p.make_trouble(trouble);
            app.prepare_pages_ahead(true);
            QTest::qWait(500);
            QVERIFY(told(p.prompts).isEmpty());
            QVERIFY(!app.pages_prepared());
            QCOMPARE(app.current_page.value_or(QString()), QStringLiteral("home"));

            click(app.nav_buttons.value(QStringLiteral("lessons")));
            QCOMPARE(told(p.prompts).size(), 1);
            QVERIFY(told(p.prompts).front().text.contains(trouble == Trouble::Held
                                                              ? QStringLiteral("est verrouillée")
                                                              : QStringLiteral("ne peut être ni ouverte ni créée")));
            QCOMPARE(shown_page(app), app.pages.value(QStringLiteral("lessons")));
            p.end_trouble();
        }
    }

    void a_result_given_up_is_not_stored_but_stays_on_screen()
    {
        Program p;
        p.prepare();
        ClavoraApp& app = p.start();
        QTRY_VERIFY(!app.startup_prompt_timer().isActive());
        p.prompts.shown.clear();
        click(app.nav_buttons.value(QStringLiteral("lessons")));
        LessonSelector* lessons = p.lessons();
        click(lessons->launch_btn);
        PracticeFrame* practice = lessons->practice;
        const std::u32string text = practice->engine().text();
        for (std::size_t i = 0; i + 1 < text.size(); ++i) {
            type_text(practice->input_entry, QString::fromUcs4(&text[i], 1));
            p.clock.advance(0.25);
        }
        p.make_trouble(Trouble::Held);
        // Still held at the second try; then the learner cancels.
        p.prompts.retry_answers.enqueue(true);
        p.prompts.retry_answers.enqueue(false);
        type_text(practice->input_entry, QString::fromUcs4(&text.back(), 1));
        p.end_trouble();
        QCOMPARE(p.prompts.kinds(), (QStringList{"retry", "retry"}));
        QCOMPARE(p.session_rows(), 1);
        QVERIFY(practice->result_frame->isVisible());
        QCOMPARE(practice->engine().current_pos(), static_cast<int>(text.size()));
        // Nothing was half stored by the failed tries.
        QCOMPARE(app.db->get_lesson_progress(LESSON_FILE)->attempts, 1);
    }
};

QTEST_MAIN(TestDatabaseTrouble)
#include "test_database_trouble.moc"
