/*
 * Drives the `ClavoraApp` main window on a temporary home, with fake prompts and a fake clock. The
 * tests cover first start-up, reading the configuration, the delayed profile prompt, building
 * pages on first visit, sidebar highlighting, refresh hooks, full-screen practice, pausing the
 * cascade game, writing the configuration on close, start-up failures, profile changes and
 * rebuilding the interface. `Program` gathers these pieces. Any database or configuration a test
 * prepares must exist before `start()`, because the window reads them while it is being
 * constructed. `highlighted` and `shown_page` read the navigation state back from the window's
 * widgets.
 */
#include "core/store/database.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "temp_home.h"
#include "ui/window/clavora_app.h"
#include "ui/common/flat_button.h"
#include "core/store/config.h"
#include "ui/pages/home_page.h"
#include "ui/pages/lesson_selector.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/virtual_keyboard.h"
#include "ui/window/sidebar.h"
#include "ui/cascade/cascade_game.h"
#include "typing.h"
#include "ui/pages/lesson_selector.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/result_panel.h"

#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStackedLayout>
#include <QTest>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

// A page that counts how often the application asked it to re-read its figures.
class RecordingPage : public QWidget, public PageHooks {
public:
    using QWidget::QWidget;
    // Counts `refresh` calls so tests can see when the application asks a page for fresh figures.
    int refreshes = 0;
    void refresh() override { ++refreshes; }
};

// A fresh home folder and, once started, the program's main window on it.
struct Program {
    // Members are destroyed in reverse order, so `app` goes first, before the clock, prompts and
    // home folder it was given.
    TempHome home;
    FakePrompts prompts;
    FakeClock clock;
    std::unique_ptr<ClavoraApp> app;

    QString data_dir() const { return home.app_dir() + QStringLiteral("/data"); }

    // The progress database as it would be found at start-up, for preparing profiles.
    std::unique_ptr<Database> prepare_database()
    {
        QDir().mkpath(data_dir());
        // Creates the data folder first, then opens the same database the window will open at
        // start-up. The caller chooses how long it stays open; one test ends it in a block before
        // `start()`.
        return std::make_unique<Database>(data_dir(), clock);
    }

    ClavoraApp& start()
    {
        // The window gets pointers to this object's prompts and clock, which outlive it because of
        // the member order above.
        app = std::make_unique<ClavoraApp>(&prompts, &clock);
        return *app;
    }
};

// The entries shown in the selected colours.
QStringList highlighted(const ClavoraApp& app)
{
    QStringList keys;
    for (auto it = app.nav_buttons.cbegin(); it != app.nav_buttons.cend(); ++it) {
        const QColor bg = it.value()->shown_background();
        const QColor fg = it.value()->shown_foreground();
        if (bg == app.color("surface2") && fg == app.color("accent"))
            keys << it.key();
        else if (bg != app.color("surface") || fg != app.color("text"))
            keys << QStringLiteral("odd colours on ") + it.key();
    }
    return keys;
}

QWidget* shown_page(const ClavoraApp& app)
{
    // Assumes the main area's layout is a `QStackedLayout`; its current widget is the page on
    // screen.
    return static_cast<QStackedLayout*>(app.main_area->layout())->currentWidget();
}

} // namespace

class TestClavoraApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The interface language follows the environment at start-up; keep it French.
        qputenv("LANGUAGE", "fr");
    }

    void first_start_on_an_empty_home()
    {
        Program p;
        ClavoraApp& app = p.start();
        const QDir app_dir(p.home.app_dir());
        QVERIFY(app_dir.exists("data"));
        // The lessons folder is filled with 10 lesson files at first start.
        QCOMPARE(QDir(app_dir.filePath("lessons")).entryList({"*.txt"}, QDir::Files).size(), 10);
        QVERIFY(QFileInfo(app_dir.filePath("data/progress.db")).isFile());
        // Nothing has been changed yet, so nothing is written before closing.
        QVERIFY(!app_dir.exists("config.json"));

        QCOMPARE(app.windowTitle(), QStringLiteral("Clavora"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Clavora"));
        QVERIFY(app.windowState() & Qt::WindowMaximized);
        QCOMPARE(app.sidebar->width(), 220);
        QCOMPARE(app.profile_label->text(), QStringLiteral("👤 Défaut"));
        QCOMPARE(app.keyboard_label->text(), QStringLiteral("⌨ AZERTY"));

        QStringList entries;
        for (const NavEntry& e : NAV_ENTRIES)
            entries << app.nav_buttons.value(e.key)->text();
        QCOMPARE(entries, (QStringList{"  🏠  Accueil", "  📚  Leçons", "  💪  Pratique libre",
                                       "  📊  Statistiques", "  ⚙️  Réglages", "  👤  Profils"}));
        // The expected list is alphabetical and includes "cascade", which has a page but no
        // sidebar entry.
        QCOMPARE(app.pages.keys(), (QStringList{"cascade", "free", "home", "lessons", "profiles", "settings", "stats"}));
        QCOMPARE(app.current_page, std::optional<QString>("home"));
        QCOMPARE(shown_page(app), app.pages.value("home"));
        QCOMPARE(highlighted(app), QStringList{"home"});
        QCOMPARE(app.home_page->home_stat_widgets.value("sessions_count")->text(), QStringLiteral("0"));

        // Once the start-up prompt has had its turn, however late a loaded machine gives it.
        QTest::qWait(250);
        QTRY_VERIFY_WITH_TIMEOUT(!app.startup_prompt_timer().isActive(), 30000);
        // With only the default profile, the prompt timer runs out without asking anything.
        QVERIFY(p.prompts.shown.isEmpty());
        QVERIFY(p.prompts.profile_allow_cancel.isEmpty());
    }

    void start_up_reads_language_and_layout_from_the_configuration()
    {
        Program p;
        // Only language, layout and font family are given; the font size that follows is the
        // default.
        QVERIFY(write_file(p.home.app_dir() + "/config.json",
                           R"({"language": "it", "keyboard_layout": "BÉPO", "font_family": "Courier New"})"));
        ClavoraApp& app = p.start();
        QCOMPARE(app.nav_buttons.value("lessons")->text(), QStringLiteral("  📚  Lezioni"));
        QCOMPARE(app.keyboard_label->text(), QStringLiteral("⌨ BÉPO"));
        QCOMPARE(app.current_font, QStringLiteral("Courier New"));
        // No size appears in the configuration, so 14 is the fallback.
        QCOMPARE(app.current_font_size, 14);
    }

    void missing_windows_fonts_show_in_an_installed_monospace_family()
    {
        Program p;
        p.start();
        // These are the families a configuration may name. Each must resolve to a fixed-pitch face
        // even where it is not installed.
        for (const char* family : {"Consolas", "Courier New", "Lucida Console"}) {
            const QFontInfo info{QFont(QString::fromLatin1(family), 12)};
            QVERIFY2(info.fixedPitch(), family);
        }
    }

    void the_colour_emoji_family_never_draws_the_interface_text()
    {
        Program p;
        QVERIFY(write_file(p.home.app_dir() + "/config.json", R"({"font_family": "DejaVu Sans"})"));
        p.start();
        // Standing behind the text families for emoji, it must not take their place: its blanks
        // are very wide.
        for (const QString& family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Consolas"), QString()}) {
            QFont font;
            if (!family.isEmpty())
                font.setFamily(family);
            QVERIFY2(QFontInfo(font).family() != QLatin1String("Noto Color Emoji"), qPrintable(family));
        }
    }

    void two_profiles_ask_for_one_after_100_ms()
    {
        Program p;
        int bea = 0;
        {
            auto db = p.prepare_database();
            bea = db->create_user(QStringLiteral("Bea"));
            db->set_current_user(bea, QStringLiteral("Bea"));
            // Of these figures, 187 comes back as the best speed and 75.4 seconds as the total
            // time, shown as "1m 15s" (60 + 15).
            db->save_session("Rangée de base", "01_rangee_base_index.txt", 187, 37, 96.5, 2, 75.4, 120, "AZERTY");
        }
        // The answer is queued before start-up, so the delayed prompt picks Bea.
        p.prompts.profile_answers.enqueue(ProfileChoice{bea, QStringLiteral("Bea")});
        ClavoraApp& app = p.start();

        // Armed, not yet asked: the window comes first.
        QVERIFY(app.startup_prompt_timer().isActive());
        QCOMPARE(app.startup_prompt_timer().interval(), 100);
        QVERIFY(app.startup_prompt_timer().isSingleShot());
        // Processing events once does not let 100 ms pass, so the prompt has not been asked and
        // the old figures still show.
        QCoreApplication::processEvents();
        QVERIFY(p.prompts.profile_allow_cancel.isEmpty());
        QCOMPARE(app.home_page->home_stat_widgets.value("sessions_count")->text(), QStringLiteral("0"));

        // The start-up prompt is the only one asked with cancel disallowed (false).
        QTRY_COMPARE(p.prompts.profile_allow_cancel, QList<bool>{false});
        QCOMPARE(app.profile_label->text(), QStringLiteral("👤 Bea"));
        QCOMPARE(app.db->current_user_id(), bea);
        QCOMPARE(app.current_page, std::optional<QString>("home"));
        QCOMPARE(app.home_page->home_stat_widgets.value("sessions_count")->text(), QStringLiteral("1"));
        QCOMPARE(app.home_page->home_stat_widgets.value("best_wpm")->text(), QStringLiteral("187"));
        QCOMPARE(app.home_page->home_stat_widgets.value("total_time")->text(), QStringLiteral("1m 15s"));
    }

    void no_choice_from_the_start_up_prompt_keeps_the_default_profile()
    {
        Program p;
        // A second profile makes the prompt appear. With no queued answer it returns no choice.
        p.prepare_database()->create_user(QStringLiteral("Bea"));
        ClavoraApp& app = p.start();
        QTRY_COMPARE(p.prompts.profile_allow_cancel.size(), 1);
        QCOMPARE(app.profile_label->text(), QStringLiteral("👤 Défaut"));
        // The default profile keeps id 1.
        QCOMPARE(app.db->current_user_id(), 1);
    }

    void showing_a_page_highlights_its_entry_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("selected");
        for (const char* key : {"home", "lessons", "free", "stats", "settings", "profiles"})
            QTest::newRow(key) << QString::fromLatin1(key) << QStringList{QString::fromLatin1(key)};
        // Cascade is reached from the lessons page, so no sidebar entry lights up.
        QTest::newRow("cascade has no entry") << "cascade" << QStringList{};
    }
    void showing_a_page_highlights_its_entry()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, selected);
        Program p;
        ClavoraApp& app = p.start();
        // Showing stats first means the requested page replaces another one, and the stats
        // highlight must be cleared.
        app.show_page(QStringLiteral("stats"));
        app.show_page(key);
        QCOMPARE(app.current_page, std::optional(key));
        QCOMPARE(shown_page(app), app.pages.value(key));
        QCOMPARE(highlighted(app), selected);
    }

    void sidebar_entries_navigate()
    {
        Program p;
        ClavoraApp& app = p.start();
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        FlatButton* stats = app.nav_buttons.value("stats");
        QTest::mouseClick(stats, Qt::LeftButton, {}, stats->rect().center());
        QCOMPARE(app.current_page, std::optional<QString>("stats"));
        QCOMPARE(highlighted(app), QStringList{"stats"});
    }

    void pages_with_figures_are_refreshed_when_shown_and_on_profile_change()
    {
        Program p;
        ClavoraApp& app = p.start();
        // Recording pages are parented to the main area and replace the real stats and free pages
        // in the page table.
        auto* stats = new RecordingPage(app.main_area);
        auto* free = new RecordingPage(app.main_area);
        app.pages["stats"] = stats;
        app.pages["free"] = free;

        app.show_page("stats");
        QCOMPARE(stats->refreshes, 1);
        QCOMPARE(shown_page(app), stats);
        app.show_page("stats");  // showing it again refreshes it again
        QCOMPARE(stats->refreshes, 2);
        // Changing the profile refreshes the shown stats page even though it was not switched.
        app.set_active_profile(1, QStringLiteral("Défaut"));
        QCOMPARE(stats->refreshes, 3);

        app.show_page("free");
        // The free page is refreshed neither when shown nor on a profile change. The hidden stats
        // page is not refreshed by the profile change either.
        app.set_active_profile(1, QStringLiteral("Défaut"));
        QCOMPARE(free->refreshes, 0);
        QCOMPARE(stats->refreshes, 3);
        // The page left keeps its state: it was hidden, not rebuilt.
        QCOMPARE(app.pages.value("stats"), stats);
    }

    void a_page_is_built_the_first_time_it_is_reached()
    {
        Program p;
        ClavoraApp& app = p.start();
        // The window opens with what it shows; nothing else is waited for.
        for (const QString& key : app.pages.keys())
            QCOMPARE(app.pages.is_built(key), key == QLatin1String("home"));

        app.show_page("lessons");
        auto* lessons = qobject_cast<LessonSelector*>(app.pages.built("lessons"));
        QVERIFY(lessons);
        QCOMPARE(shown_page(app), lessons);
        QCOMPARE(highlighted(app), QStringList{"lessons"});
        app.show_page("home");
        app.show_page("lessons");
        QCOMPARE(app.pages.value("lessons"), lessons);  // shown again, not built again

        // The lessons page hands over to a cascade page that nobody has opened yet.
        QVERIFY(!app.pages.is_built("cascade"));
        // Clicking the lessons page's cascade button is what builds the cascade page.
        lessons->cascade_btn->click();
        QVERIFY(app.pages.is_built("cascade"));
        QCOMPARE(app.current_page, std::optional<QString>("cascade"));
        QCOMPARE(shown_page(app), app.pages.value("cascade"));
        QCOMPARE(highlighted(app), QStringList{});
    }

    void a_page_built_late_starts_from_the_current_layout_and_profile()
    {
        Program p;
        ClavoraApp& app = p.start();
        // As the settings page changes the layout: the setting first, then every page that exists.
        app.config_mgr->set(QStringLiteral("keyboard_layout"), QStringLiteral("BÉPO"));
        for (QWidget* page : app.pages.built_pages())
            if (auto* hooks = dynamic_cast<PageHooks*>(page))
                hooks->update_layout(QStringLiteral("BÉPO"));
        // The new profile and its session are recorded while lessons and free do not exist yet.
        const int bea = app.db->create_user(QStringLiteral("Bea"));
        app.set_active_profile(bea, QStringLiteral("Bea"));
        app.db->save_session("Rangée de base", "01_rangee_base_index.txt", 187, 37, 96.5, 2, 75.4, 120, "BÉPO");
        QVERIFY(!app.pages.is_built("lessons"));
        QVERIFY(!app.pages.is_built("free"));

        app.show_page("lessons");
        auto* lessons = qobject_cast<LessonSelector*>(app.pages.value("lessons"));
        QVERIFY(lessons);
        // A page built later must take the stored layout, not the one the window started with.
        QCOMPARE(lessons->practice->vkb->layout_name, QStringLiteral("BÉPO"));
        QStringList rows;
        for (int i = 0; i < lessons->listbox->count(); ++i)
            rows << lessons->listbox->item(i)->text();
        // The ✅ mark shows the lessons page read the new profile's finished session when it was
        // built.
        QVERIFY2(rows.contains(QStringLiteral("  ✅  Rangée de base : index")), qPrintable(rows.join(" | ")));

        auto* free = qobject_cast<PracticeFrame*>(app.pages.value("free"));
        QVERIFY(free);
        QCOMPARE(free->vkb->layout_name, QStringLiteral("BÉPO"));
    }

    void full_screen_on_home_hides_and_restores_only_the_sidebar()
    {
        Program p;
        ClavoraApp& app = p.start();
        app.setWindowState(Qt::WindowNoState);
        app.resize(1400, 850);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        const QSize window_size = app.size();
        // No mode has been set yet, so the optional is empty rather than false.
        QVERIFY(!app._fullscreen.has_value());

        app.toggle_fullscreen_practice();
        QCOMPARE(app._fullscreen, std::optional(true));
        // The layout changes after the toggle returns, hence the retries. The main area moves from
        // x = 220 (the sidebar width) to 0.
        QTRY_COMPARE(app.main_area->geometry().left(), 0);
        QVERIFY(!app.sidebar->isVisible());
        QVERIFY(app.main_area->isVisible());
        QCOMPARE(app.current_page, std::optional<QString>("home"));
        // Only the sidebar hides; the window keeps its size.
        QCOMPARE(app.size(), window_size);

        app.toggle_fullscreen_practice();
        QCOMPARE(app._fullscreen, std::optional(false));
        QTRY_COMPARE(app.main_area->geometry().left(), 220);
        QVERIFY(app.sidebar->isVisible());
        QCOMPARE(app.sidebar->geometry().left(), 0);
        QCOMPARE(app.size(), window_size);
    }

    void leaving_full_screen_practice_brings_the_sidebar_back_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("way_out");
        QTest::addColumn<QString>("arrival");
        // Each row names the page to practise on, the way out of full screen and the page expected
        // afterwards.
        QTest::newRow("Cascade button of the lessons page") << "lessons" << "Cascade" << "cascade";
        QTest::newRow("result panel's Voir les stats") << "free" << "Voir les stats" << "stats";
        QTest::newRow("result panel's Autres leçons") << "lessons" << "Autres leçons" << "lessons";
        QTest::newRow("show_page from elsewhere") << "free" << "show_page" << "home";
    }

    void leaving_full_screen_practice_brings_the_sidebar_back()
    {
        QFETCH(QString, page);
        QFETCH(QString, way_out);
        QFETCH(QString, arrival);
        Program p;
        ClavoraApp& app = p.start();
        app.setWindowState(Qt::WindowNoState);
        app.resize(1400, 850);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); };

        click(app.nav_buttons.value(page));
        auto* lessons = dynamic_cast<LessonSelector*>(app.pages.value("lessons"));
        // The lessons page holds its own practice frame; free practice is the page itself.
        PracticeFrame* practice = page == "lessons" ? lessons->practice : dynamic_cast<PracticeFrame*>(app.pages.value("free"));
        QVERIFY(practice);
        if (page == "lessons")
            click(lessons->launch_btn);
        else
            practice->set_text("Fin.");
        click(practice->fs_btn);
        QVERIFY(app.fullscreen());
        QVERIFY(!app.sidebar->isVisible());

        if (way_out == "Cascade") {
            click(practice->cascade_btn);
        } else if (way_out == "show_page") {
            app.show_page(arrival);
        } else {
            // Types the text one character at a time, moving the fake clock 0.25 s after each so
            // the session has a measurable duration.
            for (const char32_t c : practice->engine().text()) {
                type_text(practice->input_entry, QString::fromUcs4(&c, 1));
                p.clock.advance(0.25);
            }
            FlatButton* button = nullptr;
            // Matches a button by the end of its label. If several match, the last one wins.
            for (FlatButton* b : practice->result_frame->buttons)
                if (b->text().endsWith(way_out))
                    button = b;
            QVERIFY(button);
            click(button);
        }
        QCOMPARE(app.current_page, std::optional(arrival));
        QVERIFY(!app.fullscreen());
        QVERIFY(app.sidebar->isVisible());
        // Leaving full screen by any way must also restore the highlight of the page arrived at.
        QCOMPARE(highlighted(app), arrival == "cascade" ? QStringList() : QStringList{arrival});
        // Back on the practice screen, its button offers full screen again, and the lessons
        // page has its list.
        app.show_page(page);
        QVERIFY(practice->isVisible());
        // The practice frame's button must be back to its "full screen" label and colours.
        QCOMPARE(practice->fs_btn->text(), QStringLiteral("⛶  Plein écran"));
        QCOMPARE(practice->fs_btn->shown_background(), app.color("surface2"));
        if (page == "lessons")
            QVERIFY(lessons->_left_pane->isVisible());
    }

    void the_game_button_shows_full_screen_however_the_mode_changes()
    {
        Program p;
        ClavoraApp& app = p.start();
        app.setWindowState(Qt::WindowNoState);
        app.resize(1400, 850);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto click = [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); };
        auto* game = dynamic_cast<CascadeGame*>(app.pages.value("cascade"));
        QVERIFY(game);
        // The game's own button shows ✕ on accent while the window is full screen, and ⛶ on
        // surface2 otherwise.
        auto shows_full_screen = [&](bool on) {
            return game->fs_btn->text() == (on ? QStringLiteral("✕") : QStringLiteral("⛶"))
                && game->fs_btn->shown_background() == app.color(on ? "accent" : "surface2");
        };

        // On with the game's own button, off by leaving through the game-over screen.
        app.show_page("cascade");
        click(game->launch_btn);
        click(game->fs_btn);
        QVERIFY(app.fullscreen());
        QVERIFY(shows_full_screen(true));
        click(game->stop_btn);
        // The game-over screen's home button is looked up by object name.
        click(game->_game_over_frame->findChild<FlatButton*>("home_btn"));
        QCOMPARE(app.current_page, std::optional<QString>("home"));
        QVERIFY(app.sidebar->isVisible());
        QVERIFY(shows_full_screen(false));
        app.show_page("cascade");
        QVERIFY(shows_full_screen(false));

        // On and off from the practice screen while the game waits in the background.
        app.show_page("free");
        auto* practice = dynamic_cast<PracticeFrame*>(app.pages.value("free"));
        // Full screen switched from the practice page must also change the game's button, even
        // though the game is not shown.
        click(practice->fs_btn);
        QVERIFY(shows_full_screen(true));
        click(practice->fs_btn);
        QVERIFY(shows_full_screen(false));
    }

    void a_game_waits_while_another_page_is_shown()
    {
        Program p;
        ClavoraApp& app = p.start();
        app.setWindowState(Qt::WindowNoState);
        app.resize(1400, 850);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* game = dynamic_cast<CascadeGame*>(app.pages.value("cascade"));
        QVERIFY(game);
        app.show_page("cascade");
        game->launch_btn->click();
        // Waits until a word exists and has fallen below y = 61, so the game loop is really
        // running.
        QTRY_VERIFY(!game->model().words().empty() && game->model().words().front().y > 61.0);
        // Ten seconds of game time pass before leaving.
        p.clock.advance(10);

        app.show_page("home");
        QVERIFY(!game->_after_id->isActive());
        QVERIFY(!game->_spawn_id->isActive());
        const double y = game->model().words().front().y;
        const std::size_t words = game->model().words().size();
        QTest::qWait(300);  // about nine ticks, had the loop gone on
        // Ten minutes pass on the fake clock while the game is hidden. Neither words, count nor
        // lives may change.
        p.clock.advance(600);
        QCOMPARE(game->model().words().front().y, y);
        QCOMPARE(game->model().words().size(), words);
        QCOMPARE(game->model().lives(), 3);

        // Back on the page, the game goes on where it was; the time away does not count.
        app.show_page("cascade");
        QVERIFY(game->model().running());
        QVERIFY(game->_after_id->isActive());
        QVERIFY(game->_spawn_id->isActive());
        QTRY_VERIFY(game->model().words().front().y > y);
        // Elapsed time stays at the ten seconds before leaving, so the time away is not counted.
        QCOMPARE(game->model().elapsed(), 10.0);
        // On return the game's entry gets keyboard focus again.
        QTRY_COMPARE(QGuiApplication::focusObject(), game->entry);
    }

    void closing_writes_the_configuration_even_when_nothing_changed()
    {
        Program p;
        p.start();
        // Ownership moves to the window itself, because closing it deletes it later. The
        // `QPointer` becomes null once that happens, with no double delete from `unique_ptr`.
        QPointer<ClavoraApp> window = p.app.release();
        const QString config = p.home.app_dir() + "/config.json";
        QVERIFY(!QFileInfo::exists(config));
        window->show();
        window->close();  // as the window manager's close button does
        // The configuration is written on close even though no setting changed.
        QVERIFY(read_file(config).contains("\"keyboard_layout\": \"AZERTY\""));
        // Processing deferred deletes destroys the closed window, which the null pointer confirms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    void closing_with_an_unwritable_configuration_says_so_once_and_closes()
    {
        Program p;
        p.start();
        QPointer<ClavoraApp> window = p.app.release();
        const QString config = p.home.app_dir() + "/config.json";
        // A folder at the configuration's path makes writing the file fail.
        QVERIFY(QDir().mkpath(config));  // a folder where the file should be
        window->show();
        window->close();
        QCOMPARE(p.prompts.kinds(), QStringList{"error"});
        const QString text = p.prompts.shown[0].text;
        // The message names the path with native separators and begins with the fixed French text.
        QVERIFY2(text.startsWith(QStringLiteral("Impossible d'écrire le fichier de configuration %1 : ")
                                     .arg(QDir::toNativeSeparators(config))),
                 qPrintable(text));
        // "Impossible" appears only once, so the failure is not reported twice in one message.
        QCOMPARE(text.count(QStringLiteral("Impossible")), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    void start_up_failure_is_shown_and_touches_no_file_data()
    {
        QTest::addColumn<QString>("damage");
        // Both kinds of damage put a plain file where start-up needs something else.
        QTest::newRow("database file is not a database") << "not a database";
        QTest::newRow("application folder cannot be created") << "folder blocked";
    }
    void start_up_failure_is_shown_and_touches_no_file()
    {
        QFETCH(QString, damage);
        TempHome home;
        QString blocked_path;
        const QByteArray garbage = "These bytes are a shopping list, not SQLite.\n";
        if (damage == "not a database") {
            blocked_path = home.app_dir() + "/data/progress.db";
        } else {
            // A plain file where the ".local" folder should be: no folder can be made below it.
            blocked_path = home.path() + "/.local";
        }
        QVERIFY(write_file(blocked_path, garbage));

        FakePrompts prompts;
        FakeClock clock;
        // `start_clavora` returns either a window or an exit code; on failure it shows a single
        // error instead.
        Startup startup = start_clavora(prompts, clock);
        QVERIFY(!startup.app);
        QVERIFY(startup.exit_code != 0);
        QCOMPARE(prompts.kinds(), QStringList{"error"});
        QCOMPARE(prompts.shown[0].title, QStringLiteral("Clavora ne peut pas démarrer"));
        QVERIFY2(prompts.shown[0].text.contains(QDir::toNativeSeparators(blocked_path)), qPrintable(prompts.shown[0].text));
        // The damaged file is left byte for byte as it was, and no configuration is written.
        QCOMPARE(read_file(blocked_path), garbage);
        QVERIFY(!QFileInfo::exists(home.app_dir() + "/config.json"));
    }

    void change_profile_activates_the_choice_or_nothing()
    {
        Program p;
        ClavoraApp& app = p.start();
        const int bea = app.db->create_user(QStringLiteral("Bea"));

        // No answer is queued, so the prompt returns nothing and the profile stays the default.
        app.change_profile();  // cancelled
        QCOMPARE(app.profile_label->text(), QStringLiteral("👤 Défaut"));
        QCOMPARE(app.db->current_user_id(), 1);

        p.prompts.profile_answers.enqueue(ProfileChoice{bea, QStringLiteral("Bea")});
        app.change_profile();
        // Both prompts from `change_profile` allow cancelling, unlike the start-up one.
        QCOMPARE(p.prompts.profile_allow_cancel, (QList<bool>{true, true}));
        QCOMPARE(app.profile_label->text(), QStringLiteral("👤 Bea"));
        QCOMPARE(app.db->current_user_id(), bea);
        QCOMPARE(app.db->current_user_name(), QStringLiteral("Bea"));
    }

    void rebuilding_shows_the_same_page_on_new_pages_and_asks_again()
    {
        Program p;
        p.prepare_database()->create_user(QStringLiteral("Bea"));
        ClavoraApp& app = p.start();
        QTRY_COMPARE(p.prompts.profile_allow_cancel.size(), 1);
        app.show_page("stats");
        QPointer<QWidget> old_stats = app.pages.value("stats");
        QPointer<QWidget> old_sidebar = app.sidebar;

        // `reload_ui` replaces the sidebar and pages. The old widgets are deleted through deferred
        // deletion, which the next line processes.
        app.reload_ui();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old_stats);
        QVERIFY(!old_sidebar);
        QCOMPARE(app.current_page, std::optional<QString>("stats"));
        QCOMPARE(shown_page(app), app.pages.value("stats"));
        QCOMPARE(highlighted(app), QStringList{"stats"});
        // All 7 page keys exist again after the rebuild.
        QCOMPARE(app.pages.size(), 7);
        // The rebuild asks for a profile again, a second time after the one at start-up.
        QTRY_COMPARE(p.prompts.profile_allow_cancel.size(), 2);
    }
};

QTEST_MAIN(TestClavoraApp)
#include "test_clavora_app.moc"
