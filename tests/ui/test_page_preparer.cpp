// Pages built while the program waits for the learner: one piece of work per turn of the event
// loop, and a page that looks, once shown, as if it had been built on the click.
#include "shown_program.h"
#include "ui/common/page_map.h"
#include "ui/practice/practice_frame.h"
#include "ui/common/typing_input.h"
#include "ui/window/clavora_app.h"
#include "ui/window/page_preparer.h"
#include "ui/window/page_registry.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace clavora;
using namespace clavora::test;

namespace {

struct Pages {
    QWidget area;
    PageMap pages;
    QStringList log;

    explicit Pages(const QStringList& keys)
    {
        area.resize(420, 260);
        for (const QString& key : keys)
            pages.insert_lazy(key, [this, key] {
                log << QStringLiteral("build ") + key;
                auto* page = new QWidget(&area);
                (new QVBoxLayout(page))->addWidget(new QLabel(key, page));
                page->hide();
                return page;
            });
    }
};

// What each page shows right after it is put on display, in a window of `app`.
QMap<QString, QImage> shown_pages(ClavoraApp* app)
{
    QMap<QString, QImage> out;
    for (const QString& key : PAGE_KEYS) {
        app->show_page(key);
        // Past the moments a page fills itself in after it is built (sample texts, focus).
        QTest::qWait(350);
        out.insert(key, app->main_area->grab().toImage());
    }
    app->show_page(QStringLiteral("home"));
    return out;
}

} // namespace

class TestPagePreparer : public QObject {
    Q_OBJECT
private slots:
    // Pages not built yet are built in order, each filled then drawn at the area's size; a page
    // the learner opened first is left alone; other events get their turn in between.
    void builds_the_missing_pages_one_piece_per_turn()
    {
        Pages fixture({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        PagePreparer preparer(&fixture.pages, &fixture.area, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        preparer.fill = [&](const QString& key, QWidget*) { fixture.log << QStringLiteral("fill ") + key; };
        QStringList prepared;
        preparer.on_prepared = [&](const QString& key) { prepared << key; };
        QVERIFY(fixture.pages.value(QStringLiteral("b")));
        QVERIFY(!preparer.done());

        preparer.start();
        QStringList seen_by_other_events;
        QTimer other;
        QObject::connect(&other, &QTimer::timeout, [&] { seen_by_other_events << fixture.log.join(u','); });
        other.start(0);
        QTRY_VERIFY(preparer.done());
        other.stop();

        QCOMPARE(fixture.log, QStringList({"build b", "build a", "fill a", "build c", "fill c"}));
        QCOMPARE(prepared, QStringList({"a", "c"}));
        for (const QString& key : {QStringLiteral("a"), QStringLiteral("c")}) {
            QWidget* page = fixture.pages.built(key);
            QCOMPARE(page->size(), fixture.area.size());
            QVERIFY(page->isHidden());
        }
        // Another timer ran between the pieces: never two builds in one turn.
        QVERIFY(seen_by_other_events.contains(QStringLiteral("build b,build a")));
        QVERIFY(seen_by_other_events.contains(QStringLiteral("build b,build a,fill a")));
    }

    void stops_when_asked()
    {
        Pages fixture({QStringLiteral("a"), QStringLiteral("b")});
        PagePreparer preparer(&fixture.pages, &fixture.area, {QStringLiteral("a"), QStringLiteral("b")});
        preparer.on_prepared = [&](const QString&) { preparer.stop(); };
        preparer.start();
        QTRY_VERIFY(fixture.pages.is_built(QStringLiteral("a")));
        QTest::qWait(100);
        QVERIFY(!fixture.pages.is_built(QStringLiteral("b")));
        QVERIFY(!preparer.running());
    }

    // A page that tried to say something while it was filled is dropped and the preparation
    // ends; the page is built afresh when asked for.
    void a_page_that_speaks_is_dropped_and_built_again_when_opened()
    {
        Pages fixture({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        PagePreparer preparer(&fixture.pages, &fixture.area, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QString filling;
        preparer.fill = [&](const QString& key, QWidget*) { filling = key; };
        preparer.quietly = [&](const std::function<void()>& work) {
            filling.clear();
            work();
            return filling != QLatin1String("b");
        };
        preparer.start();
        QTRY_VERIFY(fixture.log.contains(QStringLiteral("build b")));
        QTRY_VERIFY(!fixture.pages.is_built(QStringLiteral("b")));
        QTest::qWait(100);
        QVERIFY(!preparer.running());
        QVERIFY(!fixture.pages.is_built(QStringLiteral("c")));
        QVERIFY(!preparer.done());

        QVERIFY(fixture.pages.value(QStringLiteral("b")));
        QCOMPARE(fixture.log, QStringList({"build a", "build b", "build b"}));
    }

    // The whole program: once the pages are prepared, home is still on display with the focus
    // where it was, and every page shows what it shows when it is built on the click.
    // A learner who quits from the profile chooser at start-up ends the program: nothing is
    // prepared for a window on its way out.
    void nothing_is_prepared_after_a_quit_from_the_start_up_chooser()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        QPointer<ClavoraApp> app = new ClavoraApp(&prompts, &clock);
        app->db->create_user(QStringLiteral("Nina"));
        app->prepare_pages_ahead(true);
        app->show();
        bool preparer_left = true;
        prompts.while_profile_chosen = [&](AppContext* context) {
            context->destroy_window();
            preparer_left = app && app->findChild<PagePreparer*>() != nullptr;
        };
        QTRY_VERIFY(prompts.kinds().contains(QStringLiteral("profile")));
        QVERIFY(!preparer_left);
        QTRY_VERIFY(!app);
    }

    void prepared_pages_look_as_pages_built_on_the_click()
    {
        ShownProgram program(QSize(1024, 600));
        ClavoraApp* app = program.app.get();
        app->show_page(QStringLiteral("home"));
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(!app->pages_prepared());

        app->prepare_pages_ahead(true);
        QTRY_VERIFY_WITH_TIMEOUT(app->pages_prepared(), 20000);
        for (const QString& key : PAGE_KEYS)
            QVERIFY2(app->pages.is_built(key), qPrintable(key));
        QCOMPARE(app->current_page.value_or(QString()), QStringLiteral("home"));
        // Past what pages do a moment after they are built (free practice loads its sample text
        // and would give its hidden typing field the focus).
        QTest::qWait(400);
        QCOMPARE(QApplication::focusWidget(), focused);
        // Opened, free practice takes the keys as when it is built on the click.
        app->show_page(QStringLiteral("free"));
        auto* free = qobject_cast<PracticeFrame*>(app->pages.value(QStringLiteral("free")));
        QVERIFY(free);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(free->input_entry));
        app->show_page(QStringLiteral("home"));
        const QMap<QString, QImage> prepared = shown_pages(app);

        // The same content built again, each page on its first showing.
        app->prepare_pages_ahead(false);
        app->reload_ui();
        QTest::qWait(200);
        QVERIFY(!app->pages.is_built(QStringLiteral("stats")));
        const QMap<QString, QImage> on_click = shown_pages(app);
        for (const QString& key : PAGE_KEYS)
            QVERIFY2(prepared.value(key) == on_click.value(key), qPrintable(key + QStringLiteral(" differs")));
    }
};

QTEST_MAIN(TestPagePreparer)
#include "test_page_preparer.moc"
