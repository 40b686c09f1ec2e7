// Start-up time and memory of Clavora against an empty Qt Widgets window on the same display.
//
// Each run starts a fresh process (with a fresh home folder, Clavora does its whole first
// start: folders, built-in lessons, database) and measures, from the parent's side, the time
// until the process has painted its first window; the child reports its peak memory
// (ru_maxrss) at that moment. The two programs are this binary started again in one of two
// roles, so both pay the same loading of the same libraries; the Clavora role does what the
// program's main does: start_clavora, show, event loop. A third role, the empty window with one
// line of text, shows what drawing any text at all costs.
//
// Usage: bench_startup [runs]   (default 9). Runs under the offscreen platform, and under
// Xvfb as well when it is installed, each with a fresh home folder for every start ("1st") and
// with one home folder for all starts ("next"). Prints median times, the ratio and peak memory.
// Under Xvfb, the typing tutors Debian ships (KTouch, Klavaro, Tux Typing) are then started
// beside Clavora when they are installed; nothing here installs them.

#include "support/child_process.h"
#include "ui/common/prompts.h"
#include "ui/window/clavora_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const ROLE = "CLAVORA_BENCH_ROLE";

// ---------------------------------------------------------------------------------------------
// The child's side

// Reports on standard output once the watched window has been painted, then quits.
class FirstPaint : public QObject {
public:
    // `stay`: only watch; the program goes on after its first paint.
    explicit FirstPaint(QWidget* window, bool stay = false) : window_(window)
    {
        if (!stay)
            qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == window_) {
            seen_ = true;
            // Once the whole paint cycle is over and the picture is on its way to the screen.
            QTimer::singleShot(0, qApp, [window = window_] {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                // For finding where the memory went: the mappings at that moment.
                if (const char* smaps = std::getenv("CLAVORA_BENCH_SMAPS")) {
                    QFile out(QString::fromLocal8Bit(smaps));
                    QFile in(QStringLiteral("/proc/self/smaps"));
                    if (out.open(QIODevice::WriteOnly) && in.open(QIODevice::ReadOnly))
                        out.write(in.readAll());
                }
                // For looking at what was painted (after the figures: drawing it again costs).
                if (const char* picture = std::getenv("CLAVORA_BENCH_PICTURE"))
                    window->grab().save(QString::fromLocal8Bit(picture));
                std::printf("PAINTED %ld\n", usage.ru_maxrss);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool seen_ = false;
};

// `with_text`: the window shows one line of text in the toolkit's default font, the least a
// program that says anything pays for fonts (the empty window never loads one).
int run_empty_window(int argc, char** argv, bool stay, bool with_text)
{
    QApplication qt(argc, argv);
    QWidget window;
    if (with_text) {
        auto* line = new QLabel(QStringLiteral("Bienvenue dans Clavora"), &window);
        line->move(20, 20);
    }
    window.setWindowTitle(QStringLiteral("Empty"));
    // Placed as Clavora places its window: a server without a window manager ignores
    // "maximised", and a smaller window would have a smaller picture to paint and keep.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->availableGeometry());
    window.setWindowState(Qt::WindowMaximized);
    FirstPaint watch(&window, stay);
    window.show();
    return qt.exec();
}

// What the program's main does.
int run_clavora(int argc, char** argv, bool stay)
{
    QApplication qt(argc, argv);
    clavora::QtPrompts prompts;
    clavora::Startup startup = clavora::start_clavora(prompts);
    if (!startup.app)
        return startup.exit_code;
    QPointer<clavora::ClavoraApp> window = startup.app.release();
    QObject::connect(window.data(), &QObject::destroyed, &qt, &QCoreApplication::quit);
    FirstPaint watch(window.data(), stay);
    window->show();
    return qt.exec();
}

// ---------------------------------------------------------------------------------------------
// The parent's side

struct Run {
    double seconds = 0;
    long maxrss_kb = 0;
};

using Clock = std::chrono::steady_clock;

// `home` is the home folder to start in; a fresh one when empty.
std::optional<Run> run_once(const std::string& self, const std::string& role,
                            const std::vector<std::pair<std::string, std::string>>& platform, const QString& home = {})
{
    QTemporaryDir fresh;
    auto changes = platform;
    changes.emplace_back(ROLE, role);
    changes.emplace_back("HOME", (home.isEmpty() ? fresh.path() : home).toStdString());
    const Clock::time_point start = Clock::now();
    clavora::bench::ChildProcess child({self}, clavora::bench::environment_with(changes, {"APPDATA"}));
    std::optional<Clock::time_point> painted;
    const std::string text = child.read(10000, [&](const std::string& so_far) {
        if (so_far.find('\n') == std::string::npos)
            return false;
        painted = Clock::now();
        return true;
    });
    // A child that painted quits by itself.
    const rusage usage = child.finish(painted.has_value());
    if (!painted || text.rfind("PAINTED ", 0) != 0) {
        if (std::getenv("CLAVORA_BENCH_VERBOSE"))
            std::fprintf(stderr, "%s said: %s\n", role.c_str(), text.c_str());
        return std::nullopt;
    }
    Run run;
    run.seconds = std::chrono::duration<double>(*painted - start).count();
    // The whole life of the child, in case it grew while quitting.
    run.maxrss_kb = std::max(std::atol(text.c_str() + 8), long(usage.ru_maxrss));
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// With `fresh_home`, every start is a first start (folders, built-in lessons and database are
// written); otherwise every start after the warm-up finds them in place, as most starts do.
bool measure(const std::string& self, const char* name, const std::vector<std::pair<std::string, std::string>>& platform,
             int runs, bool fresh_home)
{
    QTemporaryDir kept_home;
    const QString home = fresh_home ? QString() : kept_home.path();
    std::vector<double> empty_s, app_s, empty_kb, app_kb, text_s, text_kb;
    // Now and then a window on a bare X server waits for an expose that never comes (even the
    // empty one, more often on the server's first clients): such a start is tried again, and said.
    int retried = 0;
    const auto start = [&](const char* role) {
        std::optional<Run> run;
        for (int attempt = 0; attempt < 3 && !run; ++attempt) {
            retried += attempt > 0;
            run = run_once(self, role, platform, home);
        }
        return run;
    };
    // One warm-up each, then the two programs alternate so that a busy machine slows both alike.
    for (int i = -1; i < runs; ++i) {
        const std::optional<Run> empty = start("empty");
        const std::optional<Run> text = start("text");
        const std::optional<Run> app = start("clavora");
        if (!empty || !text || !app) {
            std::printf("%-10s %s did not paint its window in three tries\n", name,
                        !empty ? "the empty window" : !text ? "the window with a line of text" : "Clavora");
            return false;
        }
        if (i < 0)
            continue;
        text_s.push_back(text->seconds);
        text_kb.push_back(double(text->maxrss_kb));
        empty_s.push_back(empty->seconds);
        app_s.push_back(app->seconds);
        empty_kb.push_back(double(empty->maxrss_kb));
        app_kb.push_back(double(app->maxrss_kb));
    }
    const double te = median(empty_s) * 1000, ta = median(app_s) * 1000;
    const double me = median(empty_kb) / 1024, ma = median(app_kb) / 1024;
    std::printf("%-10s %-8s first paint: empty %6.1f ms, Clavora %6.1f ms, ratio %.2f | peak memory: empty %5.1f MiB, "
                "Clavora %5.1f MiB, ratio %.2f  (%d runs, medians)\n",
                name, fresh_home ? "1st" : "next", te, ta, ta / te, me, ma, ma / me, runs);
    const double tt = median(text_s) * 1000, mt = median(text_kb) / 1024;
    std::printf("%-10s %-8s   a window with one line of text: %6.1f ms, ratio %.2f | %5.1f MiB, ratio %.2f\n", name,
                fresh_home ? "1st" : "next", tt, tt / te, mt, mt / me);
    if (retried > 0)
        std::printf("%-10s %-8s (%d start%s that did not paint tried again)\n", name, fresh_home ? "1st" : "next", retried,
                    retried == 1 ? "" : "s");
    return true;
}

// A bare X server of its own, or nothing when Xvfb is not installed.
struct XServer {
    pid_t pid = 0;
    std::string display;

    XServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string path = xvfb.toStdString();
        const char* args[] = {path.c_str(), "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", nullptr};
        const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, const_cast<char**>(args), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            pid = 0;
            close(out[0]);
            return;
        }
        std::string number;
        char c = 0;
        pollfd pfd{out[0], POLLIN, 0};
        while (poll(&pfd, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(out[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~XServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Beside the other typing tutors Debian ships
//
// A foreign program says nothing when it has painted; what can be seen from outside is when it
// stops working: the time of its last use of the processor before it stays idle for a while,
// and its peak memory then. Clavora and the empty window are measured the same way, on the same
// X server, so that the figures compare. Tutors that are not installed are skipped.

struct Settled {
    double seconds = 0;
    long peak_kb = 0;
};

// Processor ticks used so far by `pid`, and its peak memory; false once it is gone.
bool process_state(pid_t pid, long& ticks, long& peak_kb)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return false;
    char buf[1024];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    const char* after_name = std::strrchr(buf, ')');
    if (!after_name)
        return false;
    char state = 0;
    unsigned long utime = 0, stime = 0;
    // Fields 3 to 15: state, then ten numbers, then utime and stime.
    if (std::sscanf(after_name + 2, "%c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &state, &utime, &stime) != 3
        || state == 'Z')
        return false;
    ticks = long(utime + stime);
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    if (FILE* s = std::fopen(path, "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, s))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                peak_kb = std::atol(line + 6);
        std::fclose(s);
    }
    return true;
}

// Starts `argv` with `env` and waits until it has used no processor for `quiet_ms`.
std::optional<Settled> run_until_settled(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                         int quiet_ms = 600)
{
    std::vector<char*> args = clavora::bench::c_strings(argv), envp = clavora::bench::c_strings(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);  // its helpers end with it
    posix_spawnattr_setpgroup(&attr, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0)
        return std::nullopt;
    long ticks = 0, last_ticks = -1, peak = 0;
    Clock::time_point last_work = start;
    bool alive = true;
    while ((alive = process_state(pid, ticks, peak))) {
        const Clock::time_point now = Clock::now();
        if (ticks != last_ticks) {
            last_ticks = ticks;
            last_work = now;
        } else if (ticks > 0 && now - last_work > std::chrono::milliseconds(quiet_ms)) {
            break;
        }
        if (now - start > std::chrono::seconds(60))
            break;
        usleep(5000);
    }
    kill(-pid, SIGTERM);
    usleep(100000);
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!alive || last_ticks <= 0)
        return std::nullopt;
    return Settled{std::chrono::duration<double>(last_work - start).count(), peak};
}

void compare_with_tutors(const std::string& self, const std::string& display, int runs)
{
    struct Program {
        const char* name;
        std::vector<std::string> argv;
    };
    std::vector<Program> programs{{"empty Qt", {self}}, {"Clavora", {self}}};
    for (const auto& [name, binary] : {std::pair{"KTouch", "ktouch"}, {"Klavaro", "klavaro"}, {"Tux Typing", "tuxtype"}}) {
        QString path = QStandardPaths::findExecutable(QString::fromLatin1(binary));
        if (path.isEmpty())
            path = QStandardPaths::findExecutable(QString::fromLatin1(binary), {QStringLiteral("/usr/games")});
        if (path.isEmpty())
            std::printf("beside    %-10s not installed: skipped\n", name);
        else
            programs.push_back({name, {path.toStdString()}});
    }
    if (programs.size() == 2)
        return;
    for (const bool fresh_home : {true, false}) {
        QTemporaryDir kept_home;
        std::vector<std::pair<double, double>> figures;  // median seconds, median MiB
        for (const Program& program : programs) {
            std::vector<double> seconds, mib;
            for (int i = 0; i < runs; ++i) {
                QTemporaryDir fresh;
                const QString home = fresh_home ? fresh.path() : kept_home.path();
                std::vector<std::pair<std::string, std::string>> changes{
                    {"DISPLAY", display}, {"QT_QPA_PLATFORM", "xcb"}, {"HOME", home.toStdString()},
                    {"XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toStdString()},
                    {"XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toStdString()},
                    {"XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toStdString()}};
                if (program.argv[0] == self)
                    changes.emplace_back(ROLE, std::strcmp(program.name, "Clavora") == 0 ? "clavora-stay" : "empty-stay");
                if (const std::optional<Settled> run = run_until_settled(program.argv, clavora::bench::environment_with(changes, {"APPDATA"}))) {
                    seconds.push_back(run->seconds);
                    mib.push_back(double(run->peak_kb) / 1024);
                }
            }
            figures.emplace_back(seconds.empty() ? 0 : median(seconds), mib.empty() ? 0 : median(mib));
        }
        const auto [clavora_s, clavora_mib] = figures[1];
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const auto [s, m] = figures[i];
            if (s <= 0) {
                std::printf("beside    %-8s %-10s did not start\n", fresh_home ? "1st" : "next", programs[i].name);
                continue;
            }
            std::printf("beside    %-8s %-10s settled after %7.1f ms, peak memory %6.1f MiB | Clavora / it: start-up "
                        "%.2f, memory %.2f  (Xvfb, %d runs, medians)\n",
                        fresh_home ? "1st" : "next", programs[i].name, s * 1000, m, clavora_s / s, clavora_mib / m, runs);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* role = std::getenv(ROLE)) {
        // The child must not inherit the parent's role on its own children.
        unsetenv(ROLE);
        // The "-stay" roles keep running after the first paint, as the other tutors do.
        const bool stay = std::strstr(role, "-stay") != nullptr;
        if (std::strncmp(role, "clavora", 7) == 0)
            return run_clavora(argc, argv, stay);
        return run_empty_window(argc, argv, stay, std::strncmp(role, "text", 4) == 0);
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    QCoreApplication qt(argc, argv);  // for QTemporaryDir and QStandardPaths
    const std::string self = QCoreApplication::applicationFilePath().toStdString();

    bool ok = true;
    for (const bool fresh_home : {true, false})
        ok = measure(self, "offscreen", {{"QT_QPA_PLATFORM", "offscreen"}}, runs, fresh_home) && ok;
    XServer x;
    if (!x.display.empty()) {
        for (const bool fresh_home : {true, false})
            ok = measure(self, "Xvfb", {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", x.display}}, runs, fresh_home) && ok;
        compare_with_tutors(self, x.display, std::max(1, std::min(runs, 5)));
    } else {
        std::printf("Xvfb        not installed: skipped\n");
    }
    return ok ? 0 : 1;
}
