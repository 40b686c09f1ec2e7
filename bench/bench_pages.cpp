// What each page costs the GUI thread when the learner opens it, on a long history: 100 000
// sessions, 1 000 lesson files and 1 000 profiles in a home folder of its own.
//
// The first opening of a page is what a learner meets on the first click after the program
// started, so every run of it is a fresh process: the real window starts, paints home, prepares
// the pages in the background as the program does, and the page is shown once; the figure is the
// CPU time of the GUI thread from the click to the end of the page's first paint (its layout
// included). The preparation's cost shows as the longest turn of the event loop between the
// first paint and the click: what a key or click made meanwhile could wait. The same process then measures the page opened
// again after home ("reopen") and the page refreshed after a new session was stored, as the
// window does when a session ends or the profile changes ("refresh").
//
// CLAVORA_BENCH_SHOTS=<folder> saves a picture of each page (1024×600) there.
//
// Usage: bench_pages [runs] [page...]   (default 5 runs, every page). Prints the machine's load,
// then per page "<page> open: N.NN frames", "<page> reopen: ..." and "<page> refresh: ..."
// (medians, 1 frame = 16.7 ms). Runs under the offscreen platform unless QT_QPA_PLATFORM is set.
//
// Profiling one opening: CLAVORA_BENCH_PAGE=lessons HOME=<a home the parent kept with
// CLAVORA_BENCH_KEEP=1> valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*measure_open*' ./build/bench/bench_pages

#include "support/child_process.h"
#include "core/store/config.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "ui/common/app_context.h"
#include "ui/common/prompts.h"
#include "ui/window/clavora_app.h"
#include "ui/window/page_registry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>


using namespace clavora;

namespace {

const char* const PAGE_ENV = "CLAVORA_BENCH_PAGE";
constexpr int SESSIONS = 100000;
constexpr int LESSON_FILES = 1000;
constexpr int PROFILES = 1000;
constexpr double FRAME_NS = 16.7e6;
constexpr int REPEATS = 7;  // of reopen and refresh within one process

double thread_cpu_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---------------------------------------------------------------------------------------------
// The data set

// Always the first profile: the start-up chooser appears since there are many.
class BenchPrompts final : public QtPrompts {
public:
    std::optional<ProfileChoice> choose_profile(QWidget*, AppContext* app, bool) override
    {
        return ProfileChoice{1, app->db->current_user_name()};
    }
};

QString lesson_file_name(int i)
{
    return QStringLiteral("lecon_%1.txt").arg(i, 4, 10, QLatin1Char('0'));
}

// Fills the home folder HOME points to: the program's own first start (folders, built-in
// lessons, database), then the lesson files, the profiles and the sessions, in SQL.
bool build_data_set()
{
    Config config;
    const int builtin = int(QDir(config.lessons_dir).entryList({QStringLiteral("*.txt")}, QDir::Files).size());
    for (int i = builtin; i < LESSON_FILES; ++i) {
        QFile file(QDir(config.lessons_dir).filePath(lesson_file_name(i)));
        const QByteArray text = QStringLiteral("# Leçon %1 ✨\n# ordre: %2\n# description: Une leçon de plus 🎹\n"
                                               "le chat dort sur le tapis du salon\njeudi il pleut encore sur la ville\n")
                                    .arg(i)
                                    .arg(100 + i)
                                    .toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return false;
    }
    Database setup(config.data_dir);
    sqlite::Connection db(setup.db_path(), sqlite::Connection::Mode::ReadWrite);
    sqlite::Transaction transaction(db);
    db.prepare("INSERT INTO users (name, created)"
               " WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)"
               " SELECT 'Élève ' || i, '2026-01-01 08:00' FROM n")
        .bind_all(PROFILES)
        .run();
    db.prepare("INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy, errors,"
               " duration_seconds, chars_typed, keyboard_layout)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1)"
               " SELECT 1, printf('2026-%02d-%02d %02d:%02d', 1 + i / 10000 % 12, 1 + i / 400 % 28, 8 + i % 12, i % 60),"
               " 'Leçon ' || (i % ?2), printf('lecon_%04d.txt', i % ?2),"
               " 100 + i % 200, 20 + i % 40, 70 + (i % 30) + 0.25, i % 7, 30.5 + (i % 90), 150 + i % 300, 'AZERTY'"
               " FROM n")
        .bind_all(SESSIONS, LESSON_FILES)
        .run();
    db.prepare("INSERT INTO lesson_progress (user_id, lesson_file, best_cpm, best_accuracy, attempts, last_played, completed)"
               " WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?1 - 1)"
               " SELECT 1, printf('lecon_%04d.txt', i), 200 + i % 100, 80 + i % 20, ?2 / ?1, '2026-03-14 09:26', i % 3 = 0"
               " FROM n")
        .bind_all(LESSON_FILES, SESSIONS)
        .run();
    transaction.commit();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The child's side: one fresh start, one page

struct ChildState {
    QPointer<ClavoraApp> window;
    QString page;
};

QWidget* current_page_widget(ClavoraApp* window)
{
    return window->pages.value(window->current_page.value_or(QString()));
}

// Lays out and paints what the last step changed, as the event loop would before the next
// frame: the pending layout requests, then the page's paint, then whatever else was posted.
void settle_and_paint(ClavoraApp* window)
{
    QCoreApplication::sendPostedEvents();
    if (QWidget* page = current_page_widget(window))
        page->repaint();
    QCoreApplication::processEvents();
}

[[gnu::noinline]] double measure_open(ClavoraApp* window, const QString& key)
{
    const double start = thread_cpu_ns();
    window->show_page(key);
    settle_and_paint(window);
    return thread_cpu_ns() - start;
}

[[gnu::noinline]] double measure_refresh(ClavoraApp* window)
{
    const double start = thread_cpu_ns();
    // What the window does once a session is stored or the profile changes.
    window->set_active_profile(window->db->current_user_id(), window->db->current_user_name());
    settle_and_paint(window);
    return thread_cpu_ns() - start;
}

void run_measurements(ClavoraApp* window, const QString& key)
{
    const double open = measure_open(window, key);
    std::vector<double> reopen, refresh;
    const bool only_open = qEnvironmentVariableIsSet("CLAVORA_BENCH_ONLY_OPEN");
    for (int i = 0; i < REPEATS && !only_open; ++i) {
        window->show_page(QStringLiteral("home"));
        settle_and_paint(window);
        reopen.push_back(measure_open(window, key));
    }
    for (int i = 0; i < REPEATS && !only_open; ++i) {
        window->db->save_session(QStringLiteral("Leçon 7"), lesson_file_name(7), 250, 50, 96.5, 3, 60.0, 250,
                                 QStringLiteral("AZERTY"));
        refresh.push_back(measure_refresh(window));
    }
    // A picture of the page for comparing the looks of two builds.
    if (const QString shots = qEnvironmentVariable("CLAVORA_BENCH_SHOTS"); !shots.isEmpty())
        window->grab().save(QDir(shots).filePath(key + QStringLiteral(".png")));
    std::printf("OPEN %.0f\nREOPEN %.0f\nREFRESH %.0f\n", open, median(reopen), median(refresh));
    std::fflush(stdout);
}

// The longest stretch of GUI-thread work between two turns of the event loop: how long a key
// or a click could wait while the program prepares its pages in the background. A timer ticks
// as often as the loop lets it; the processor time between two ticks is the work done between.
class BusyTurns {
public:
    BusyTurns()
    {
        _tick.setTimerType(Qt::PreciseTimer);
        _tick.setInterval(1);
        QObject::connect(&_tick, &QTimer::timeout, [this] {
            const double now = thread_cpu_ns();
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
        _last = thread_cpu_ns();
        _tick.start();
    }
    void stop() { _tick.stop(); }
    double longest() const { return _longest; }

private:
    QTimer _tick;
    double _last = 0, _longest = 0;
};

// Measures once home is on the screen and the start-up chooser has been answered.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(ClavoraApp* window, QString key) : window_(window), key_(std::move(key))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_) {
            seen_ = true;
            qApp->removeEventFilter(this);
            busy_.emplace();
            // Past the start-up chooser's timer, so it does not fire inside a measurement, and
            // past the preparation of the pages, as a learner's first click would be.
            QTimer::singleShot(200, qApp, [this] { _wait_for_preparation(); });
        }
        return false;
    }

private:
    void _wait_for_preparation()
    {
        if (window_ && !window_->pages_prepared() && ++waits_ < 500) {
            QTimer::singleShot(20, qApp, [this] { _wait_for_preparation(); });
            return;
        }
        busy_->stop();
        std::printf("PREPARE %.0f\n", busy_->longest());
        if (window_)
            run_measurements(window_, key_);
        std::_Exit(0);
    }

    QPointer<ClavoraApp> window_;
    QString key_;
    bool seen_ = false;
    int waits_ = 0;
    std::optional<BusyTurns> busy_;
};

int run_child(int argc, char** argv, const QString& key)
{
    QApplication qt(argc, argv);
    BenchPrompts prompts;
    Startup startup = start_clavora(prompts);
    if (!startup.app)
        return startup.exit_code ? startup.exit_code : 1;
    ClavoraApp* window = startup.app.release();
    // The small screen the pages are checked on.
    window->setWindowState(Qt::WindowNoState);
    window->setGeometry(0, 0, 1024, 600);
    AfterFirstPaint watch(window, key);
    window->show();
    return qt.exec();
}

// ---------------------------------------------------------------------------------------------
// The parent's side

struct Figures {
    double prepare = 0, open = 0, reopen = 0, refresh = 0;
};

std::optional<Figures> run_once(const std::string& self, const QString& home, const QString& key)
{
    std::vector<std::pair<std::string, std::string>> changes{{"HOME", home.toStdString()},
                                                             {PAGE_ENV, key.toStdString()}};
    if (!std::getenv("QT_QPA_PLATFORM"))
        changes.emplace_back("QT_QPA_PLATFORM", "offscreen");
    bench::ChildProcess child({self}, bench::environment_with(changes, {"APPDATA"}));
    const std::string text = child.read(120000);
    child.finish();
    Figures f;
    if (std::sscanf(text.c_str(), "PREPARE %lf\nOPEN %lf\nREOPEN %lf\nREFRESH %lf", &f.prepare, &f.open, &f.reopen,
                    &f.refresh)
        != 4)
        return std::nullopt;
    return f;
}

std::string load_average()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readAll().trimmed().toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* page = std::getenv(PAGE_ENV)) {
        const QString key = QString::fromUtf8(page);
        unsetenv(PAGE_ENV);
        return run_child(argc, argv, key);
    }
    QCoreApplication qt(argc, argv);
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QStringList keys;
    for (int i = 2; i < argc; ++i)
        keys << QString::fromUtf8(argv[i]);
    if (keys.isEmpty())
        keys = PAGE_KEYS;

    std::printf("load: %s\n", load_average().c_str());
    std::fflush(stdout);

    QTemporaryDir home;
    home.setAutoRemove(!qEnvironmentVariableIsSet("CLAVORA_BENCH_KEEP"));
    const QByteArray old_home = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("APPDATA");
    const bool built = build_data_set();
    qputenv("HOME", old_home);
    if (!built) {
        std::printf("could not build the data set in %s\n", qPrintable(home.path()));
        return 1;
    }
    if (!home.autoRemove())
        std::printf("home: %s\n", qPrintable(home.path()));
    std::printf("data: %d sessions, %d lesson files, %d profiles; %d fresh processes per page, medians\n", SESSIONS,
                LESSON_FILES, PROFILES, runs);
    std::fflush(stdout);

    bool ok = true;
    std::vector<double> prepare;
    for (const QString& key : keys) {
        std::vector<double> open, reopen, refresh;
        for (int i = 0; i < runs; ++i) {
            const std::optional<Figures> f = run_once(self, home.path(), key);
            if (!f) {
                ok = false;
                continue;
            }
            prepare.push_back(f->prepare);
            open.push_back(f->open);
            reopen.push_back(f->reopen);
            refresh.push_back(f->refresh);
        }
        if (open.empty()) {
            std::printf("%s: no run reported\n", qPrintable(key));
            continue;
        }
        std::printf("%s open: %.2f frames\n", qPrintable(key), median(open) / FRAME_NS);
        std::printf("%s reopen: %.2f frames\n", qPrintable(key), median(reopen) / FRAME_NS);
        std::printf("%s refresh: %.2f frames\n", qPrintable(key), median(refresh) / FRAME_NS);
        std::fflush(stdout);
    }
    if (!prepare.empty())
        std::printf("longest turn of the event loop from the first paint to the click (pages prepared ahead): %.2f "
                    "frames\n",
                    median(prepare) / FRAME_NS);
    return ok ? 0 : 1;
}
