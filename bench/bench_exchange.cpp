// How exporting and importing a profile grow with its history (n and 2n sessions), in time and
// in memory. One session in ten has its key figures (an exercise of 60 keys): learners who keep
// their history for years typed much of it before key figures were recorded, and an exercise
// for each of 200 000 sessions would make one run last minutes. "extra_MiB" is the highest
// resident size during one operation less the size before it (Linux: VmHWM, reset through
// /proc/self/clear_refs), "file_MiB" the archive's size.
#include "core/exchange/backups.h"
#include "core/exchange/profile_exchange.h"
#include "core/exchange/progress_archive.h"
#include "core/keystats/key_store.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>

#include <malloc.h>

using namespace clavora;

namespace {

QTemporaryDir& root()
{
    static QTemporaryDir dir;
    return dir;
}

// Resident and peak resident size in KiB, from /proc/self/status; 0 where there is none.
qint64 status_kib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Starts a measure of the peak; returns the resident size it starts from.
qint64 reset_peak()
{
    // Memory freed by an earlier run goes back to the system first, so that the peak counts
    // this run's own needs.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return status_kib("VmRSS:");
}

// A data folder whose profile "Grand" has `sessions` sessions over 50 lessons.
QString folder_with(int sessions)
{
    static std::map<int, QString> made;
    if (const auto found = made.find(sessions); found != made.end())
        return found->second;
    const QString dir = root().filePath(QStringLiteral("source_%1").arg(sessions));
    QDir().mkpath(dir);
    {
        Database db(dir);
        db.create_user(QStringLiteral("Grand"));
    }
    sqlite::Connection db(QDir(dir).filePath(QStringLiteral("progress.db")), sqlite::Connection::Mode::ReadWrite);
    sqlite::Transaction transaction(db);
    db.prepare("INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy, errors,"
               " duration_seconds, chars_typed, keyboard_layout)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)"
               " SELECT 2, printf('2026-%02d-%02d %02d:%02d', 1 + i / 40000 % 12, 1 + i / 1440 % 28, i / 60 % 24, i % 60),"
               " 'Leçon ' || (i % 50), printf('lecon_%02d.txt', i % 50), 100 + i % 200, 20 + i % 40,"
               " 70 + (i % 300) / 10.0, i % 7, 30.0 + (i % 90) / 4.0, 150 + i % 300, 'AZERTY' FROM n")
        .bind_all(sessions)
        .run();
    db.exec("INSERT INTO lesson_progress (user_id, lesson_file, best_cpm, best_accuracy, attempts, last_played,"
            " completed) SELECT 2, lesson_file, MAX(cpm), MAX(accuracy), COUNT(*), MAX(date), 1"
            " FROM sessions GROUP BY lesson_file");
    transaction.commit();
    { KeyStore store(dir); }
    // Every tenth session's exercise: 60 keys, a space every sixth, a miss every eleventh, a time
    // for all but the first; the totals as the program keeps them.
    sqlite::Connection keys(QDir(dir).filePath(QStringLiteral("keystats.db")), sqlite::Connection::Mode::ReadWrite);
    keys.prepare("ATTACH DATABASE ?1 AS p").bind_all(QDir(dir).filePath(QStringLiteral("progress.db"))).run();
    sqlite::Transaction fill(keys);
    keys.exec("INSERT INTO exercises (id, user_id, layout, finished, session_id, session_date)"
              " SELECT id, user_id, 'AZERTY', date, id, date FROM p.sessions WHERE id % 10 = 0");
    keys.exec("WITH RECURSIVE k(pos) AS (SELECT 0 UNION ALL SELECT pos + 1 FROM k WHERE pos < 59)"
              " INSERT INTO strokes (exercise_id, pos, expected, first_right, ms)"
              " SELECT e.id, k.pos, CASE WHEN k.pos % 6 = 5 THEN 32 ELSE 97 + (e.id * 7 + k.pos * 13) % 26 END,"
              " (e.id + k.pos) % 11 != 0, CASE WHEN k.pos = 0 THEN NULL ELSE 80 + (e.id * 31 + k.pos * 17) % 600 END"
              " FROM exercises e, k");
    keys.exec("INSERT INTO unit_totals (user_id, layout, kind, unit, count, misses, timed, ms_sum)"
              " SELECT 2, 'AZERTY', 1, char(expected), COUNT(*), SUM(first_right = 0), COUNT(ms), TOTAL(ms) FROM strokes"
              " GROUP BY expected");
    fill.commit();
    made[sessions] = dir;
    return dir;
}

QString archive_with(int sessions)
{
    const QString path = root().filePath(QStringLiteral("grand_%1.json").arg(sessions));
    if (!QFileInfo::exists(path))
        export_profiles(QDir(folder_with(sessions)).filePath(QStringLiteral("progress.db")), {2}, path,
                        QDateTime::currentDateTime());
    return path;
}

// A fresh data folder with only the default profile.
QString fresh_folder(const char* name)
{
    const QString dir = root().filePath(QString::fromLatin1(name));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    Database db(dir);
    return db.db_path();
}

void BM_export(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString db = QDir(folder_with(n)).filePath(QStringLiteral("progress.db"));
    const QString out = root().filePath(QStringLiteral("out.json"));
    qint64 extra = 0;
    for (auto _ : state) {
        const qint64 before = reset_peak();
        export_profiles(db, {2}, out, QDateTime::currentDateTime());
        extra = std::max(extra, status_kib("VmHWM:") - before);
    }
    state.counters["extra_MiB"] = double(extra) / 1024.0;
    state.counters["file_MiB"] = double(QFileInfo(out).size()) / double(1 << 20);
}
BENCHMARK(BM_export)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading the file and importing it into a folder that has no such profile.
void BM_import_new(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString file = archive_with(n);
    qint64 extra = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString db = fresh_folder("import_new");
        state.ResumeTiming();
        const qint64 before = reset_peak();
        {
            const ProgressArchive archive = read_archive(file);
            const ImportReport report = import_archive(db, archive, {ImportTarget{}});
            if (report.exercises_added != n / 10)
                state.SkipWithError("key figures missing");
        }
        extra = std::max(extra, status_kib("VmHWM:") - before);
    }
    state.counters["extra_MiB"] = double(extra) / 1024.0;
}
BENCHMARK(BM_import_new)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file merged into the profile it came from: every session is found present.
void BM_import_again(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString file = archive_with(n);
    const QString db = QDir(folder_with(n)).filePath(QStringLiteral("progress.db"));
    qint64 extra = 0;
    for (auto _ : state) {
        const qint64 before = reset_peak();
        {
            const ProgressArchive archive = read_archive(file);
            ImportTarget target;
            target.merge_into = 2;
            const ImportReport report = import_archive(db, archive, {target});
            if (report.sessions_added != 0 || report.exercises_added != 0)
                state.SkipWithError("sessions or exercises were added twice");
        }
        extra = std::max(extra, status_kib("VmHWM:") - before);
    }
    state.counters["extra_MiB"] = double(extra) / 1024.0;
}
BENCHMARK(BM_import_again)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The start-up copy of the whole database.
void BM_backup(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString dir = folder_with(n);
    int second = 0;
    for (auto _ : state) {
        make_backup(QDir(dir).filePath(QStringLiteral("progress.db")), dir,
                    QDateTime(QDate(2026, 3, 14), QTime(9, 0, 0)).addSecs(++second));
        state.PauseTiming();
        prune_backups(dir, 1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_backup)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
