// One tick of the falling-words game, end to end: the rules move the words and rebuild the
// word and particle layers, and the whole play area is painted into an image of a typical
// window size. A tick comes every 33 ms; it must stay well under a tenth of that.
//
// Arguments: falling words, caught words playing their catch effect. The caught words play the
// two heaviest effects in turn: snow (14 flakes of 19 items) and fireworks (30 sparks).
#include "core/cascade/cascade_model.h"
#include "core/clock.h"
#include "core/random.h"
#include "ui/cascade/cloud_image.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/logo_image.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace clavora;

namespace {

constexpr int WIDTH = 1200;
constexpr int HEIGHT = 700;

struct Game {
    SeededRandom random{42};
    CascadeScene scene;
    CascadeModel model{random, system_clock(), scene};
    DisplayList canvas;
    ImageTable images;
    QHash<QPair<int, int>, QString> clouds;
    QImage source = generate_cloud();

    Game()
    {
        scene.text_width = qt_text_width();
        // The page keeps one scaled cloud per size; so does the bench.
        scene.cloud_image = [this](int w, int h) -> std::optional<QString> {
            const QPair<int, int> size(w, h);
            if (auto it = clouds.constFind(size); it != clouds.constEnd())
                return *it;
            const QString key = QStringLiteral("cloud_%1x%2").arg(w).arg(h);
            images.insert(key, scale_lanczos(source, QSize(w, h)));
            clouds.insert(size, key);
            return key;
        };
        model.word_font = [] { return WordFont{QStringLiteral("DejaVu Sans Mono"), 14}; };
    }

    // A fresh game at level 1 with `caught` words just caught and `falling` words on screen.
    void set_up(int falling, int caught)
    {
        model.start(1);
        scene.draw_ground(canvas, WIDTH, HEIGHT);
        for (int i = 0; i < caught; ++i) {
            model.spawn_word(WIDTH, HEIGHT);
            for (const QChar c : model.words().back().text)
                model.on_key(QString(c), QString(c));
            FallingWord& word = model.words_for_staging().back();
            word.anim_enabled = true;
            word.explode_variant = i % 2 ? QStringLiteral("feu_artifice") : QStringLiteral("neige");
        }
        for (int i = 0; i < falling; ++i)
            model.spawn_word(WIDTH, HEIGHT);
    }
};

void BM_cascade_tick(benchmark::State& state)
{
    const int falling = int(state.range(0));
    const int caught = int(state.range(1));
    Game game;
    QImage frame(WIDTH, HEIGHT, QImage::Format_ARGB32_Premultiplied);
    const QColor background = QColor(QLatin1String(PLAY_AREA_BG));
    int ticks = 0;
    game.set_up(falling, caught);
    for (auto _ : state) {
        // Caught words leave after 47 ticks and falling ones reach the ground: start afresh
        // before either happens.
        if (++ticks == 40) {
            state.PauseTiming();
            game.set_up(falling, caught);
            ticks = 0;
            state.ResumeTiming();
        }
        game.model.game_loop(game.canvas, WIDTH, HEIGHT);
        frame.fill(background);
        QPainter painter(&frame);
        paint_display_list(painter, game.canvas, game.images);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["items"] = double(game.canvas.size());
}
BENCHMARK(BM_cascade_tick)->Args({6, 0})->Args({6, 2})->Args({6, 6})->Unit(benchmark::kMicrosecond);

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
