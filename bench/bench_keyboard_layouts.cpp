// A desktop layout from its names to what the screen needs: the keymap, the drawn keyboard and
// the guidance table; then a switch of layout on a practice page holding a long text. Each has
// to fit in one 60 Hz frame; the counter `of_frame` is the time as a share of 16.7 ms.
#include "core/keyboard/drawn_keyboard.h"
#include "core/keyboard/keyboard_source.h"
#include "core/keyboard/keymap.h"
#include "core/keyboard/keymap_guidance.h"
#include "core/store/config.h"
#include "core/typing/key_guidance.h"
#include "temp_home.h"
#include "test_app.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/virtual_keyboard.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace clavora;

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;

const char* const LAYOUTS_BUILT[] = {"de", "ch(fr)", "es", "gb", "fr(oss)", "cz"};

QString long_text(int length)
{
    const QString words = QStringLiteral("Größe über façon piñata año élève cœur quatre ");
    QString text;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

void keymap_keyboard_and_guidance(benchmark::State& state)
{
    const QString name = QString::fromLatin1(LAYOUTS_BUILT[state.range(0)]);
    const LayoutId id = *LayoutId::parse(name);
    const ComposeTable& compose = ComposeTable::for_desktop();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto keymap = Keymap::compile(id);
        const DrawnKeyboard board = drawn_from_keymap(*keymap);
        const auto guidance = guidance_from_keymap(*keymap, board, compose);
        benchmark::DoNotOptimize(guidance->find(U'é'));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetLabel(name.toStdString());
    state.counters["of_frame"] = seconds / static_cast<double>(state.iterations()) / FRAME_SECONDS;
}

// The keymap compiler's share of the above.
void keymap_alone(benchmark::State& state)
{
    const LayoutId id = *LayoutId::parse(QString::fromLatin1(LAYOUTS_BUILT[state.range(0)]));
    for (auto _ : state)
        benchmark::DoNotOptimize(Keymap::compile(id));
    state.SetLabel(id.name().toStdString());
}

// What a pasted or imported text is checked against: every character looked up once.
void typeability_check(benchmark::State& state)
{
    const QString text = long_text(static_cast<int>(state.range(0)));
    const KeyGuidance& de = KeyGuidance::for_layout(QStringLiteral("de"));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(untypable_chars(text, de));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["of_frame"] = seconds / static_cast<double>(state.iterations()) / FRAME_SECONDS;
}

// The practice page's part of a layout change: its keyboard rebuilt and the text drawn again
// with the next key outlined and guided. The layouts' tables are built before, as the settings
// page builds them when the learner picks one.
void switch_layout_on_page(benchmark::State& state)
{
    test::TempHome home;
    Config config;
    test::TestApp app;
    app.config_mgr = &config;
    PracticeFrame frame(nullptr, &app, QStringLiteral("free"));
    frame.resize(1280, 800);
    frame.show();
    QApplication::processEvents();
    frame.set_text(long_text(static_cast<int>(state.range(0))));
    const QStringList names = {QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("AZERTY"), QStringLiteral("gb")};
    for (const QString& n : names)
        keyboard_source(n);
    double seconds = 0;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame.update_layout(names[i++ % names.size()]);
        frame._render_text();
        QApplication::processEvents();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["of_frame"] = seconds / static_cast<double>(state.iterations()) / FRAME_SECONDS;
}

} // namespace

BENCHMARK(keymap_keyboard_and_guidance)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(keymap_alone)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(typeability_check)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(switch_layout_on_page)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
