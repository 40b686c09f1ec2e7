// One accepted key, end to end: the engine takes it, the layout follows the cursor, and the
// visible area of the text box is painted into an image of a typical window size. The figure
// must not grow with the length of the text.
#include "core/typing/key_guidance.h"
#include "core/typing/typing_engine.h"
#include "ui/practice/practice_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

using namespace clavora;

namespace {

QString make_text(int length)
{
    static const QString words[] = {
        QStringLiteral("le"),      QStringLiteral("clavier"), QStringLiteral("régulier"), QStringLiteral("pratique"),
        QStringLiteral("est"),     QStringLiteral("la"),      QStringLiteral("clé"),      QStringLiteral("du"),
        QStringLiteral("progrès"), QStringLiteral("façon"),   QStringLiteral("à"),        QStringLiteral("écrire"),
    };
    QString text;
    text.reserve(length + 16);
    for (int i = 0; text.size() < length; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += words[(i * 7) % 12];
    }
    text.truncate(length);
    if (text.endsWith(QLatin1Char(' ')))
        text[text.size() - 1] = QLatin1Char('x');
    return text;
}

// `guidance`: the layout whose key guidance is worked out for the next character at each key.
// `record`: the engine keeps each position's first attempt and time (as the program does).
void run(benchmark::State& state, const QString& family, bool paint = true, const QString& guidance = QString(),
         bool record = true)
{
    const KeyGuidance* guide = guidance.isEmpty() ? nullptr : &KeyGuidance::for_layout(guidance);
    const QString text = make_text(static_cast<int>(state.range(0)));
    TypingEngine engine;
    engine.set_key_recording(record);
    qint64 event_ms = 1000;
    PracticeView view(nullptr, &engine);
    view.set_colors({QColor("#16213e"), QColor("#53d8fb"), QColor("#4ecca3"), QColor("#ff6b6b"), QColor("#8892a4")});
    view.set_text_font(family, 14);
    view.resize(1280, 600);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    const QRect visible(QPoint(0, 0), view.viewport()->size());

    auto start = [&] {
        engine.set_text(text);
        view.text_changed();
        view.render();
    };
    start();
    for (auto _ : state) {
        if (engine.current_pos() + 1 >= engine.length()) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
        const int pos = engine.current_pos();
        const QString expected = QString::fromUcs4(&engine.text()[static_cast<std::size_t>(pos)], 1);
        event_ms += 173;
        engine.on_key(expected, expected, event_ms);
        view.mark_changed(pos);
        view.render();
        if (guide) {
            const GuidanceMarks marks = guidance_marks(*guide, engine.text()[static_cast<std::size_t>(pos + 1)], false);
            benchmark::DoNotOptimize(marks.hint.size());
        }
        if (paint) {
            QPainter painter(&image);
            view.paint_area(painter, visible);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["full_layouts"] = view.full_layouts();
}

void BM_practice_key(benchmark::State& state)
{
    run(state, QStringLiteral("DejaVu Sans Mono"));
}

// A proportional font whose bold glyphs are wider: the cursor re-flows its line at each key.
void BM_practice_key_proportional(benchmark::State& state)
{
    run(state, QStringLiteral("DejaVu Sans"));
}

// The same key without the painting: the engine and the layout alone.
void BM_practice_key_unpainted(benchmark::State& state)
{
    run(state, QStringLiteral("DejaVu Sans"), false);
}

double least(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// The same two without the key figures: what recording adds to a key.
void BM_practice_key_unrecorded(benchmark::State& state)
{
    run(state, QStringLiteral("DejaVu Sans Mono"), true, QString(), false);
}

void BM_practice_key_unpainted_unrecorded(benchmark::State& state)
{
    run(state, QStringLiteral("DejaVu Sans"), false, QString(), false);
}

// The engine alone, where recording weighs the most.
void engine_only(benchmark::State& state, bool record)
{
    const QString text = make_text(static_cast<int>(state.range(0)));
    TypingEngine engine;
    engine.set_key_recording(record);
    qint64 event_ms = 1000;
    engine.set_text(text);
    for (auto _ : state) {
        if (engine.current_pos() + 1 >= engine.length()) {
            state.PauseTiming();
            engine.set_text(text);
            state.ResumeTiming();
        }
        const char32_t c = engine.text()[static_cast<std::size_t>(engine.current_pos())];
        const QString expected = QString::fromUcs4(&c, 1);
        event_ms += 173;
        benchmark::DoNotOptimize(engine.on_key(expected, expected, event_ms));
    }
}

void BM_engine_key(benchmark::State& state)
{
    engine_only(state, true);
}

void BM_engine_key_unrecorded(benchmark::State& state)
{
    engine_only(state, false);
}

// With the key guidance of a layout on which the accented letters of the text take AltGr or a
// dead key, so that most words need marks and a hint.
void BM_practice_key_guided(benchmark::State& state)
{
    run(state, QStringLiteral("DejaVu Sans Mono"), true, QStringLiteral("QWERTY"));
}

// The same without the painting: what the guidance adds to the engine and the layout.
void BM_practice_key_guided_unpainted(benchmark::State& state)
{
    run(state, QStringLiteral("DejaVu Sans"), false, QStringLiteral("QWERTY"));
}

} // namespace

BENCHMARK(BM_practice_key_guided_unpainted)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_practice_key_guided)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_practice_key)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
BENCHMARK(BM_practice_key_proportional)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_practice_key_unpainted)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
BENCHMARK(BM_practice_key_unrecorded)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
BENCHMARK(BM_practice_key_unpainted_unrecorded)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);
// On a shared machine the fastest of several repetitions (--benchmark_repetitions=9) is the
// figure to compare: what the key costs when nothing else takes the processor.
BENCHMARK(BM_engine_key)->Arg(1000)->Arg(100000)->Unit(benchmark::kNanosecond)->ComputeStatistics("min", least);
BENCHMARK(BM_engine_key_unrecorded)->Arg(1000)->Arg(100000)->Unit(benchmark::kNanosecond)->ComputeStatistics("min", least);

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
