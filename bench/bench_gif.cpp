// Reading a learner's GIF for the reward overlay, on files of growing length with full-HD
// frames: how soon the first frame is ready (it must not grow with the file), the longest the
// window waits on one step of the reading (about one frame), and what the frames held weigh
// (bounded, whatever the length); the decoding and the Lanczos scaling of one full-HD frame on
// their own.
//
// `bench_gif --benchmark_filter=overlay` plays the whole overlay instead, in a process of its
// own for each animation (peak memory is a process's figure): every built-in animation, then a
// 1920×1080 GIF of 150 frames, on a window of that size. It prints the GIF's peak memory as a
// ratio to the largest built-in peak (target 2), the time from the request to the caption and
// first frame painted (100 ms), the longest gap between two turns of the event loop while it
// plays (one frame, 16.7 ms), and how many GIF frames showed against how many were due.
#include "gif_writer.h"
#include "test_app.h"
#include "core/animations/animation_catalogue.h"
#include "core/animations/gif_decoder.h"
#include "core/animations/builtin_animations.h"
#include "ui/common/display_list_painter.h"
#include "ui/animations/animation_window.h"
#include "ui/animations/gif_loader.h"
#include "ui/common/lanczos_scaler.h"
#include "ui/common/logo_image.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <sys/resource.h>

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

// From the request to the first frame ready to show, the reading on its own thread: it must
// not grow with the file.
void BM_gif_first_frame(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = long_gif(dir, int(state.range(0)));
    for (auto _ : state) {
        GifLoader loader(path, QSize(1366, 768));
        while (!loader.ready() && loader.error().isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        benchmark::DoNotOptimize(loader.take().frame.constBits());
    }
}
BENCHMARK(BM_gif_first_frame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// One loop of the file taken as fast as it is read, with the longest gap between two 5 ms ticks
// of the GUI thread and the most bytes of frames held at once (bounded, whatever the length).
void BM_gif_reading(benchmark::State& state)
{
    QTemporaryDir dir;
    const int frames = int(state.range(0));
    const QString path = long_gif(dir, frames);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        GifLoader loader(path, QSize(1366, 768));
        std::int64_t most_held = 0;
        loader.on_change = [&] { most_held = std::max(most_held, loader.held_bytes()); };
        qint64 last = clock.elapsed(), worst = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        tick.start(5);
        int taken = 0;
        while (taken < frames && loader.error().isEmpty()) {
            if (loader.ready()) {
                loader.take();
                ++taken;
            } else {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        }
        state.counters["worst_gap_ms"] = double(worst);
        state.counters["total_ms"] = double(clock.elapsed());
        state.counters["frames"] = double(taken);
        state.counters["most_held_mb"] = double(most_held) / (1 << 20);
    }
}
BENCHMARK(BM_gif_reading)->Arg(30)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One full-HD frame reduced to fit a full-HD overlay: the scaler alone, on 1 and 2 threads.
QImage noisy_frame()
{
    QImage frame(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.setPixel(x, y, qRgb((x * 7 + y) & 255, (x ^ y) & 255, (x * y) & 255));
    return frame;
}

void BM_gif_scale_frame(benchmark::State& state)
{
    const QImage frame = noisy_frame();
    const auto [w, h] = gif_display_size(frame.width(), frame.height(), 1920, 1080);
    for (auto _ : state)
        benchmark::DoNotOptimize(lanczos_scaled(frame, QSize(w, h), int(state.range(0))).constBits());
}
BENCHMARK(BM_gif_scale_frame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);


// Reading one full-HD frame of 256 colours (smooth bands and noise, as a photograph gives an
// encoder): our decoder (0) and the toolkit's reader it replaced (1).
void BM_gif_decode_frame(benchmark::State& state)
{
    QList<QColor> palette;
    for (int i = 0; i < 256; ++i)
        palette << QColor(i, (i * 7) & 255, 255 - i);
    QByteArray indices(1920 * 1080, 0);
    for (int y = 0; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            indices[y * 1920 + x] = char(((x / 9 + y / 5) + ((x * y) % 7 == 0 ? 3 : 0)) & 255);
    // 2: our decoder on the overlay benchmark's file, written without compression (a clear code
    // every two pixels): the most codes a frame can take.
    QList<test::GifFrame> specs{{Qt::blue, 4}};
    for (int i = 1; i < 150; ++i)
        specs << test::GifFrame{QColor::fromHsv((i * 7) % 360, 200, 230), 4, QRect((i * 97) % 1700, (i * 61) % 900, 220, 180)};
    const QByteArray file = state.range(0) == 2 ? test::make_gif(1920, 1080, specs)
                                                : test::make_indexed_gif({1920, 1080}, palette, 0, {{QRect(0, 0, 1920, 1080), indices}});
    for (auto _ : state) {
        if (state.range(0) != 1) {
            qsizetype at = 0;
            GifDecoder decoder([&](char* buffer, std::int64_t size) -> std::int64_t {
                const qsizetype n = std::min<qsizetype>(qsizetype(size), file.size() - at);
                std::memcpy(buffer, file.constData() + at, std::size_t(n));
                at += n;
                return n;
            });
            decoder.next();
            benchmark::DoNotOptimize(decoder.canvas());
        } else {
            QBuffer buffer;
            buffer.setData(file);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "gif");
            benchmark::DoNotOptimize(reader.read().constBits());
        }
    }
    state.counters["file_kb"] = double(file.size()) / 1024;
}
BENCHMARK(BM_gif_decode_frame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// The whole overlay, one animation per process

const char* const OVERLAY_ROLE = "CLAVORA_BENCH_OVERLAY";

// In the child: plays `name` (a built-in key, or a GIF path) on a 1920×1080 window until the
// overlay closes, then prints "peak_kb first_ms worst_gap_ms gif_frames_shown".
int play_overlay(int argc, char** argv, const QString& name)
{
    QApplication qt(argc, argv);
    test::TestApp app;
    app.window.resize(1920, 1080);
    app.window.show();
    QCoreApplication::processEvents();
    std::optional<QString> dir;
    QString key = name;
    if (QFileInfo(name).isFile()) {
        dir = QFileInfo(name).absolutePath();
        key = QString::fromUtf8(GIF_KEY_PREFIX) + QFileInfo(name).fileName();
    }
    // The caption and first frame are on screen once the canvas has painted them: for a GIF, a
    // paint with its frame on the canvas (read on its own thread, so some turns of the event
    // loop after the launch); the time is taken once that paint is over.
    struct FirstPaint : QObject {
        QElapsedTimer* clock = nullptr;
        bool gif = false;
        double ms = -1;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            auto* canvas = static_cast<DisplayListWidget*>(watched);
            if (event->type() == QEvent::Paint && ms < 0 && (!gif || !canvas->list().with_tag("gif").empty())) {
                ms = 0;
                QTimer::singleShot(0, this, [this] { ms = double(clock->nsecsElapsed()) / 1e6; });
            }
            return false;
        }
    };
    // The program prepares the captions after start-up, long before an exercise ends.
    AnimationWindow::prepare_captions(app.current_font);
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    FirstPaint first;
    first.clock = &clock;
    first.gif = dir.has_value();
    clock.start();
    launch_animation(&app.window, &app, key, dir);
    QPointer<AnimationWindow> overlay = app.window.findChild<AnimationWindow*>();
    if (!overlay)
        return 1;
    overlay->canvas->installEventFilter(&first);
    int shown = 0;
    QObject::connect(overlay, &AnimationWindow::gif_frame_shown, [&shown] { ++shown; });
    qint64 last = clock.nsecsElapsed(), worst = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    tick.start(1);
    while (overlay)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %.1f %.1f %d\n", usage.ru_maxrss, first.ms, double(worst) / 1e6, shown);
    return 0;
}

struct Played {
    double peak_mib = 0;
    double first_ms = 0;
    double worst_gap_ms = 0;
    int frames_shown = 0;
};

std::optional<Played> play_in_child(const QString& name)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(OVERLAY_ROLE), name);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return std::nullopt;
    Played p;
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> fields = lines.isEmpty() ? QList<QByteArray>() : lines.last().split(' ');
    if (fields.size() != 4)
        return std::nullopt;
    p.peak_mib = fields[0].toDouble() / 1024;
    p.first_ms = fields[1].toDouble();
    p.worst_gap_ms = fields[2].toDouble();
    p.frames_shown = fields[3].toInt();
    return p;
}

void BM_overlay(benchmark::State& state)
{
    QTemporaryDir dir;
    // A full-HD file of 150 frames of 40 ms: six seconds, more than the overlay stays.
    QList<test::GifFrame> specs{{Qt::blue, 4}};
    for (int i = 1; i < 150; ++i)
        specs << test::GifFrame{QColor::fromHsv((i * 7) % 360, 200, 230), 4, QRect((i * 97) % 1700, (i * 61) % 900, 220, 180)};
    const QString gif = dir.filePath(QStringLiteral("reward.gif"));
    test::write_gif(gif, 1920, 1080, specs);
    for (auto _ : state) {
        double builtin_peak = 0, builtin_gap = 0;
        for (const char* name : BUILTIN_ANIMATIONS) {
            const std::optional<Played> p = play_in_child(QString::fromUtf8(name));
            if (!p) {
                state.SkipWithError("a built-in animation did not play");
                return;
            }
            builtin_peak = std::max(builtin_peak, p->peak_mib);
            builtin_gap = std::max(builtin_gap, p->worst_gap_ms);
        }
        const std::optional<Played> g = play_in_child(gif);
        if (!g) {
            state.SkipWithError("the GIF did not play");
            return;
        }
        std::printf("overlay: GIF peak %.1f MiB, built-in peak %.1f MiB, ratio %.2f (target 2.00) | caption and "
                    "first frame %.1f ms, ratio to 100 ms %.2f | longest event-loop gap %.1f ms (built-in %.1f), "
                    "frames %.2f (target 1.00) | GIF frames shown %d (%d due in the overlay's 5 s)\n",
                    g->peak_mib, builtin_peak, g->peak_mib / builtin_peak, g->first_ms, g->first_ms / 100,
                    g->worst_gap_ms, builtin_gap, g->worst_gap_ms / (1000.0 / 60), g->frames_shown,
                    AnimationWindow::AUTO_CLOSE_MS / 40 + 1);
        state.counters["peak_ratio"] = g->peak_mib / builtin_peak;
        state.counters["first_frame_ms"] = g->first_ms;
        state.counters["worst_gap_frames"] = g->worst_gap_ms / (1000.0 / 60);
        state.counters["gif_frames_shown"] = g->frames_shown;
    }
}
BENCHMARK(BM_overlay)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const char* name = std::getenv(OVERLAY_ROLE)) {
        const QString played = QString::fromUtf8(name);
        unsetenv(OVERLAY_ROLE);
        return play_overlay(argc, argv, played);
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
