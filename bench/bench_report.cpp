// What writing a progress report costs with a full chart window of sessions: the built-in
// one-page writer and the styled one, both with their two chart pictures.
#include "core/clock.h"
#include "core/store/database.h"
#include "ui/common/app_context.h"
#include "ui/pages/report_export.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <memory>

using namespace clavora;

namespace {

// Stub context for the report writer: `window_widget` gives no window and every navigation hook
// does nothing. Only `db`, `clock` and `colors` are filled in, by `Setup`.
struct BenchApp final : AppContext {
    QWidget* window_widget() override { return nullptr; }
    void show_page(const QString&) override {}
    void set_active_profile(int, const QString&) override {}
    void toggle_fullscreen_practice() override {}
    void refresh_home() override {}
    void launch_animation(QWidget*, const QString&, const std::optional<QString>&) override {}
    void reload_ui() override {}
    void show_keyboard_layout(const QString&) override {}
};

// Members are destroyed in reverse order: `app` first, then the database, then the temporary
// folder. So the database is closed before its folder is removed.
struct Setup {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    BenchApp app;

    explicit Setup(int sessions)
    {
        db = std::make_unique<Database>(dir.path());
        // Lesson names cycle over ten values, and the figures vary with `i`. For i = 3 the third
        // argument is 120 + 111 % 90 = 141 and the fifth is 85 + 39 % 15 = 94.
        for (int i = 0; i < sessions; ++i)
            db->save_session(QStringLiteral("Leçon %1").arg(i % 10), QStringLiteral("l.txt"), 120 + (i * 37) % 90, 30,
                             85 + (i * 13) % 15, 2, 40 + 9 * i, 200, QStringLiteral("AZERTY"));
        app.db = db.get();
        app.clock = &system_clock();
        app.colors = AppContext::default_colors();
    }
};

void write_reports(benchmark::State& state, const char* writer)
{
    // The writer is chosen through an environment variable, set for all iterations and removed
    // afterwards.
    qputenv("CLAVORA_PDF_WRITER", writer);
    Setup setup(static_cast<int>(state.range(0)));
    const QString out = setup.dir.filePath(QStringLiteral("report.pdf"));
    // Every iteration writes over the same file.
    for (auto _ : state)
        generate_pdf(&setup.app, out, QStringLiteral("Zoé"));
    qunsetenv("CLAVORA_PDF_WRITER");
}

void BM_pdf_minimal(benchmark::State& state)
{
    write_reports(state, "minimal");
}
BENCHMARK(BM_pdf_minimal)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_pdf_layout(benchmark::State& state)
{
    write_reports(state, "layout");
}
BENCHMARK(BM_pdf_layout)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Runs without a display by default, while still honouring a platform chosen by the caller.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Every report prints its diagnostic lines on standard output: the figures go to standard
    // error instead, so that they are not drowned.
    benchmark::ConsoleReporter console;
    console.SetOutputStream(&std::cerr);
    console.SetErrorStream(&std::cerr);
    // Standard output is redirected only after the reporter points at standard error. If the
    // redirect fails, the program exits with 1 before any benchmark runs.
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&console);
    benchmark::Shutdown();
    return 0;
}
