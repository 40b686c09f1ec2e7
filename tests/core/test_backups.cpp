// Automatic backups of progress.db: once a day, seven kept, consistent while the program writes,
// and put back whole or not at all.
#include "core/exchange/backups.h"
#include "core/i18n.h"

#include "exchange_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <optional>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace clavora;
using namespace clavora::test;

namespace {

QByteArray fingerprint(const QString& path)
{
    return QCryptographicHash::hash(read_file(path), QCryptographicHash::Sha256);
}

QDateTime at(int day, int hour = 9)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, 0, 5));
}

QString check(const QString& path)
{
    return values(path, QStringLiteral("SELECT quick_check AS v FROM pragma_quick_check()")).join(u',');
}

void add_many(const QString& path, int count)
{
    exec(path, QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
        " INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy, errors,"
        " duration_seconds, chars_typed, keyboard_layout) SELECT 1, '2026-01-01 10:00', 'Leçon',"
        " printf('%03d.txt', i % 50), 100 + i % 300, 20, 90.5, 1, 60.5, 400, 'AZERTY' FROM n").arg(count));
}

} // namespace

class TestBackups : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { set_language(QStringLiteral("fr")); }

    // One backup a day, whatever the number of starts; the seven newest stay, and nothing else in
    // the folder is ever touched.
    void one_backup_a_day_and_the_seven_newest_kept()
    {
        Home home;
        // Before the database exists there is nothing to keep.
        QVERIFY(!daily_backup(home.file(), home.dir, at(1)));
        {
            Database db(home.dir, home.clock);
            play(db, home.clock, QStringLiteral("01.txt"), 3, 100);
        }
        const QString dir = backups_dir(home.dir);
        QVERIFY(write_file(dir + QStringLiteral("/notes.txt"), "mine"));
        QVERIFY(write_file(dir + QStringLiteral("/progress-old.db"), "mine too"));

        const std::optional<BackupEntry> first = daily_backup(home.file(), home.dir, at(1));
        QVERIFY(first);
        QCOMPARE(first->file_name, QStringLiteral("progress-20260301-090005.db"));
        QCOMPARE(profile_rows(first->path, QStringLiteral("Défaut")), profile_rows(home.file(), QStringLiteral("Défaut")));
        QVERIFY(!daily_backup(home.file(), home.dir, at(1, 18)));
        for (int day = 2; day <= 10; ++day)
            QVERIFY(daily_backup(home.file(), home.dir, at(day)));

        const QList<BackupEntry> kept = list_backups(home.dir);
        QCOMPARE(kept.size(), BACKUPS_KEPT);
        QCOMPARE(kept.first().made, at(10));
        QCOMPARE(kept.last().made, at(4));
        QCOMPARE(kept.first().size, QFileInfo(kept.first().path).size());
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/notes.txt")));
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("/progress-old.db")));
        // Two backups in the same second both stay, the later one listed first.
        const BackupEntry again = make_backup(home.file(), home.dir, at(10));
        QCOMPARE(again.file_name, QStringLiteral("progress-20260310-090005-2.db"));
        QCOMPARE(list_backups(home.dir).first().path, again.path);
    }

    // Only names of the program's own making are backups; whatever else lies in the folder
    // (the learner's own copies, a half-written name) is neither listed nor pruned.
    void only_the_programs_own_names_are_backups()
    {
        Home home;
        const QString dir = backups_dir(home.dir);
        QVERIFY(QDir().mkpath(dir));
        const QStringList ours{QStringLiteral("progress-20260301-090005.db"), QStringLiteral("progress-20260301-090005-2.db"),
                               QStringLiteral("progress-20260301-090005-12.db"), QStringLiteral("progress-20251231-235959.db")};
        const QStringList others{QStringLiteral("progress-20260301-0900.db"),      QStringLiteral("progress-20260301-090005.db.tmp"),
                                 QStringLiteral("progress-20260301-090005-.db"),   QStringLiteral("progress-20260301-090005-x.db"),
                                 QStringLiteral("Progress-20260301-090005.db"),    QStringLiteral("progress-2026030a-090005.db"),
                                 QStringLiteral("progress-20261301-090005.db"),    QStringLiteral("progress-20260301_090005.db"),
                                 QStringLiteral("progress-20260301-0900051.db"),   QStringLiteral("progress-.db"),
                                 QStringLiteral("xprogress-20260301-090005.db"),   QStringLiteral("progress-20260301-090005-2-3.db")};
        for (const QString& name : ours + others)
            QVERIFY(write_file(dir + QLatin1Char('/') + name, "x"));
        QStringList listed;
        for (const BackupEntry& entry : list_backups(home.dir))
            listed << entry.file_name;
        // Newest first; within a second, the later copy first.
        QCOMPARE(listed, (QStringList{QStringLiteral("progress-20260301-090005-12.db"), QStringLiteral("progress-20260301-090005-2.db"),
                                      QStringLiteral("progress-20260301-090005.db"), QStringLiteral("progress-20251231-235959.db")}));
    }

    // The copy is what was committed when it was made, even while another connection is halfway
    // through a write.
    void a_backup_copies_the_committed_state_while_a_write_is_open()
    {
        Home home;
        {
            Database db(home.dir, home.clock);
            play(db, home.clock, QStringLiteral("01.txt"), 2, 100);
        }
        sqlite::Connection writer(home.file(), sqlite::Connection::Mode::ReadWrite);
        writer.exec("BEGIN IMMEDIATE");
        writer.exec("DELETE FROM sessions");
        const BackupEntry entry = make_backup(home.file(), home.dir, at(2));
        writer.exec("COMMIT");
        QCOMPARE(count_of(entry.path, "SELECT COUNT(*) FROM sessions"), qint64(2));
        QCOMPARE(check(entry.path), QStringLiteral("ok"));
    }

    // A restore shows the old data through the database object the program holds, and the data
    // it replaced is kept as a backup of its own.
    void restoring_puts_the_backup_back_and_keeps_the_current_data()
    {
        Home home;
        Database db(home.dir, home.clock);
        play(db, home.clock, QStringLiteral("01.txt"), 2, 100);
        const BackupEntry old = make_backup(home.file(), home.dir, at(1));
        const QStringList old_rows = profile_rows(home.file(), QStringLiteral("Défaut"));
        play(db, home.clock, QStringLiteral("02.txt"), 3, 200);
        const int lea = db.create_user(QStringLiteral("Léa"));
        QCOMPARE(db.get_global_stats().sessions, 5);
        const QStringList new_rows = profile_rows(home.file(), QStringLiteral("Défaut"));

        restore_backup(home.file(), home.dir, old.path, at(2));
        QCOMPARE(profile_rows(home.file(), QStringLiteral("Défaut")), old_rows);
        QCOMPARE(db.get_global_stats().sessions, 2);
        QCOMPARE(db.get_users().size(), 1);
        QVERIFY(db.get_all_lesson_progress().contains(QStringLiteral("01.txt")));
        QVERIFY(!db.get_all_lesson_progress().contains(QStringLiteral("02.txt")));
        const QList<BackupEntry> all = list_backups(home.dir);
        QCOMPARE(all.size(), 2);
        QCOMPARE(profile_rows(all.first().path, QStringLiteral("Défaut")), new_rows);
        QCOMPARE(profile_rows(all.first().path, QStringLiteral("Léa")).size(), 1);
        Q_UNUSED(lea);
        // The program goes on writing into the restored file.
        play(db, home.clock, QStringLiteral("03.txt"), 1, 300);
        QCOMPARE(db.get_global_stats().sessions, 3);
    }

    // The key figures are copied with the progress of the same moment and put back with it, so
    // that the statistics page of each layout matches the restored sessions; pruning takes a pair
    // away together. A backup made before key figures were copied restores the progress and
    // leaves the key figures alone.
    void key_figures_travel_with_their_backup()
    {
        Home home;
        const QString keys = home.dir + QStringLiteral("/keystats.db");
        const auto key_rows = [&] {
            return dump(keys, QStringLiteral("exercises"))
                   + values(keys, QStringLiteral("SELECT unit || ':' || count || ',' || misses || ',' || ms_sum AS v"
                                                 " FROM unit_totals ORDER BY 1"));
        };
        {
            Database db(home.dir, home.clock);
            play(db, home.clock, QStringLiteral("01.txt"), 3, 100);
        }
        type_key_figures(home, 1);
        const QStringList then = key_rows();
        const std::optional<BackupEntry> first = daily_backup(home.file(), home.dir, at(1));
        QVERIFY(first);
        QCOMPARE(keys_backup_of(*first), backups_dir(home.dir) + QStringLiteral("/keystats-20260301-090005.db"));
        QCOMPARE(dump(keys_backup_of(*first), QStringLiteral("exercises")), dump(keys, QStringLiteral("exercises")));

        {
            Database db(home.dir, home.clock);
            play(db, home.clock, QStringLiteral("02.txt"), 2, 200);
        }
        type_key_figures(home, 1);
        const QStringList now_exercises = dump(keys, QStringLiteral("exercises"));
        QCOMPARE(now_exercises.size(), 10);
        restore_backup(home.file(), home.dir, first->path, at(1, 12));
        QCOMPARE(key_rows(), then);
        QCOMPARE(KeyStore(home.dir, home.clock).layout_history(home.file(), 1, QStringLiteral("AZERTY"), 50).stats.sessions, 3);
        // What was there before the restore was kept as a pair too.
        const BackupEntry kept = list_backups(home.dir).first();
        QCOMPARE(kept.made, at(1, 12));
        QCOMPARE(dump(keys_backup_of(kept), QStringLiteral("exercises")), now_exercises);

        // Seven pairs stay, whatever else the folder holds.
        for (int day = 2; day <= 9; ++day)
            QVERIFY(daily_backup(home.file(), home.dir, at(day)));
        const QStringList names = QDir(backups_dir(home.dir)).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.filter(QRegularExpression(QStringLiteral("^progress-"))).size(), 7);
        QCOMPARE(names.filter(QRegularExpression(QStringLiteral("^keystats-"))).size(), 7);
        for (const BackupEntry& entry : list_backups(home.dir))
            QVERIFY(!keys_backup_of(entry).isEmpty());

        // An older backup, without its key figures: they stay as they are.
        const BackupEntry oldest = list_backups(home.dir).last();
        QVERIFY(QFile::remove(keys_backup_of(oldest)));
        QVERIFY(keys_backup_of(oldest).isEmpty());
        type_key_figures(home, 1);
        const QStringList before = key_rows();
        restore_backup(home.file(), home.dir, oldest.path, at(10));
        QCOMPARE(key_rows(), before);
    }

    void a_bad_backup_is_refused_and_nothing_changes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a database") << "text" << "ce n'est pas une base de progression lisible";
        QTest::newRow("another program's database") << "other" << "ce n'est pas une base de progression de Clavora";
        QTest::newRow("cut short") << "truncated" << "elle est endommagée";
        QTest::newRow("named pipe") << "fifo" << "ce n'est pas une base de progression lisible";
        QTest::newRow("missing") << "missing" << "ce n'est pas une base de progression lisible";
    }

    void a_bad_backup_is_refused_and_nothing_changes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Home home;
        {
            Database db(home.dir, home.clock);
            play(db, home.clock, QStringLiteral("01.txt"), 2, 100);
        }
        const QString bad = backups_dir(home.dir) + QStringLiteral("/progress-20260301-090005.db");
        if (kind == QLatin1String("text")) {
            QVERIFY(write_file(bad, QByteArray("nothing of a database, really ").repeated(200)));
        } else if (kind == QLatin1String("other")) {
            QDir().mkpath(backups_dir(home.dir));
            exec(bad, QStringLiteral("CREATE TABLE photos (id INTEGER)"));
        } else if (kind == QLatin1String("truncated")) {
            add_many(home.file(), 5000);
            const BackupEntry whole = make_backup(home.file(), home.dir, at(1));
            QByteArray bytes = read_file(whole.path);
            bytes.truncate(bytes.size() / 2);
            QVERIFY(write_file(bad, bytes));
        } else if (kind == QLatin1String("fifo")) {
            if (!make_fifo(bad))
                QSKIP("no named pipes here");
        }
        const QByteArray before = fingerprint(home.file());
        const int backups_before = int(list_backups(home.dir).size());
        QString message;
        try {
            restore_backup(home.file(), home.dir, bad, at(2));
        } catch (const BackupError& error) {
            message = error.reason();
        }
        QVERIFY2(message.startsWith(QStringLiteral("La sauvegarde «%1» ne peut pas être rétablie : ").arg(bad)),
                 qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(fingerprint(home.file()), before);
        // Refused before anything else: no backup of the current data either.
        QCOMPARE(int(list_backups(home.dir).size()), backups_before);
    }

    // Killed at any moment of a restore, the program finds either its data as they were or the
    // backup's, never a mix; killed during a backup, it finds no half backup under a backup's name.
    void a_killed_backup_or_restore_leaves_a_whole_state()
    {
#if !defined(Q_OS_UNIX)
        QSKIP("needs fork and kill");
#else
        Home home;
        { Database db(home.dir, home.clock); }
        add_many(home.file(), 60000);
        const BackupEntry big = make_backup(home.file(), home.dir, at(1));
        const QByteArray big_bytes = read_file(home.file());
        const auto reset = [&] {
            QFile::remove(home.file() + QStringLiteral("-journal"));
            QVERIFY(write_file(home.file(), big_bytes));
            exec(home.file(), QStringLiteral("DELETE FROM sessions WHERE id > 10"));
            for (const BackupEntry& e : list_backups(home.dir))
                if (e.path != big.path)
                    QFile::remove(e.path);
        };
        const auto start = [&](bool restore) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                try {
                    if (restore)
                        restore_backup(home.file(), home.dir, big.path, at(2));
                    else
                        make_backup(big.path, home.dir, at(3));
                } catch (...) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            return pid;
        };
        for (const bool restore : {true, false}) {
            reset();
            QElapsedTimer clock;
            clock.start();
            int status = 0;
            const pid_t probe = start(restore);
            QVERIFY(probe > 0);
            ::waitpid(probe, &status, 0);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            const auto spread_us = quint32(std::max<qint64>(2000, clock.nsecsElapsed() / 1000 * 3 / 2));

            QRandomGenerator moments(restore ? 5 : 6);
            int midway = 0;
            // At least eight rounds, and more until one kill fell inside the write.
            for (int round = 0; round < 40 && (round < 8 || midway == 0); ++round) {
                reset();
                const pid_t pid = start(restore);
                QVERIFY(pid > 0);
                ::usleep(moments.bounded(spread_us));
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                // Caught in the act: a journal of the restore's write, or a backup's temporary.
                const QStringList hidden = QDir(backups_dir(home.dir)).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\.")));
                if (restore ? QFileInfo(home.file() + QStringLiteral("-journal")).size() > 0 : !hidden.isEmpty())
                    ++midway;
                for (const QString& name : hidden)
                    QFile::remove(backups_dir(home.dir) + u'/' + name);
                const qint64 sessions = count_of(home.file(), "SELECT COUNT(*) FROM sessions");
                QVERIFY2(sessions == 10 || sessions == 60000, qPrintable(QString::number(sessions)));
                QCOMPARE(check(home.file()), QStringLiteral("ok"));
                for (const BackupEntry& e : list_backups(home.dir)) {
                    QCOMPARE(check(e.path), QStringLiteral("ok"));
                    const qint64 n = count_of(e.path, "SELECT COUNT(*) FROM sessions");
                    QVERIFY(n == 10 || n == 60000);
                }
            }
            QVERIFY2(midway > 0, restore ? "no kill happened during the restore" : "no kill happened during the backup");
        }
#endif
    }
};

QTEST_GUILESS_MAIN(TestBackups)
#include "test_backups.moc"
