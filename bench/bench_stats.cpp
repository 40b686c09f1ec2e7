// What showing the statistics page and the home page costs as the history grows: both read the
// session figures and a few of the newest sessions, then build their widgets.
#include "core/keystats/key_store.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "ui/common/app_context.h"
#include "ui/common/prompts.h"
#include "ui/pages/home_page.h"
#include "ui/pages/stats_view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>
#include <memory>

using namespace clavora;

namespace {

// Answers nothing: the pages only ask when the database fails.
class SilentPrompts final : public Prompts {
public:
    void message(QWidget*, Icon, const QString&, const QString&) override {}
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
    int ask_choice(QWidget*, const QString&, const QString&, const QStringList& buttons) override { return int(buttons.size()) - 1; }
    // Not an override yet on this branch: the prompts interface is getting a retry question.
    bool ask_retry(QWidget*, const QString&, const QString&) override { return false; }
    QString open_file(QWidget*, const QString&, const QString&) override { return {}; }
    QString save_file(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString choose_folder(QWidget*, const QString&, const QString&) override { return {}; }
    std::optional<QColor> choose_color(QWidget*, const QColor&, const QString&) override { return std::nullopt; }
    std::optional<ProfileChoice> choose_profile(QWidget*, AppContext*, bool) override { return std::nullopt; }
};

class BenchApp final : public AppContext {
public:
    BenchApp()
    {
        colors = default_colors();
        prompts = &silent;
        current_font = QStringLiteral("DejaVu Sans Mono");
    }
    SilentPrompts silent;
    QWidget window;
    QWidget* window_widget() override { return &window; }
    void show_page(const QString&) override {}
    void set_active_profile(int, const QString&) override {}
    void toggle_fullscreen_practice() override {}
    void refresh_home() override {}
    void launch_animation(QWidget*, const QString&, const std::optional<QString>&) override {}
    void reload_ui() override {}
    void show_keyboard_layout(const QString&) override {}
};

QTemporaryDir& root()
{
    static QTemporaryDir dir;
    return dir;
}

// A data folder whose profile 1 has `sessions` sessions, filled once per size by one recursive
// insert on a connection of its own.
QString data_dir_with(int sessions)
{
    static std::map<int, QString> made;
    auto found = made.find(sessions);
    if (found != made.end())
        return found->second;
    const QString dir = root().filePath(QString::number(sessions));
    QDir().mkpath(dir);
    Database setup(dir);
    sqlite::Connection db(setup.db_path(), sqlite::Connection::Mode::ReadWrite);
    sqlite::Transaction transaction(db);
    db.prepare("INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy, errors,"
               " duration_seconds, chars_typed, keyboard_layout)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)"
               " SELECT 1, '2026-03-14 09:26', 'Leçon ' || (i % 10), 'lecon_' || (i % 10) || '.txt',"
               " 100 + i % 200, 20 + i % 40, 70 + (i % 30) + 0.25, i % 7, 30.5 + (i % 90), 150 + i % 300, 'AZERTY'"
               " FROM n")
        .bind_all(sessions)
        .run();
    transaction.commit();
    made.emplace(sessions, dir);
    return dir;
}

// What the event loop would do after a refresh: lay the new widgets out and delete the replaced
// ones. Without it, events pile up and every deletion searches the growing queue.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Fixture {
    BenchApp app;
    std::unique_ptr<Database> db;
    explicit Fixture(int sessions) : db(std::make_unique<Database>(data_dir_with(sessions)))
    {
        app.db = db.get();
    }
};

void BM_stats_refresh(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    StatsView view(&f.app.window, &f.app);
    view.refresh();  // the first showing reads the figures of the whole history once
    for (auto _ : state) {
        view.refresh();
        settle();
    }
}
BENCHMARK(BM_stats_refresh)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_home_refresh(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    HomePage page(&f.app.window, &f.app);
    page.refresh();
    for (auto _ : state) {
        page.refresh();
        settle();
    }
}
BENCHMARK(BM_home_refresh)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The one pass over the whole history that the first showing after start-up (or after another
// program changed the file) pays.
void BM_first_figures(benchmark::State& state)
{
    const QString dir = data_dir_with(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        Database db(dir);
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.get_global_stats());
    }
}
BENCHMARK(BM_first_figures)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The chart query alone: the newest 50 of the profile's sessions.
void BM_chart_sessions(benchmark::State& state)
{
    Fixture f(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.db->get_sessions_for_chart(50));
}
BENCHMARK(BM_chart_sessions)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A key figures file beside the sessions of `data_dir_with(sessions)` holding `keys` recorded
// keys of profile 1 over two layouts, in exercises of 200 keys, each session with its layout.
// Filled in SQL as record() would leave it, times spread over the whole range so that the
// time counts are as many as they can get.
QString key_dir_with(int sessions, int keys)
{
    static std::map<std::pair<int, int>, QString> made;
    auto found = made.find({sessions, keys});
    if (found != made.end())
        return found->second;
    const QString dir = root().filePath(QStringLiteral("k%1_%2").arg(sessions).arg(keys));
    QDir().mkpath(dir);
    QFile::copy(QDir(data_dir_with(sessions)).filePath("progress.db"), QDir(dir).filePath("progress.db"));
    KeyStore store(dir);
    sqlite::Connection db(store.path(), sqlite::Connection::Mode::ReadWrite);
    sqlite::Transaction transaction(db);
    const int exercises = keys / 200;
    db.prepare("INSERT INTO exercises (id, user_id, layout, finished, session_id, session_date)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)"
               " SELECT i, 1, CASE WHEN i % 4 = 0 THEN 'BÉPO' ELSE 'AZERTY' END, '2026-03-14 09:26',"
               " CASE WHEN i <= ?2 THEN i END, CASE WHEN i <= ?2 THEN '2026-03-14 09:26' END FROM n")
        .bind_all(exercises, sessions)
        .run();
    // Letters of French text, a space every sixth key.
    db.prepare("INSERT INTO strokes (exercise_id, pos, expected, first_right, ms)"
               " WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?1 - 1)"
               " SELECT i / 200 + 1, i % 200,"
               " CASE WHEN i % 6 = 5 THEN 32 ELSE unicode(substr('esaitnrulodcpmévqfbghjàxèyêzçôkw', 1 + (i * 7 + i / 13) % 32, 1)) END,"
               " (i * 2654435761) % 23 != 0, CASE WHEN i % 200 = 0 THEN NULL ELSE 60 + (i * 40503) % 1900 END FROM n")
        .bind_all(keys)
        .run();
    db.exec("CREATE TEMP TABLE keyed AS SELECT e.user_id, e.layout, s.exercise_id, s.pos, lower(char(s.expected)) AS unit,"
            " s.first_right, s.ms FROM strokes s JOIN exercises e ON e.id = s.exercise_id");
    db.exec("INSERT INTO unit_totals SELECT user_id, layout, 1, unit, COUNT(*), SUM(1 - first_right), COUNT(ms),"
            " COALESCE(SUM(ms), 0) FROM keyed GROUP BY user_id, layout, unit");
    db.exec("INSERT INTO unit_times SELECT user_id, layout, 1, unit,"
            " CASE WHEN ms < 1000 THEN (ms + 5) / 10 * 10 ELSE (ms + 25) / 50 * 50 END AS t, COUNT(*)"
            " FROM keyed WHERE ms IS NOT NULL GROUP BY user_id, layout, unit, t");
    db.exec("CREATE TEMP TABLE pairs AS SELECT b.user_id, b.layout, a.unit || b.unit AS unit, b.first_right, b.ms"
            " FROM keyed a JOIN keyed b ON b.exercise_id = a.exercise_id AND b.pos = a.pos + 1"
            " WHERE a.unit != ' ' AND b.unit != ' '");
    db.exec("INSERT INTO unit_totals SELECT user_id, layout, 2, unit, COUNT(*), SUM(1 - first_right), COUNT(ms),"
            " COALESCE(SUM(ms), 0) FROM pairs GROUP BY user_id, layout, unit");
    db.exec("INSERT INTO unit_times SELECT user_id, layout, 2, unit,"
            " CASE WHEN ms < 1000 THEN (ms + 5) / 10 * 10 ELSE (ms + 25) / 50 * 50 END AS t, COUNT(*)"
            " FROM pairs WHERE ms IS NOT NULL GROUP BY user_id, layout, unit, t");
    transaction.commit();
    made.emplace(std::pair(sessions, keys), dir);
    return dir;
}

// On a shared machine the fastest of several repetitions is the figure to compare.
double least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// Opening the statistics page as a learner with a long key history does, against the same
// page without any key figures (arg 0) and with one short exercise's (arg 200).
void BM_stats_refresh_with_keys(benchmark::State& state)
{
    const int keys = static_cast<int>(state.range(0));
    BenchApp app;
    const QString dir = key_dir_with(1000, keys);
    Database db(dir);
    app.db = &db;
    std::unique_ptr<KeyStore> store;
    if (keys > 0) {
        store = std::make_unique<KeyStore>(dir);
        app.keystats = store.get();
    }
    StatsView view(&app.window, &app);
    view.refresh();
    settle();
    for (auto _ : state) {
        view.refresh();
        settle();
    }
}
BENCHMARK(BM_stats_refresh_with_keys)->Arg(0)->Arg(200)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", least);

// The key figures the page reads, without the widgets.
void BM_key_figures_read(benchmark::State& state)
{
    const QString dir = key_dir_with(1000, static_cast<int>(state.range(0)));
    KeyStore store(dir);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.layouts_of(1));
        benchmark::DoNotOptimize(store.keys(1, std::nullopt));
        benchmark::DoNotOptimize(store.weakest_sequences(1, std::nullopt));
    }
}
BENCHMARK(BM_key_figures_read)->Arg(200)->Arg(1000000)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", least);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
