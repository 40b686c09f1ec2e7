// The whole road of one lesson exercise, as a learner takes it through the main window:
// "Leçons" in the sidebar, lesson 1 launched and typed to the end, the stored rows, "Autres
// leçons" back to the list, then the home page's figures.
#include "core/store/database.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "temp_home.h"
#include "typing.h"
#include "ui/window/clavora_app.h"
#include "ui/common/flat_button.h"
#include "ui/pages/home_page.h"
#include "ui/pages/lesson_selector.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/result_panel.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QStackedLayout>
#include <QTest>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

const QString LESSON_FILE = QStringLiteral("01_rangee_base_index.txt");
const QString LESSON_NAME = QStringLiteral("Rangée de base : index");

QWidget* shown_page(const ClavoraApp& app)
{
    return static_cast<QStackedLayout*>(app.main_area->layout())->currentWidget();
}

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

FlatButton* result_button(const ResultPanel* panel, const QString& caption)
{
    for (FlatButton* b : panel->buttons)
        if (b->text().endsWith(caption))
            return b;
    return nullptr;
}

// The cell texts of the home page's table rows, top to bottom.
QList<QStringList> recent_rows(const HomePage* home)
{
    QList<QStringList> rows;
    for (QWidget* row : home->recent_frame->findChildren<QWidget*>(QStringLiteral("recent_row"),
                                                                   Qt::FindDirectChildrenOnly)) {
        QStringList cells;
        for (QLabel* cell : row->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            cells << cell->text();
        rows << cells;
    }
    return rows;
}

} // namespace

class TestLessonRoad : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The interface language follows the environment at start-up (a German desktop would
        // show German texts); keep it French.
        qputenv("LANGUAGE", "fr");
    }

    void one_lesson_from_the_list_to_the_home_page()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        ClavoraApp app(&prompts, &clock);
        app.resize(1400, 850);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));

        // A first start: every lesson unplayed, the first one described.
        click(app.nav_buttons.value(QStringLiteral("lessons")));
        auto* lessons = dynamic_cast<LessonSelector*>(app.pages.value(QStringLiteral("lessons")));
        QVERIFY(lessons);
        QCOMPARE(shown_page(app), static_cast<QWidget*>(lessons));
        QCOMPARE(lessons->listbox->count(), 10);
        QCOMPARE(lessons->listbox->item(0)->text(), QStringLiteral("  ○  ") + LESSON_NAME);
        QCOMPARE(lessons->info_stats->text(), QStringLiteral("125 caractères • Jamais joué"));

        // Launch and type the whole lesson at four keys a second, without a mistake.
        click(lessons->launch_btn);
        PracticeFrame* practice = lessons->practice;
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(practice->input_entry));
        const std::u32string text = practice->engine().text();
        QCOMPARE(text.size(), std::size_t(125));
        for (const char32_t c : text) {
            type_text(practice->input_entry, QString::fromUcs4(&c, 1));
            clock.advance(0.25);
        }
        QVERIFY(practice->engine().finished());

        // 125 correct characters in 124 × 0.25 = 31 s: 125 / 31 × 60 = 241.9 → 241 CPM, 48 WPM.
        QCOMPARE(practice->result_frame->value_labels.value(0)->text(), QStringLiteral("241"));
        QCOMPARE(practice->result_frame->value_labels.value(1)->text(), QStringLiteral("48"));

        const QList<RecentSession> sessions = app.db->get_recent_sessions(10);
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].lesson_name, LESSON_NAME);
        QCOMPARE(sessions[0].cpm, 241);
        QCOMPARE(sessions[0].accuracy, 100.0);
        QCOMPARE(sessions[0].duration_seconds, 31.0);
        QCOMPARE(sessions[0].date, QStringLiteral("2026-03-14 09:26"));
        const std::optional<LessonProgress> progress = app.db->get_lesson_progress(LESSON_FILE);
        QVERIFY(progress);
        QCOMPARE(progress->best_cpm, 241);
        QCOMPARE(progress->best_accuracy, 100.0);
        QCOMPARE(progress->attempts, 1);
        QCOMPARE(progress->completed, 1);

        // "Autres leçons" goes back to the list, which now shows the lesson as completed.
        FlatButton* others = result_button(practice->result_frame, QStringLiteral("Autres leçons"));
        QVERIFY(others);
        click(others);
        QCOMPARE(shown_page(app), static_cast<QWidget*>(lessons));
        QCOMPARE(lessons->listbox->item(0)->text(), QStringLiteral("  ✅  ") + LESSON_NAME);
        QCOMPARE(lessons->info_stats->text(), QStringLiteral("Meilleur : 241 CPM  •  100.0%  •  1 essai"));

        // The home page greets the learner with the new figures.
        click(app.nav_buttons.value(QStringLiteral("home")));
        HomePage* home_page = app.home_page;
        QCOMPARE(shown_page(app), static_cast<QWidget*>(home_page));
        QCOMPARE(home_page->home_stat_widgets.value(QStringLiteral("sessions_count"))->text(), QStringLiteral("1"));
        QCOMPARE(home_page->home_stat_widgets.value(QStringLiteral("best_wpm"))->text(), QStringLiteral("241"));
        QCOMPARE(home_page->home_stat_widgets.value(QStringLiteral("avg_accuracy"))->text(), QStringLiteral("100.0%"));
        QCOMPARE(home_page->home_stat_widgets.value(QStringLiteral("total_time"))->text(), QStringLiteral("31s"));
        const QList<QStringList> rows = recent_rows(home_page);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0], (QStringList{QStringLiteral("2026-03-14 09:26"), LESSON_NAME, QStringLiteral("241"),
                                       QStringLiteral("100.0%"), QStringLiteral("31s")}));
        QVERIFY(prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestLessonRoad)
#include "test_lesson_road.moc"
