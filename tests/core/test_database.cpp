#include "core/database.h"
#include "core/sqlite.h"

#include "fake_clock.h"
#include "temp_home.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <functional>
#include <optional>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace clavora;
using namespace clavora::test;

namespace {

const QString FRESH_USERS = QStringLiteral(R"(CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT UNIQUE NOT NULL,
    created TEXT NOT NULL
))");

const QString FRESH_SESSIONS = QStringLiteral(R"(CREATE TABLE sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER DEFAULT 1,
    date TEXT NOT NULL,
    lesson_name TEXT NOT NULL,
    lesson_file TEXT,
    cpm INTEGER NOT NULL,
    wpm INTEGER NOT NULL,
    accuracy REAL NOT NULL,
    errors INTEGER NOT NULL,
    duration_seconds REAL NOT NULL,
    chars_typed INTEGER NOT NULL,
    keyboard_layout TEXT
))");

const QString FRESH_LESSON_PROGRESS = QStringLiteral(R"(CREATE TABLE lesson_progress (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER DEFAULT 1,
    lesson_file TEXT NOT NULL,
    best_cpm INTEGER DEFAULT 0,
    best_accuracy REAL DEFAULT 0,
    attempts INTEGER DEFAULT 0,
    last_played TEXT,
    completed INTEGER DEFAULT 0,
    UNIQUE(user_id, lesson_file)
))");

// A data folder in a temporary home, with a clock standing at 2026-03-14 09:26:40.
struct Home {
    TempHome home;
    FakeClock clock{1000.0, QDateTime(QDate(2026, 3, 14), QTime(9, 26, 40))};
    QString dir = home.app_dir() + QStringLiteral("/data");

    Home() { QDir().mkpath(dir); }
    QString file() const { return dir + QStringLiteral("/progress.db"); }
};

// Every value of the query's column "v", read straight from the file.
QStringList values(const QString& path, const QString& sql)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    auto query = db.prepare(sql.toUtf8().constData());
    QStringList out;
    while (query.step())
        out << (query.is_null("v") ? QStringLiteral("NULL") : query.text("v"));
    return out;
}

// The rows of a table in id order, each as its SQL literals joined by commas (quote() shows the
// stored type too: 90 is an integer, 90.0 a real, '90' a text).
QStringList dump(const QString& path, const QString& table)
{
    QStringList columns;
    {
        sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
        auto query = db.prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
        query.bind_all(table);
        while (query.step())
            columns << QStringLiteral("quote(%1)").arg(query.text("name"));
    }
    return values(path, QStringLiteral("SELECT %1 AS v FROM %2 ORDER BY id")
                            .arg(columns.join(QStringLiteral(" || ',' || ")), table));
}

QString schema_of(const QString& path, const QString& table)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    auto query = db.prepare("SELECT sql FROM sqlite_master WHERE name = ?1");
    query.bind_all(table);
    return query.step() ? query.text("sql") : QString();
}

void exec(const QString& path, const QString& sql)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWriteCreate);
    db.exec(sql.toUtf8().constData());
}

void save(Database& db, const QString& lesson_file, int cpm, double accuracy, double seconds = 60.0)
{
    db.save_session(QStringLiteral("Leçon ") + lesson_file, lesson_file, cpm, cpm / 5, accuracy, 2,
                    seconds, cpm + 10, QStringLiteral("AZERTY"));
}

QStringList names_in(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Root ignores file permissions; while this lives, the process obeys them like a learner's
// account would, so a read-only file really is read-only.
class ObeyFilePermissions {
public:
    ObeyFilePermissions()
    {
#ifdef __linux__
        if (geteuid() != 0) {
            active_ = true;
            return;
        }
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
        active_ = dropped_;
#endif
    }
    ~ObeyFilePermissions()
    {
#ifdef __linux__
        if (dropped_)
            syscall(SYS_capset, &header_, saved_);
#endif
    }
    ObeyFilePermissions(const ObeyFilePermissions&) = delete;
    ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool dropped_ = false;
#ifdef __linux__
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
#endif
};

// Moves a minute forward at every reading, so a second reading shows in the stored texts.
class TickingClock final : public Clock {
public:
    double now() const override { return 0.0; }
    QDateTime local_now() const override
    {
        const QDateTime t = next_;
        next_ = next_.addSecs(60);
        return t;
    }

private:
    mutable QDateTime next_{QDate(2026, 3, 14), QTime(23, 59, 30)};
};

enum class Trouble { NotADatabase, ReadOnlyFile, ReadOnlyFolder, MissingFolder, Locked };

} // namespace

Q_DECLARE_METATYPE(Trouble)
Q_DECLARE_METATYPE(DatabaseError::Kind)

class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void fresh_file_has_the_three_tables_and_the_default_profile()
    {
        Home h;
        Database db(h.dir, h.clock);
        QCOMPARE(db.db_path(), h.file());
        QCOMPARE(db.current_user_id(), 1);
        QCOMPARE(db.current_user_name(), QStringLiteral("Défaut"));

        QCOMPARE(schema_of(h.file(), "users"), FRESH_USERS);
        QCOMPARE(schema_of(h.file(), "sessions"), FRESH_SESSIONS);
        QCOMPARE(schema_of(h.file(), "lesson_progress"), FRESH_LESSON_PROGRESS);
        // Nothing besides the tables, SQLite's key bookkeeping and the constraints' own indexes.
        QCOMPARE(values(h.file(), "SELECT type || ' ' || name AS v FROM sqlite_master ORDER BY name"),
                 QStringList({"table lesson_progress", "table sessions", "index sqlite_autoindex_lesson_progress_1",
                              "index sqlite_autoindex_users_1", "table sqlite_sequence", "table users"}));

        QCOMPARE(dump(h.file(), "users"), QStringList({"1,'Défaut','2026-03-14'"}));
        QCOMPARE(dump(h.file(), "sessions"), QStringList());
        QCOMPARE(dump(h.file(), "lesson_progress"), QStringList());
    }

    void reopening_changes_nothing()
    {
        Home h;
        {
            Database db(h.dir, h.clock);
            save(db, "01.txt", 200, 95.0);
        }
        const QByteArray before = read_file(h.file());
        h.clock.advance(86400.0 * 3);
        Database again(h.dir, h.clock);
        QCOMPARE(read_file(h.file()), before);
        QCOMPARE(names_in(h.dir), QStringList({"progress.db"}));
        QCOMPARE(again.get_users().size(), 1);
        QCOMPARE(again.get_users()[0].created, QStringLiteral("2026-03-14"));
    }

    void older_layouts_are_migrated_once_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("sessions");
        QTest::addColumn<QStringList>("progress");
        QTest::addColumn<QStringList>("users");
        QTest::addColumn<bool>("rebuilt");

        const QString old_sessions = QStringLiteral(R"(
            CREATE TABLE sessions (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                date TEXT NOT NULL,
                lesson_name TEXT NOT NULL,
                lesson_file TEXT,
                cpm INTEGER NOT NULL,
                wpm INTEGER NOT NULL,
                accuracy REAL NOT NULL,
                errors INTEGER NOT NULL,
                duration_seconds REAL NOT NULL,
                chars_typed INTEGER NOT NULL,
                keyboard_layout TEXT
            );
            INSERT INTO sessions VALUES (3, '2025-01-02 10:00', 'Base', '01.txt', 150, 30, 88.5, 4, 61.5, 170, 'AZERTY');
        )");
        const QString profiles = QStringLiteral(R"(
            CREATE TABLE users (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                name TEXT UNIQUE NOT NULL,
                created TEXT NOT NULL
            );
            INSERT INTO users VALUES (1, 'Défaut', '2024-09-01');
            INSERT INTO users VALUES (2, 'Léa', '2024-10-01');
        )");

        QTest::newRow("before profiles")
            << old_sessions + QStringLiteral(R"(
                CREATE TABLE lesson_progress (
                    id INTEGER PRIMARY KEY AUTOINCREMENT,
                    lesson_file TEXT UNIQUE NOT NULL,
                    best_cpm INTEGER DEFAULT 0,
                    best_accuracy REAL DEFAULT 0,
                    attempts INTEGER DEFAULT 0,
                    last_played TEXT,
                    completed INTEGER DEFAULT 0
                );
                INSERT INTO lesson_progress VALUES (7, '01.txt', 150, 88.5, 1, '2025-01-02 10:00', 0);
                INSERT INTO lesson_progress VALUES (12, '02.txt', 180, 96.0, 2, '2025-01-03 11:00', 1);
            )")
            // user_id comes last in sessions: SQLite can only append a column.
            << QStringList({"3,'2025-01-02 10:00','Base','01.txt',150,30,88.5,4,61.5,170,'AZERTY',1"})
            << QStringList({"1,1,'01.txt',150,88.5,1,'2025-01-02 10:00',0",
                            "2,1,'02.txt',180,96.0,2,'2025-01-03 11:00',1"})
            << QStringList({"1,'Défaut','2026-03-14'"}) << true;

        QTest::newRow("profiles without the pair constraint")
            << old_sessions + profiles + QStringLiteral(R"(
                CREATE TABLE lesson_progress (
                    id INTEGER PRIMARY KEY AUTOINCREMENT,
                    user_id INTEGER DEFAULT 1,
                    lesson_file TEXT UNIQUE NOT NULL,
                    best_cpm INTEGER DEFAULT 0,
                    best_accuracy REAL DEFAULT 0,
                    attempts INTEGER DEFAULT 0,
                    last_played TEXT,
                    completed INTEGER DEFAULT 0
                );
                INSERT INTO lesson_progress VALUES (7, NULL, '01.txt', 150, 88.5, 1, '2025-01-02 10:00', 0);
                INSERT INTO lesson_progress VALUES (12, 2, '02.txt', 180, 96.0, 2, NULL, 1);
            )")
            << QStringList({"3,'2025-01-02 10:00','Base','01.txt',150,30,88.5,4,61.5,170,'AZERTY',1"})
            << QStringList({"1,1,'01.txt',150,88.5,1,'2025-01-02 10:00',0", "2,2,'02.txt',180,96.0,2,NULL,1"})
            << QStringList({"1,'Défaut','2024-09-01'", "2,'Léa','2024-10-01'"}) << true;

        QTest::newRow("pair constraint written without a blank")
            << profiles + QStringLiteral(R"(
                CREATE TABLE lesson_progress (
                    id INTEGER PRIMARY KEY AUTOINCREMENT,
                    user_id INTEGER DEFAULT 1,
                    lesson_file TEXT NOT NULL,
                    best_cpm INTEGER DEFAULT 0,
                    best_accuracy REAL DEFAULT 0,
                    attempts INTEGER DEFAULT 0,
                    last_played TEXT,
                    completed INTEGER DEFAULT 0,
                    UNIQUE(user_id,lesson_file)
                );
                INSERT INTO lesson_progress VALUES (7, 1, '01.txt', 150, 88.5, 1, '2025-01-02 10:00', 0);
                INSERT INTO lesson_progress VALUES (12, 2, '02.txt', 180, 96.0, 2, '2025-01-03 11:00', 1);
            )")
            << QStringList()
            << QStringList({"7,1,'01.txt',150,88.5,1,'2025-01-02 10:00',0",
                            "12,2,'02.txt',180,96.0,2,'2025-01-03 11:00',1"})
            << QStringList({"1,'Défaut','2024-09-01'", "2,'Léa','2024-10-01'"}) << false;
    }

    void older_layouts_are_migrated_once()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, sessions);
        QFETCH(QStringList, progress);
        QFETCH(QStringList, users);
        QFETCH(bool, rebuilt);

        Home h;
        exec(h.file(), setup);
        const QString old_progress_schema = schema_of(h.file(), "lesson_progress");
        {
            Database db(h.dir, h.clock);
            QCOMPARE(dump(h.file(), "users"), users);
            QCOMPARE(dump(h.file(), "lesson_progress"), progress);
            QCOMPARE(schema_of(h.file(), "lesson_progress"), rebuilt ? FRESH_LESSON_PROGRESS : old_progress_schema);
            QCOMPARE(values(h.file(), "SELECT name AS v FROM sqlite_master WHERE name LIKE '%old%'"), QStringList());
            QCOMPARE(dump(h.file(), "sessions"), sessions);

            // The migrated rows work with the program's own upsert.
            const auto first = db.get_lesson_progress("01.txt");
            QVERIFY(first.has_value());
            save(db, "01.txt", 170, 91.0);
            QCOMPARE(db.get_lesson_progress("01.txt")->attempts, 2);
            QCOMPARE(db.get_lesson_progress("01.txt")->best_cpm, 170);
            QCOMPARE(db.get_lesson_progress("01.txt")->completed, 1);
        }

        // A second opening must not renumber the rows again (a rebuild would give 1, 2...).
        exec(h.file(), "DELETE FROM lesson_progress WHERE lesson_file = '01.txt'");
        const QStringList remaining = dump(h.file(), "lesson_progress");
        Database again(h.dir, h.clock);
        QCOMPARE(dump(h.file(), "lesson_progress"), remaining);
        QCOMPARE(remaining.size(), 1);
        QVERIFY(!remaining[0].startsWith("1,"));
    }

    void save_session_stores_the_values_unchanged()
    {
        Home h;
        Database db(h.dir, h.clock);
        db.set_current_user(db.create_user("Léa"), "Léa");
        db.save_session("Rangée de base", "01_rangee_base_index.txt", 212, 42, 91.25, 3, 73.5, 250, "BÉPO");

        QCOMPARE(dump(h.file(), "sessions"),
                 QStringList({"1,2,'2026-03-14 09:26','Rangée de base','01_rangee_base_index.txt',212,42,91.25,3,73.5,"
                              "250,'BÉPO'"}));
        QCOMPARE(dump(h.file(), "lesson_progress"),
                 QStringList({"1,2,'01_rangee_base_index.txt',212,91.25,1,'2026-03-14 09:26',1"}));
    }

    void save_session_takes_one_timestamp_for_both_rows()
    {
        Home h;
        TickingClock clock;
        Database db(h.dir, clock);
        save(db, "01.txt", 200, 95.0);
        const QStringList session_dates = values(h.file(), "SELECT date AS v FROM sessions");
        QCOMPARE(session_dates.size(), 1);
        QCOMPARE(values(h.file(), "SELECT last_played AS v FROM lesson_progress"), session_dates);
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
            QCOMPARE(error.kind(), DatabaseError::Kind::Other);
            QVERIFY2(QString(error.what()).contains("NOT NULL constraint failed: lesson_progress.lesson_file"),
                     error.what());
            QVERIFY(QString(error.what()).contains(h.file()));
            QVERIFY(error.reason().contains(h.file()));
            QVERIFY(error.reason().contains("NOT NULL constraint failed"));
        }
        QCOMPARE(values(h.file(), "SELECT count(*) AS v FROM sessions"), QStringList({"1"}));
        QCOMPARE(read_file(h.file()), before);
    }

    void completion_needs_ninety_percent_data()
    {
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
            h.clock.advance(300.0);
        }
        const auto progress = db.get_lesson_progress("03.txt");
        QVERIFY(progress.has_value());
        QCOMPARE(progress->completed, completed);
        QCOMPARE(progress->attempts, static_cast<int>(accuracies.size()));
        QCOMPARE(progress->best_accuracy, *std::max_element(accuracies.begin(), accuracies.end()));
        // last_played follows the newest session.
        QCOMPARE(progress->last_played, values(h.file(), "SELECT max(date) AS v FROM sessions")[0]);
    }

    void best_figures_may_come_from_different_sessions()
    {
        Home h;
        Database db(h.dir, h.clock);
        save(db, "02.txt", 200, 85.0);
        h.clock.advance(120.0);
        save(db, "02.txt", 150, 97.0);
        const auto progress = db.get_lesson_progress("02.txt");
        QVERIFY(progress.has_value());
        QCOMPARE(progress->best_cpm, 200);
        QCOMPARE(progress->best_accuracy, 97.0);
        QCOMPARE(progress->attempts, 2);
        QCOMPARE(progress->last_played, QStringLiteral("2026-03-14 09:28"));
        QCOMPARE(progress->lesson_file, QStringLiteral("02.txt"));
        QCOMPARE(progress->user_id, 1);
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

        QCOMPARE(cpms(db.get_sessions_for_chart(50)), range(11, 60));
        QCOMPARE(cpms(db.get_sessions_for_chart()), range(31, 60));
        QCOMPARE(cpms(db.get_recent_sessions(5)), range(60, 56, -1));
        QCOMPARE(cpms(db.get_recent_sessions()), range(60, 56, -1));
        QCOMPARE(cpms(db.get_recent_sessions(100)).size(), 60);
        QCOMPARE(cpms(db.get_cpm_history_by_lesson("even.txt", 3)), QList<int>({56, 58, 60}));
        QCOMPARE(cpms(db.get_cpm_history_by_lesson("odd.txt")), range(21, 59, 2));

        const auto recent = db.get_recent_sessions(1);
        QCOMPARE(recent[0].date, QStringLiteral("2024-11-07 12:00"));
        QCOMPARE(recent[0].lesson_name, QStringLiteral("Leçon even.txt"));
        QCOMPARE(recent[0].accuracy, 80.0);
        QCOMPARE(recent[0].duration_seconds, 60.0);
        const auto chart = db.get_sessions_for_chart(1);
        QCOMPARE(chart[0].wpm, 12);
        QCOMPARE(chart[0].lesson_name, QStringLiteral("Leçon even.txt"));
        const auto history = db.get_cpm_history_by_lesson("odd.txt", 1);
        QCOMPARE(history[0].accuracy, 79.5);
        QCOMPARE(history[0].date, QStringLiteral("2024-11-14 12:00"));
    }

    void statistics_belong_to_a_profile()
    {
        Home h;
        Database db(h.dir, h.clock);
        const int lea = db.create_user("Léa");
        const GlobalStats empty = db.get_global_stats();
        QCOMPARE(empty.sessions, 0);
        QCOMPARE(empty.best_cpm, 0);
        QCOMPARE(empty.avg_accuracy, 0.0);
        QCOMPARE(empty.total_seconds, 0.0);

        save(db, "01.txt", 180, 90.5, 61.25);
        save(db, "02.txt", 240, 97.0, 45.5);
        save(db, "01.txt", 120, 80.0, 30.0);
        db.set_current_user(lea, "Léa");
        save(db, "01.txt", 300, 99.0, 10.0);

        const GlobalStats mine = db.get_global_stats();
        QCOMPARE(mine.sessions, 1);
        QCOMPARE(mine.best_cpm, 300);
        const GlobalStats first = db.get_global_stats_for(1);
        QCOMPARE(first.sessions, 3);
        QCOMPARE(first.best_cpm, 240);
        QCOMPARE(first.avg_accuracy, (90.5 + 97.0 + 80.0) / 3);
        QCOMPARE(first.total_seconds, 136.75);
        const GlobalStats nobody = db.get_global_stats_for(99);
        QCOMPARE(nobody.sessions, 0);
        QCOMPARE(nobody.best_cpm, 0);

        // Lists of the current profile only; the lesson history counts everybody.
        QCOMPARE(db.get_recent_sessions().size(), 1);
        QCOMPARE(db.get_sessions_for_chart().size(), 1);
        QCOMPARE(db.get_all_lesson_progress().keys(), QStringList({"01.txt"}));
        QCOMPARE(db.get_lesson_progress("01.txt")->attempts, 1);
        QVERIFY(!db.get_lesson_progress("02.txt").has_value());
        QCOMPARE(db.get_cpm_history_by_lesson("01.txt").size(), 3);

        db.set_current_user(lea + 1, "Personne");
        QVERIFY(db.get_recent_sessions().isEmpty());
        QVERIFY(db.get_sessions_for_chart().isEmpty());
        QVERIFY(db.get_all_lesson_progress().isEmpty());
        QCOMPARE(db.get_global_stats().sessions, 0);
    }

    void all_lesson_progress_is_keyed_by_file()
    {
        Home h;
        Database db(h.dir, h.clock);
        save(db, "b.txt", 100, 95.0);
        save(db, "a.txt", 120, 70.0);
        save(db, "b.txt", 90, 60.0);
        const auto all = db.get_all_lesson_progress();
        QCOMPARE(all.keys(), QStringList({"a.txt", "b.txt"}));
        QCOMPARE(all["a.txt"].best_cpm, 120);
        QCOMPARE(all["a.txt"].completed, 0);
        QCOMPARE(all["b.txt"].attempts, 2);
        QCOMPARE(all["b.txt"].completed, 1);
        QCOMPARE(all["b.txt"].id, 1);
    }

    void create_user_trims_and_keeps_exact_uniqueness()
    {
        Home h;
        Database db(h.dir, h.clock);
        h.clock.set_local(QDateTime(QDate(2026, 12, 31), QTime(23, 59)));
        QCOMPARE(db.create_user(QStringLiteral(" \t Léa\u00a0 ")), 2);
        QCOMPARE(dump(h.file(), "users").last(), QStringLiteral("2,'Léa','2026-12-31'"));

        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.create_user("  Léa"));
        try {
            db.create_user("Léa");
            QFAIL("a taken name must fail");
        } catch (const DatabaseError& error) {
            QVERIFY2(QString(error.what()).contains("UNIQUE constraint failed: users.name"), error.what());
        }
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
        for (const char* name : {"émile", "zoé", "alice", "Zed", "Émile"})
            db.create_user(name);
        QStringList names;
        for (const UserRow& user : db.get_users())
            names << user.name;
        QCOMPARE(names, QStringList({"Défaut", "Zed", "alice", "zoé", "Émile", "émile"}));
        QCOMPARE(db.get_users()[1].id, 5);
        QCOMPARE(db.get_users()[1].created, QStringLiteral("2026-03-14"));
    }

    void delete_user_removes_one_profile_everywhere()
    {
        Home h;
        Database db(h.dir, h.clock);
        for (int id : {db.create_user("Léa"), db.create_user("Tom"), 1}) {
            db.set_current_user(id, QString());
            save(db, "01.txt", 100 + id, 95.0);
            save(db, "02.txt", 200 + id, 80.0);
        }
        db.set_current_user(3, "Tom");

        const QByteArray before = read_file(h.file());
        db.delete_user(1);
        QCOMPARE(read_file(h.file()), before);
        QCOMPARE(dump(h.file(), "users").size(), 3);

        db.delete_user(3);
        QCOMPARE(db.current_user_id(), 3);
        QCOMPARE(db.current_user_name(), QStringLiteral("Tom"));
        QCOMPARE(values(h.file(), "SELECT DISTINCT user_id AS v FROM sessions ORDER BY user_id"),
                 QStringList({"1", "2"}));
        QCOMPARE(values(h.file(), "SELECT DISTINCT user_id AS v FROM lesson_progress ORDER BY user_id"),
                 QStringList({"1", "2"}));
        QCOMPARE(values(h.file(), "SELECT name AS v FROM users ORDER BY id"), QStringList({"Défaut", "Léa"}));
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

        db.clear_all();
        QCOMPARE(dump(h.file(), "sessions"), first_sessions);
        QCOMPARE(dump(h.file(), "lesson_progress"), first_progress);
        QCOMPARE(db.get_users().size(), 2);
        QCOMPARE(db.current_user_id(), 2);
    }

    void unusable_file_gives_a_clear_error_and_stays_untouched_data()
    {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<DatabaseError::Kind>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("not a database") << Trouble::NotADatabase << DatabaseError::Kind::NotADatabase
                                        << "n'est pas une base de progression lisible";
        QTest::newRow("read-only file") << Trouble::ReadOnlyFile << DatabaseError::Kind::ReadOnly
                                        << "en lecture seule";
        QTest::newRow("read-only folder") << Trouble::ReadOnlyFolder << DatabaseError::Kind::ReadOnly
                                          << "en lecture seule";
        QTest::newRow("missing folder") << Trouble::MissingFolder << DatabaseError::Kind::CannotOpen
                                        << "ne peut être ni ouverte ni créée";
        QTest::newRow("locked") << Trouble::Locked << DatabaseError::Kind::Locked << "est verrouillée";
    }
    void unusable_file_gives_a_clear_error_and_stays_untouched()
    {
        QFETCH(Trouble, trouble);
        QFETCH(DatabaseError::Kind, kind);
        QFETCH(QString, says);

        Home h;
        std::optional<sqlite::Connection> locker;
        switch (trouble) {
        case Trouble::NotADatabase: {
            QByteArray text;
            for (int i = 0; i < 100; ++i)
                text += "Ceci est une liste de courses, pas une base de données.\n";
            QVERIFY(write_file(h.file(), text));
            break;
        }
        case Trouble::ReadOnlyFile:
            Database(h.dir, h.clock).save_session("Base", "01.txt", 100, 20, 95.0, 1, 60.0, 110, "AZERTY");
            QVERIFY(QFile::setPermissions(h.file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            break;
        case Trouble::ReadOnlyFolder:
            QVERIFY(QFile::setPermissions(h.dir, QFile::ReadOwner | QFile::ExeOwner));
            break;
        case Trouble::MissingFolder:
            QVERIFY(QDir(h.dir).removeRecursively());
            break;
        case Trouble::Locked:
            Database(h.dir, h.clock).save_session("Base", "01.txt", 100, 20, 95.0, 1, 60.0, 110, "AZERTY");
            locker.emplace(h.file(), sqlite::Connection::Mode::ReadWrite);
            locker->exec("BEGIN EXCLUSIVE");
            break;
        }
        const QByteArray before = read_file(h.file());
        const QStringList files_before = names_in(h.dir);

        {
            ObeyFilePermissions obey;
            if (!obey.active())
                QSKIP("cannot make this process obey file permissions");
            try {
                Database db(h.dir, h.clock);
                QFAIL("opening must fail");
            } catch (const DatabaseError& error) {
                QCOMPARE(error.kind(), kind);
                QCOMPARE(error.path(), h.file());
                QVERIFY2(error.reason().contains(QStringLiteral("«%1»").arg(h.file())), qPrintable(error.reason()));
                QVERIFY2(error.reason().contains(says), qPrintable(error.reason()));
                QVERIFY(QString(error.what()).startsWith(h.file() + ": "));
            }
        }
        QFile::setPermissions(h.dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(read_file(h.file()), before);
        QCOMPARE(names_in(h.dir), files_before);
    }

    void operations_on_a_locked_file_fail_and_change_nothing()
    {
        Home h;
        Database db(h.dir, h.clock);
        save(db, "01.txt", 150, 92.0);
        const QByteArray before = read_file(h.file());
        {
            sqlite::Connection locker(h.file(), sqlite::Connection::Mode::ReadWrite);
            locker.exec("BEGIN EXCLUSIVE");
            for (const auto& operation : std::initializer_list<std::function<void()>>{
                     [&] { save(db, "01.txt", 200, 99.0); },
                     [&] { db.get_global_stats(); },
                     [&] { db.get_users(); },
                     [&] { db.clear_all(); },
                     [&] { db.create_user("Léa"); },
                 }) {
                try {
                    operation();
                    QFAIL("a locked file must make the operation fail");
                } catch (const DatabaseError& error) {
                    QCOMPARE(error.kind(), DatabaseError::Kind::Locked);
                    QVERIFY2(QString(error.what()).contains("database is locked"), error.what());
                }
            }
            QCOMPARE(read_file(h.file()), before);
        }
        // Once the other program lets go, nothing half-done is left behind.
        QCOMPARE(db.get_global_stats().sessions, 1);
        QCOMPARE(db.get_lesson_progress("01.txt")->attempts, 1);
        save(db, "01.txt", 200, 99.0);
        QCOMPARE(db.get_lesson_progress("01.txt")->attempts, 2);
    }

    void file_removed_after_opening_is_not_recreated_empty()
    {
        Home h;
        Database db(h.dir, h.clock);
        QVERIFY(QFile::remove(h.file()));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.get_users());
        QVERIFY(!QFile::exists(h.file()));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
