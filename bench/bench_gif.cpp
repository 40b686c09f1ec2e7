// Decoding and scaling a learner's GIF before playback: the cost per full-HD frame, and how long
// the window can go without drawing while a worker decodes (it must stay under one frame), and
// how soon the first frame shows.
#include "gif_writer.h"
#include "ui/animations/gif_loader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

using namespace clavora;

namespace {

QString big_gif(QTemporaryDir& dir, int frames)
{
    QList<test::GifFrame> specs;
    for (int i = 0; i < frames; ++i)
        specs << test::GifFrame{i % 2 ? Qt::red : Qt::blue, 4};
    const QString path = dir.filePath("big.gif");
    test::write_gif(path, 1920, 1080, specs);
    return path;
}

void BM_gif_decode_full_hd(benchmark::State& state)
{
    QTemporaryDir dir;
    const int frames = int(state.range(0));
    const QString path = big_gif(dir, frames);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        GifFrames out = decode_gif(path, QSize(1366, 768));
        benchmark::DoNotOptimize(out.images.size());
        state.counters["ms_per_frame"] = double(clock.elapsed()) / frames;
    }
}
BENCHMARK(BM_gif_decode_full_hd)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

// The longest gap between two 5 ms ticks of the GUI thread while the worker decodes.
void BM_gui_gap_while_loading(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = big_gif(dir, int(state.range(0)));
    for (auto _ : state) {
        bool done = false;
        qint64 first_frame = -1;
        QElapsedTimer clock;
        clock.start();
        GifLoader loader(
            path, QSize(1366, 768),
            [&](QImage, int) {
                if (first_frame < 0)
                    first_frame = clock.elapsed();
            },
            [&](const QString&) { done = true; });
        qint64 last = 0, worst = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        tick.start(5);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        state.counters["worst_gap_ms"] = double(worst);
        state.counters["total_ms"] = double(clock.elapsed());
        state.counters["first_frame_ms"] = double(first_frame);
    }
}
BENCHMARK(BM_gui_gap_while_loading)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
