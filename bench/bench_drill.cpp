#include "core/drill/drill_builder.h"
#include "core/drill/word_source.h"
#include "core/random.h"
#include "core/typing/key_guidance.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace clavora;

namespace {

// A word list of `bytes` bytes in the shape of the system's: one word a line, sorted.
QString write_list(const QTemporaryDir& dir, qint64 bytes)
{
    const QString path = dir.filePath(QStringLiteral("french"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    static const char* syllables[] = {"ba", "ve", "pi", "ro", "tu", "ma", "né", "lo", "chi", "qu", "ar", "es"};
    QByteArray content;
    for (int n = 0; content.size() < bytes; ++n) {
        QByteArray word;
        for (int v = n, k = 0; k < 3 || v > 0; v /= 12, ++k)
            word += syllables[v % 12];
        content += word + '\n';
    }
    file.write(content);
    return path;
}

// The list the learner's machine has when one is installed, else one of the same size.
QString word_list_path(const QTemporaryDir& dir)
{
    const QString installed = QStringLiteral("/usr/share/dict/french");
    return QFile::exists(installed) ? installed : write_list(dir, qint64(4) << 20);
}

} // namespace

// The first drill of a run reads the list: bounded, whatever the file's size.
static void BM_first_load(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = state.range(0) == 0 ? word_list_path(dir) : write_list(dir, state.range(0) << 20);
    const KeyGuidance& layout = KeyGuidance::for_layout(QStringLiteral("AZERTY"));
    for (auto _ : state) {
        const WordList list = read_word_list(path);
        DrillWords words = prepare_drill_words(list.words, layout);
        benchmark::DoNotOptimize(words);
    }
    state.SetLabel(state.range(0) == 0 ? path.toStdString() : std::to_string(state.range(0)) + " MiB");
}
BENCHMARK(BM_first_load)->Arg(0)->Arg(4)->Arg(64)->Unit(benchmark::kMillisecond);

// Every later click: drawing the drill from the prepared words, against one 60 Hz frame
// (16.7 ms), for drills of growing length.
static void BM_build_drill(benchmark::State& state)
{
    QTemporaryDir dir;
    const WordList list = read_word_list(word_list_path(dir));
    const DrillWords words = prepare_drill_words(list.words, KeyGuidance::for_layout(QStringLiteral("AZERTY")));
    SeededRandom random(1);
    const QStringList sequences{QStringLiteral("ch"), QStringLiteral("qu"), QStringLiteral("br")};
    for (auto _ : state) {
        QString drill = build_weak_key_drill(words, U"vbpxk", sequences, random, int(state.range(0)));
        benchmark::DoNotOptimize(drill);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_build_drill)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMicrosecond);

static void BM_build_beginner_drill(benchmark::State& state)
{
    QTemporaryDir dir;
    const WordList list = read_word_list(word_list_path(dir));
    const DrillWords words = prepare_drill_words(list.words, KeyGuidance::for_layout(QStringLiteral("AZERTY")));
    SeededRandom random(1);
    for (auto _ : state) {
        QString drill = build_key_set_drill(words, U"qsdfghjklmùei", random);
        benchmark::DoNotOptimize(drill);
    }
}
BENCHMARK(BM_build_beginner_drill)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
