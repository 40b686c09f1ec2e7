/*
 * Checks that the per-profile session figures kept by Database and HistoryFigures (session count,
 * best CPM, average accuracy, total seconds) agree with SQLite's own aggregates read on a separate
 * connection. Helpers write rows through connections of their own, so the code under test sees
 * changes it did not make, and compare both sides with a last-bit tolerance on the two real
 * figures. The tests cover saves by several profiles, outside inserts, updates and deletes, two
 * Database objects on one file, a write that throws, and the file being replaced by a copy.
 * HistoryFigures exposes full_reads(), which one test uses to show that the table is read again
 * only after another connection writes.
 */
#include "core/store/history_figures.h"
#include "database_fixture.h"

#include <QFile>
#include <QTest>

#include <cmath>

using namespace clavora;
using namespace clavora::test;

namespace {

// What SQLite's own aggregates say about a profile, read on a connection of its own.
GlobalStats fresh_scan(const QString& path, int user_id)
{
    // A connection of its own, so the answer comes from the file and not from any figures a
    // Database keeps.
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    auto query = db.prepare("SELECT COUNT(*) AS n, MAX(cpm) AS best, AVG(accuracy) AS acc,"
                            " SUM(duration_seconds) AS secs FROM sessions WHERE user_id = ?1");
    query.bind_all(user_id);
    query.step();
    return {static_cast<int>(query.integer("n")), static_cast<int>(query.integer("best")), query.real("acc"),
            query.real("secs")};
}

// The tolerance is relative: for a = 90.0 a difference of 1e-14 passes, since 1e-12 × 90 is 9e-11.
// The exact test first also covers a pair of zeros.
bool same_real(double a, double b)
{
    // Newer SQLite versions add with a compensated sum; the figures may differ in the last bit.
    return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

// Empty when the figures agree, else both sides written out.
QString mismatch(const GlobalStats& got, const GlobalStats& want)
{
    // Counts and best CPM are integers and must match exactly; only the average and the sum get
    // the tolerance.
    if (got.sessions == want.sessions && got.best_cpm == want.best_cpm
        && same_real(got.avg_accuracy, want.avg_accuracy) && same_real(got.total_seconds, want.total_seconds))
        return {};
    const auto text = [](const GlobalStats& s) {
        // Seventeen significant digits, so two doubles that differ only in their last bit print
        // differently in the failure message.
        return QStringLiteral("%1/%2/%3/%4")
            .arg(s.sessions)
            .arg(s.best_cpm)
            .arg(s.avg_accuracy, 0, 'g', 17)
            .arg(s.total_seconds, 0, 'g', 17);
    };
    return QStringLiteral("kept %1, scan %2").arg(text(got), text(want));
}

// A macro rather than a function because QVERIFY2 returns from the enclosing test on failure;
// inside a helper it would only leave the helper. Ids with no rows are compared with a scan of
// zero rows.
#define EXPECT_SAME_AS_SCAN(db, path, users)                                                   \
    for (int uid_ : users) {                                                                   \
        const QString why_ = mismatch((db).get_global_stats_for(uid_), fresh_scan(path, uid_)); \
        QVERIFY2(why_.isEmpty(), qPrintable(QStringLiteral("profile %1: ").arg(uid_) + why_)); \
    }

// A row written by another program, on its own connection.
void insert_outside(const QString& path, int user_id, int cpm, double accuracy, double seconds)
{
    // The row goes in through another connection, so any figures Database keeps are now out of
    // date.
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    db.prepare("INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy, errors,"
               " duration_seconds, chars_typed, keyboard_layout)"
               " VALUES (?1, '2026-03-15 10:00', 'Ailleurs', 'x.txt', ?2, 10, ?3, 0, ?4, 50, 'QWERTY')")
        .bind_all(user_id, cpm, accuracy, seconds)
        .run();
}

// What a save does to the sessions table, for driving HistoryFigures on its own.
void insert_on(sqlite::Connection& db, const HistoryFigures::Session& s)
{
    // Runs on the connection write_session passes in, so the row is part of HistoryFigures' own
    // write rather than an outside change.
    db.prepare("INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy, errors,"
               " duration_seconds, chars_typed, keyboard_layout)"
               " VALUES (?1, '2026-03-15 10:00', 'Ici', 'y.txt', ?2, 10, ?3, 0, ?4, 50, 'AZERTY')")
        .bind_all(s.user_id, s.cpm, s.accuracy, s.duration_seconds)
        .run();
}

} // namespace

class TestHistoryFigures : public QObject {
    Q_OBJECT
private slots:
    // Accuracies and durations with long binary fractions, so that adding them in another order
    // or forgetting one shows in the sums.
    void kept_figures_equal_a_fresh_scan_through_every_change()
    {
        Home h;
        Database db(h.dir, h.clock);
        const QList<int> users = {1, 2, 3};
        // Profiles 2 and 3 do not exist yet; comparing them checks that absent profiles read as
        // empty.
        EXPECT_SAME_AS_SCAN(db, h.file(), users);
        QCOMPARE(db.get_global_stats().sessions, 0);

        const double accuracies[] = {93.37, 71.1, 100.0, 88.88, 64.2, 99.99, 90.01};
        // CPM cycles 150, 187, 224 and durations run 12.3, 20.0, … 58.5, so profile 1's best is
        // 224.
        for (int i = 0; i < 7; ++i)
            save(db, "01.txt", 150 + 37 * (i % 3), accuracies[i], 12.3 + i * 7.7);
        EXPECT_SAME_AS_SCAN(db, h.file(), users);
        QCOMPARE(db.get_global_stats().sessions, 7);

        // Another profile saves; the first one's figures must not move.
        const int lea = db.create_user("Léa");
        QCOMPARE(lea, 2);
        // Profile 1's figures before Léa saves, to check hers leave them alone.
        const GlobalStats first = db.get_global_stats();
        db.set_current_user(lea, "Léa");
        save(db, "02.txt", 300, 97.5, 40.4);
        save(db, "02.txt", 120, 55.55, 3.3);
        EXPECT_SAME_AS_SCAN(db, h.file(), users);
        QCOMPARE(db.get_global_stats_for(1).sessions, first.sessions);
        QCOMPARE(db.get_global_stats().best_cpm, 300);

        // Another program adds, changes and removes rows behind our back.
        insert_outside(h.file(), 1, 999, 12.5, 1000.25);
        EXPECT_SAME_AS_SCAN(db, h.file(), users);
        QCOMPARE(db.get_global_stats_for(1).best_cpm, 999);
        // With ids given in insert order, id 3 is profile 1's third save: CPM 224 becomes 1224 and
        // 100.0 becomes 100/3, a long fraction.
        exec(h.file(), "UPDATE sessions SET accuracy = accuracy / 3, cpm = cpm + 1000 WHERE id = 3");
        EXPECT_SAME_AS_SCAN(db, h.file(), users);
        // Id 8 is Léa's save at 300, her best; removing it drops her best to 120, which only a new
        // read can find.
        exec(h.file(), "DELETE FROM sessions WHERE id IN (1, 8)");
        EXPECT_SAME_AS_SCAN(db, h.file(), users);

        // Saving after an outside change counts on the new state of the file, not the old one.
        insert_outside(h.file(), 2, 77, 77.7, 7.7);
        // Léa is current: her one remaining row, the outside row and this save make 3.
        save(db, "02.txt", 130, 81.3, 9.9);
        EXPECT_SAME_AS_SCAN(db, h.file(), users);
        QCOMPARE(db.get_global_stats().sessions, 3);

        db.clear_all();
        EXPECT_SAME_AS_SCAN(db, h.file(), users);
        QCOMPARE(db.get_global_stats().sessions, 0);

        db.set_current_user(1, "Défaut");
        const int third = db.create_user("Tom");
        db.set_current_user(third, "Tom");
        save(db, "03.txt", 210, 66.6, 6.6);
        db.delete_user(third);
        db.set_current_user(1, "Défaut");
        EXPECT_SAME_AS_SCAN(db, h.file(), users);
        // The deleted profile's sessions no longer count for its id.
        QCOMPARE(db.get_global_stats_for(third).sessions, 0);

        save(db, "01.txt", 111, 91.1, 11.1);
        EXPECT_SAME_AS_SCAN(db, h.file(), users);
    }

    void another_program_opening_the_file_sees_the_saves()
    {
        Home h;
        Database ours(h.dir, h.clock);
        Database theirs(h.dir, h.clock);
        save(ours, "01.txt", 100, 90.0);
        // A save through one Database is seen by another opened on the same file.
        QCOMPARE(theirs.get_global_stats().sessions, 1);
        save(theirs, "01.txt", 200, 80.0);
        save(ours, "01.txt", 300, 70.0);
        EXPECT_SAME_AS_SCAN(ours, h.file(), QList<int>{1});
        EXPECT_SAME_AS_SCAN(theirs, h.file(), QList<int>{1});
        QCOMPARE(ours.get_global_stats().sessions, 3);
        QCOMPARE(theirs.get_global_stats().best_cpm, 300);
    }

    // HistoryFigures built directly on the file; write_session takes the write as a callback plus
    // the session it adds.
    void the_table_is_read_again_only_after_an_outside_change()
    {
        Home h;
        Database setup(h.dir, h.clock);
        save(setup, "01.txt", 100, 90.0);
        HistoryFigures figures(h.file());

        QCOMPARE(figures.of(1).sessions, 1);
        QCOMPARE(figures.of(2).sessions, 0);  // every profile comes from the same pass
        for (int i = 0; i < 5; ++i) {
            // Users alternate 1, 2, 1, 2, 1: profile 1 gets three plus the first save, 4; profile
            // 2 gets CPM 121 and 123, so its best is 123.
            const HistoryFigures::Session s{1 + i % 2, 120 + i, 80.25 + i, 30.5};
            figures.write_session([&](sqlite::Connection& db) { insert_on(db, s); }, s);
        }
        QCOMPARE(figures.of(1).sessions, 4);
        QCOMPARE(figures.of(2).sessions, 2);
        QCOMPARE(figures.of(2).best_cpm, 123);
        // Five writes of its own did not cause another full read.
        QCOMPARE(figures.full_reads(), 1);

        save(setup, "01.txt", 500, 99.0);  // one of the short connections: another connection
        QCOMPARE(figures.of(1).best_cpm, 500);
        QCOMPARE(figures.full_reads(), 2);
        // fresh_scan only reads on its own connection, and full_reads stays at 2 afterwards.
        QVERIFY(mismatch(figures.of(1), fresh_scan(h.file(), 1)).isEmpty());
        QCOMPARE(figures.full_reads(), 2);
    }

    void a_failed_save_stores_nothing_and_counts_nothing()
    {
        Home h;
        Database setup(h.dir, h.clock);
        save(setup, "01.txt", 100, 90.0);
        HistoryFigures figures(h.file());
        QCOMPARE(figures.of(1).sessions, 1);

        const HistoryFigures::Session s{1, 900, 10.0, 5.0};
        // The second statement reuses user id 1, which exists, so the callback throws after the
        // session row is inserted.
        QVERIFY_THROWS_EXCEPTION(sqlite::Error, figures.write_session([&](sqlite::Connection& db) {
            insert_on(db, s);
            db.exec("INSERT INTO users (id, name, created) VALUES (1, 'again', '2026-01-01')");
        }, s));
        QCOMPARE(figures.of(1).sessions, 1);
        QCOMPARE(figures.of(1).best_cpm, 100);
        // The file still holds one row, so the inserted session was rolled back with the failed
        // write.
        QCOMPARE(values(h.file(), "SELECT COUNT(*) AS v FROM sessions"), QStringList{"1"});
    }

    void a_file_put_in_place_of_ours_is_the_one_read_and_written()
    {
        Home h;
        Database db(h.dir, h.clock);
        save(db, "01.txt", 100, 90.0);
        QCOMPARE(db.get_global_stats().sessions, 1);

        // A copy with two more sessions is moved over the file, as restoring a backup would.
        const QString copy = h.dir + QStringLiteral("/backup.db");
        // Remove then rename replaces the file under the open Database, as restoring a backup
        // would.
        QVERIFY(QFile::copy(h.file(), copy));
        insert_outside(copy, 1, 400, 50.0, 10.0);
        insert_outside(copy, 1, 410, 60.0, 10.0);
        QVERIFY(QFile::remove(h.file()));
        QVERIFY(QFile::rename(copy, h.file()));

        // One original row plus the two in the copy.
        QCOMPARE(db.get_global_stats().sessions, 3);
        save(db, "01.txt", 420, 70.0);
        // Four rows in the new file: the save went to the file now in place, not the removed one.
        QCOMPARE(values(h.file(), "SELECT COUNT(*) AS v FROM sessions"), QStringList{"4"});
        EXPECT_SAME_AS_SCAN(db, h.file(), QList<int>{1});
    }
};

QTEST_GUILESS_MAIN(TestHistoryFigures)
#include "test_history_figures.moc"
