// The statistics page with key figures: the layout filter, the heatmap and the weakest keys.
#include "core/keystats/key_store.h"
#include "core/store/database.h"
#include "core/store/config.h"
#include "temp_home.h"
#include "test_app.h"
#include "typing.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "core/stats/report_data.h"
#include "ui/pages/key_heatmap.h"
#include "ui/pages/report_keys.h"
#include "ui/pages/report_layout.h"
#include "ui/pages/stats_view.h"
#include "ui/pages/stats_widgets.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/virtual_keyboard.h"
#include "ui/window/clavora_app.h"
#include "fake_prompts.h"

#include <QAccessible>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

// `text` typed with one key every `ms` (100 ms more for the keys in `slow`), the keys in
// `missed` missed each time.
KeyStrokes strokes_of(const QString& text, int ms, const QString& missed = QString(), const QString& slow = QString())
{
    KeyStrokes out;
    const std::u32string chars = text.toStdU32String();
    const std::u32string misses = missed.toStdU32String();
    const std::u32string slows = slow.toStdU32String();
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const int time = ms + (slows.find(chars[i]) == std::u32string::npos ? 0 : 100);
        out.push_back({chars[i], misses.find(chars[i]) == std::u32string::npos, i == 0 ? -1 : time});
    }
    return out;
}

// A learner with two AZERTY sessions (slow, "s" missed) and one on QWERTY (quick, clean),
// one session from before layouts were recorded, and free practice on QWERTY.
struct Learner {
    TempHome home;
    TestApp app;
    std::unique_ptr<Config> config;
    std::unique_ptr<Database> db;
    std::unique_ptr<KeyStore> keys;
    std::unique_ptr<StatsView> view;

    Learner()
    {
        config = std::make_unique<Config>();
        app.config_mgr = config.get();
        db = std::make_unique<Database>(config->data_dir, app.fake_clock);
        keys = std::make_unique<KeyStore>(config->data_dir, app.fake_clock);
        app.db = db.get();
        app.keystats = keys.get();
        session("Ancienne", 50, 60.0, std::nullopt, {});
        const QString text = QString("sass dass ").repeated(6);
        session("Azerty un", 120, 80.0, "AZERTY", strokes_of(text, 400, "s", "a"));
        session("Azerty deux", 140, 85.0, "AZERTY", strokes_of(text, 300, "s", "a"));
        session("Qwerty", 300, 99.0, "QWERTY", strokes_of(QString("fjfj ").repeated(10), 120));
        keys->record(1, "QWERTY", strokes_of(QString("fjfj ").repeated(10), 100));
        view = std::make_unique<StatsView>(&app.window, &app);
        view->resize(1200, 900);
        refresh();
    }

    void session(const QString& lesson, int cpm, double accuracy, const std::optional<QString>& layout,
                 const KeyStrokes& strokes)
    {
        const StoredSession s = db->save_session(lesson, lesson + ".txt", cpm, cpm / 5, accuracy, 1, 60, 100, "AZERTY");
        if (layout)
            keys->record(1, *layout, strokes, s);
        app.fake_clock.advance(60);
    }

    void refresh()
    {
        view->refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList card_values() const
    {
        QStringList out;
        for (const QLabel* l : view->content()->findChildren<QLabel*>("card_value"))
            out << l->text();
        return out;
    }

    QStringList table_lessons() const
    {
        QStringList out;
        const auto* table = dynamic_cast<const DisplayListWidget*>(view->content()->findChild<QWidget*>("sessions_table"));
        QString row;
        int column = 0;
        for (const Item* item : table->list().with_tag("cell")) {
            if (item->tags.front() != row) {
                row = item->tags.front();
                column = 0;
            }
            if (column++ == 1)
                out << item->text;
        }
        return out.mid(1);  // without the header
    }

    int chart_points(const QString& key) const
    {
        const auto* chart = dynamic_cast<const DisplayListWidget*>(view->content()->findChild<QWidget*>(key + "_chart"));
        return chart ? static_cast<int>(chart->list().with_tag("point").size()) : -1;
    }

    void choose(const QString& shown)
    {
        QComboBox* combo = view->layout_combo;
        QVERIFY(combo);
        const int index = combo->findText(shown);
        QVERIFY2(index >= 0, qPrintable(shown));
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    VirtualKey* key(const QString& ch) const { return view->heatmap->keyboard()->key_for(ch); }

    QStringList weak(const char* list) const
    {
        QStringList out;
        for (const QLabel* l : view->content()->findChild<QWidget*>(list)->findChildren<QLabel*>("weak_line"))
            out << l->text().section(QStringLiteral("   "), 0, 0);
        return out;
    }
};

// Everything the page shows, in a form two pages can be compared by: the texts of its labels,
// every drawing order of its charts and table, what they read to a screen reader, and the keys
// of the heatmap with their colours and figures.
QStringList page_picture(const StatsView& view)
{
    QStringList labels;
    for (const QLabel* l : view.content()->findChildren<QLabel*>())
        if (l->isVisibleTo(view.content()))
            labels << l->objectName() + u'=' + l->text();
    // Rebuilt parts join the end of the list of children: the order of creation says nothing.
    labels.sort();
    QStringList out = labels;
    for (const QString& name : {QStringLiteral("cpm_chart"), QStringLiteral("accuracy_chart"), QStringLiteral("sessions_table")}) {
        const auto* w = dynamic_cast<const DisplayListWidget*>(view.content()->findChild<QWidget*>(name));
        if (!w) {
            out << name + QStringLiteral(" missing");
            continue;
        }
        out << name + u' ' + w->accessibleName() + u'|' + w->accessibleDescription()
                   + QStringLiteral("|%1x%2").arg(w->width()).arg(w->height());
        for (const Item& item : w->list().items()) {
            QString line = QString::number(int(item.kind)) + u' ' + item.text + u' '
                           + (item.fill ? item.fill->hex() : QString()) + u' ';
            for (const Point& at : item.points)
                line += QStringLiteral("%1,%2 ").arg(at.x, 0, 'f', 1).arg(at.y, 0, 'f', 1);
            for (const QString& tag : item.tags)
                line += tag + u';';
            out << line;
        }
    }
    if (auto* table = dynamic_cast<const SessionTableWidget*>(view.content()->findChild<QWidget*>("sessions_table")))
        for (const QStringList& row : table->cells.rows)
            out << row.join(u'|');
    for (VirtualKey* key : view.heatmap->keyboard()->findChildren<VirtualKey*>())
        out << key->toolTip() + u' ' + key->background().name();
    out << view.heatmap->legend_low() + u'-' + view.heatmap->legend_high();
    return out;
}

} // namespace

class TestStatsKeys : public QObject {
    Q_OBJECT
private slots:
    // The filter lists every layout the profile typed on; choosing one changes the cards, the
    // charts and the table to that layout's sessions, and every layout counts the old session.
    void the_layout_filter_changes_cards_charts_and_table()
    {
        Learner l;
        QComboBox* combo = l.view->layout_combo;
        QVERIFY(combo);
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), QStringLiteral("Toutes les dispositions"));
        QCOMPARE(combo->itemText(1), QStringLiteral("AZERTY"));
        QCOMPARE(combo->itemText(2), QStringLiteral("QWERTY"));
        QCOMPARE(l.card_values().mid(0, 2), QStringList({"4", "300"}));
        QCOMPARE(l.table_lessons(), QStringList({"Qwerty", "Azerty deux", "Azerty un", "Ancienne"}));

        l.choose("AZERTY");
        QCOMPARE(l.view->layout_filter(), std::optional<QString>("AZERTY"));
        QCOMPARE(l.card_values(), QStringList({"2", "140", "82.5%", "2m"}));
        QCOMPARE(l.table_lessons(), QStringList({"Azerty deux", "Azerty un"}));
        QCOMPARE(l.chart_points("cpm"), 2);
        QCOMPARE(l.view->layout_combo->currentText(), QStringLiteral("AZERTY"));

        l.choose("QWERTY");
        QCOMPARE(l.card_values().mid(0, 2), QStringList({"1", "300"}));
        QCOMPARE(l.table_lessons(), QStringList({"Qwerty"}));
        QCOMPARE(l.chart_points("cpm"), 0);  // one session: "Pas assez de données"

        l.choose("Toutes les dispositions");
        QCOMPARE(l.view->layout_filter(), std::nullopt);
        QCOMPARE(l.card_values().first(), QStringLiteral("4"));
        QCOMPARE(l.chart_points("cpm"), 4);
    }

    // The heatmap is drawn on the chosen layout's keyboard; each key's tooltip and accessible
    // name give its figures, and its colour follows the mode.
    void the_heatmap_shows_each_keys_figures_in_both_modes()
    {
        Learner l;
        l.choose("AZERTY");
        QCOMPARE(l.view->heatmap->keyboard()->layout_name, QStringLiteral("AZERTY"));
        VirtualKey* s = l.key("s");
        VirtualKey* a = l.key("a");
        VirtualKey* q = l.key("q");
        QVERIFY(s && a && q);
        // "sass dass " six times in each of two sessions: "s" 60 typings, all missed.
        QCOMPARE(s->toolTip(), QStringLiteral("s : 100.0 % d'erreurs, temps médian 350 ms, 60 frappes"));
        QCOMPARE(a->toolTip(), QStringLiteral("a : 0.0 % d'erreurs, temps médian 450 ms, 24 frappes"));
        QCOMPARE(q->toolTip(), QStringLiteral("q : Pas encore de données"));
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(s);
        QVERIFY(access);
        QCOMPARE(access->text(QAccessible::Name), s->toolTip());

        // Errors: "s" red, "a" green, "q" not coloured.
        QCOMPARE(l.view->heatmap->mode(), HeatMode::errors);
        QCOMPARE(s->background(), heat_color(&l.app, 1.0));
        QCOMPARE(a->background(), heat_color(&l.app, 0.0));
        QCOMPARE(q->background(), l.app.color("key_normal"));
        QCOMPARE(l.view->heatmap->legend_low(), QStringLiteral("0 %"));

        // Median time: "s" (350 ms) among the fastest, "a" (450 ms) the slowest of this layout.
        QTest::mouseClick(l.view->content()->findChild<FlatButton*>("heat_time"), Qt::LeftButton);
        QCOMPARE(l.view->heatmap->mode(), HeatMode::time);
        QCOMPARE(s->background(), heat_color(&l.app, 0.0));
        QCOMPARE(a->background(), heat_color(&l.app, 1.0));
        QCOMPARE(l.view->heatmap->legend_low(), QStringLiteral("350 ms"));
        QCOMPARE(l.view->heatmap->legend_high(), QStringLiteral("450 ms"));
        // The mode stays through a change of filter.
        l.choose("QWERTY");
        QCOMPARE(l.view->heatmap->mode(), HeatMode::time);
        QCOMPARE(l.view->heatmap->keyboard()->layout_name, QStringLiteral("QWERTY"));
        QCOMPARE(l.key("f")->toolTip(), QStringLiteral("f : 0.0 % d'erreurs, temps médian 110 ms, 40 frappes"));
    }

    // A refresh after a stored session keeps the widgets and shows what a page built afresh
    // shows: cards, charts, table, heatmap and weakest keys alike.
    void a_refreshed_page_shows_what_a_new_page_shows()
    {
        Learner l;
        l.choose("AZERTY");
        l.app.window.resize(1200, 900);
        l.app.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&l.app.window));
        QCoreApplication::processEvents();
        QPointer<QWidget> content = l.view->content();
        const QStringList before = page_picture(*l.view);

        l.session("Azerty trois", 200, 95.0, "AZERTY", strokes_of(QString("dada ssss ").repeated(8), 200, "d", "s"));
        l.refresh();
        QCoreApplication::processEvents();
        QCOMPARE(l.view->content(), content.data());
        const QStringList refreshed = page_picture(*l.view);
        QVERIFY(refreshed != before);

        StatsView fresh(&l.app.window, &l.app);
        fresh.resize(l.view->size());
        fresh.set_layout_filter(QStringLiteral("AZERTY"));
        fresh.show();
        QCoreApplication::processEvents();
        const QStringList built = page_picture(fresh);
        QCOMPARE(refreshed.size(), built.size());
        for (qsizetype i = 0; i < built.size(); ++i)
            QCOMPARE(refreshed[i], built[i]);
    }

    void the_weakest_keys_and_sequences_are_listed()
    {
        Learner l;
        l.choose("AZERTY");
        // "d" was typed 12 times only: too few to rank. Among equal rates the slower comes first;
        // equal rates and times go in key order.
        QCOMPARE(l.weak("weak_keys"), QStringList({"s", "a", "␣"}));
        QCOMPARE(l.weak("weak_sequences"), QStringList({"as", "ss", "da", "sa"}));
        l.choose("QWERTY");
        QCOMPARE(l.weak("weak_keys"), QStringList({"␣", "f", "j"}));
        QCOMPARE(l.weak("weak_sequences"), QStringList({"fj", "jf"}));
    }

    // The styled report gains a page of its own with both heatmaps and the weakest keys and
    // sequences over every layout; without key figures it stays as it was.
    void the_styled_report_gains_a_page_about_keys()
    {
        Learner l;
        const std::optional<KeyReportPage> page = read_key_report_page(&l.app);
        QVERIFY(page);
        QVERIFY(page->errors.width() > page->errors.height());
        QCOMPARE(page->times.size(), page->errors.size());
        QVERIFY(page->errors != page->times);
        const ReportInputs in = read_report_inputs(*l.db, "Ana", l.app.fake_clock);
        const auto with = build_report_document(in, std::nullopt, std::nullopt, page);
        const auto without = build_report_document(in, std::nullopt, std::nullopt);

        const QString text = with->toPlainText();
        QVERIFY(!without->toPlainText().contains("Carte des touches"));
        QVERIFY(text.contains("s   100.0 % d'erreurs, temps médian 350 ms, 60 frappes"));
        QVERIFY(text.indexOf("Touches les plus faibles") < text.indexOf("Enchaînements les plus faibles"));
        QVERIFY(text.contains("as   100.0 % d'erreurs"));
        const QTextBlock heading = with->find("Carte des touches").block();
        QVERIFY(heading.isValid());
        QVERIFY(heading.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
        QCOMPARE(with->resource(QTextDocument::ImageResource, QUrl("clavora-keys:errors")).value<QImage>(), page->errors);
        // Laid out on the PDF writer, the page about keys is one page more.
        QVERIFY(print_report_pdf(*with).startsWith("%PDF"));
        QVERIFY(print_report_pdf(*without).startsWith("%PDF"));
        QCOMPARE(with->pageCount(), without->pageCount() + 1);

        l.app.keystats = nullptr;
        QVERIFY(!read_key_report_page(&l.app));
    }

    // A finished exercise stores its key figures with the layout of the on-screen keyboard,
    // timed by the key events' own times.
    void a_finished_exercise_records_its_keys_from_the_events_times()
    {
        TempHome home;
        TestApp app;
        Config config;
        app.config_mgr = &config;
        Database db(config.data_dir, app.fake_clock);
        KeyStore keys(config.data_dir, app.fake_clock);
        app.db = &db;
        app.keystats = &keys;
        Lesson lesson;
        lesson.name = "L";
        lesson.filename = "l.txt";
        lesson.text = "abc";
        PracticeFrame frame(&app.window, &app, "lesson", lesson);
        app.fake_clock.advance(1);
        ulong at = 5000;
        for (const QString& ch : {QStringLiteral("a"), QStringLiteral("x")}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key(ch.at(0).toUpper().unicode()), Qt::NoModifier, ch);
            press.setTimestamp(at += 250);
            QApplication::sendEvent(frame.input_entry, &press);
        }
        QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(frame.input_entry, &back);
        app.fake_clock.advance(3);
        for (const QString& ch : {QStringLiteral("b"), QStringLiteral("c")}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key(ch.at(0).toUpper().unicode()), Qt::NoModifier, ch);
            press.setTimestamp(at += 400);
            QApplication::sendEvent(frame.input_entry, &press);
        }
        const auto figures = keys.keys(1, QStringLiteral("AZERTY"));
        QCOMPARE(figures.size(), 3);
        for (const auto& f : figures) {
            QCOMPARE(f.count, 1);
            QCOMPARE(f.misses, f.unit == "b" ? 1 : 0);
            QCOMPARE(f.median_ms, f.unit == "a" ? std::nullopt : std::optional<int>(f.unit == "b" ? 250 : 400));
        }
        QCOMPARE(keys.layout_history(db.db_path(), 1, "AZERTY", 50).stats.sessions, 1);
    }

    // A character an input method composes from a dead key counts once, timed from the last
    // key event it saw.
    void a_composed_character_is_one_key_timed_from_its_dead_key()
    {
        TempHome home;
        TestApp app;
        Config config;
        app.config_mgr = &config;
        Database db(config.data_dir, app.fake_clock);
        KeyStore keys(config.data_dir, app.fake_clock);
        app.db = &db;
        app.keystats = &keys;
        PracticeFrame frame(&app.window, &app, "free");
        frame.set_text("aé");
        QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
        a.setTimestamp(100000);
        QApplication::sendEvent(frame.input_entry, &a);
        QKeyEvent dead(QEvent::KeyPress, Qt::Key_Dead_Acute, Qt::NoModifier);
        dead.setTimestamp(100300);
        QApplication::sendEvent(frame.input_entry, &dead);
        QInputMethodEvent composed;
        composed.setCommitString("é");
        QApplication::sendEvent(frame.input_entry, &composed);

        const auto figures = keys.keys(1, QStringLiteral("AZERTY"));
        QCOMPARE(figures.size(), 2);
        const auto& e = figures.at(figures.at(0).unit == "é" ? 0 : 1);
        QCOMPARE(e.unit, QStringLiteral("é"));
        QCOMPARE(e.count, 1);
        QCOMPARE(e.misses, 0);
        QVERIFY(e.median_ms);
        QVERIFY2(*e.median_ms >= 300 && *e.median_ms < PAUSE_MS, qPrintable(QString::number(*e.median_ms)));
    }

    // The program opens the key figures beside progress.db, and erasing a profile's data or
    // deleting the profile takes its key figures along.
    void the_program_erases_key_figures_with_the_profile()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        ClavoraApp program(&prompts, &clock);
        QVERIFY(program.keystats);
        QCOMPARE(QFileInfo(program.keystats->path()).dir(), QFileInfo(program.db->db_path()).dir());
        const int lea = program.db->create_user("Léa");
        program.keystats->record(1, "AZERTY", strokes_of("ab", 100));
        program.keystats->record(lea, "BÉPO", strokes_of("ab", 100));
        program.db->clear_all();
        QCOMPARE(program.keystats->layouts_of(1), QStringList());
        QCOMPARE(program.keystats->layouts_of(lea), QStringList({"BÉPO"}));
        program.db->delete_user(lea);
        QCOMPARE(program.keystats->layouts_of(lea), QStringList());
    }
};

QTEST_MAIN(TestStatsKeys)
#include "test_stats_keys.moc"
