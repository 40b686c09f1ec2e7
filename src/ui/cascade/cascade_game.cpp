/*
 * Runs the falling-words game page: the model gets this page's scene, the app's clock, and
 * callbacks that read the font and animation settings each time it asks. The launch button calls
 * `_start`, which runs one tick at once and starts spawning. Each tick re-arms the single-shot
 * `_after_id` timer by itself, and the spawn timer re-arms in `_schedule_spawn`, so both stop as
 * soon as they are not re-armed. Keys reach the model through `_on_key`, and the page shows each
 * verdict. Hiding the page pauses the model and both timers; showing it again resumes them with
 * the spawn time that was left.
 */
#include "ui/cascade/cascade_game.h"

#include "ui/common/setting_writes.h"

#include "core/i18n.h"
#include "core/store/config.h"
#include "ui/cascade/cloud_image.h"
#include "ui/cascade/level_flash.h"
#include "ui/common/high_contrast.h"
#include "ui/practice/virtual_keyboard.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "ui/common/logo_image.h"
#include "ui/common/shell_widgets.h"
#include "ui/common/typing_input.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace clavora {

namespace {

// Flushed at once, so each diagnostic line shows even when stdout is buffered by a pipe.
void print_line(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// A clock set on the app context replaces the system clock.
const Clock& clock_of(AppContext* app)
{
    return app->clock ? *app->clock : system_clock();
}

} // namespace

CascadeGame::CascadeGame(QWidget* parent, AppContext* app_, Random& random)
    : QFrame(parent), app(app_), _model(random, clock_of(app_), _scene)
{
    setObjectName(QStringLiteral("page_cascade"));
    paint_background(this, _color(QStringLiteral("bg")));

    _scene.text_width = qt_text_width();
    // These are lambdas, not values, so the model reads the font and the animation setting at the
    // moment it needs them.
    _scene.cloud_image = [this](int w, int h) { return _get_cloud_photo(w, h); };
    _model.word_font = [this] { return _word_font(); };
    _model.anim_each_answer = [this] { return _anim_each_answer(); };

    // Single-shot: `_game_loop` re-arms it after each tick, so the loop ends just by not
    // re-arming.
    _after_id = new QTimer(this);
    _after_id->setSingleShot(true);
    connect(_after_id, &QTimer::timeout, this, &CascadeGame::_game_loop);
    _spawn_id = new QTimer(this);
    _spawn_id->setSingleShot(true);
    connect(_spawn_id, &QTimer::timeout, this, &CascadeGame::_schedule_spawn);
    // Restores the entry's normal background after a wrong key; `_on_key` may start it with a
    // longer delay.
    _entry_flash = new QTimer(this);
    _entry_flash->setSingleShot(true);
    _entry_flash->setInterval(150);
    connect(_entry_flash, &QTimer::timeout, this, [this] { _set_entry_bg(QStringLiteral("surface2")); });
    // The last frame of a lost game stays visible for 300 ms before the game-over screen covers
    // it.
    _game_over_timer = new QTimer(this);
    _game_over_timer->setSingleShot(true);
    _game_over_timer->setInterval(300);
    connect(_game_over_timer, &QTimer::timeout, this, [this] { _show_game_over(false); });

    _load_cloud_image();
    _build_ui();
}

CascadeGame::~CascadeGame()
{
    // The QPointer is null once the flash window is gone, so only a live window is deleted here.
    if (_flash_window)
        delete _flash_window;
}

void CascadeGame::_load_cloud_image()
{
    const CloudSource source = load_cloud_source(cloud_search_folders());
    for (const QString& line : source.diagnostics)
        print_line(line);
    // A generated cloud is used when no picture is found in the search folders.
    _cloud_source = source.image.isNull() ? generate_cloud() : source.image;
}

// A size is scaled once: for example 120 by 60 is stored on the canvas under "cloud_120x60". Later
// calls with that size return the same key. A failed scaling is not cached, so it is tried again
// on the next request.
std::optional<QString> CascadeGame::_get_cloud_photo(int w, int h)
{
    const QPair<int, int> size(w, h);
    if (const auto it = _cloud_images.constFind(size); it != _cloud_images.constEnd())
        return *it;
    if (_cloud_source.isNull())
        return std::nullopt;
    try {
        const QString key = QStringLiteral("cloud_%1x%2").arg(w).arg(h);
        canvas->images().insert(key, scale_lanczos(_cloud_source, QSize(w, h)));
        _cloud_images.insert(size, key);
        return key;
    } catch (const std::exception& e) {
        print_line(QStringLiteral("[cloud] scale error: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

WordFont CascadeGame::_word_font() const
{
    // The configured exercise size wins over the app's size. A stored size of zero or less falls
    // back to `current_font_size` unchanged, without passing through `usable_exercise_font_size`.
    const int size = app->config_mgr
        ? app->config_mgr->find(keys::exercise_font_size).value_or(app->current_font_size)
        : app->current_font_size;
    return WordFont{app->current_font, size > 0 ? usable_exercise_font_size(size) : app->current_font_size};
}

bool CascadeGame::_anim_each_answer() const
{
    // Reduced motion overrides the setting.
    return read_setting(app, keys::cascade_anim_each_answer) && !reduce_motion_on(app);
}

void CascadeGame::set_lesson(const Lesson& lesson)
{
    _model.set_lesson(lesson);
}

// The splash is hidden and its focus block lifted before the model starts at the chosen level. The
// first tick runs immediately, and `_schedule_spawn` arms the spawn timer after it.
void CascadeGame::_start()
{
    _splash_frame->hide();
    _cover_play_area(false);
    _model.start(level_var);
    _update_hud();
    _draw_ground();
    entry->setFocus(Qt::OtherFocusReason);
    _game_loop();
    _schedule_spawn();
}

void CascadeGame::_stop()
{
    // An aborted game: every timer stops, and the game-over screen is shown without its statistics
    // row.
    _model.stop();
    _after_id->stop();
    _spawn_id->stop();
    _game_over_timer->stop();
    _show_game_over(true);
}

void CascadeGame::_game_loop()
{
    const TickOutcome outcome = _model.game_loop(canvas->list(), canvas->width(), canvas->height());
    // `ran` is false when the model is not running or is paused; returning without re-arming ends
    // the loop.
    if (!outcome.ran)
        return;
    // One ground flash for each word missed in this tick. Three misses give three separately
    // tagged flashes.
    if (!reduce_motion_on(app))
        for (std::size_t i = 0; i < outcome.missed.size(); ++i)
            _flash_ground();
    if (!outcome.missed.empty())
        _update_hud();
    canvas->update();
    // Both timers stop here; the game-over screen comes only from `_game_over_timer`, 300 ms
    // later.
    if (outcome.game_over) {
        _after_id->stop();
        _spawn_id->stop();
        _game_over_timer->start();
        return;
    }
    _after_id->start(TICK);
}

void CascadeGame::_flash_ground()
{
    // Each flash has its own tag, so a second miss within 200 ms keeps its full flash.
    const QString tag = TAG_GROUND_FLASH + QString::number(++_ground_flashes);
    draw_ground_flash(canvas->list(), canvas->width(), canvas->height(), tag);
    // The timer is tied to this page, so the removal is dropped if the page is destroyed first.
    QTimer::singleShot(200, this, [this, tag] {
        canvas->list().remove_tag(tag);
        canvas->update();
    });
}

void CascadeGame::_schedule_spawn()
{
    if (!_model.running())
        return;
    _model.schedule_spawn(canvas->width(), canvas->height());
    // Re-armed with the current level's interval, so a level-up changes the rhythm from the next
    // spawn on.
    _spawn_id->start(_model.level_info().spawn_interval);
}

void CascadeGame::_spawn_word()
{
    _model.spawn_word(canvas->width(), canvas->height());
}

void CascadeGame::_on_key(const QString& ch, const QString& key_name)
{
    const CascadeKeyOutcome out = _model.on_key(ch, key_name);
    // A wrong key turns the entry to the error colour; `_entry_flash` turns it back.
    if (out.verdict == CascadeKeyOutcome::Verdict::Wrong) {
        _set_entry_bg(QStringLiteral("error"));
        // Held long enough not to blink more than three times a second with reduced motion.
        _entry_flash->start(reduce_motion_on(app) ? VirtualKeyboard::STILL_FLASH_MS : 150);
    }
    if (out.level_up_from)
        _flash_level(out.level_up_from);
    // Ignored keys leave the HUD as it is.
    if (out.verdict != CascadeKeyOutcome::Verdict::Ignored)
        _update_hud();
    // The entry never holds a character; clearing it would drop a dead key still waiting for
    // its letter (AltGr or Shift arrive between the two on many layouts).
}

void CascadeGame::_set_entry_bg(const QString& color_name)
{
    QPalette pal = entry->palette();
    pal.setColor(QPalette::Base, _color(color_name));
    entry->setPalette(pal);
}

void CascadeGame::_update_hud()
{
    const HudTexts hud = _model.hud();
    lbl_score->setText(hud.score);
    lbl_lives->setText(hud.lives);
    // Hearts are read as a count.
    lbl_lives->setAccessibleName(QString::number(std::max(0, _model.lives())));
    lbl_level->setText(hud.level);
    lbl_caught->setText(hud.caught);
    lbl_missed->setText(hud.missed);
    QPalette pal = lbl_missed->palette();
    pal.setColor(QPalette::WindowText, _color(hud.missed_alert ? QStringLiteral("error") : QStringLiteral("accent")));
    lbl_missed->setPalette(pal);
    lbl_acc->setText(hud.accuracy);
    // The placeholder dash gets a spoken name; real values get an empty name, so their text is
    // read.
    lbl_acc->setAccessibleName(hud.accuracy == QStringLiteral("—") ? _("Pas encore de données") : QString());
}

void CascadeGame::_draw_ground()
{
    _scene.draw_ground(canvas->list(), canvas->width(), canvas->height());
    canvas->update();
}

void CascadeGame::_toggle_fullscreen()
{
    app->toggle_fullscreen_practice();
    _show_fullscreen_state();
}

void CascadeGame::fullscreen_changed()
{
    // The mode also ends without this page's button: a page change ends it.
    _show_fullscreen_state();
}

void CascadeGame::_show_fullscreen_state()
{
    // While the mode is on, the button shows a cross on the accent colour.
    if (app->fullscreen())
        fs_btn->config({.text = QStringLiteral("✕"), .bg = _color(QStringLiteral("accent")), .fg = QColor(Qt::white)});
    else
        fs_btn->config({.text = QStringLiteral("⛶"), .bg = _color(QStringLiteral("surface2")),
                        .fg = _color(QStringLiteral("text"))});
    // The symbol alone says nothing to a screen reader.
    fs_btn->setAccessibleName(app->fullscreen() ? _("Quitter plein écran") : _("Plein écran"));
}

void CascadeGame::_flash_level(std::optional<int> old_level)
{
    // At most one level flash at a time: a new level-up closes the previous one.
    if (_flash_window)
        _flash_window->close();
    const int level = _model.level();
    // Theme colours go to the flash window as hex names converted by `rgb`.
    const LevelFlashLook look{rgb(_color(QStringLiteral("surface")).name().toStdString()),
                              rgb(_color(QStringLiteral("accent2")).name().toStdString()),
                              rgb(_color(QStringLiteral("text")).name().toStdString()), app->current_font};
    _flash_window = new LevelFlashWindow(level_flash_icon(level, old_level),
                                         level_flash_caption(level, old_level), look,
                                         _color(QStringLiteral("bg")),
                                         [this] { return _model.running(); }, reduce_motion_on(app));
    // Centred on the page in screen coordinates: the origin plus half the page size, minus half of
    // `LEVEL_FLASH_W` and `LEVEL_FLASH_H`.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    _flash_window->move(origin.x() + width() / 2 - LEVEL_FLASH_W / 2,
                        origin.y() + height() / 2 - LEVEL_FLASH_H / 2);
    _flash_window->start();
}

void CascadeGame::_cover_play_area(bool covered)
{
    // What the splash or the game-over screen hides must not take the focus from under it.
    stop_btn->setFocusPolicy(covered ? Qt::NoFocus : Qt::TabFocus);
    fs_btn->setFocusPolicy(covered ? Qt::NoFocus : Qt::TabFocus);
    entry->setFocusPolicy(covered ? Qt::NoFocus : Qt::StrongFocus);
}

// Back to the splash for a new game: canvas and model are cleared and both game timers stop. The
// splash covers the whole page and blocks focus to what it hides.
void CascadeGame::_reset_splash()
{
    canvas->list().clear();
    canvas->update();
    _model.reset();
    _after_id->stop();
    _spawn_id->stop();
    _splash_frame->setGeometry(rect());
    _splash_frame->show();
    _splash_frame->raise();
    _cover_play_area(true);
    _set_entry_bg(QStringLiteral("surface2"));
}

void CascadeGame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Both overlays follow the page size; the game-over frame may no longer exist.
    _splash_frame->setGeometry(rect());
    if (_game_over_frame)
        _game_over_frame->setGeometry(rect());
}

void CascadeGame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    _resume();
    // Focus returns to the entry only during a game; the splash and game-over screens keep it
    // otherwise.
    if (_model.running())
        entry->setFocus(Qt::OtherFocusReason);
}

void CascadeGame::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    _pause();
}

void CascadeGame::_pause()
{
    // Nobody can type on a page out of sight: words must not fall and lives not run out there.
    if (!_model.running() || _model.paused())
        return;
    _model.pause();
    _after_id->stop();
    // Remaining spawn time, or -1 when no spawn was pending. With a 1200 ms interval and 400 ms
    // gone, 800 is kept.
    _spawn_left_ms = _spawn_id->isActive() ? _spawn_id->remainingTime() : -1;
    _spawn_id->stop();
    // A level flash does not stay on screen for a page out of sight.
    if (_flash_window)
        _flash_window->close();
}

void CascadeGame::_resume()
{
    if (!_model.paused())
        return;
    _model.resume();
    // The loop restarts with a full tick.
    _after_id->start(TICK);
    // The next word comes when it was due, counting only the time the game was in sight.
    if (_spawn_left_ms >= 0)
        _spawn_id->start(_spawn_left_ms);
    _spawn_left_ms = -1;
}

bool CascadeGame::eventFilter(QObject* watched, QEvent* event)
{
    // A resize only redraws the ground band: the loop keeps its own rhythm.
    if (watched == canvas && event->type() == QEvent::Resize)
        _draw_ground();
    return QFrame::eventFilter(watched, event);
}

} // namespace clavora
