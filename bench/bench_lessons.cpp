#include "core/lessons/builtin_lessons.h"
#include "core/lessons/lessons.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace clavora;

// Listing the lesson folder runs on every refresh of the lessons page and reads every file
// again, so its cost should grow with the number of files and nothing worse.
static void BM_get_all(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    for (int i = 0; i < count; ++i) {
        const BuiltinLesson& model = BUILTIN_LESSONS[size_t(i) % BUILTIN_LESSONS.size()];
        QFile file(dir.filePath(QStringLiteral("%1_%2").arg(i, 4, 10, QLatin1Char('0'))
                                    .arg(QString::fromUtf8(model.filename))));
        if (!file.open(QIODevice::WriteOnly) || file.write(model.content) < 0) {
            state.SkipWithError("cannot write the lesson files");
            return;
        }
    }
    const LessonManager manager(dir.path());
    for (auto _ : state) {
        std::vector<Lesson> lessons = manager.get_all();
        benchmark::DoNotOptimize(lessons);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_get_all)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
