/*
 * Tests the statistics page by driving a real StatsView over a real progress database and reading
 * back what it drew. The Page fixture saves sessions one fake minute apart, and each test then
 * calls refresh(), because the view builds nothing until then. Results are read in three ways:
 * labels by object name, chart and table drawing items by their tags, and the Qt accessibility
 * interfaces. The tests on profiles, screen width and locking use a whole ClavoraApp or a second
 * SQLite connection instead of the bare fixture.
 */
#include "core/sane_figures.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "damaged_sessions.h"
#include "fake_prompts.h"
#include "interface_language.h"
#include "temp_home.h"
#include "test_app.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "ui/pages/report_export.h"
#include "ui/pages/stats_view.h"
#include "ui/pages/stats_widgets.h"
#include "ui/window/clavora_app.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <memory>

#include <QAccessible>

using namespace clavora;
using namespace clavora::test;

namespace {

// A statistics page on a test application with a real progress database. Each session is
// saved a minute after the one before, from 2026-03-14 09:26 on.
struct Page {
    // Declared first so that it is destroyed last, after the view and database that use files
    // inside it, since members are destroyed in reverse order.
    QTemporaryDir dir;
    TestApp app;
    // Held by pointer so they can be built in the constructor body once app exists; view, declared
    // later, is destroyed before db.
    std::unique_ptr<Database> db;
    std::unique_ptr<StatsView> view;

    Page()
    {
        // The database stamps sessions from the fake clock, so stored times move only when the
        // test advances it.
        db = std::make_unique<Database>(dir.path(), app.fake_clock);
        app.db = db.get();
        // No refresh here: content() stays null until a test calls refresh(), which the first test
        // checks.
        view = std::make_unique<StatsView>(&app.window, &app);
    }

    // Passes cpm / 5 by integer division as the fifth argument, e.g. 123 gives 24; the 1 after
    // accuracy shows as the Erreurs column in the table.
    void session(const QString& lesson, int cpm, double accuracy, double seconds)
    {
        db->save_session(lesson, lesson + ".txt", cpm, cpm / 5, accuracy, 1, seconds, 100, "AZERTY");
        // One minute between sessions keeps their order unambiguous and lets date_at(i) predict
        // the i-th session's Date cell.
        app.fake_clock.advance(60);
    }

    void refresh()
    {
        // Runs the view's refresh and then flushes deferred deletions.
        view->refresh();
        // Widgets that a refresh replaces are deleted later, so without this flush a QPointer to
        // old content would not yet be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null before the first refresh and after a refresh that failed to read the database.
    QWidget* content() const { return view->content(); }

    template <typename T>
    QList<T*> all(const QString& name = QString()) const
    {
        // Returns an empty list rather than dereferencing a null content; an empty name matches
        // children of every name.
        return content() ? content()->findChildren<T*>(name) : QList<T*>();
    }

    QStringList label_texts(const QString& name) const
    {
        QStringList out;
        for (const QLabel* label : all<QLabel>(name))
            out << label->text();
        return out;
    }

    DisplayListWidget* chart(const QString& key) const
    {
        // Looks the chart up by the object name key + "_chart"; the result is null if no such
        // widget exists or it is not a DisplayListWidget.
        return dynamic_cast<DisplayListWidget*>(content()->findChild<QWidget*>(key + QStringLiteral("_chart")));
    }

    FlatButton* button(const QString& name) const { return content()->findChild<FlatButton*>(name); }
};

// Texts of the items carrying the given tag, in the order the display list holds them.
QStringList chart_texts(const DisplayListWidget* chart, const char* tag)
{
    QStringList out;
    for (const Item* item : chart->list().with_tag(QString::fromLatin1(tag)))
        out << item->text;
    return out;
}

// The texts of the sessions table, row by row from the top; the header row first.
QList<QStringList> table_texts(const QWidget* content)
{
    // Null when no table was built, as on a profile without sessions, giving an empty list.
    const auto* table = dynamic_cast<const DisplayListWidget*>(content->findChild<QWidget*>("sessions_table"));
    if (!table)
        return {};
    QList<QStringList> rows;
    QString current;
    // Each cell's first tag names its row, so a change of that tag starts a new row; this relies
    // on a row's cells being listed together.
    for (const Item* item : table->list().with_tag("cell")) {
        if (item->tags.front() != current) {
            current = item->tags.front();
            rows.append(QStringList());
        }
        rows.back() << item->text;
    }
    return rows;
}

// Drops the heading row so index 0 is the newest session.
QList<QStringList> table_rows(const QWidget* content)
{
    return table_texts(content).mid(1);
}

// Expected Date cell, in the table's yyyy-MM-dd HH:mm form, for the session saved minutes_after
// minutes after the first; it holds only while sessions come from Page::session.
QString date_at(int minutes_after)
{
    return QDateTime(QDate(2026, 3, 14), QTime(9, 26)).addSecs(60 * minutes_after).toString("yyyy-MM-dd HH:mm");
}

void click(FlatButton* button)
{
    // A missing button fails the check here instead of crashing on a null pointer.
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

void wheel(QWidget* target, int delta)
{
    // Aims at the widget's centre, converted to global coordinates as a real wheel event carries
    // both.
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    // Vertical angle delta only, with an empty pixel delta; 120 is one notch, and a negative value
    // scrolls down.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

// QTEST_MAIN runs each private slot as a test case; a *_data slot supplies rows to the slot of the
// same name.
class TestStatsView : public QObject {
    Q_OBJECT
private slots:
    void fixed_frame_has_the_title_and_an_empty_canvas_until_refreshed()
    {
        Page p;
        // The title belongs to the fixed frame and exists before any refresh.
        QCOMPARE(p.view->title->text(), QStringLiteral("📊  Statistiques"));
        QCOMPARE(p.view->title->font().pointSize(), 22);
        QVERIFY(p.view->title->font().bold());
        QVERIFY(!p.content());
        // The scroll area's widget is scroll_frame from the start; refreshed content goes inside
        // it.
        QCOMPARE(p.view->canvas->widget(), p.view->scroll_frame);
    }

    void profile_without_sessions_shows_only_the_message()
    {
        Page p;
        // Shown so that the message is laid out and its position inside scroll_frame is its real
        // one.
        p.app.window.show();
        p.refresh();
        QCoreApplication::processEvents();  // lays the new content out
        QCOMPARE(p.label_texts(QString()), QStringList{QStringLiteral(
                     "Aucune donnée de progression pour l'instant.\nComplétez des leçons pour voir vos graphiques !")});
        const QLabel* message = p.all<QLabel>().value(0);
        QCOMPARE(message->font().pointSize(), 13);
        // The message sits 60 px below the top of scroll_frame.
        QCOMPARE(message->mapTo(p.view->scroll_frame, QPoint(0, 0)).y(), 60);
        QCOMPARE(message->palette().color(QPalette::WindowText), p.app.color("text_dim"));
        // Without sessions the page has no profile or export buttons.
        QVERIFY(p.all<FlatButton>().isEmpty());
        // DisplayListWidget has no meta-object of its own: findChildren cannot tell it from a QWidget.
        for (QWidget* w : p.all<QWidget>())
            QVERIFY(!dynamic_cast<DisplayListWidget*>(w));
    }

    void one_session_fills_cards_and_table_but_not_the_charts()
    {
        // One session is enough for the cards and the table, but a chart needs two points.
        Page p;
        p.session("Rangée de base", 120, 80.0, 30.0);
        p.refresh();

        QCOMPARE(p.label_texts("profile_name"), QStringList{"👤  Défaut"});
        QCOMPARE(p.button("change_profile")->text(), QStringLiteral("Changer de profil"));
        QCOMPARE(p.button("export_pdf")->text(), QStringLiteral("📄  Exporter en PDF"));
        QCOMPARE(p.label_texts("card_value"), (QStringList{"1", "120", "80.0%", "30s"}));
        QCOMPARE(p.label_texts("card_caption"),
                 (QStringList{"Sessions totales", "Meilleur CPM", "Précision moyenne", "Temps total"}));
        for (const char* key : {"cpm", "accuracy"}) {
            // Each chart's display list then holds one item, the placeholder text tagged "empty".
            QCOMPARE(p.chart(key)->list().size(), std::size_t(1));
            QCOMPARE(chart_texts(p.chart(key), "empty"), QStringList{"Pas assez de données"});
        }
        QCOMPARE(table_texts(p.content()).value(0), (QStringList{"Date", "Leçon", "CPM", "Précision", "Erreurs", "Durée"}));
        // Every stored session has its errors and its duration.
        QCOMPARE(table_rows(p.content()),
                 (QList<QStringList>{{date_at(0), "Rangée de base", "120", "80.0%", "1", "30s"}}));
    }

    void two_sessions_chart_speed_and_accuracy_on_their_own_ranges()
    {
        Page p;
        p.session("Base", 100, 45.0, 20.0);
        p.session("Base", 200, 97.5, 20.0);
        p.refresh();

        // The speed chart keeps a fixed height of 200 px.
        const DisplayListWidget* speed = p.chart("cpm");
        QCOMPARE(speed->height(), 200);
        // Five grid labels rounded from evenly spaced values: (221 − 90) / 4 = 32.75, so the
        // second is 122.75, shown as 123.
        QCOMPARE(chart_texts(speed, "grid_label"), (QStringList{"90", "123", "156", "188", "221"}));
        // The average of 100 and 200 CPM is 150.
        QCOMPARE(chart_texts(speed, "average_label"), QStringList{"moy: 150"});
        QCOMPARE(speed->list().with_tag("point").front()->fill, std::optional(rgb("#22c55e")));

        const DisplayListWidget* accuracy = p.chart("accuracy");
        // 45 % would fall under a chart starting at 50: it starts at 40 instead, and the point
        // lies inside the box, above the date labels.
        QCOMPARE(chart_texts(accuracy, "grid_label"), (QStringList{"40", "55", "70", "85", "100"}));
        const Item* low = accuracy->list().with_tag("point").front();
        // A point item has two corner points, and its centre is their midpoint.
        const double low_y = (low->points[0].y + low->points[1].y) / 2;
        // The first grid line is the bottom one, and smaller y is higher, so the point must not
        // lie below it.
        QVERIFY(low_y <= accuracy->list().with_tag("grid").front()->points[0].y);
        QVERIFY(low_y + 3 < text_item_rect(*accuracy->list().with_tag("date").front()).top());
        QCOMPARE(accuracy->list().with_tag("point").front()->fill, std::optional(rgb("#4ecca3")));
        QCOMPARE(accuracy->list().with_tag("area").front()->fill, std::optional(rgb("#1e3a4d")));
        // Both sessions fall on the same day, so both date labels are equal.
        QCOMPARE(chart_texts(accuracy, "date"), (QStringList{"2026-03-14", "2026-03-14"}));
    }

    void sixty_sessions_chart_the_last_fifty_and_list_the_newest_twenty()
    {
        Page p;
        // Session i (from 1) has cpm 100 + i; the first ten are far slower and less accurate,
        // so figures over all sixty differ from figures over the fifty charted.
        for (int i = 1; i <= 60; ++i) {
            const QString lesson = i == 60 ? QStringLiteral("Une leçon au nom très long 🎹 qui dépasse") : QStringLiteral("Leçon %1").arg(i);
            p.session(lesson, i <= 10 ? 20 : 100 + i, i <= 10 ? 50.0 : 95.0, 60.0);
        }
        p.refresh();

        // Cards cover all sixty: best 160; accuracy (10 × 50 + 50 × 95) / 60 = 87.5; 60 × 60 s =
        // 1h 0m.
        QCOMPARE(p.label_texts("card_value"), (QStringList{"60", "160", "87.5%", "1h 0m"}));
        for (const char* key : {"cpm", "accuracy"}) {
            QCOMPARE(p.chart(key)->list().with_tag("point").size(), std::size_t(50));
            QCOMPARE(p.chart(key)->list().with_tag("date").size(), std::size_t(9));  // 0, 6, ... 48
        }
        // The mean of 111..160 is 135.5, shown as 136.
        QCOMPARE(chart_texts(p.chart("cpm"), "average_label"), QStringList{"moy: 136"});  // 111..160

        const QList<QStringList> rows = table_rows(p.content());
        QCOMPARE(rows.size(), 20);
        // A lesson name longer than 22 characters keeps 21 and an ellipsis.
        QCOMPARE(rows[0], (QStringList{date_at(59), "Une leçon au nom très…", "160", "95.0%", "1", "1m"}));
        QCOMPARE(rows[1], (QStringList{date_at(58), "Leçon 59", "159", "95.0%", "1", "1m"}));
        QCOMPARE(rows[19], (QStringList{date_at(40), "Leçon 41", "141", "95.0%", "1", "1m"}));
    }

    // A screen reader reads the drawn table as rows and columns under their headings, the newest
    // session first, every cell as the picture shows it; each chart as its points in words.
    void the_table_and_charts_read_for_a_screen_reader()
    {
        Page p;
        p.session(QStringLiteral("Base"), 150, 92.5, 30);
        p.session(QStringLiteral("Une leçon au nom vraiment très long"), 210, 97.0, 40);
        p.session(QStringLiteral("Haut"), 180, 95.0, 35);
        p.refresh();
        // The table is a drawn widget, so only its accessibility interface exposes it as rows and
        // cells.
        QWidget* table = p.content()->findChild<QWidget*>(QStringLiteral("sessions_table"));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(table);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Table);
        QAccessibleTableInterface* grid = iface->tableInterface();
        QVERIFY(grid);
        // Three rows: the heading row is reported through columnDescription, not counted as a row.
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->columnCount(), 6);
        const QList<QStringList> shown = table_texts(p.content());  // heading row first
        for (int c = 0; c < 6; ++c)
            QCOMPARE(grid->columnDescription(c), shown[0][c]);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c) {
                QAccessibleInterface* cell = grid->cellAt(r, c);
                QVERIFY(cell);
                QCOMPARE(cell->role(), QAccessible::Cell);
                QCOMPARE(cell->text(QAccessible::Name), shown[r + 1][c]);
                QAccessibleTableCellInterface* place = cell->tableCellInterface();
                QCOMPARE(place->rowIndex(), r);
                QCOMPARE(place->columnHeaderCells().value(0)->text(QAccessible::Name), shown[0][c]);
            }
        // Row 0 is the last session saved, "Haut", which confirms the newest-first order.
        QCOMPARE(grid->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Haut"));

        QAccessibleInterface* speed = QAccessible::queryAccessibleInterface(p.chart(QStringLiteral("cpm")));
        QCOMPARE(speed->role(), QAccessible::Chart);
        QVERIFY(!speed->text(QAccessible::Name).isEmpty());
        // First 150, last 180, best 210, and mean (150 + 210 + 180) / 3 = 180.
        QCOMPARE(speed->text(QAccessible::Description),
                 QStringLiteral("3 sessions du 2026-03-14 au 2026-03-14 : première 150, dernière 180, meilleure 210, "
                                "moyenne 180"));
        QAccessibleInterface* accuracy = QAccessible::queryAccessibleInterface(p.chart(QStringLiteral("accuracy")));
        // Accuracy mean (92.5 + 97.0 + 95.0) / 3 = 94.83, shown as 94.8 %.
        QVERIFY2(accuracy->text(QAccessible::Description).contains(QStringLiteral("meilleure 97.0 %, moyenne 94.8 %")),
                 qPrintable(accuracy->text(QAccessible::Description)));
    }

    void a_shortened_lesson_name_shows_whole_in_its_tooltip()
    {
        Page p;
        const QString long_name = QStringLiteral("Une leçon au nom très long 🎹 qui dépasse");
        p.session(long_name, 150, 95.0, 60.0);
        p.session("Courte", 160, 96.0, 60.0);
        p.app.window.resize(1200, 800);
        p.view->resize(1200, 800);
        p.app.window.show();
        p.refresh();
        // Waits for the window to be exposed so the table has its real size before tooltips are
        // looked up by position.
        QVERIFY(QTest::qWaitForWindowExposed(&p.app.window));
        auto* table = dynamic_cast<SessionTableWidget*>(p.content()->findChild<QWidget*>("sessions_table"));
        QVERIFY(table);
        // Row 0 is "Courte" (newest first), row 1 the long name.
        QList<const Item*> lesson_cells;
        for (const char* row : {"row0", "row1"})
            lesson_cells << table->list().with_tag(QString::fromLatin1(row))[2];
        QCOMPARE(lesson_cells[1]->text, QStringLiteral("Une leçon au nom très…"));
        const QPoint over_long = text_item_rect(*lesson_cells[1]).center().toPoint();
        const QPoint over_short = text_item_rect(*lesson_cells[0]).center().toPoint();
        QCOMPARE(table->tip_at(over_long), long_name);
        // A name shown whole has no tooltip.
        QCOMPARE(table->tip_at(over_short), QString());

        // A real ToolTip help event checks that the widget passes tip_at's text to QToolTip, not
        // just that tip_at answers.
        QHelpEvent help(QEvent::ToolTip, over_long, table->mapToGlobal(over_long));
        QApplication::sendEvent(table, &help);
        // QTRY_COMPARE polls until the tooltip text appears or its timeout passes.
        QTRY_COMPARE(QToolTip::text(), long_name);
        // Hidden so the tooltip does not carry over into later tests.
        QToolTip::hideText();
    }

    void every_chart_label_and_point_stays_inside_for_any_count_and_width()
    {
        Page p;
        p.app.window.show();
        // 50 counts × 4 widths: each count of sessions is drawn at every width, 200 refreshes in
        // all.
        for (int n = 1; n <= 50; ++n) {
            // Low accuracies now and then, under the accuracy chart's usual 50 %; a day apart, so
            // that every date label differs.
            p.session("Base", 100 + 7 * (n % 11), n % 9 == 0 ? 12.5 * (n % 4) : 60.0 + n % 40, 30.0);
            // On top of the minute from session(), this puts each session on its own day.
            p.app.fake_clock.advance(86400);
            for (int width : {560, 820, 1000, 1700}) {
                p.view->resize(width, 900);
                p.refresh();
                QCoreApplication::processEvents();
                for (const char* key : {"cpm", "accuracy"}) {
                    const DisplayListWidget* chart = p.chart(key);
                    const QString where = QStringLiteral("%1 sessions, %2 px, %3 chart").arg(n).arg(width).arg(key);
                    const QRectF canvas(QPointF(0, 0), QSizeF(chart->size()));
                    // The chart never shrinks below its minimum width, even in a 560 px view.
                    QVERIFY2(chart->width() >= SessionChartWidget::MINIMUM_WIDTH, qPrintable(where));
                    for (const Item& item : chart->list().items()) {
                        if (item.kind != ItemKind::Text)
                            continue;
                        const QRectF r = text_item_rect(item);
                        QVERIFY2(canvas.contains(r), qPrintable(where + QStringLiteral(": \"%1\" at %2,%3 %4x%5")
                                                                    .arg(item.text).arg(r.x()).arg(r.y())
                                                                    .arg(r.width()).arg(r.height())));
                    }
                    // With one session there is no grid and no point, only the placeholder text
                    // checked above.
                    if (n < 2)
                        continue;
                    // The first grid line gives the left, right and bottom edges; the last one
                    // gives the top.
                    const auto grid = chart->list().with_tag("grid");
                    const double left = grid.front()->points[0].x;
                    const double right = grid.front()->points[1].x;
                    const double bottom = grid.front()->points[0].y;
                    const double top = grid.back()->points[0].y;
                    for (const Item* point : chart->list().with_tag("point")) {
                        const double x = (point->points[0].x + point->points[1].x) / 2;
                        const double y = (point->points[0].y + point->points[1].y) / 2;
                        // The 1e-9 margin absorbs floating-point rounding at the edges.
                        QVERIFY2(x >= left - 1e-9 && x <= right + 1e-9 && y >= top - 1e-9 && y <= bottom + 1e-9,
                                 qPrintable(where + QStringLiteral(": point at %1,%2").arg(x).arg(y)));
                    }
                }
            }
        }
    }

    void charts_take_the_width_of_the_screen_data()
    {
        // The width test runs once for each interface language below.
        QTest::addColumn<QString>("language");
        QTest::newRow("fr") << "fr";
        QTest::newRow("de") << "de";
    }
    void charts_take_the_width_of_the_screen()
    {
        QFETCH(QString, language);
        const SystemLanguage installed(language);
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        ClavoraApp app(&prompts, &clock);
        // Twelve sessions a day apart: one long lesson name, one accuracy of 42, and durations
        // growing by 40 s.
        for (int i = 0; i < 12; ++i) {
            app.db->save_session(i == 7 ? QStringLiteral("Une leçon au nom vraiment très long") : QStringLiteral("Base"),
                                 "01.txt", 120 + 9 * (i % 5), 24, i == 4 ? 42.0 : 80.0 + i, 5, 30.0 + 40 * i, 60,
                                 "AZERTY");
            clock.advance(86400);
        }
        // Clears any maximised or full-screen state so that resize() sets the window's size.
        app.setWindowState(Qt::WindowNoState);
        app.show();
        app.show_page("stats");
        auto* view = qobject_cast<StatsView*>(app.pages.value("stats"));
        QVERIFY(view);
        QMap<int, int> chart_widths;
        for (const QSize screen : {QSize(1024, 600), QSize(1920, 1080)}) {
            app.resize(screen);
            QCoreApplication::processEvents();
            // When CLAVORA_SHOTS is set, it saves pictures of the window and the page content for
            // each screen size and language.
            if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty()) {
                const QString name = QStringLiteral("%1/stats_%2x%3_%4").arg(QString::fromLocal8Bit(dir))
                                         .arg(screen.width()).arg(screen.height()).arg(language);
                app.grab().save(name + QStringLiteral(".png"));
                view->scroll_frame->grab().save(name + QStringLiteral("_content.png"));
            }
            const QWidget* viewport = view->canvas->viewport();
            for (const char* key : {"cpm", "accuracy"}) {
                const QWidget* chart = view->content()->findChild<QWidget*>(QString::fromLatin1(key) + "_chart");
                QVERIFY(chart);
                // Inside the page, with its side room, and not much narrower than that room.
                const QRect on_page(chart->mapTo(viewport, QPoint(0, 0)), chart->size());
                // The chart keeps 40 px of room from each side of the viewport.
                QVERIFY2(on_page.left() >= 40 && on_page.right() < viewport->width() - 40 + 1,
                         qPrintable(QStringLiteral("%1 at %2..%3 in %4").arg(key).arg(on_page.left())
                                        .arg(on_page.right()).arg(viewport->width())));
                // The chart is at most 80 px, plus 1 for rounding, narrower than the viewport.
                QVERIFY(chart->width() >= viewport->width() - 80 - 1);
                chart_widths[screen.width()] = chart->width();
            }
        }
        // The window is 896 px wider on the second screen, and the charts must grow by more than
        // 600 px of it.
        QVERIFY2(chart_widths[1920] > chart_widths[1024] + 600,
                 qPrintable(QStringLiteral("%1 then %2").arg(chart_widths[1024]).arg(chart_widths[1920])));
    }

    void a_damaged_database_shows_sane_figures()
    {
        Page p;
        // Adds damaged rows for user 1 to the same database file.
        add_damaged_sessions(p.db->db_path(), 1);
        p.refresh();
        const QStringList cards = p.label_texts("card_value");
        // Five sessions in all.
        QCOMPARE(cards.size(), 4);
        QCOMPARE(cards[0], QStringLiteral("5"));
        // insane_figure returns an empty string when a text is a number within the given ceiling,
        // or a message otherwise.
        for (const QString& card : cards)
            QVERIFY2(insane_figure(card, MAX_RATE).isEmpty(), qPrintable(insane_figure(card, MAX_RATE)));
        // The expected total time is formatted by the view's own _fmt_dur, so this compares the
        // figure and not the formatting rule.
        QCOMPARE(cards[3], StatsView::_fmt_dur(65 + MAX_SESSION_SECONDS));

        const QList<QStringList> rows = table_rows(p.content());
        QCOMPARE(rows.size(), 5);
        for (const QStringList& row : rows) {
            // Ceilings for columns 2 to 5: CPM, accuracy, errors and duration in hours.
            const double ceilings[] = {MAX_RATE, MAX_ACCURACY, MAX_COUNT, MAX_SESSION_SECONDS / 3600};
            for (int c = 2; c < 6; ++c)
                QVERIFY2(insane_figure(row[c], ceilings[c - 2]).isEmpty(), qPrintable(row.join(" | ")));
        }
        // The last row is the oldest session, the one with sound figures.
        QCOMPARE(rows.back(), (QStringList{"2026-03-14 09:00", "Saine", "200", "95.0%", "2", "1m"}));

        for (const char* key : {"cpm", "accuracy"})
            for (const Item& item : p.chart(key)->list().items())
                if (item.kind == ItemKind::Text && !item.has_tag("date"))
                    QVERIFY2(insane_figure(item.text, 2 * MAX_RATE).isEmpty(), qPrintable(item.text));
    }

    void refresh_puts_the_current_figures_in_place()
    {
        Page p;
        p.session("Base", 100, 90.0, 30.0);
        p.refresh();
        // QPointer turns null if the content widget is deleted, which shows whether a refresh
        // replaced it.
        QPointer<QWidget> before = p.content();
        p.session("Base", 150, 70.0, 90.0);
        p.refresh();
        QCOMPARE(p.content(), before.data());
        // The refresh left one direct child in scroll_frame and no second content beside the old
        // one.
        QCOMPARE(p.view->scroll_frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        // 2 sessions, best 150, accuracy (90 + 70) / 2 = 80.0 %, and 30 + 90 = 120 s shown as 2m.
        QCOMPARE(p.label_texts("card_value"), (QStringList{"2", "150", "80.0%", "2m"}));
        QCOMPARE(table_rows(p.content()).size(), 2);
        // With two sessions, the placeholder is gone.
        QCOMPARE(chart_texts(p.chart("cpm"), "empty"), QStringList());
        QVERIFY(p.chart("cpm")->accessibleDescription().contains(QStringLiteral("150")));

        // From one session to none: the page shows its message instead.
        p.db->clear_all();
        p.refresh();
        // Going to no sessions replaces the content, and the deferred-delete flush in refresh()
        // has already deleted it.
        QVERIFY(before.isNull());
        // The replacement content holds only the message label.
        QCOMPARE(p.all<QLabel>().size(), 1);
    }

    void unreadable_database_is_reported_not_fatal()
    {
        Page p;
        p.session("Base", 100, 90.0, 30.0);
        p.refresh();
        // A second connection takes an exclusive transaction, so the view's read fails while it is
        // held.
        sqlite::Connection locker(p.db->db_path(), sqlite::Connection::Mode::ReadWrite);
        locker.exec("BEGIN EXCLUSIVE");
        p.refresh();
        // The failure is shown as one error prompt instead of ending the program.
        QCOMPARE(p.app.fake_prompts.kinds(), QStringList{"error"});
        QCOMPARE(p.app.fake_prompts.shown[0].title, QStringLiteral("Erreur"));
        QVERIFY(p.app.fake_prompts.shown[0].text.contains(QStringLiteral("verrouillée")));
        // After a failed read the page has no content at all.
        QVERIFY(!p.content());
        locker.exec("ROLLBACK");
        p.refresh();
        // Once the lock is released, the next refresh builds the page again.
        QCOMPARE(p.label_texts("card_value").value(0), QStringLiteral("1"));
    }

    void export_button_opens_the_report_export()
    {
        Page p;
        p.session("Base", 100, 90.0, 30.0);
        p.refresh();
        // The button opens the export dialog with the profile's name; cancelling it asks nothing more.
        QString proposed;
        bool opened = false;
        // A zero-delay timer fires inside the event loop that runs while the dialog is open, so it
        // can read the dialog and close it before click() returns.
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<PdfExportDialog*>(w); d && d->isVisible()) {
                    opened = true;
                    proposed = d->entry->text();
                    // Escape cancels the dialog.
                    QTest::keyClick(d->entry, Qt::Key_Escape);
                }
        });
        click(p.button("export_pdf"));
        QVERIFY(opened);
        QCOMPARE(proposed, p.app.db->current_user_name());
        // No prompt of any kind followed the cancel.
        QVERIFY(p.app.fake_prompts.kinds().isEmpty());
    }

    void changing_profile_shows_the_chosen_profile_everywhere()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        ClavoraApp app(&prompts, &clock);
        // This session belongs to the default profile, id 1.
        app.db->save_session("Base", "01.txt", 120, 24, 80.0, 5, 30.0, 60, "AZERTY");
        const int bea = app.db->create_user(QStringLiteral("Bea"));
        app.db->set_current_user(bea, QStringLiteral("Bea"));
        app.db->save_session("Main droite", "02.txt", 250, 50, 99.0, 0, 90.0, 300, "AZERTY");
        // Back to the default profile, so the page opens on its figures.
        app.db->set_current_user(1, QStringLiteral("Défaut"));

        app.show_page("stats");
        auto* view = qobject_cast<StatsView*>(app.pages.value("stats"));
        QVERIFY(view);
        const auto cards = [&] {
            QStringList out;
            for (const QLabel* label : view->content()->findChildren<QLabel*>("card_value"))
                out << label->text();
            return out;
        };
        QCOMPARE(cards(), (QStringList{"1", "120", "80.0%", "30s"}));

        // Cancelling changes nothing, not even the content.
        QPointer<QWidget> content = view->content();
        // No profile answer is queued, so the chooser is cancelled.
        click(view->content()->findChild<FlatButton*>("change_profile"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(view->content(), content.data());
        QCOMPARE(app.db->current_user_id(), 1);
        QCOMPARE(app.profile_label->text(), QStringLiteral("👤 Défaut"));

        // The queued answer makes the next chooser pick Bea.
        prompts.profile_answers.enqueue(ProfileChoice{bea, QStringLiteral("Bea")});
        click(view->content()->findChild<FlatButton*>("change_profile"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Both calls let the learner cancel.
        QCOMPARE(prompts.profile_allow_cancel, (QList<bool>{true, true}));
        // Choosing another profile rebuilds the content rather than updating it in place.
        QVERIFY(content.isNull());
        QCOMPARE(app.db->current_user_id(), bea);
        QCOMPARE(app.profile_label->text(), QStringLiteral("👤 Bea"));
        QCOMPARE(view->content()->findChild<QLabel*>("profile_name")->text(), QStringLiteral("👤  Bea"));
        // Bea's single session gives 250 CPM, 99.0 % and 90 s, shown as 1m.
        QCOMPARE(cards(), (QStringList{"1", "250", "99.0%", "1m"}));
        QCOMPARE(table_rows(view->content()).value(0).value(1), QStringLiteral("Main droite"));
    }

    void wheel_anywhere_over_the_window_scrolls_while_the_page_is_shown()
    {
        Page p;
        for (int i = 0; i < 60; ++i)
            p.session("Base", 100 + i, 90.0, 30.0);
        p.app.window.resize(800, 500);
        p.view->resize(800, 500);
        p.app.window.show();
        p.view->show();
        p.refresh();
        QVERIFY(QTest::qWaitForWindowExposed(&p.app.window));
        QScrollBar* bar = p.view->canvas->verticalScrollBar();
        // Sixty sessions in a 500 px window make the page taller than the viewport, so there is
        // room to scroll.
        QVERIFY(bar->maximum() > 0);
        // One wheel notch scrolls a tenth of the viewport's height.
        const int unit = p.view->canvas->viewport()->height() / 10;

        // The title is outside the scroll area, yet the wheel over it still scrolls the page.
        wheel(p.view->title, -120);  // towards the learner: down one unit
        QCOMPARE(bar->value(), unit);
        // Two notches at once move two units.
        wheel(p.view->content()->findChild<QLabel*>("profile_name"), -240);
        QCOMPARE(bar->value(), 3 * unit);
        // A positive delta over the window itself scrolls back up one unit.
        wheel(&p.app.window, 120);
        QCOMPARE(bar->value(), 2 * unit);
        for (int i = 0; i < 4; ++i)  // a fine wheel: four quarter notches make one
            wheel(p.view->title, -30);
        QCOMPARE(bar->value(), 3 * unit);

        // While the page is hidden, wheel events over the window leave the scroll bar where it
        // was.
        p.view->hide();
        wheel(&p.app.window, 240);
        QCOMPARE(bar->value(), 3 * unit);
    }
};

// The moc include is needed because this Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestStatsView)
#include "test_stats_view.moc"
