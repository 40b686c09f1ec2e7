/*
 * Tests the home page and its logo pieces with a French interface. Each `Home` builds a page over
 * a real database in a temporary folder. Sessions are saved through a fake clock and read back
 * only after `refresh()`. Figures come from `home_stat_widgets` and from the named row widgets
 * under `recent_frame`. The logo tests cover sizing, the two scaling ways, the folder search and
 * `LogoBlock`'s hover and click.
 */
#include "core/sane_figures.h"
#include "core/store/database.h"
#include "damaged_sessions.h"
#include "fake_prompts.h"
#include "temp_home.h"
#include "test_app.h"
#include "ui/window/clavora_app.h"
#include "ui/common/flat_button.h"
#include "ui/pages/home_page.h"
#include "ui/common/logo_block.h"
#include "ui/common/logo_image.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

// Background the logo is laid on; pixels in fully transparent areas must equal it exactly.
const QColor SIDEBAR(22, 33, 62);

// Stands in for the browser: records what the program asked the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Every URL handed to `open`, in the order it came.
    QList<QUrl> opened;
public slots:
    // `QDesktopServices::setUrlHandler` calls this slot by name, so it must stay a slot called
    // `open` that takes a `QUrl`.
    void open(const QUrl& url) { opened << url; }
};

// A home page on a test application with a real progress database.
struct Home {
    // Members are destroyed in reverse order: page, then database, then app, and the folder last,
    // so the database is closed before its folder is removed.
    QTemporaryDir dir;
    TestApp app;
    std::unique_ptr<Database> db;
    std::unique_ptr<HomePage> page;

    Home()
    {
        // The database shares the app's fake clock, so session times are predictable and the tests
        // can state them exactly.
        db = std::make_unique<Database>(dir.path(), app.fake_clock);
        app.db = db.get();
        page = std::make_unique<HomePage>(&app.window, &app);
    }

    // Words are `cpm / 5` by integer division (212 gives 42). The clock then moves on 60 s, so
    // consecutive sessions are stamped a minute apart.
    void session(const QString& lesson, int cpm, double accuracy, double seconds)
    {
        db->save_session(lesson, lesson + ".txt", cpm, cpm / 5, accuracy, 1, seconds, 100, "AZERTY");
        app.fake_clock.advance(60);
    }

    QStringList cards() const
    {
        QStringList out;
        // Fixed order, so callers compare against a four-item list: count, best, accuracy, total
        // time.
        for (const char* key : {"sessions_count", "best_wpm", "avg_accuracy", "total_time"})
            out << page->home_stat_widgets.value(key)->text();
        return out;
    }
};

// The cells of each row of a recent-sessions table, top to bottom, as shown.
QList<QStringList> table_rows(const QWidget* recent_frame, const QString& name)
{
    QList<QStringList> rows;
    // Only direct children count, and their order is taken as the top-to-bottom order on screen.
    for (const QWidget* row : recent_frame->findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly)) {
        QStringList cells;
        for (const QLabel* cell : row->findChildren<QLabel*>())
            cells << cell->text();
        rows << cells;
    }
    return rows;
}

// Compares the three colour channels only; alpha is not looked at.
bool close_to(QRgb pixel, const QColor& expected, int tolerance = 1)
{
    return std::abs(qRed(pixel) - expected.red()) <= tolerance
        && std::abs(qGreen(pixel) - expected.green()) <= tolerance
        && std::abs(qBlue(pixel) - expected.blue()) <= tolerance;
}

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before any page exists, so every expected text below is French.
        qputenv("LANGUAGE", "fr");
    }

    void profile_without_sessions_shows_zeros_and_the_empty_line()
    {
        Home h;
        // Before the first refresh the cards hold dashes; refresh turns an empty profile into
        // zeros.
        QCOMPARE(h.cards(), (QStringList{"—", "—", "—", "—"}));
        h.page->refresh();
        QCOMPARE(h.cards(), (QStringList{"0", "0", "0.0%", "0s"}));
        // With no sessions, no row widgets exist and a single empty-state line stands in for them.
        QVERIFY(table_rows(h.page->recent_frame, "recent_row").isEmpty());
        const auto* line = h.page->recent_frame->findChild<QLabel*>("recent_empty");
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("Aucune session pour l'instant. Lancez votre première leçon !"));
    }

    void cards_and_rows_show_the_stored_sessions()
    {
        Home h;
        h.page->refresh();
        // Stamped 09:26, then 09:27 after the clock's one-minute step; the rows list the later one
        // first.
        h.session("Rangée de base", 150, 91.25, 75.4);
        h.session("Main gauche", 212, 88.0, 3649.6);
        // Total time is 75.4 + 3649.6 = 3725 s, shown as "1h 2m": from an hour up, seconds are
        // dropped. The best card shows the highest CPM, 212.
        h.page->refresh();
        // 91.25 and 88 average to 89.625: one decimal rounds the binary value, ties to even.
        QCOMPARE(h.cards(), (QStringList{"2", "212", "89.6%", "1h 2m"}));
        // The empty-state line is gone once sessions exist.
        QVERIFY(!h.page->recent_frame->findChild<QLabel*>("recent_empty"));
        // The header is its own row widget, kept apart from the data rows.
        QCOMPARE(table_rows(h.page->recent_frame, "recent_header"),
                 (QList<QStringList>{{"Date", "Leçon", "CPM", "Précision", "Durée"}}));
        QCOMPARE(table_rows(h.page->recent_frame, "recent_row"),
                 (QList<QStringList>{{"2026-03-14 09:27", "Main gauche", "212", "88.0%", "1h 0m"},
                                     {"2026-03-14 09:26", "Rangée de base", "150", "91.2%", "1m 15s"}}));
    }

    void a_damaged_database_shows_sane_figures()
    {
        Home h;
        add_damaged_sessions(h.db->db_path(), 1);
        h.page->refresh();
        const QStringList cards = h.cards();
        QCOMPARE(cards[0], QStringLiteral("5"));
        // Best is expected to be exactly `MAX_RATE` with no decimals, so a damaged rate shows
        // bounded.
        QCOMPARE(cards[1], QString::number(MAX_RATE, 'f', 0));
        for (const QString& card : cards)
            QVERIFY2(insane_figure(card, MAX_RATE).isEmpty(), qPrintable(insane_figure(card, MAX_RATE)));
        const QList<QStringList> rows = table_rows(h.page->recent_frame, "recent_row");
        QCOMPARE(rows.size(), 5);
        // Only the figure columns, from CPM on, are checked; date and lesson name are left as
        // stored.
        for (const QStringList& row : rows)
            for (int c = 2; c < row.size(); ++c)
                QVERIFY2(insane_figure(row[c], MAX_RATE).isEmpty(), qPrintable(row.join(" | ")));
        // The sound session still shows as it was saved.
        QCOMPARE(rows.back(), (QStringList{"2026-03-14 09:00", "Saine", "200", "95.0%", "1m 5s"}));
    }

    void seven_sessions_list_the_five_newest_first()
    {
        Home h;
        // CPM 101 to 107, one minute apart, so L7 is the newest.
        for (int i = 1; i <= 7; ++i)
            h.session(QStringLiteral("L%1").arg(i), 100 + i, 90.0, 30.0);
        h.page->refresh();
        h.page->refresh();  // a second refresh replaces the table, it does not add to it
        QStringList lessons;
        for (const QStringList& row : table_rows(h.page->recent_frame, "recent_row"))
            lessons << row.value(1);
        // Only five rows are kept; L1 and L2 fall off.
        QCOMPARE(lessons, (QStringList{"L7", "L6", "L5", "L4", "L3"}));
        // Two refreshes still leave one header.
        QCOMPARE(table_rows(h.page->recent_frame, "recent_header").size(), 1);
    }

    void buttons_lead_into_practice()
    {
        Home h;
        QCOMPARE(h.page->lessons_button->text(), QStringLiteral("▶  Commencer les leçons"));
        QCOMPARE(h.page->free_button->text(), QStringLiteral("⌨  Pratique libre"));
        h.page->lessons_button->click();
        h.page->free_button->click();
        // `shown_pages` records page names in click order.
        QCOMPARE(h.app.shown_pages, (QStringList{"lessons", "free"}));
    }

    void switching_profile_while_home_is_shown_shows_the_new_figures()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        // A full application, not `Home`, because the profile switch goes through the app.
        ClavoraApp app(&prompts, &clock);
        app.db->save_session("Rangée de base", "01.txt", 120, 24, 80.0, 5, 30.0, 60, "AZERTY");
        const int bea = app.db->create_user(QStringLiteral("Bea"));
        app.show_page("home");
        QCOMPARE(app.home_page->home_stat_widgets.value("best_wpm")->text(), QStringLiteral("120"));

        // Bea's session is saved by switching the database's user directly and back, so the app
        // still shows user 1 until `set_active_profile`.
        app.db->set_current_user(bea, QStringLiteral("Bea"));
        app.db->save_session("Main droite", "02.txt", 250, 50, 99.0, 0, 90.0, 300, "AZERTY");
        app.db->set_current_user(1, QStringLiteral("Défaut"));

        // No explicit refresh follows, so switching the profile must by itself update the home
        // page already shown.
        app.set_active_profile(bea, QStringLiteral("Bea"));
        QStringList cards;
        for (const char* key : {"sessions_count", "best_wpm", "avg_accuracy", "total_time"})
            cards << app.home_page->home_stat_widgets.value(key)->text();
        QCOMPARE(cards, (QStringList{"1", "250", "99.0%", "1m 30s"}));
        const QList<QStringList> rows = table_rows(app.home_page->recent_frame, "recent_row");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(1), QStringLiteral("Main droite"));
    }

    // Width is always 140 and height scales with it, rounded down, never below 1. For example,
    // 300×100 gives 100·140/300 = 46.7, so 46; 2000×3 gives 0.2, so 1.
    void logo_height_follows_width_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("halved") << QSize(280, 70) << QSize(140, 35);
        QTest::newRow("enlarged") << QSize(100, 40) << QSize(140, 56);
        QTest::newRow("height rounds down") << QSize(300, 100) << QSize(140, 46);
        QTest::newRow("very flat keeps one row") << QSize(2000, 3) << QSize(140, 1);
    }
    void logo_height_follows_width()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, expected);
        QCOMPARE(logo_size(source), expected);
    }

    void lanczos_logo_puts_transparent_areas_on_the_sidebar_colour()
    {
        // Lanczos is the first way tried. On success it leaves no diagnostics and gives a picture
        // with hover.
        const LogoPicture picture = load_logo_picture(data_path("logo/half_transparent.png"), SIDEBAR);
        QCOMPARE(picture.way, LogoPicture::Way::Lanczos);
        QVERIFY(picture.hover());
        QVERIFY(picture.diagnostics.isEmpty());
        QCOMPARE(picture.image.size(), QSize(140, 35));
        // Transparency is flattened onto `SIDEBAR`, leaving no alpha channel.
        QVERIFY(!picture.image.hasAlphaChannel());
        // Well inside the opaque half the colour is kept; well inside the transparent half
        // only the sidebar shows; the seam is a blend of the two.
        for (int y : {0, 17, 34}) {
            QVERIFY2(close_to(picture.image.pixel(10, y), QColor(200, 40, 40)), qPrintable(QString::number(y)));
            QCOMPARE(QColor(picture.image.pixel(139, y)), SIDEBAR);
            QCOMPARE(QColor(picture.image.pixel(100, y)), SIDEBAR);
        }
        const QColor seam(picture.image.pixel(70, 17));
        // The seam's red lies strictly between the sidebar's 22 and the logo's 200, so the two
        // were blended.
        QVERIFY(seam.red() > SIDEBAR.red() && seam.red() < 200);
    }

    void lanczos_enlarges_a_narrow_logo_without_changing_a_flat_colour()
    {
        const QImage source(data_path("logo/narrow_100.png"));
        // A 100-wide source is enlarged to 140; a flat colour must stay within 1 per channel and
        // almost fully opaque.
        const QImage scaled = scale_lanczos(source, logo_size(source.size()));
        QCOMPARE(scaled.size(), QSize(140, 56));
        for (int y = 0; y < scaled.height(); y += 5)
            for (int x = 0; x < scaled.width(); x += 7)
                QVERIFY2(close_to(scaled.pixel(x, y), QColor(30, 180, 90)) && qAlpha(scaled.pixel(x, y)) >= 254,
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    }

    void every_nth_pixel_keeps_the_columns_it_says()
    {
        // Every fourth column of the fixture is red, the others blue: keeping every fourth
        // pixel must leave only red.
        const QImage source(data_path("logo/columns_560.png"));
        // 560 wide keeps columns 0, 4, 8… (n = 4), giving 140.
        const QImage reduced = keep_every_nth_pixel(source);
        QCOMPARE(reduced.size(), QSize(140, 5));
        for (int x = 0; x < reduced.width(); ++x)
            QCOMPARE(QColor(reduced.pixel(x, 2)), QColor(Qt::red));

        // Below twice the target width the picture is shown as it is.
        const QImage narrow(data_path("logo/narrow_100.png"));
        // 100 is below 280, so the image comes back unchanged.
        QCOMPARE(keep_every_nth_pixel(narrow).size(), QSize(100, 40));
        QImage odd(600, 9, QImage::Format_ARGB32);
        odd.fill(Qt::green);
        // 600/140 gives n = 4 as a whole number. Keeping 0, 4, … gives 150 columns, and rows 0, 4
        // and 8 of the 9 give 3.
        QCOMPARE(keep_every_nth_pixel(odd).size(), QSize(150, 3));
    }

    void unreadable_logo_reports_each_way_it_tried()
    {
        // Both ways are tried in turn, and each failure adds one diagnostic tagged with its way,
        // Lanczos first.
        const LogoPicture picture = load_logo_picture(data_path("logo/not_a_png.png"), SIDEBAR);
        QCOMPARE(picture.way, LogoPicture::Way::None);
        QVERIFY(picture.image.isNull());
        QCOMPARE(picture.diagnostics.size(), 2);
        QVERIFY(picture.diagnostics[0].startsWith("[Velmor logo Lanczos] "));
        QVERIFY(picture.diagnostics[1].startsWith("[Velmor logo every-nth] "));
    }

    void logo_file_is_taken_from_the_first_folder_that_has_one()
    {
        QTemporaryDir a, b, c;
        QVERIFY(QFile::copy(data_path("logo/narrow_100.png"), b.filePath("velmor_logo.png")));
        QVERIFY(QFile::copy(data_path("logo/half_transparent.png"), c.filePath("velmor_logo.png")));
        // Folder `a` has no file, so `b` wins over `c` by coming first in the list.
        QCOMPARE(find_logo_file({a.path(), b.path(), c.path()}), std::optional(b.filePath("velmor_logo.png")));
        QCOMPARE(find_logo_file({a.path()}), std::nullopt);
    }

    void logo_block_shows_the_logo_with_hover_and_opens_the_site()
    {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(data_path("logo/half_transparent.png"), folder.filePath("velmor_logo.png")));
        TestApp app;
        // The block searches only the folders it is given.
        LogoBlock block(&app.window, &app, {folder.path()});
        QVERIFY(block.frame);
        QVERIFY(block.logo_label);
        QCOMPARE(block.logo_label->pixmap().size(), QSize(140, 35));
        QCOMPARE(block.logo_label->cursor().shape(), Qt::PointingHandCursor);

        // Hover swaps the label's window colour from "surface" to "surface2", and leaving restores
        // it.
        const QColor rest = block.logo_label->palette().color(QPalette::Window);
        QCOMPARE(rest, app.color("surface"));
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(block.logo_label, &enter);
        QCOMPARE(block.logo_label->palette().color(QPalette::Window), app.color("surface2"));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(block.logo_label, &leave);
        QCOMPARE(block.logo_label->palette().color(QPalette::Window), rest);

        UrlCatcher catcher;
        const QString scheme = organisation_url().scheme();
        // Routes `openUrl` for this scheme to the catcher instead of the desktop. It is removed
        // straight after the click so nothing else is redirected.
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
        QTest::mouseClick(block.logo_label, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(scheme);
        // One click opens exactly one URL, the organisation's.
        QCOMPARE(catcher.opened, QList<QUrl>{organisation_url()});
    }

    void logo_block_without_a_file_keeps_an_empty_frame()
    {
        QTemporaryDir empty;
        TestApp app;
        // With no logo file the frame still exists, but no label is made.
        LogoBlock block(&app.window, &app, {empty.path()});
        QVERIFY(block.frame);
        QVERIFY(!block.logo_label);
        QVERIFY(block.frame->findChildren<QLabel*>().isEmpty());
    }
};

QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
