// Opening the progress file: the layout it is given, older layouts it is brought up to, and
// files it cannot use.
#include "database_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace clavora;
using namespace clavora::test;

namespace {

// The exact text that schema_of must return for users in a freshly created file; the comparison is
// verbatim, so spacing, line breaks and column order all count.
const QString FRESH_USERS = QStringLiteral(R"(CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT UNIQUE NOT NULL,
    created TEXT NOT NULL
))");

// Here user_id is the second column, whereas migrated files get it appended last (see the data
// rows), so a migrated sessions table is checked by its rows and not against this text.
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

// Uniqueness is on the pair (user_id, lesson_file) rather than on lesson_file alone, so two
// profiles can each hold a row for the same lesson; older layouts without this pair constraint
// must end up with exactly this text.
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


// Root ignores file permissions; while this lives, the process obeys them like a learner's
// account would, so a read-only file really is read-only.
class ObeyFilePermissions {
public:
    // A non-root process already obeys permissions, so it is marked active at once. For root, the
    // current capabilities are read and two of them are lowered, and the object is active only if
    // that succeeded. On other platforms active_ stays false, so callers skip.
    ObeyFilePermissions()
    {
#ifdef __linux__
        if (geteuid() != 0) {
            active_ = true;
            return;
        }
        // If capget fails, dropped_ and active_ both stay false and the destructor has nothing to
        // undo.
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Version 3 headers use two 32-bit data words; both are copied so the second word is
        // passed back unchanged.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Only the effective set loses the two permission-bypass capabilities; the permitted set
        // is left as it was, which is what lets the destructor raise them again later.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
        active_ = dropped_;
#endif
    }
    // Restores the saved sets only when this object lowered them, so a non-root run or a failed
    // capset leaves nothing to restore.
    ~ObeyFilePermissions()
    {
#ifdef __linux__
        if (dropped_)
            syscall(SYS_capset, &header_, saved_);
#endif
    }
    // Copying is forbidden so that only one object restores the saved capabilities.
    ObeyFilePermissions(const ObeyFilePermissions&) = delete;
    ObeyFilePermissions& operator=(const ObeyFilePermissions&) = delete;
    bool active() const { return active_; }

private:
    bool active_ = false;
    bool dropped_ = false;
#ifdef __linux__
    // Pid 0 addresses the calling thread, and capabilities are per thread on Linux, so only the
    // thread that built this object is affected.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    // Filled by capget in the constructor and handed back verbatim by the destructor.
    __user_cap_data_struct saved_[2]{};
#endif
};


// Each value selects one way the data row breaks the file or its folder before the Database is
// constructed.
enum class Trouble { NotADatabase, Pipe, ReadOnlyFile, ReadOnlyFolder, MissingFolder, Locked };

} // namespace

// These declarations let QTest::addColumn and QFETCH carry both enum types through data rows.
Q_DECLARE_METATYPE(Trouble)
Q_DECLARE_METATYPE(DatabaseError::Kind)

class TestDatabaseFiles : public QObject {
    Q_OBJECT
private slots:
    // Constructing a Database in an empty Home must create the file at the fixture's path, select
    // profile 1 named "Défaut", and write exactly the three fresh table definitions.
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

        // A single default profile row with id 1; the sessions and lesson_progress tables start
        // empty.
        QCOMPARE(dump(h.file(), "users"), QStringList({"1,'Défaut','2026-03-14'"}));
        QCOMPARE(dump(h.file(), "sessions"), QStringList());
        QCOMPARE(dump(h.file(), "lesson_progress"), QStringList());
    }

    // Reopening a file that already holds a result must leave it byte for byte the same, even
    // after the clock moves on.
    void reopening_changes_nothing()
    {
        Home h;
        {
            // The scope closes the first Database before the bytes are captured, so the comparison
            // sees everything it wrote.
            Database db(h.dir, h.clock);
            save(db, "01.txt", 200, 95.0);
        }
        const QByteArray before = read_file(h.file());
        // 86400 seconds is one day, so this moves the clock three days ahead; rewriting the
        // profile's created value on reopening would then change the file.
        h.clock.advance(86400.0 * 3);
        Database again(h.dir, h.clock);
        QCOMPARE(read_file(h.file()), before);
        // Only progress.db remains: no journal or other side file is left in the folder.
        QCOMPARE(names_in(h.dir), QStringList({"progress.db"}));
        QCOMPARE(again.get_users().size(), 1);
        QCOMPARE(again.get_users()[0].created, QStringLiteral("2026-03-14"));
    }

    // Each row gives the SQL of an older layout, the rows expected after opening, and whether
    // lesson_progress must be rebuilt to the fresh definition.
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

        // No users table and no user_id column: rows get user_id 1, their ids are renumbered (7
        // becomes 1, 12 becomes 2), and the default profile is created anew.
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

        // user_id exists but uniqueness is on lesson_file alone: the NULL user_id becomes 1, the
        // NULL last_played stays NULL, both profiles keep their own created values, and ids are
        // renumbered.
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

        // The pair constraint is already there, only spelled without a space, so it must be
        // recognised as current: ids 7 and 12 stay and the schema is not rewritten. No sessions
        // table is set up, so its expected dump is empty.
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
        // The old layout is written before any Database exists, so the constructor is the first to
        // see it.
        exec(h.file(), setup);
        // Kept for the row that must not be rebuilt, whose definition has to stay exactly as
        // written.
        const QString old_progress_schema = schema_of(h.file(), "lesson_progress");
        {
            Database db(h.dir, h.clock);
            QCOMPARE(dump(h.file(), "users"), users);
            QCOMPARE(dump(h.file(), "lesson_progress"), progress);
            QCOMPARE(schema_of(h.file(), "lesson_progress"), rebuilt ? FRESH_LESSON_PROGRESS : old_progress_schema);
            // The rebuild leaves no table behind whose name contains "old".
            QCOMPARE(values(h.file(), "SELECT name AS v FROM sqlite_master WHERE name LIKE '%old%'"), QStringList());
            QCOMPARE(dump(h.file(), "sessions"), sessions);

            // The migrated rows work with the program's own upsert.
            const auto first = db.get_lesson_progress("01.txt");
            QVERIFY(first.has_value());
            // The row held 150 cpm after one attempt; saving 170 must update that same migrated
            // row, giving 2 attempts and a best of 170, with completed reading 1.
            save(db, "01.txt", 170, 91.0);
            QCOMPARE(db.get_lesson_progress("01.txt")->attempts, 2);
            QCOMPARE(db.get_lesson_progress("01.txt")->best_cpm, 170);
            QCOMPARE(db.get_lesson_progress("01.txt")->completed, 1);
        }

        // A second opening must not renumber the rows again (a rebuild would give 1, 2...).
        exec(h.file(), "DELETE FROM lesson_progress WHERE lesson_file = '01.txt'");
        // The row left is 02.txt, with id 2 in the rebuilt rows and 12 in the other; a second
        // rebuild would turn it into 1.
        const QStringList remaining = dump(h.file(), "lesson_progress");
        Database again(h.dir, h.clock);
        QCOMPARE(dump(h.file(), "lesson_progress"), remaining);
        QCOMPARE(remaining.size(), 1);
        QVERIFY(!remaining[0].startsWith("1,"));
    }

    // Each row pairs a kind of breakage with the error kind expected and a phrase the French
    // reason must contain.
    void unusable_file_gives_a_clear_error_and_stays_untouched_data()
    {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<DatabaseError::Kind>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("not a database") << Trouble::NotADatabase << DatabaseError::Kind::NotADatabase
                                        << "n'est pas une base de progression lisible";
        // Opening a pipe would wait for a writer forever.
        QTest::newRow("a pipe") << Trouble::Pipe << DatabaseError::Kind::NotADatabase
                                << "n'est pas une base de progression lisible";
        QTest::newRow("read-only file") << Trouble::ReadOnlyFile << DatabaseError::Kind::ReadOnly
                                        << "en lecture seule";
        QTest::newRow("read-only folder") << Trouble::ReadOnlyFolder << DatabaseError::Kind::ReadOnly
                                          << "en lecture seule";
        QTest::newRow("missing folder") << Trouble::MissingFolder << DatabaseError::Kind::CannotOpen
                                        << "ne peut être ni ouverte ni créée";
        QTest::newRow("locked") << Trouble::Locked << DatabaseError::Kind::Locked << "est verrouillée";
    }
    // Opening must throw a DatabaseError naming the path, and neither the file nor the folder's
    // listing may change.
    void unusable_file_gives_a_clear_error_and_stays_untouched()
    {
        QFETCH(Trouble, trouble);
        QFETCH(DatabaseError::Kind, kind);
        QFETCH(QString, says);

        Home h;
        // Declared outside the switch so that, in the Locked case, the exclusive transaction
        // outlives the opening attempt.
        std::optional<sqlite::Connection> locker;
        switch (trouble) {
        case Trouble::NotADatabase: {
            // A hundred lines of plain text give a non-empty file that is not a SQLite database.
            QByteArray text;
            for (int i = 0; i < 100; ++i)
                text += "Ceci est une liste de courses, pas une base de données.\n";
            QVERIFY(write_file(h.file(), text));
            break;
        }
        case Trouble::Pipe:
            // A named pipe is placed at the database path, readable and writable only by the
            // owner.
            QVERIFY(mkfifo(QFile::encodeName(h.file()).constData(), 0600) == 0);
            break;
        case Trouble::ReadOnlyFile:
            // A real database with one session is made first, then every write bit is removed, so
            // only the permission can make opening fail.
            Database(h.dir, h.clock).save_session("Base", "01.txt", 100, 20, 95.0, 1, 60.0, 110, "AZERTY");
            QVERIFY(QFile::setPermissions(h.file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            break;
        case Trouble::ReadOnlyFolder:
            // The folder loses its write bit while the file does not exist yet, so creating it
            // must fail.
            QVERIFY(QFile::setPermissions(h.dir, QFile::ReadOwner | QFile::ExeOwner));
            break;
        case Trouble::MissingFolder:
            // Removing the folder leaves neither the file nor a place to create it.
            QVERIFY(QDir(h.dir).removeRecursively());
            break;
        case Trouble::Locked:
            Database(h.dir, h.clock).save_session("Base", "01.txt", 100, 20, 95.0, 1, 60.0, 110, "AZERTY");
            // A second connection takes an exclusive transaction, which blocks the constructor's
            // access until the locker is destroyed.
            locker.emplace(h.file(), sqlite::Connection::Mode::ReadWrite);
            locker->exec("BEGIN EXCLUSIVE");
            break;
        }
        // Reading the pipe would wait for a writer.
        const bool is_pipe = trouble == Trouble::Pipe;
        // For the pipe the content check is skipped, since reading it would block.
        const QByteArray before = is_pipe ? QByteArray() : read_file(h.file());
        const QStringList files_before = names_in(h.dir);

        {
            // Root would bypass the permission bits and let the read-only cases succeed; the scope
            // confines the lowered capabilities to the opening attempt.
            ObeyFilePermissions obey;
            if (!obey.active())
                QSKIP("cannot make this process obey file permissions");
            try {
                Database db(h.dir, h.clock);
                QFAIL("opening must fail");
            } catch (const DatabaseError& error) {
                QCOMPARE(error.kind(), kind);
                QCOMPARE(error.path(), h.file());
                // The reason must quote the path between guillemets, and what() must begin with
                // the path followed by a colon and a space.
                QVERIFY2(error.reason().contains(QStringLiteral("«%1»").arg(h.file())), qPrintable(error.reason()));
                QVERIFY2(error.reason().contains(says), qPrintable(error.reason()));
                QVERIFY(QString(error.what()).startsWith(h.file() + ": "));
            }
        }
        // Write access to the folder is given back before the checks that follow; for rows that
        // never changed it this is harmless.
        QFile::setPermissions(h.dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The pipe must still be there and still not a regular file, so it was not replaced by a
        // new database.
        if (is_pipe)
            QVERIFY(QFileInfo(h.file()).exists() && !QFileInfo(h.file()).isFile());
        else
            QCOMPARE(read_file(h.file()), before);
        QCOMPARE(names_in(h.dir), files_before);
    }

    // While another connection holds an exclusive transaction, each listed operation, whether it
    // writes, reads, clears or creates a profile, must throw Locked and leave the file bytes
    // unchanged.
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
                    // The message must carry SQLite's own wording for a busy file.
                    QVERIFY2(QString(error.what()).contains("database is locked"), error.what());
                }
            }
            QCOMPARE(read_file(h.file()), before);
        }
        // Once the other program lets go, nothing half-done is left behind.
        QCOMPARE(db.get_global_stats().sessions, 1);
        // One attempt means the refused save did not half-apply before it failed.
        QCOMPARE(db.get_lesson_progress("01.txt")->attempts, 1);
        save(db, "01.txt", 200, 99.0);
        QCOMPARE(db.get_lesson_progress("01.txt")->attempts, 2);
    }

    // A brief hold by another connection is waited out, while a lasting one makes operations fail
    // within the busy timeout.
    void another_programs_hold_is_waited_out_only_briefly()
    {
        Home h;
        Database db(h.dir, h.clock);

        // Another program writes for a moment (as a second Clavora storing a result would):
        // the save waits for it instead of failing.
        std::promise<void> taken;
        // This thread holds an exclusive lock for 40 ms; the promise makes sure the lock is taken
        // before the save starts.
        std::thread other([&] {
            sqlite::Connection c(h.file(), sqlite::Connection::Mode::ReadWrite);
            c.exec("BEGIN EXCLUSIVE");
            taken.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            c.exec("ROLLBACK");
        });
        taken.get_future().wait();
        std::optional<QString> failure;
        try {
            // The save must succeed by waiting out the 40 ms hold, not fail at once.
            save(db, "01.txt", 150, 92.0);
        } catch (const DatabaseError& error) {
            failure = QString::fromUtf8(error.what());
        }
        // Joining before any check runs keeps a failing QVERIFY from destroying a thread that can
        // still be joined, which would call std::terminate.
        other.join();
        QVERIFY2(!failure, qPrintable(failure.value_or(QString())));
        QCOMPARE(db.get_global_stats().sessions, 1);

        // A hold that lasts makes the operation fail soon: the window is frozen for a blink,
        // not until the other program is done. This other program lets go only once both
        // operations have returned, or after a minute if they are stuck waiting for it.
        std::promise<void> held;
        std::mutex mutex;
        std::condition_variable returned;
        bool done = false;
        bool had_to_let_go = false;
        // The holder keeps its lock until done is set or 60 seconds pass; had_to_let_go records
        // the timeout case.
        std::thread holder([&] {
            sqlite::Connection c(h.file(), sqlite::Connection::Mode::ReadWrite);
            c.exec("BEGIN EXCLUSIVE");
            held.set_value();
            std::unique_lock lock(mutex);
            had_to_let_go = !returned.wait_for(lock, std::chrono::seconds(60), [&] { return done; });
            c.exec("ROLLBACK");
        });
        held.get_future().wait();
        // True only when the operation threw a Locked error; success or any other error yields
        // false.
        const auto locked = [](const std::function<void()>& operation) {
            try {
                operation();
            } catch (const DatabaseError& error) {
                return error.kind() == DatabaseError::Kind::Locked;
            }
            return false;
        };
        const bool reading_failed = locked([&] { db.get_global_stats(); });
        const bool saving_failed = locked([&] { save(db, "01.txt", 200, 99.0); });
        {
            // done is set under the mutex so the holder's wait predicate sees it once notified.
            const std::lock_guard lock(mutex);
            done = true;
        }
        returned.notify_all();
        holder.join();
        // A timeout would mean an operation stayed blocked until the holder let go instead of
        // failing on its own.
        QVERIFY2(!had_to_let_go, "an operation waited until the other program let go");
        QVERIFY(reading_failed);
        QVERIFY(saving_failed);
        // The blink itself: the wait every connection of ours is given.
        sqlite::Connection ours(h.file(), sqlite::Connection::Mode::ReadWrite);
        sqlite::Statement timeout = ours.prepare("PRAGMA busy_timeout");
        QVERIFY(timeout.step());
        QVERIFY2(timeout.integer(0) > 0 && timeout.integer(0) <= 1000, qPrintable(QString::number(timeout.integer(0))));
    }

    // After the file is deleted under an open Database, the next call must throw, and no new empty
    // file may appear at that path.
    void file_removed_after_opening_is_not_recreated_empty()
    {
        Home h;
        Database db(h.dir, h.clock);
        QVERIFY(QFile::remove(h.file()));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db.get_users());
        QVERIFY(!QFile::exists(h.file()));
    }
};

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestDatabaseFiles)
#include "test_database_files.moc"
