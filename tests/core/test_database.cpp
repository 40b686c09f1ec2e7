/*
 * Checks the progress database against a temporary home and a controllable clock. save_session
 * must add a sessions row and update the per-lesson lesson_progress row under one timestamp and
 * all-or-nothing, and every reader is checked for its ordering, limit and profile scope. Profile
 * creation, deletion and clearing are checked for which rows they touch, and rows damaged directly
 * in the file must read back clamped.
 */
#include "core/sane_figures.h"
#include "core/stats/report_data.h"
#include "damaged_sessions.h"
#include "database_fixture.h"

#include <QTest>

#include <algorithm>

using namespace clavora;
using namespace clavora::test;

namespace {

// Moves a minute forward at every reading, so a second reading shows in the stored texts.
class TickingClock final : public Clock {
public:
    // Only local_now moves: each call hands out the stored time and then steps it by 60 s.
    double now() const override { return 0.0; }
    QDateTime local_now() const override
    {
        const QDateTime t = next_;
        next_ = next_.addSecs(60);
        return t;
    }

private:
    // Starts 30 seconds before midnight, so a second reading differs in minute and day.
    mutable QDateTime next_{QDate(2026, 3, 14), QTime(23, 59, 30)};
};

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void save_session_stores_the_values_unchanged()
    {
        Home h;
        Database db(h.dir, h.clock);
        // The default profile holds id 1, so Léa becomes user 2, the second field of both rows
        // below.
        db.set_current_user(db.create_user("Léa"), "Léa");
        // Rows come back comma-joined with texts quoted; the session row repeats the arguments as
        // given, 91.25 and 73.5 included, plus the clock's minute-precision timestamp.
        db.save_session("Rangée de base", "01_rangee_base_index.txt", 212, 42, 91.25, 3, 73.5, 250, "BÉPO");

        QCOMPARE(dump(h.file(), "sessions"),
                 QStringList({"1,2,'2026-03-14 09:26','Rangée de base','01_rangee_base_index.txt',212,42,91.25,3,73.5,"
                              "250,'BÉPO'"}));
        // A first save creates the progress row with the session's cpm and accuracy as bests, the
        // same timestamp, one attempt, and completion because 91.25 is at least 90.
        QCOMPARE(dump(h.file(), "lesson_progress"),
                 QStringList({"1,2,'01_rangee_base_index.txt',212,91.25,1,'2026-03-14 09:26',1"}));
    }

    void save_session_takes_one_timestamp_for_both_rows()
    {
        Home h;
        TickingClock clock;
        Database db(h.dir, clock);
        // TickingClock gives a new minute per reading, so equal dates in both tables show
        // save_session read the clock once.
        save(db, "01.txt", 200, 95.0);
        const QStringList session_dates = values(h.file(), "SELECT date AS v FROM sessions");
        QCOMPARE(session_dates.size(), 1);
        QCOMPARE(values(h.file(), "SELECT last_played AS v FROM lesson_progress"), session_dates);
        // Sixteen characters is the date with hours and minutes but no seconds.
        QCOMPARE(session_dates[0].size(), 16);
    }

    void failed_progress_write_leaves_no_session()
    {
        Home h;
        Database db(h.dir, h.clock);
        save(db, "01.txt", 200, 95.0);
        const QByteArray before = read_file(h.file());
        // lesson_progress.lesson_file is NOT NULL while sessions.lesson_file may be empty: the
        // first write succeeds, the second fails.
        try {
            db.save_session("Sans fichier", QString(), 100, 20, 50.0, 1, 30.0, 110, "AZERTY");
            QFAIL("saving without a lesson file must fail");
        } catch (const DatabaseError& error) {
            // The failure surfaces as a DatabaseError of kind Other whose message carries SQLite's
            // constraint text and the database file path.
            QCOMPARE(error.kind(), DatabaseError::Kind::Other);
            QVERIFY2(QString(error.what()).contains("NOT NULL constraint failed: lesson_progress.lesson_file"),
                     error.what());
            QVERIFY(QString(error.what()).contains(h.file()));
            QVERIFY(error.reason().contains(h.file()));
            QVERIFY(error.reason().contains("NOT NULL constraint failed"));
        }
        // Still one session and identical file bytes: the sessions insert was undone along with
        // the failed progress write.
        QCOMPARE(values(h.file(), "SELECT count(*) AS v FROM sessions"), QStringList({"1"}));
        QCOMPARE(read_file(h.file()), before);
    }

    void completion_needs_ninety_percent_data()
    {
        // Completion needs at least 90, 89.99 falling short, and once set it stays set after a
        // weaker attempt.
        QTest::addColumn<QList<double>>("accuracies");
        QTest::addColumn<int>("completed");
        QTest::newRow("exactly 90") << QList<double>{90.0} << 1;
        QTest::newRow("89.99") << QList<double>{89.99} << 0;
        QTest::newRow("95 first") << QList<double>{95.0} << 1;
        QTest::newRow("80 first") << QList<double>{80.0} << 0;
        QTest::newRow("80 then 92") << QList<double>{80.0, 92.0} << 1;
        QTest::newRow("completed stays after 50") << QList<double>{80.0, 92.0, 50.0} << 1;
        QTest::newRow("never at 90") << QList<double>{89.99, 85.0, 89.9999} << 0;
    }
    void completion_needs_ninety_percent()
    {
        QFETCH(QList<double>, accuracies);
        QFETCH(int, completed);
        Home h;
        Database db(h.dir, h.clock);
        for (double accuracy : accuracies) {
            save(db, "03.txt", 150, accuracy);
            // Five minutes between saves keep the dates distinct, so max(date) picks the last
            // session.
            h.clock.advance(300.0);
        }
        const auto progress = db.get_lesson_progress("03.txt");
        QVERIFY(progress.has_value());
        QCOMPARE(progress->completed, completed);
        QCOMPARE(progress->attempts, static_cast<int>(accuracies.size()));
        // best_accuracy is the maximum over all attempts, not the latest.
        QCOMPARE(progress->best_accuracy, *std::max_element(accuracies.begin(), accuracies.end()));
        // last_played follows the newest session.
        QCOMPARE(progress->last_played, values(h.file(), "SELECT max(date) AS v FROM sessions")[0]);
    }

    void best_figures_may_come_from_different_sessions()
    {
        Home h;
        Database db(h.dir, h.clock);
        // Bests come from different rows: cpm 200 from the first save, accuracy 97 from the
        // second.
        save(db, "02.txt", 200, 85.0);
        h.clock.advance(120.0);
        save(db, "02.txt", 150, 97.0);
        const auto progress = db.get_lesson_progress("02.txt");
        QVERIFY(progress.has_value());
        QCOMPARE(progress->best_cpm, 200);
        QCOMPARE(progress->best_accuracy, 97.0);
        QCOMPARE(progress->attempts, 2);
        // last_played is the second save's minute, two minutes after the first through the 120 s
        // advance.
        QCOMPARE(progress->last_played, QStringLiteral("2026-03-14 09:28"));
        QCOMPARE(progress->lesson_file, QStringLiteral("02.txt"));
        // No profile was selected, so the rows belong to user 1, the default profile.
        QCOMPARE(progress->user_id, 1);
        // A lesson never played has no progress row.
        QVERIFY(!db.get_lesson_progress("01.txt").has_value());
    }

    void lists_follow_insertion_order_not_date_text()
    {
        Home h;
        Database db(h.dir, h.clock);
        // Dates run backwards, and across a year, so ordering by the text would show.
        for (int i = 1; i <= 60; ++i) {
            h.clock.set_local(QDateTime(QDate(2026, 1, 1), QTime(12, 0)).addDays(-7 * i));
            save(db, i % 2 ? "odd.txt" : "even.txt", i, 50.0 + i / 2.0);
        }
        auto cpms = [](const auto& rows) {
            QList<int> out;
            for (const auto& row : rows)
                out << row.cpm;
            return out;
        };
        auto range = [](int from, int to, int step = 1) {
            QList<int> out;
            for (int i = from; step > 0 ? i <= to : i >= to; i += step)
                out << i;
            return out;
        };

        // Chart lists run oldest first over the latest N inserts: 50 gives 11 to 60, the default
        // gives 31 to 60.
        QCOMPARE(cpms(db.get_sessions_for_chart(50)), range(11, 60));
        QCOMPARE(cpms(db.get_sessions_for_chart()), range(31, 60));
        // Recent sessions run newest first; the default limit gives 5 rows, and a limit above the
        // count returns all 60.
        QCOMPARE(cpms(db.get_recent_sessions(5)), range(60, 56, -1));
        QCOMPARE(cpms(db.get_recent_sessions()), range(60, 56, -1));
        QCOMPARE(cpms(db.get_recent_sessions(100)).size(), 60);
        // Lesson history also runs oldest first over that lesson's latest N; odd.txt's default
        // yields 20 points, 21 to 59.
        QCOMPARE(cpms(db.get_cpm_history_by_lesson("even.txt", 3)), QList<int>({56, 58, 60}));
        QCOMPARE(cpms(db.get_cpm_history_by_lesson("odd.txt")), range(21, 59, 2));

        const auto recent = db.get_recent_sessions(1);
        // The newest insert is i = 60, dated 420 days back, with accuracy 50 + 60 / 2 = 80.
        QCOMPARE(recent[0].date, QStringLiteral("2024-11-07 12:00"));
        QCOMPARE(recent[0].lesson_name, QStringLiteral("Leçon even.txt"));
        QCOMPARE(recent[0].accuracy, 80.0);
        QCOMPARE(recent[0].duration_seconds, 60.0);
        const auto chart = db.get_sessions_for_chart(1);
        // The same i = 60 row seen from the chart, with wpm 12 for its cpm of 60.
        QCOMPARE(chart[0].wpm, 12);
        QCOMPARE(chart[0].lesson_name, QStringLiteral("Leçon even.txt"));
        const auto history = db.get_cpm_history_by_lesson("odd.txt", 1);
        // The last odd.txt entry is i = 59: accuracy 50 + 29.5 = 79.5, dated 413 days back.
        QCOMPARE(history[0].accuracy, 79.5);
        QCOMPARE(history[0].date, QStringLiteral("2024-11-14 12:00"));
    }

    void statistics_belong_to_a_profile()
    {
        Home h;
        Database db(h.dir, h.clock);
        const int lea = db.create_user("Léa");
        // With no sessions every figure reads as zero.
        const GlobalStats empty = db.get_global_stats();
        QCOMPARE(empty.sessions, 0);
        QCOMPARE(empty.best_cpm, 0);
        QCOMPARE(empty.avg_accuracy, 0.0);
        QCOMPARE(empty.total_seconds, 0.0);

        // Three sessions for the default profile, then one for Léa; the last argument is the
        // duration summed into total_seconds.
        save(db, "01.txt", 180, 90.5, 61.25);
        save(db, "02.txt", 240, 97.0, 45.5);
        save(db, "01.txt", 120, 80.0, 30.0);
        db.set_current_user(lea, "Léa");
        save(db, "01.txt", 300, 99.0, 10.0);

        // get_global_stats follows the current profile, while get_global_stats_for reads any id.
        const GlobalStats mine = db.get_global_stats();
        QCOMPARE(mine.sessions, 1);
        QCOMPARE(mine.best_cpm, 300);
        const GlobalStats first = db.get_global_stats_for(1);
        QCOMPARE(first.sessions, 3);
        QCOMPARE(first.best_cpm, 240);
        QCOMPARE(first.avg_accuracy, (90.5 + 97.0 + 80.0) / 3);
        // 61.25 + 45.5 + 30.0 = 136.75.
        QCOMPARE(first.total_seconds, 136.75);
        // An unknown id gives zeros rather than an error.
        const GlobalStats nobody = db.get_global_stats_for(99);
        QCOMPARE(nobody.sessions, 0);
        QCOMPARE(nobody.best_cpm, 0);

        // Lists of the current profile only; the lesson history counts everybody.
        QCOMPARE(db.get_recent_sessions().size(), 1);
        QCOMPARE(db.get_sessions_for_chart().size(), 1);
        QCOMPARE(db.get_all_lesson_progress().keys(), QStringList({"01.txt"}));
        QCOMPARE(db.get_lesson_progress("01.txt")->attempts, 1);
        QVERIFY(!db.get_lesson_progress("02.txt").has_value());
        // Three 01.txt sessions: two from the default profile and one from Léa.
        QCOMPARE(db.get_cpm_history_by_lesson("01.txt").size(), 3);

        // An id with no row in users still scopes every query, which then finds nothing.
        db.set_current_user(lea + 1, "Personne");
        QVERIFY(db.get_recent_sessions().isEmpty());
        QVERIFY(db.get_sessions_for_chart().isEmpty());
        QVERIFY(db.get_all_lesson_progress().isEmpty());
        QCOMPARE(db.get_global_stats().sessions, 0);
    }

    void damaged_figures_read_back_within_bounds()
    {
        Home h;
        Database db(h.dir, h.clock);
        // Injects five damaged sessions for user 1, all on a.txt as read back below.
        add_damaged_sessions(h.file(), 1);
        // MAX_SESSION_SECONDS as an int: 1000000, the cap seen on durations below.
        const int million = static_cast<int>(MAX_SESSION_SECONDS);

        const GlobalStats stats = db.get_global_stats();
        QCOMPARE(stats.sessions, 5);
        QCOMPARE(stats.best_cpm, 100000);
        QCOMPARE(stats.avg_accuracy, (95.0 + 100.0) / 5);  // infinite, negative and text count as 0
        QCOMPARE(stats.total_seconds, 65.0 + million);
        // The summary's fourth entry formats 65 + 1000000 s: 1000065 / 3600 gives 277 h, the
        // remaining 2865 s give 47 min, and the seconds are dropped.
        QCOMPARE(report_summary(read_report_inputs(db, QString(), h.clock).stats).value(3).second,
                 QStringLiteral("277h 47m"));

        // date, cpm, wpm, accuracy, errors, seconds
        const QStringList expected{"09:00 200 40 95 2 65",      "09:01 100000 0 0 10000000 0",
                                   "09:02 0 100000 0 0 0",      "09:03 100000 0 100 10000000 1000000",
                                   "09:04 0 0 0 0 0"};
        QStringList charted;
        for (const ChartSession& s : db.get_sessions_for_chart(50))
            charted << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(s.date.right(5)).arg(s.cpm).arg(s.wpm)
                           .arg(s.accuracy).arg(s.errors).arg(s.duration_seconds, 0, 'f', 0);
        // Each column shows its bound: cpm and wpm at most 100000, accuracy within 0 to 100,
        // errors at most 10000000, seconds at most 1000000.
        QCOMPARE(charted, expected);
        QStringList recent;
        // Recent rows arrive newest first, so prepending restores insertion order for the
        // comparison.
        for (const RecentSession& s : db.get_recent_sessions(5))
            recent.prepend(QStringLiteral("%1 %2 %3 %4").arg(s.date.right(5)).arg(s.cpm).arg(s.accuracy)
                               .arg(s.duration_seconds, 0, 'f', 0));
        QCOMPARE(recent, (QStringList{"09:00 200 95 65", "09:01 100000 0 0", "09:02 0 0 0",
                                      "09:03 100000 100 1000000", "09:04 0 0 0"}));
        QStringList history;
        for (const CpmHistoryPoint& s : db.get_cpm_history_by_lesson("a.txt"))
            history << QStringLiteral("%1 %2").arg(s.cpm).arg(s.accuracy);
        QCOMPARE(history, (QStringList{"200 95", "100000 0", "0 0", "100000 100", "0 0"}));

        const std::optional<LessonProgress> progress = db.get_lesson_progress("a.txt");
        QVERIFY(progress);
        // The progress row reads back clamped too: best cpm 100000 and attempts MAX_COUNT.
        QCOMPARE(progress->best_cpm, 100000);
        QCOMPARE(progress->best_accuracy, 0.0);
        QCOMPARE(progress->attempts, static_cast<int>(MAX_COUNT));
        QCOMPARE(db.get_all_lesson_progress().value("a.txt").best_cpm, 100000);
    }

    void all_lesson_progress_is_keyed_by_file()
    {
        Home h;
        Database db(h.dir, h.clock);
        save(db, "b.txt", 100, 95.0);
        save(db, "a.txt", 120, 70.0);
        save(db, "b.txt", 90, 60.0);
        const auto all = db.get_all_lesson_progress();
        // Keys come out sorted by file name, not by first play.
        QCOMPARE(all.keys(), QStringList({"a.txt", "b.txt"}));
        QCOMPARE(all["a.txt"].best_cpm, 120);
        QCOMPARE(all["a.txt"].completed, 0);
        QCOMPARE(all["b.txt"].attempts, 2);
        // b.txt stays completed from its first 95 % attempt despite the later 60 %.
        QCOMPARE(all["b.txt"].completed, 1);
        // The b.txt row was created first, so it holds id 1.
        QCOMPARE(all["b.txt"].id, 1);
    }

    void create_user_trims_and_keeps_exact_uniqueness()
    {
        Home h;
        Database db(h.dir, h.clock);
        h.clock.set_local(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
        // Leading and trailing tab, blanks and non-breaking space are trimmed; the profile gets id
        // 2 and a created text holding only the local date.
        QCOMPARE(db.create_user(QStringLiteral(" \t Léa\u00a0 ")), 2);
        QCOMPARE(dump(h.file(), "users").last(), QStringLiteral("2,'Léa','2026-12-31'"));

        // "  Léa" trims to a taken name, so it fails like an exact duplicate, with SQLite's UNIQUE
        // error.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.create_user("  Léa"));
        try {
            db.create_user("Léa");
            QFAIL("a taken name must fail");
        } catch (const DatabaseError& error) {
            QVERIFY2(QString(error.what()).contains("UNIQUE constraint failed: users.name"), error.what());
        }
        // Names differing only in case are accepted here, unlike profile_name_taken's
        // case-insensitive check.
        QCOMPARE(db.create_user("LÉA"), 3);
        QCOMPARE(db.create_user("léa"), 4);

        // Ids of deleted profiles are never handed out again.
        db.delete_user(4);
        QCOMPARE(db.create_user("Zoé"), 5);
    }

    void users_are_ordered_by_utf8_bytes()
    {
        Home h;
        Database db(h.dir, h.clock);
        // Ids follow creation order after the default profile: émile 2, zoé 3, alice 4, Zed 5,
        // Émile 6.
        for (const char* name : {"émile", "zoé", "alice", "Zed", "Émile"})
            db.create_user(name);
        QStringList names;
        for (const UserRow& user : db.get_users())
            names << user.name;
        // Byte order puts ASCII capitals before small letters and both before an accented initial,
        // whose UTF-8 first byte is higher; É comes before é for the same reason.
        QCOMPARE(names, QStringList({"Défaut", "Zed", "alice", "zoé", "Émile", "émile"}));
        QCOMPARE(db.get_users()[1].id, 5);
        // created is the date part of the base clock reading.
        QCOMPARE(db.get_users()[1].created, QStringLiteral("2026-03-14"));
    }

    void delete_user_removes_one_profile_everywhere()
    {
        Home h;
        Database db(h.dir, h.clock);
        // Creates Léa (2) and Tom (3) in list order, then gives each of the three profiles two
        // sessions with cpm 100 + id and 200 + id.
        for (int id : {db.create_user("Léa"), db.create_user("Tom"), 1}) {
            db.set_current_user(id, QString());
            save(db, "01.txt", 100 + id, 95.0);
            save(db, "02.txt", 200 + id, 80.0);
        }
        db.set_current_user(3, "Tom");

        const QByteArray before = read_file(h.file());
        // Deleting id 1 leaves the file byte-identical and all three users present, so the default
        // profile stays.
        db.delete_user(1);
        QCOMPARE(read_file(h.file()), before);
        QCOMPARE(dump(h.file(), "users").size(), 3);

        db.delete_user(3);
        // Removing the current profile leaves the Database's current id and name as they were.
        QCOMPARE(db.current_user_id(), 3);
        QCOMPARE(db.current_user_name(), QStringLiteral("Tom"));
        // Tom's sessions and progress are gone; only users 1 and 2 remain in both tables.
        QCOMPARE(values(h.file(), "SELECT DISTINCT user_id AS v FROM sessions ORDER BY user_id"),
                 QStringList({"1", "2"}));
        QCOMPARE(values(h.file(), "SELECT DISTINCT user_id AS v FROM lesson_progress ORDER BY user_id"),
                 QStringList({"1", "2"}));
        QCOMPARE(values(h.file(), "SELECT name AS v FROM users ORDER BY id"), QStringList({"Défaut", "Léa"}));
        // Four sessions remain, two each for users 1 and 2, and Léa's best is 200 + 2.
        QCOMPARE(values(h.file(), "SELECT count(*) AS v FROM sessions"), QStringList({"4"}));
        QCOMPARE(db.get_global_stats_for(2).best_cpm, 202);
    }

    void clear_all_erases_only_the_current_profile()
    {
        Home h;
        Database db(h.dir, h.clock);
        save(db, "01.txt", 150, 92.0);
        const QStringList first_sessions = dump(h.file(), "sessions");
        const QStringList first_progress = dump(h.file(), "lesson_progress");
        db.set_current_user(db.create_user("Léa"), "Léa");
        save(db, "01.txt", 250, 99.0);
        save(db, "02.txt", 260, 99.0);

        // Only Léa's rows go; the default profile's sessions and progress dump exactly as before.
        db.clear_all();
        QCOMPARE(dump(h.file(), "sessions"), first_sessions);
        QCOMPARE(dump(h.file(), "lesson_progress"), first_progress);
        // Both profiles and the current selection survive.
        QCOMPARE(db.get_users().size(), 2);
        QCOMPARE(db.current_user_id(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
