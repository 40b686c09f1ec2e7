// How the progress database's busiest operations grow with the number of stored sessions:
// saving one exercise, and what the home page reads every time it is shown.
#include "core/store/database.h"
#include "core/store/sqlite.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace clavora;

namespace {

// One database per size, filled once for the whole run: a single recursive insert inside one
// transaction, ten lessons taken in turn, profile 1 throughout.
Database& database_with(int sessions)
{
    static QTemporaryDir root;
    static std::map<int, std::unique_ptr<Database>> made;
    auto& slot = made[sessions];
    if (slot)
        return *slot;

    const QString dir = root.filePath(QString::number(sessions));
    QDir().mkpath(dir);
    slot = std::make_unique<Database>(dir);
    sqlite::Connection db(slot->db_path(), sqlite::Connection::Mode::ReadWrite);
    sqlite::Transaction transaction(db);
    db.prepare("INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy, errors,"
               " duration_seconds, chars_typed, keyboard_layout)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)"
               " SELECT 1, '2026-03-14 09:26', 'Leçon ' || (i % 10), 'lecon_' || (i % 10) || '.txt',"
               " 100 + i % 200, 20 + i % 40, 70 + (i % 30), i % 7, 30.0 + (i % 90), 150 + i % 300, 'AZERTY'"
               " FROM n")
        .bind_all(sessions)
        .run();
    db.exec("INSERT INTO lesson_progress (user_id, lesson_file, best_cpm, best_accuracy, attempts, last_played,"
            " completed) SELECT 1, lesson_file, MAX(cpm), MAX(accuracy), COUNT(*), MAX(date), 1"
            " FROM sessions GROUP BY lesson_file");
    transaction.commit();
    return *slot;
}

void BM_save_session(benchmark::State& state)
{
    Database& db = database_with(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        db.save_session(QStringLiteral("Leçon 3"), QStringLiteral("lecon_3.txt"), 180 + i % 50, 36, 92.5, 2,
                        64.0, 200, QStringLiteral("AZERTY"));
        ++i;
    }
}
BENCHMARK(BM_save_session)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_home_queries(benchmark::State& state)
{
    Database& db = database_with(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(db.get_global_stats());
        benchmark::DoNotOptimize(db.get_recent_sessions(5));
    }
}
BENCHMARK(BM_home_queries)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
