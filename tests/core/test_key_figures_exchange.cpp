// Per-key figures that travel with the progress archive: what the statistics page shows of a
// learner's keys is the same after export and import on another computer, an exercise never
// arrives twice, and key figures from a later format are read past.
#include "core/exchange/profile_exchange.h"
#include "core/exchange/progress_archive.h"
#include "core/i18n.h"
#include "core/keystats/key_store.h"

#include "exchange_fixture.h"

#include <QTest>

#include <optional>

using namespace clavora;
using namespace clavora::test;

namespace {

QList<ImportTarget> targets_for(const QString& db_path, const ProgressArchive& archive)
{
    QList<ImportTarget> targets(qsizetype(archive.profiles.size()));
    for (const ProfileClash& clash : find_clashes(Database(QFileInfo(db_path).absolutePath()).get_users(), archive))
        targets[clash.archive_index].merge_into = clash.existing_id;
    return targets;
}

int id_of(const QString& path, const QString& name)
{
    return int(count_of(path, QStringLiteral("SELECT id FROM users WHERE name = '%1'").arg(name).toUtf8().constData()));
}

QStringList figures_text(const QList<KeyStore::Figures>& list)
{
    QStringList out;
    for (const KeyStore::Figures& f : list) {
        QStringList times;
        for (const auto& [ms, n] : f.times)
            times << QStringLiteral("%1x%2").arg(ms).arg(n);
        out << QStringLiteral("%1 %2/%3 timed %4 median %5 mean %6 [%7]")
                   .arg(f.unit).arg(f.misses).arg(f.count).arg(f.timed)
                   .arg(f.median_ms ? QString::number(*f.median_ms) : QStringLiteral("-"))
                   .arg(f.mean_ms, 0, 'g', 17).arg(times.join(u' '));
    }
    return out;
}

// Everything the statistics page reads of a profile's key figures, as text.
QStringList statistics_page(const Home& home, int user)
{
    const KeyStore store(home.dir, home.clock);
    QStringList out;
    const QStringList layouts = store.layouts_of(user);
    out << QStringLiteral("layouts ") + layouts.join(u',');
    QList<std::optional<QString>> filters{std::nullopt};
    for (const QString& layout : layouts)
        filters << layout;
    for (const auto& layout : filters) {
        out << QStringLiteral("-- ") + layout.value_or(QStringLiteral("all"));
        out << figures_text(store.keys(user, layout));
        out << QStringLiteral("weakest keys") << figures_text(store.weakest_keys(user, layout));
        out << QStringLiteral("weakest sequences") << figures_text(store.weakest_sequences(user, layout));
        if (!layout)
            continue;
        const KeyStore::LayoutHistory history = store.layout_history(home.file(), user, *layout, 50);
        out << QStringLiteral("history %1 %2 %3 %4")
                   .arg(history.stats.sessions).arg(history.stats.best_cpm)
                   .arg(history.stats.avg_accuracy, 0, 'g', 17).arg(history.stats.total_seconds, 0, 'g', 17);
        for (const ChartSession& s : history.sessions)
            out << QStringLiteral("%1 %2 %3 %4").arg(s.date, s.lesson_name).arg(s.cpm).arg(s.errors);
    }
    return out;
}

// Every row of the key figures file, ids left out where another file would give others.
QStringList key_rows(const Home& home)
{
    const QString path = home.dir + QStringLiteral("/keystats.db");
    QStringList out = values(path, QStringLiteral(
        "SELECT user_id || ',' || layout || ',' || finished || ',' || quote(session_date) || ','"
        " || (SELECT group_concat(expected || ':' || first_right || ':' || quote(ms), ' ') FROM"
        "     (SELECT * FROM strokes WHERE exercise_id = e.id ORDER BY pos)) AS v FROM exercises e ORDER BY id"));
    out << values(path, QStringLiteral("SELECT user_id || layout || kind || unit || ':' || count || ',' || misses || ','"
                                       " || timed || ',' || ms_sum AS v FROM unit_totals ORDER BY 1"));
    out << values(path, QStringLiteral("SELECT user_id || layout || kind || unit || ':' || ms || 'x' || n AS v"
                                       " FROM unit_times ORDER BY 1"));
    return out;
}

// Léa's sessions on two lessons and two layouts, with their key figures and one exercise of
// free practice; one exercise whose session row was replaced since (another date) counts for
// no session any more.
struct Source {
    Home home;
    int lea = 0;

    Source()
    {
        {
            Database db(home.dir, home.clock);
            lea = db.create_user(QStringLiteral("Léa"));
            db.set_current_user(lea, QStringLiteral("Léa"));
            play(db, home.clock, QStringLiteral("01_base.txt"), 12, 120);
            play(db, home.clock, QStringLiteral("02_haut.txt"), 9, 150);
            // Another learner, whose key figures stay home.
            const int other = db.create_user(QStringLiteral("Max"));
            db.set_current_user(other, QStringLiteral("Max"));
            play(db, home.clock, QStringLiteral("01_base.txt"), 2, 90);
        }
        exec(home.file(), QStringLiteral("UPDATE sessions SET keyboard_layout = 'de(neo)' WHERE lesson_file = '02_haut.txt'"));
        exec(home.file(), QStringLiteral("UPDATE sessions SET keyboard_layout = NULL WHERE id = 4"));
        type_key_figures(home, lea);
        type_key_figures(home, id_of(home.file(), QStringLiteral("Max")));
        exec(home.dir + QStringLiteral("/keystats.db"),
             QStringLiteral("UPDATE exercises SET session_date = '2020-01-01 00:00' WHERE session_id = 7"));
    }
    QString exported()
    {
        const QString path = home.home.path() + QStringLiteral("/export.json");
        export_profiles(home.file(), {lea}, path, home.clock.local_now());
        return path;
    }
};

} // namespace

class TestKeyFiguresExchange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { set_language(QStringLiteral("fr")); }

    // The statistics page of a profile moved to a fresh folder shows what it showed at home:
    // every key and sequence with its counts and times, the weakest, the layouts in order, and
    // each layout's history, whose sessions are the new rows of progress.db.
    void the_statistics_page_reads_the_same_after_the_journey()
    {
        Source source;
        const QString path = source.exported();
        const QByteArray bytes = read_file(path);
        QVERIFY(bytes.contains("\"version\": 1,"));
        QVERIFY(bytes.contains("\"key_figures\": {\"version\": 1, \"exercises\": ["));

        Home target;
        {
            // A profile of its own first, so the new rows get other ids than at home.
            Database db(target.dir, target.clock);
            const int zoe = db.create_user(QStringLiteral("Zoé"));
            db.set_current_user(zoe, QStringLiteral("Zoé"));
            play(db, target.clock, QStringLiteral("07_x.txt"), 3, 100);
        }
        const ProgressArchive archive = read_archive(path);
        const ImportReport report = import_archive(target.file(), archive, targets_for(target.file(), archive));
        QCOMPARE(report.exercises_added, qint64(22));

        const QStringList home_page = statistics_page(source.home, source.lea);
        QVERIFY(home_page.contains(QStringLiteral("layouts AZERTY,de(neo)")));
        QVERIFY(home_page.filter(QStringLiteral("history ")).size() == 2);
        QCOMPARE(statistics_page(target, id_of(target.file(), QStringLiteral("Léa"))), home_page);
        // Only Léa travelled.
        QCOMPARE(count_of(target.dir + QStringLiteral("/keystats.db"), "SELECT COUNT(DISTINCT user_id) FROM exercises"),
                 qint64(1));
    }

    // However often a file comes in, and into whichever profile already holds part of it, each
    // exercise is recorded once: with its session when that session is new or still lacks its
    // key figures, by its content when it has no session.
    void an_exercise_arrives_once()
    {
        Source source;
        const QString path = source.exported();
        const ProgressArchive archive = read_archive(path);

        // Back into the very profile it came from: nothing changes.
        const QStringList home_rows = key_rows(source.home);
        QCOMPARE(import_archive(source.home.file(), archive, targets_for(source.home.file(), archive)).exercises_added,
                 qint64(0));
        QCOMPARE(key_rows(source.home), home_rows);

        // Into a folder that got the sessions earlier from a file without key figures.
        Home target;
        { Database fresh(target.dir, target.clock); }
        ProgressArchive bare = archive;
        bare.profiles[0].exercises.clear();
        import_archive(target.file(), bare, targets_for(target.file(), bare));
        QCOMPARE(import_archive(target.file(), archive, targets_for(target.file(), archive)).exercises_added, qint64(22));
        const QStringList once = key_rows(target);
        const ImportReport again = import_archive(target.file(), archive, targets_for(target.file(), archive));
        QCOMPARE(again.sessions_added, qint64(0));
        QCOMPARE(again.exercises_added, qint64(0));
        QCOMPARE(key_rows(target), once);
        QCOMPARE(statistics_page(target, id_of(target.file(), QStringLiteral("Léa"))),
                 statistics_page(source.home, source.lea));
    }

    // A later program may keep its key figures differently: this one imports the sessions and
    // leaves such key figures out rather than refuse the file or misread them.
    void key_figures_of_a_later_format_are_left_out()
    {
        Source source;
        QByteArray bytes = read_file(source.exported());
        bytes.replace("\"key_figures\": {\"version\": 1,", "\"key_figures\": {\"version\": 2, \"x\": [1],");
        bytes.replace("\"ms\": [", "\"ms_per_key\": [");
        const ProgressArchive archive = parse_archive(bytes, QStringLiteral("later.json"));
        QVERIFY(archive.profiles[0].exercises.empty());
        Home target;
        { Database fresh(target.dir, target.clock); }
        const ImportReport report = import_archive(target.file(), archive, targets_for(target.file(), archive));
        QCOMPARE(report.sessions_added, qint64(21));
        QCOMPARE(report.exercises_added, qint64(0));
    }

    // The example of the format's description: its exercise belongs to the first session.
    void a_hand_written_exercise_is_read_as_documented()
    {
        Home target;
        { Database fresh(target.dir, target.clock); }
        const ProgressArchive archive = read_archive(data_path(QStringLiteral("archive/two_profiles.json")));
        import_archive(target.file(), archive, targets_for(target.file(), archive));
        const int lea = id_of(target.file(), QStringLiteral("Léa"));
        const KeyStore store(target.dir, target.clock);
        QCOMPARE(store.layouts_of(lea), QStringList({QStringLiteral("AZERTY"), QStringLiteral("BÉPO")}));
        QCOMPARE(figures_text(store.keys(lea, QStringLiteral("AZERTY"))),
                 QStringList({"  0/1 timed 1 median 200 mean 200 [200x1]",
                              "j 1/3 timed 2 median 180 mean 179 [170x1 190x1]",
                              "é 0/1 timed 1 median 5000 mean 5000 [5000x1]"}));
        QCOMPARE(store.layout_history(target.file(), lea, QStringLiteral("AZERTY"), 50).stats.best_cpm, 182);
        QCOMPARE(store.layout_history(target.file(), lea, QStringLiteral("BÉPO"), 50).stats.sessions, 0);
    }
};

QTEST_GUILESS_MAIN(TestKeyFiguresExchange)
#include "test_key_figures_exchange.moc"
