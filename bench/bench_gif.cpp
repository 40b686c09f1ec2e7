// Reading a learner's GIF for the reward overlay, on files of growing length with full-HD
// frames: how soon the first frame is ready (it must not grow with the file), the longest the
// window waits on one step of the reading (about one frame), and what the frames kept weigh
// (bounded, whatever the length).
#include "gif_writer.h"
#include "ui/animations/gif_loader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

using namespace clavora;

namespace {

// A first frame over the whole picture, then small changes, so the file stays small however
// long it is while every frame the reader gives is a full picture.
QString long_gif(QTemporaryDir& dir, int frames)
{
    QList<test::GifFrame> specs{{Qt::blue, 2}};
    for (int i = 1; i < frames; ++i)
        specs << test::GifFrame{i % 2 ? Qt::red : Qt::green, 2, QRect((i * 16) % 1904, (i / 119 * 16) % 1064, 16, 16)};
    const QString path = dir.filePath("long.gif");
    test::write_gif(path, 1920, 1080, specs);
    return path;
}

void BM_gif_first_frame(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = long_gif(dir, int(state.range(0)));
    for (auto _ : state) {
        GifLoader loader(path, QSize(1366, 768));
        benchmark::DoNotOptimize(loader.timeline().kept().size());
    }
}
BENCHMARK(BM_gif_first_frame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The whole file read as the overlay reads it, with the longest gap between two 5 ms ticks of
// the GUI thread.
void BM_gif_reading(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = long_gif(dir, int(state.range(0)));
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        GifLoader loader(path, QSize(1366, 768));
        loader.read_on(INT64_MAX);
        qint64 last = clock.elapsed(), worst = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        tick.start(5);
        while (!loader.timeline().complete() && loader.error().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        qint64 bytes = 0;
        for (const auto& slot : loader.timeline().kept())
            bytes += slot.frame.sizeInBytes();
        state.counters["worst_gap_ms"] = double(worst);
        state.counters["total_ms"] = double(clock.elapsed());
        state.counters["frames_kept"] = double(loader.timeline().kept().size());
        state.counters["kept_mb"] = double(bytes) / (1 << 20);
    }
}
BENCHMARK(BM_gif_reading)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
