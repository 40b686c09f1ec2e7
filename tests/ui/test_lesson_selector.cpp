/*
 * Tests the lesson list page against real configuration, database and lesson stores set up in a
 * temporary home folder. Each Fixture wires those stores into a TestApp and builds the page. A
 * call to refresh then reads the lesson folder and stored progress, lists the rows with their ○, ▶
 * or ✅ icon, and selects row 0. Sessions are written straight through the database, so the tests
 * control which icons and statistics lines must appear. Clicks, double clicks, typing and the
 * cascade button are checked through the practice widget, the app's shown_pages record and a
 * FakeCascade, while layout tests show the page and measure geometry or grab pixels.
 */
#include "ui/pages/lesson_selector.h"

#include "core/store/config.h"
#include "core/store/database.h"
#include "core/i18n.h"
#include "core/lessons/lessons.h"
#include "layout_check.h"
#include "temp_home.h"
#include "test_app.h"
#include "ui/window/clavora_app.h"
#include "ui/common/flat_button.h"
#include "ui/practice/practice_frame.h"
#include "ui/common/typing_input.h"
#include "ui/practice/virtual_keyboard.h"
#include "typing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace clavora;
using clavora::test::TestApp;

namespace {

// The first built-in lesson; each refresh selects its row, so its figures are what the info panel
// shows after a refresh.
const QString FIRST_FILE = QStringLiteral("01_rangee_base_index.txt");
// The third built-in lesson, at row 2; tests play it so that a played row is not the one selected
// by default.
const QString THIRD_FILE = QStringLiteral("03_rangee_haute.txt");

// Sessions of one lesson as (cpm, accuracy) pairs.
using Sessions = QList<std::pair<int, double>>;

// The real stores on a fresh home folder: the configuration writes the ten built-in lessons.
struct Fixture {
    // Built first because members are constructed in declaration order, so Config and the stores
    // below are created inside the temporary home and destroyed before it.
    test::TempHome home;
    Config config;
    TestApp app;
    // Needs config constructed above for its data folder; it shares the app's fake clock, which
    // the typing tests advance by hand.
    Database db{config.data_dir, app.fake_clock};
    LessonManager lesson_mgr{config.lessons_dir};
    // Held by pointer so the constructor can build it only after the stores have been handed to
    // app.
    std::unique_ptr<LessonSelector> page;

    Fixture()
    {
        // The page reaches the stores through app, so these three pointers must be set before the
        // page is created.
        app.config_mgr = &config;
        app.db = &db;
        app.lesson_mgr = &lesson_mgr;
        // No parent, so the page is a top-level window that tests can show, resize and grab on its
        // own.
        page = std::make_unique<LessonSelector>(nullptr, &app);
        // A fixed starting size, so the geometry tests all begin with the list pane at its
        // starting width of 300.
        page->resize(1180, 850);
    }

    // Records one finished session directly in the database, without the practice widget. WPM is
    // passed as cpm / 5, for example 150 → 30. The remaining figures are the same on every call.
    void save(const QString& file, int cpm, double accuracy)
    {
        // The display name comes from the lesson manager, so the stored session carries the same
        // name the list shows.
        const std::optional<Lesson> lesson = lesson_mgr.get_by_file(file);
        // An unknown file means the test itself is wrong, so stop instead of saving a session
        // under a missing lesson.
        if (!lesson)
            qFatal("no lesson %s", qPrintable(file));
        db.save_session(lesson->name, file, cpm, cpm / 5, accuracy, 3, 42.0, 300, QStringLiteral("AZERTY"));
    }

    // The rows as the list displays them, icon and blanks included, from top to bottom.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < page->listbox->count(); ++i)
            out << page->listbox->item(i)->text();
        return out;
    }

    // Position of the file in the page's lessons vector, which the tests take as the row order of
    // the list; -1 when the file is not listed.
    int row_of(const QString& file) const
    {
        for (std::size_t i = 0; i < page->lessons.size(); ++i)
            if (page->lessons[i].filename == file)
                return static_cast<int>(i);
        return -1;
    }

    // Sets the current row without mouse events; the tests then expect selected_lesson and the
    // info panel to follow it.
    void select_row(int row) const { page->listbox->setCurrentRow(row); }

    // Needed where a test checks keyboard focus. QVERIFY in a helper only returns from the helper,
    // so a failure is recorded but the calling test carries on.
    void show_active()
    {
        page->show();
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.get()));
    }

    void double_click_row(int row) const
    {
        QListWidget* list = page->listbox;
        // The centre of the row in viewport coordinates, which is where mouse events for a list
        // view must be sent.
        const QPoint at = list->visualItemRect(list->item(row)).center();
        // A real double click begins with a press and release; the view only reports a double
        // click on the row that was pressed.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }

    // The file of the lesson in the practice widget, empty when none was loaded.
    QString practised() const { return page->practice->lesson ? page->practice->lesson->filename : QString(); }

    // The info panel's name, description and statistics lines, in that order.
    QStringList info() const
    {
        return {page->info_name->text(), page->info_desc->text(), page->info_stats->text()};
    }
};

// A stand-in for the game page: it only records the lessons handed to it.
class FakeCascade : public QWidget, public LessonReceiver {
public:
    // The file of every lesson handed over, in the order received.
    QStringList received;
    // Only records; the cascade tests compare this list with the lesson that should have been
    // passed.
    void set_lesson(const Lesson& lesson) override { received << lesson.filename; }
};

} // namespace

// Most slots build their own Fixture, so no test sees sessions or files left by another.
class TestLessonSelector : public QObject {
    Q_OBJECT

private slots:
    // Set before every test, since the text comparisons below are all in French.
    void initTestCase()
    {
        // The main window takes its interface language from the environment; keep it French.
        qputenv("LANGUAGE", "fr");
    }

    void first_start_lists_builtin_lessons_never_played()
    {
        Fixture f;
        QCOMPARE(f.page->listbox->count(), 0);  // nothing is read before the first refresh
        QVERIFY(!f.page->selected_lesson);

        // The first refresh reads the ten files the configuration wrote and selects row 0.
        f.page->refresh();
        const QStringList rows = f.rows();
        QCOMPARE(rows.size(), 10);
        QCOMPARE(rows.first(), QStringLiteral("  ○  Rangée de base : index"));
        QCOMPARE(rows.last(), QStringLiteral("  ○  Symboles de programmation"));
        for (const QString& row : rows)
            QVERIFY2(row.startsWith(QStringLiteral("  ○  ")), qPrintable(row));

        // After the refresh, the selection and the info panel both come from row 0.
        QCOMPARE(f.page->listbox->currentRow(), 0);
        QVERIFY(f.page->listbox->item(0)->isSelected());
        QVERIFY(f.page->selected_lesson);
        QCOMPARE(f.page->selected_lesson->filename, FIRST_FILE);
        // With no stored progress, the statistics line gives the lesson's character count followed
        // by "Jamais joué".
        QCOMPARE(f.info(), (QStringList{QStringLiteral("Rangée de base : index"),
                                        QStringLiteral("Les touches f g h j avec les index"),
                                        QStringLiteral("125 caractères • Jamais joué")}));
    }

    void stored_progress_sets_icon_and_statistics_data()
    {
        // Each data row stores its sessions on the third lesson, then gives the icon and
        // statistics line expected for it.
        QTest::addColumn<Sessions>("sessions");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("stats");
        // 85.25 is exact in binary: the one decimal rounds the tie to even.
        QTest::newRow("one attempt below 90") << Sessions{{150, 85.25}} << QStringLiteral("▶")
                                              << QStringLiteral("Meilleur : 150 CPM  •  85.2%  •  1 essai");
        // 89.99 prints as 90.0 but keeps ▶, so the 90 threshold is compared on the stored value
        // before rounding for display.
        QTest::newRow("just short of 90") << Sessions{{120, 89.99}} << QStringLiteral("▶")
                                          << QStringLiteral("Meilleur : 120 CPM  •  90.0%  •  1 essai");
        // Exactly 90.0 gives ✅, so the threshold is inclusive.
        QTest::newRow("exactly 90 completes") << Sessions{{130, 90.0}} << QStringLiteral("✅")
                                              << QStringLiteral("Meilleur : 130 CPM  •  90.0%  •  1 essai");
        // Best CPM 200 comes from the first session and best accuracy 97.0 from the second. Each
        // best is kept separately, and 97.0 is enough for ✅.
        QTest::newRow("bests of different sessions") << Sessions{{200, 85.0}, {150, 97.0}} << QStringLiteral("✅")
                                                     << QStringLiteral("Meilleur : 200 CPM  •  97.0%  •  2 essais");
        // Weaker later sessions lower neither the bests nor the ✅; the attempts still rise to 3
        // and take the plural "essais".
        QTest::newRow("completed stays completed") << Sessions{{180, 95.0}, {90, 50.0}, {100, 60.0}}
                                                   << QStringLiteral("✅")
                                                   << QStringLiteral("Meilleur : 180 CPM  •  95.0%  •  3 essais");
    }
    void stored_progress_sets_icon_and_statistics()
    {
        QFETCH(Sessions, sessions);
        QFETCH(QString, icon);
        QFETCH(QString, stats);
        Fixture f;
        // First refresh, before any session exists; the second one must pick up what was saved in
        // between.
        f.page->refresh();
        for (const auto& [cpm, accuracy] : sessions)
            f.save(THIRD_FILE, cpm, accuracy);

        f.page->refresh();
        const int row = f.row_of(THIRD_FILE);
        QCOMPARE(row, 2);
        QCOMPARE(f.rows().at(row), QStringLiteral("  ") + icon + QStringLiteral("  Rangée haute"));
        // Only that lesson was played.
        for (int i = 0; i < f.page->listbox->count(); ++i)
            if (i != row)
                QVERIFY2(f.rows().at(i).startsWith(QStringLiteral("  ○  ")), qPrintable(f.rows().at(i)));
        // The refresh selected row 0, which is still unplayed, so its line is shown until row 2 is
        // selected.
        QCOMPARE(f.page->info_stats->text(), QStringLiteral("125 caractères • Jamais joué"));

        // Selecting the row reads that lesson's progress into the statistics line.
        f.select_row(row);
        QCOMPARE(f.page->selected_lesson->filename, THIRD_FILE);
        QCOMPARE(f.page->info_name->text(), QStringLiteral("Rangée haute"));
        QCOMPARE(f.page->info_stats->text(), stats);
    }

    // However narrow the list, the lines of the info panel are whole: they wrap, and the panel
    // grows to hold them.
    void info_lines_are_never_cut_data()
    {
        QTest::addColumn<int>("list_width");
        QTest::newRow("narrowest list") << 260;
        QTest::newRow("list as it starts") << 300;
    }
    void info_lines_are_never_cut()
    {
        QFETCH(int, list_width);
        Fixture f;
        f.page->refresh();
        // Twelve sessions give a two-digit attempt count and a four-digit CPM, which lengthens the
        // line; 99.95 prints as 100.0.
        for (int i = 0; i < 12; ++i)
            f.save(FIRST_FILE, 1234, 99.95);
        f.page->refresh();
        QCOMPARE(f.page->info_stats->text(), QStringLiteral("Meilleur : 1234 CPM  •  100.0%  •  12 essais"));
        // The splitter gives the list pane the width asked for, checked just below, and the rest
        // to practice.
        f.page->paned->setSizes({list_width, 2000});
        // Lays the page out at 1000 × 560 and returns its problems as text lines that name widgets
        // the way test::describe does, so the filter below keeps only the info labels.
        const QStringList problems = test::layout_problems_at(f.page.get(), QSize(1000, 560));
        QCOMPARE(f.page->_left_pane->width(), list_width);
        QStringList info_problems;
        for (const QLabel* info : {f.page->info_name, f.page->info_desc, f.page->info_stats})
            info_problems += problems.filter(test::describe(info));
        QVERIFY2(info_problems.isEmpty(), qPrintable(info_problems.join(QLatin1Char('\n'))));
    }

    // ✅ is a wide colour emoji; its name must still start where the ▶ and ○ rows' names do.
    void names_line_up_whatever_the_icon()
    {
        Fixture f;
        f.page->refresh();
        // Three rows now differ only by their icon: ✅, ▶ and ○.
        f.save(FIRST_FILE, 200, 99.0);                                    // ✅
        f.save(QStringLiteral("02_rangee_base_complete.txt"), 50, 60.0);  // ▶
        f.page->refresh();
        f.select_row(5);  // rows 0 to 3 all begin with "Rangée"; keep them unselected
        f.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
        QVERIFY(f.rows().at(0).startsWith(QStringLiteral("  ✅  Rangée")));
        QVERIFY(f.rows().at(1).startsWith(QStringLiteral("  ▶  Rangée")));
        QVERIFY(f.rows().at(2).startsWith(QStringLiteral("  ○  Rangée")));

        // Grabbing the viewport paints the rows as they are shown, so the icon and name positions
        // can be found from pixels.
        QListWidget* list = f.page->listbox;
        const QImage img = list->viewport()->grab().toImage();
        // Ink is any colour far enough from the theme's surface colour, which is the background of
        // unselected rows.
        const QColor background = f.app.color(QStringLiteral("surface"));
        // True when some pixel in column x of the row differs from the background by more than 60
        // in summed RGB distance, so faint antialiasing fringes count as blank.
        const auto inked_column = [&](const QRect& row, int x) {
            for (int y = row.top(); y <= row.bottom(); ++y) {
                const QColor c = img.pixelColor(x, y);
                if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                        + std::abs(c.blue() - background.blue()) > 60)
                    return true;
            }
            return false;
        };
        // The name begins at the first ink after the blank columns that follow the icon.
        const auto name_start = [&](int r) {
            const QRect row = list->visualItemRect(list->item(r));
            int x = row.left();
            while (x <= row.right() && !inked_column(row, x))
                ++x;  // blanks before the icon
            // A run of at least 6 blank columns separates icon from name; shorter runs lie within
            // the icon. For example, ink ending at x 20 and starting again at x 30 gives blank 9
            // and returns 30.
            int blank = 0;
            for (; x <= row.right(); ++x) {
                if (inked_column(row, x)) {
                    if (blank >= 6)
                        return x;
                    blank = 0;
                } else {
                    ++blank;
                }
            }
            // -1 when no such gap exists, which fails the checks below.
            return -1;
        };
        // Row 0 shows ✅, row 1 ▶, rows 2 and 3 ○; all four names must start at the same column.
        const int first = name_start(0);
        // Also rules out -1 from a row with no gap found.
        QVERIFY(first > 0);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(name_start(r), first);
    }

    // A refresh keeps the rows it can and touches only those that changed: what it leaves must be
    // what a page built afresh lists, whether a session changed an icon or the folder changed.
    void refresh_lists_what_a_fresh_page_lists()
    {
        Fixture f;
        f.page->refresh();
        f.save(THIRD_FILE, 160, 95.0);  // ○ becomes ✅
        f.save(FIRST_FILE, 80, 60.0);   // ○ becomes ▶
        f.page->refresh();
        // A second page on the same stores, refreshed once from scratch; its rows are the
        // reference that the in-place refresh of f.page must match.
        const auto fresh_rows = [&f] {
            LessonSelector fresh(nullptr, &f.app);
            fresh.refresh();
            QStringList out;
            for (int i = 0; i < fresh.listbox->count(); ++i)
                out << fresh.listbox->item(i)->text();
            return out;
        };
        QCOMPARE(f.rows(), fresh_rows());
        QCOMPARE(f.rows().at(f.row_of(THIRD_FILE)), QStringLiteral("  ✅  Rangée haute"));

        // Same number of files, one renamed in its header: the row follows.
        const QString path = f.config.lessons_dir + u'/' + FIRST_FILE;
        QByteArray text = test::read_file(path);
        text.replace("Rangée de base : index", "Index de la rangée");
        QVERIFY(test::write_file(path, text));
        f.page->refresh();
        QCOMPARE(f.rows(), fresh_rows());
        // The ▶ survives the rename, which shows that progress is found by file rather than by
        // lesson name.
        QVERIFY(f.rows().contains(QStringLiteral("  ▶  Index de la rangée")));

        // One file more, then one fewer.
        QVERIFY(test::write_file(f.config.lessons_dir + QStringLiteral("/zz_extra.txt"), "# Extra\nabc\n"));
        f.page->refresh();
        QCOMPARE(f.rows(), fresh_rows());
        QVERIFY(QFile::remove(f.config.lessons_dir + QStringLiteral("/zz_extra.txt")));
        // Removing the third lesson's file takes its row, and its ✅, out of the list.
        QVERIFY(QFile::remove(f.config.lessons_dir + u'/' + THIRD_FILE));
        f.page->refresh();
        QCOMPARE(f.rows(), fresh_rows());
        // The list rows and the lessons vector must stay the same length, which row_of relies on.
        QCOMPARE(f.rows().size(), int(f.page->lessons.size()));
        // After the removals the selection falls back to the first lesson still listed.
        QCOMPARE(f.page->selected_lesson->filename, f.page->lessons.front().filename);
    }

    // The list measures one row for all of them: that row must be tall enough for any icon, so a
    // ✅ further down is not cut when the first row shows ○.
    void every_row_has_room_for_the_tallest_icon()
    {
        Fixture f;
        // Saved before the first refresh, so the ✅ is there from the start while row 0 keeps its
        // ○.
        f.save(THIRD_FILE, 160, 95.0);
        f.page->refresh();
        f.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
        QListWidget* list = f.page->listbox;
        const int done = f.row_of(THIRD_FILE);
        QVERIFY(f.rows().first().startsWith(QStringLiteral("  ○  ")));
        QVERIFY(f.rows().at(done).startsWith(QStringLiteral("  ✅  ")));
        // A view item option set up the way the list would use it for the ✅ row's text, so the
        // style can be asked what height that text needs.
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = list->font();
        option.features |= QStyleOptionViewItem::HasDisplay;
        option.text = f.rows().at(done);
        option.widget = list;
        // What the style itself needs for the ✅ row, emoji laid out with its fallback font.
        const QSize needed = list->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), list);
        // Row 0 shows ○ and sets the height that all rows share; both rows must still be at least
        // as tall as the ✅ row needs.
        for (const int row : {0, done})
            QVERIFY2(list->visualItemRect(list->item(row)).height() >= needed.height(),
                     qPrintable(QStringLiteral("row %1: %2 < %3").arg(row)
                                    .arg(list->visualItemRect(list->item(row)).height()).arg(needed.height())));
    }

    void statistics_line_is_read_at_each_selection()
    {
        // The list icons wait for the next refresh, the info line of a newly selected row does not.
        Fixture f;
        f.page->refresh();
        // Saved after the refresh, so the row keeps its ○; selecting it must still read the new
        // figures.
        f.save(THIRD_FILE, 160, 70.0);
        QCOMPARE(f.rows().at(2), QStringLiteral("  ○  Rangée haute"));
        f.select_row(2);
        QCOMPARE(f.page->info_stats->text(), QStringLiteral("Meilleur : 160 CPM  •  70.0%  •  1 essai"));
    }

    void refresh_brings_selection_back_to_first_row()
    {
        Fixture f;
        f.page->refresh();
        // Moves the selection away from row 0 so the refresh has something to reset.
        f.select_row(4);
        QCOMPARE(f.page->selected_lesson->filename, f.page->lessons[4].filename);
        QCOMPARE(f.page->info_name->text(), f.page->lessons[4].name);
        QVERIFY(f.page->info_name->text() != QStringLiteral("Rangée de base : index"));

        f.page->refresh();
        QCOMPARE(f.page->listbox->currentRow(), 0);
        QCOMPARE(f.page->listbox->selectedItems().size(), 1);
        QCOMPARE(f.page->selected_lesson->filename, FIRST_FILE);
        QCOMPARE(f.page->info_name->text(), QStringLiteral("Rangée de base : index"));
    }

    void losing_the_selection_changes_nothing()
    {
        Fixture f;
        f.page->refresh();
        f.select_row(3);
        const QStringList before = f.info();
        const QString file = f.page->selected_lesson->filename;
        // Clearing the selection leaves both selected_lesson and the three info lines as they
        // were.
        f.page->listbox->clearSelection();
        QCOMPARE(f.page->selected_lesson->filename, file);
        QCOMPARE(f.info(), before);
    }

    void refresh_follows_the_active_profile()
    {
        Fixture f;
        f.save(FIRST_FILE, 210, 98.0);
        f.page->refresh();
        QCOMPARE(f.rows().first(), QStringLiteral("  ✅  Rangée de base : index"));
        QCOMPARE(f.page->info_stats->text(), QStringLiteral("Meilleur : 210 CPM  •  98.0%  •  1 essai"));

        // create_user returns the new user's id. Once that user is current, the next refresh must
        // no longer show the first user's progress.
        const int other = f.db.create_user(QStringLiteral("Léa"));
        f.db.set_current_user(other, QStringLiteral("Léa"));
        f.page->refresh();
        QCOMPARE(f.rows().first(), QStringLiteral("  ○  Rangée de base : index"));
        QCOMPARE(f.page->info_stats->text(), QStringLiteral("125 caractères • Jamais joué"));
    }

    void lesson_without_header_is_listed_last_without_description()
    {
        Fixture f;
        // A file whose first line is ordinary text, not a header. Its name comes from the file
        // name with underscores turned into blanks, its description is empty, and the 23 visible
        // characters are counted without the final newline.
        QVERIFY(test::write_file(f.config.lessons_dir + QStringLiteral("/mes_exercices.txt"),
                                 QByteArray("Un petit texte à taper.\n")));
        f.page->refresh();
        QCOMPARE(f.rows().size(), 11);
        // Listed after the ten built-in lessons.
        QCOMPARE(f.rows().last(), QStringLiteral("  ○  mes exercices"));
        f.select_row(10);
        QCOMPARE(f.info(), (QStringList{QStringLiteral("mes exercices"), QString(),
                                        QStringLiteral("23 caractères • Jamais joué")}));
    }

    void empty_lesson_folder()
    {
        Fixture f;
        f.page->refresh();
        QCOMPARE(f.rows().size(), 10);
        QDir lessons(f.config.lessons_dir);
        // Every file goes, the built-in lessons included.
        for (const QString& name : lessons.entryList(QDir::Files))
            QVERIFY(lessons.remove(name));

        f.page->refresh();
        QCOMPARE(f.page->listbox->count(), 0);
        QVERIFY(f.page->lessons.empty());
        // The lesson described before is gone from the folder; it is no longer offered.
        QVERIFY(!f.page->selected_lesson);
        QCOMPARE(f.info(), (QStringList{QString(), QString(), QString()}));
        // With no lesson selected, launching loads nothing and leaves the engine without text.
        f.page->launch_btn->click();
        QCOMPARE(f.practised(), QString());
        QVERIFY(f.page->practice->engine().text().empty());

        // With no lesson to hand over, the cascade page is still shown but receives nothing.
        FakeCascade cascade;
        f.app.pages.insert(QStringLiteral("cascade"), &cascade);
        f.page->cascade_btn->click();
        QVERIFY(cascade.received.isEmpty());
        // shown_pages holds the names the page asked the app to show, here only "cascade".
        QCOMPARE(f.app.shown_pages, QStringList{QStringLiteral("cascade")});
    }

    void double_click_launches_that_row_into_the_practice_widget()
    {
        Fixture f;
        f.page->refresh();
        f.show_active();
        QCOMPARE(f.practised(), QString());  // the page starts with nothing to type

        // Row 3 rather than row 0, so the launch cannot come from the default selection.
        f.double_click_row(3);
        const Lesson& fourth = f.page->lessons[3];
        QCOMPARE(f.page->listbox->currentRow(), 3);
        QCOMPARE(f.page->selected_lesson->filename, fourth.filename);
        QCOMPARE(f.practised(), fourth.filename);
        QCOMPARE(f.page->practice->lesson_title_lbl->text(), fourth.name);
        // The engine holds exactly as many characters as the lesson's char_count.
        QCOMPARE(f.page->practice->engine().text().size(), std::size_t(fourth.char_count()));
        // Focus may arrive through the event loop, so this waits for it rather than checking at
        // once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.page->practice->input_entry));

        // However the view reports it, the lesson launched is the one double-clicked.
        f.page->_on_double_click(f.page->listbox->item(6));
        // Called directly with an item that is not current, the slot first moves the selection to
        // that row and then launches it.
        QCOMPARE(f.page->listbox->currentRow(), 6);
        QCOMPARE(f.page->info_name->text(), f.page->lessons[6].name);
        QCOMPARE(f.practised(), f.page->lessons[6].filename);
    }

    void refresh_leaves_the_exercise_in_progress_alone()
    {
        Fixture f;
        f.page->refresh();
        f.show_active();
        f.select_row(1);
        f.page->launch_btn->click();
        const QString second = f.page->lessons[1].filename;
        QCOMPARE(f.practised(), second);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.page->practice->input_entry));
        // Two characters typed, so the exercise has progress that a refresh could wipe out.
        test::type_text(f.page->practice->input_entry, f.page->practice->engine().text_qstring().left(2));
        QCOMPARE(f.page->practice->engine().current_pos(), 2);

        // The refresh resets the selection to row 0 but does not reload the practice widget: the
        // second lesson and position 2 remain.
        f.page->refresh();
        QCOMPARE(f.page->selected_lesson->filename, FIRST_FILE);
        QCOMPARE(f.practised(), second);
        QCOMPARE(f.page->practice->engine().current_pos(), 2);

        // Launching again starts the selected lesson afresh.
        f.page->launch_btn->click();
        QCOMPARE(f.practised(), FIRST_FILE);
        QCOMPARE(f.page->practice->engine().current_pos(), 0);
    }

    // The lesson just finished shows its new icon and figures at once, typed through key events;
    // the selection stays where the learner put it.
    void finished_lesson_shows_its_progress_at_once()
    {
        Fixture f;
        f.page->refresh();
        f.show_active();
        const int third = f.row_of(THIRD_FILE);
        f.select_row(third);
        // Before any play, the line shows the selected lesson's own character count and "Jamais
        // joué".
        QCOMPARE(f.page->info_stats->text(), QStringLiteral("%1 caractères • Jamais joué")
                                                 .arg(f.page->selected_lesson->char_count()));
        f.page->launch_btn->click();
        QCOMPARE(f.practised(), THIRD_FILE);
        // Every character is typed correctly, 0.3 s apart on the fake clock, so the finish is
        // stored with 100% accuracy.
        const std::u32string text = f.page->practice->engine().text();
        for (const char32_t c : text) {
            f.app.fake_clock.advance(0.3);
            test::type_text(f.page->practice->input_entry, QString::fromUcs4(&c, 1));
        }
        QVERIFY(f.page->practice->engine().finished());
        // The session was saved by the page on finishing, not by the fixture's save.
        const std::optional<LessonProgress> record = f.db.get_lesson_progress(THIRD_FILE);
        QVERIFY(record);
        QVERIFY(record->best_cpm > 0);

        // The icon changed without any call to refresh; the other rows are left untouched.
        QCOMPARE(f.rows().at(third), QStringLiteral("  ✅  Rangée haute"));
        QCOMPARE(f.rows().first(), QStringLiteral("  ○  Rangée de base : index"));
        QCOMPARE(f.page->listbox->currentRow(), third);
        QCOMPARE(f.page->info_stats->text(), QStringLiteral("Meilleur : %1 CPM  •  100.0%  •  1 essai")
                                                 .arg(record->best_cpm));

        // Another lesson selected while one is typed keeps its own line.
        f.page->launch_btn->click();
        // Starts the third lesson again, then selects row 0 while it is being typed. The second
        // finish must count a second attempt, yet leave row 0's unplayed line alone.
        f.select_row(0);
        for (const char32_t c : text) {
            f.app.fake_clock.advance(0.3);
            test::type_text(f.page->practice->input_entry, QString::fromUcs4(&c, 1));
        }
        QCOMPARE(f.db.get_lesson_progress(THIRD_FILE)->attempts, 2);
        QVERIFY(f.page->info_stats->text().endsWith(QStringLiteral("Jamais joué")));
        QCOMPARE(f.rows().at(third), QStringLiteral("  ✅  Rangée haute"));
    }

    void layout_change_reaches_the_practice_keyboard()
    {
        Fixture f;
        // AZERTY is the layout the practice keyboard starts with in this fixture.
        QCOMPARE(f.page->practice->vkb->layout_name, QStringLiteral("AZERTY"));
        f.page->update_layout(QStringLiteral("QWERTZ"));
        QCOMPARE(f.page->practice->vkb->layout_name, QStringLiteral("QWERTZ"));
        // Through the interface the settings page uses on every page.
        static_cast<PageHooks*>(f.page.get())->update_layout(QStringLiteral("BÉPO"));
        QCOMPARE(f.page->practice->vkb->layout_name, QStringLiteral("BÉPO"));
    }

    void cascade_button_hands_over_the_selected_lesson()
    {
        Fixture f;
        f.page->refresh();
        // Row 2 is the third lesson, so its file is what the fake must receive.
        f.select_row(2);
        FakeCascade cascade;
        f.app.pages.insert(QStringLiteral("cascade"), &cascade);
        f.page->cascade_btn->click();
        QCOMPARE(cascade.received, QStringList{THIRD_FILE});
        QCOMPARE(f.app.shown_pages, QStringList{QStringLiteral("cascade")});
    }

    void cascade_button_without_a_game_page()
    {
        Fixture f;
        f.page->refresh();
        // Nothing registered: nothing to show.
        f.page->cascade_btn->click();
        // Without a page registered as "cascade", nothing is shown and the selection stays on the
        // first lesson.
        QVERIFY(f.app.shown_pages.isEmpty());
        QCOMPARE(f.page->selected_lesson->filename, FIRST_FILE);

        // A page that cannot take a lesson is still shown.
        QWidget plain;
        // A plain QWidget is not a LessonReceiver, so it gets no lesson but is still shown.
        f.app.pages.insert(QStringLiteral("cascade"), &plain);
        f.page->cascade_btn->click();
        QCOMPARE(f.app.shown_pages, QStringList{QStringLiteral("cascade")});
    }

    void templates_are_translated_before_filling()
    {
        // The catalogue folder and the language are both global, so they are set back to French at
        // the end for the other tests.
        set_locale_dir(QStringLiteral(CLAVORA_TEST_LOCALE_DIR));
        set_language(QStringLiteral("de"));
        {
            // Scoped to a block so the page is destroyed before the language is switched back.
            Fixture f;
            f.save(THIRD_FILE, 140, 91.25);
            f.page->refresh();
            // Row 0 is unplayed; the whole template is translated first and the count is filled in
            // afterwards.
            QCOMPARE(f.page->info_stats->text(), QStringLiteral("125 Zeichen • Nie gespielt"));
            f.select_row(2);
            // 91.25 prints as 91.2. The German template also places a blank before the percent
            // sign, which only a translated template could do.
            QCOMPARE(f.page->info_stats->text(), QStringLiteral("Bestwert: 140 ZPM  •  91.2 %  •  1 Versuch"));
            // Icons and their blanks stay out of the catalogue; the word behind them is translated.
            const QList<QLabel*> labels = f.page->findChildren<QLabel*>();
            QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
                return l->text() == QStringLiteral("📚  Lektionen");
            }));
        }
        set_language(QStringLiteral("fr"));
        set_locale_dir(QString());
    }

    void list_panel_keeps_its_width_beside_the_practice_area()
    {
        Fixture f;
        f.page->refresh();
        f.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
        QWidget* practice_area = f.page->paned->widget(1);
        // The list starts 300 wide; the practice area starts 5 pixels past it, the width of the
        // splitter handle, and runs to the splitter's right end.
        QCOMPARE(f.page->_left_pane->width(), 300);
        QCOMPARE(practice_area->x(), f.page->_left_pane->geometry().right() + 1 + 5);
        QCOMPARE(practice_area->geometry().right(), f.page->paned->width() - 1);

        // More room goes to the practice area.
        f.page->resize(1400, 850);
        // The splitter fills the page less 20 pixels; all of the extra 220 pixels go to practice.
        QTRY_COMPARE(f.page->paned->width(), 1400 - 20);
        QCOMPARE(f.page->_left_pane->width(), 300);

        // Dragging the sash stops at the minimum widths of both panes.
        f.page->paned->setSizes({100, 2000});
        // The list pane will not shrink below 260, nor the practice area below 400.
        QCOMPARE(f.page->_left_pane->width(), 260);
        f.page->paned->setSizes({2000, 100});
        QCOMPARE(practice_area->width(), 400);

        // The selected row is drawn white on the accent colour, the others on the surface.
        const QImage img = f.page->listbox->viewport()->grab().toImage();
        const QRect first = f.page->listbox->visualItemRect(f.page->listbox->item(0));
        const QRect second = f.page->listbox->visualItemRect(f.page->listbox->item(1));
        // Four pixels in from the right edge, clear of the text, so the pixel is plain background.
        // The point is scaled by devicePixelRatio because the grabbed image uses device pixels.
        const QPoint inside(first.right() - 4, first.center().y());
        QCOMPARE(QColor(img.pixel(inside * img.devicePixelRatio())), f.app.color(QStringLiteral("accent")));
        const QPoint other(second.right() - 4, second.center().y());
        QCOMPARE(QColor(img.pixel(other * img.devicePixelRatio())), f.app.color(QStringLiteral("surface")));
    }

    void toggle_panel_hides_and_restores_the_list_exactly()
    {
        Fixture f;
        f.page->refresh();
        f.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.page.get()));
        QWidget* practice_area = f.page->paned->widget(1);
        const QRect left_before = f.page->_left_pane->geometry();
        const QRect practice_before = practice_area->geometry();

        // Hiding twice must act like hiding once: practice then fills the whole splitter.
        for (int twice = 0; twice < 2; ++twice) {
            f.page->toggle_panel(true);
            QVERIFY(!f.page->_left_pane->isVisible());
            QTRY_COMPARE(practice_area->geometry(), QRect(QPoint(0, 0), f.page->paned->size()));
        }
        // Showing twice as well: the list comes back as the splitter's first widget and both panes
        // regain their exact earlier geometry.
        for (int twice = 0; twice < 2; ++twice) {
            f.page->toggle_panel(false);
            QVERIFY(f.page->_left_pane->isVisible());
            QCOMPARE(f.page->paned->indexOf(f.page->_left_pane), 0);
            QTRY_COMPARE(f.page->_left_pane->geometry(), left_before);
            QTRY_COMPARE(practice_area->geometry(), practice_before);
        }
    }

    // A page too narrow for the list and legible keys side by side folds the list while a lesson
    // is typed, and gives it back at the end, on the strip's button, or with room to spare.
    void the_list_makes_way_for_the_keyboard_on_a_narrow_page()
    {
        // At 780 × 540 the page is too narrow for the list beside a legible keyboard.
        Fixture f;
        f.page->resize(780, 540);
        f.page->refresh();
        f.show_active();
        PracticeFrame* practice = f.page->practice;
        // Posted events are flushed first, since resizes reach the keyboard through the event
        // loop; "shown" means visible and not stepped aside.
        const auto keyboard_shown = [&] {
            QApplication::sendPostedEvents();
            return practice->vkb->isVisible() && !practice->vkb->stepped_aside();
        };
        QVERIFY(f.page->_left_pane->isVisible());
        QVERIFY(!f.page->fold_strip->isVisible());

        // Launching on a narrow page folds the list into the strip, and the keyboard gets the
        // room.
        f.page->launch_btn->click();
        QVERIFY(f.page->list_folded());
        QVERIFY(!f.page->_left_pane->isVisible());
        QVERIFY(f.page->fold_strip->isVisible());
        QTRY_VERIFY(keyboard_shown());
        QCOMPARE(f.page->unfold_btn->toolTip(), QStringLiteral("Leçons"));

        // The strip's button brings the list back, and launching again folds it once more.
        f.page->unfold_btn->click();
        QVERIFY(f.page->_left_pane->isVisible());
        QVERIFY(!f.page->fold_strip->isVisible());
        f.page->launch_btn->click();
        QVERIFY(f.page->list_folded());

        // Full-screen practice takes the strip away too, and puts it back after.
        f.page->toggle_panel(true);
        QVERIFY(!f.page->_left_pane->isVisible());
        QVERIFY(!f.page->fold_strip->isVisible());
        f.page->toggle_panel(false);
        QVERIFY(f.page->list_folded());
        QVERIFY(f.page->fold_strip->isVisible());

        // At the end the list comes back, with the lesson's new icon; a restart folds it again.
        const std::u32string text = practice->engine().text();
        // Every character typed correctly on the fake clock, which ends the exercise.
        for (const char32_t c : text) {
            f.app.fake_clock.advance(0.3);
            test::type_text(practice->input_entry, QString::fromUcs4(&c, 1));
        }
        QVERIFY(practice->engine().finished());
        // Finishing unfolds the list, and the first row now shows ✅.
        QVERIFY(!f.page->list_folded());
        QVERIFY(f.page->_left_pane->isVisible());
        QCOMPARE(f.rows().first(), QStringLiteral("  ✅  Rangée de base : index"));
        // A restart begins a new exercise, so the list folds again.
        practice->restart();
        QVERIFY(f.page->list_folded());

        // With room for both, the list stays beside the keyboard.
        f.page->resize(1400, 850);
        // Once the page is wide enough, the list unfolds by itself, and launching there leaves it
        // in place.
        QTRY_VERIFY(f.page->_left_pane->isVisible());
        QVERIFY(!f.page->list_folded());
        QTRY_VERIFY(keyboard_shown());
        f.page->launch_btn->click();
        QVERIFY(!f.page->list_folded());
    }

    void main_window_refreshes_the_page_and_hides_its_list_in_full_screen()
    {
        test::TempHome home;
        test::FakePrompts prompts;
        test::FakeClock clock;
        ClavoraApp app(&prompts, &clock);
        // Normal window state, so the size set next is the one actually used.
        app.setWindowState(Qt::WindowNoState);
        app.resize(1400, 850);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* page = qobject_cast<LessonSelector*>(app.pages.value(QStringLiteral("lessons")));
        QVERIFY(page);

        // show_page refreshes the lesson page, which is why ten rows are listed without an
        // explicit refresh.
        app.show_page(QStringLiteral("lessons"));
        QCOMPARE(page->listbox->count(), 10);
        page->listbox->setCurrentRow(5);
        app.show_page(QStringLiteral("home"));
        app.show_page(QStringLiteral("lessons"));
        // Going to home and back refreshed the page again, so the selection returned to row 0.
        QCOMPARE(page->listbox->currentRow(), 0);

        QTRY_VERIFY(page->_left_pane->isVisible());
        const QRect left_before = page->_left_pane->geometry();
        // Full-screen practice hides the list and lets practice fill the splitter; the second call
        // restores the list's exact geometry.
        app.toggle_fullscreen_practice();
        QVERIFY(!page->_left_pane->isVisible());
        QTRY_COMPARE(page->paned->widget(1)->width(), page->paned->width());
        app.toggle_fullscreen_practice();
        QVERIFY(page->_left_pane->isVisible());
        QTRY_COMPARE(page->_left_pane->geometry(), left_before);
    }
};

// Creates the application the widgets need and runs each private slot in order, calling each _data
// slot to feed the slot of the same name.
QTEST_MAIN(TestLessonSelector)
#include "test_lesson_selector.moc"
