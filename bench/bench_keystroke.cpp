// What one keystroke costs the whole process on the practice page of the real window, from the
// key event to the last repaint it causes (text, on-screen keyboard, metrics, guidance line),
// as processor time of every thread (CLOCK_PROCESS_CPUTIME_ID), in frames of 16.7 ms. The
// figure must stay under a tenth of a frame and must not grow with the text's length.
//
// Each key is followed by 40 ms of the event loop, long enough for the coalesced redraw (16 ms)
// and the paint; the un-flashing of struck keys 200 ms later lands in later keys' windows, so
// it is counted too. About one key in seven is wrong, as a learner's are.
//
// Usage: bench_keystroke [keys]   (default 300 keys per text length)

#include "temp_home.h"
#include "typing.h"
#include "ui/common/prompts.h"
#include "ui/practice/practice_frame.h"
#include "ui/window/clavora_app.h"

#include <QApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include <unistd.h>

using namespace clavora;

namespace {

constexpr double FRAME_MS = 1000.0 / 60.0;

double process_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void run_loop_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString make_text(int length)
{
    static const char* const words[] = {"le", "clavier", "régulier", "pratique", "est", "la",
                                        "clé", "du", "progrès", "façon", "à", "écrire"};
    QString text;
    for (int i = 0; text.size() < length; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QString::fromUtf8(words[(i * 7) % 12]);
    }
    text.truncate(length);
    return text;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The cost of each of `keys` keys typed from the start of the text, in ms.
[[gnu::noinline]] std::vector<double> type_keys(PracticeFrame* frame, int keys)
{
    std::vector<double> costs;
    for (int i = 0; i < keys; ++i) {
        const int pos = frame->engine().current_pos();
        if (pos + 1 >= frame->engine().length())
            break;
        QString c = QString::fromUcs4(&frame->engine().text()[std::size_t(pos)], 1);
        if (i % 7 == 3 && c != QLatin1String("x"))
            c = QStringLiteral("x");
        const double before = process_cpu_ms();
        test::type_text(frame->input_entry, c);
        run_loop_for(40);
        costs.push_back(process_cpu_ms() - before);
    }
    return costs;
}

// The median cost of one key, in ms, over `keys` keys typed into a text of `length` characters.
double measure(PracticeFrame* frame, int length, int keys)
{
    frame->set_text(make_text(length));
    run_loop_for(100);
    return median(type_keys(frame, keys));
}

// With CLAVORA_BENCH_EVENTS set: which widgets get layout requests and paints, per key.
class EventCount : public QObject {
public:
    std::map<QString, int> counts;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Paint || e->type() == QEvent::Resize || e->type() == QEvent::Move) {
            QString name = QStringLiteral("%1 %2 %3").arg(int(e->type())).arg(QLatin1String(o->metaObject()->className()), o->objectName());
            if (e->type() == QEvent::Paint) {
                const QRect r = static_cast<QPaintEvent*>(e)->rect();
                name += QStringLiteral(" %1x%2").arg(r.width()).arg(r.height());
            }
            ++counts[name];
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int keys = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    // The program's own diagnostic lines (one per wrong key) would bury the figures.
    FILE* report = fdopen(dup(STDOUT_FILENO), "w");
    if (!std::freopen("/dev/null", "w", stdout))
        return 1;
    test::TempHome home;
    QApplication qt(argc, argv);
    QtPrompts prompts;
    Startup startup = start_clavora(prompts);
    if (!startup.app)
        return startup.exit_code;
    ClavoraApp& window = *startup.app;
    window.showNormal();
    window.resize(1920, 1080);
    window.show_page(QStringLiteral("free"));
    run_loop_for(300);
    // The keys are measured once the program has prepared its other pages, as it does after start-up.
    for (int waited = 0; !window.pages_prepared() && waited < 10000; waited += 20)
        run_loop_for(20);
    auto* frame = qobject_cast<PracticeFrame*>(window.pages.value(QStringLiteral("free")));
    if (!frame) {
        std::fprintf(report, "no practice page\n");
        return 1;
    }
    frame->input_entry->setFocus();

    // The first figure is only a warm-up: fonts and glyph caches fill on the first keys.
    measure(frame, 1000, std::min(keys, 60));
    EventCount count;
    if (qEnvironmentVariableIsSet("CLAVORA_BENCH_EVENTS")) {
        qApp->installEventFilter(&count);
        measure(frame, 1000, 50);
        for (const auto& [name, n] : count.counts)
            std::fprintf(report, "%5.2f %s\n", n / 50.0, qPrintable(name));
        return 0;
    }
    std::vector<double> frames;
    for (const int length : {1000, 10000, 100000}) {
        const double ms = measure(frame, length, keys);
        frames.push_back(ms / FRAME_MS);
        std::fprintf(report, "%6d characters  keystroke: %.3f frames (%.3f ms of process CPU, median of %d keys)\n", length,
                    ms / FRAME_MS, ms, keys);
    }
    std::fprintf(report, "keystroke: %.3f frames (worst length; target 0.100), growth 100 000 / 1 000 characters: %.2f\n",
                *std::max_element(frames.begin(), frames.end()), frames[2] / frames[0]);
    return 0;
}
