#pragma once

#include "core/cascade/cascade_model.h"
#include "core/cascade/cascade_scene.h"
#include "core/random.h"
#include "ui/common/app_context.h"
#include "ui/practice/practice_frame.h"

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QPointer>

#include <optional>

class QButtonGroup;
class QLabel;
class QTimer;

namespace clavora {

class DisplayListWidget;
class FlatButton;
class LevelFlashWindow;
class TypingInput;

// The falling-words game page: top bar, play area, input line, and the splash, level-flash and
// game-over overlays. The rules live in the model; the page owns the timers and forwards ticks
// and keys to it, then shows what happened.
class CascadeGame : public QFrame, public PageHooks, public LessonReceiver {
    Q_OBJECT
public:
    static constexpr int TICK = CascadeModel::TICK;

    CascadeGame(QWidget* parent, AppContext* app, Random& random = system_random());
    ~CascadeGame() override;

    void set_lesson(const Lesson& lesson) override;
    void fullscreen_changed() override;
    QString _level_label(int level) const { return level_label(level); }

    void _start();
    void _stop();
    void _game_loop();
    void _schedule_spawn();
    void _spawn_word();
    void _update_hud();
    void _on_key(const QString& ch, const QString& key_name);
    void _toggle_fullscreen();
    void _draw_ground();
    void _flash_level(std::optional<int> old_level = std::nullopt);
    void _show_game_over(bool aborted);
    void _cover_play_area(bool covered);
    void _reset_splash();
    // Key under which the canvas holds the cloud picture of that size, made once per size.
    std::optional<QString> _get_cloud_photo(int w, int h);

    const CascadeModel& model() const { return _model; }

    AppContext* app;
    DisplayListWidget* canvas = nullptr;
    TypingInput* entry = nullptr;
    QLabel* lbl_score = nullptr;
    QLabel* lbl_lives = nullptr;
    QLabel* lbl_level = nullptr;
    QLabel* lbl_caught = nullptr;
    QLabel* lbl_missed = nullptr;
    QLabel* lbl_acc = nullptr;
    FlatButton* fs_btn = nullptr;
    FlatButton* stop_btn = nullptr;
    QFrame* _splash_frame = nullptr;
    QButtonGroup* level_buttons = nullptr;
    FlatButton* launch_btn = nullptr;
    int level_var = 2;
    QPointer<QFrame> _game_over_frame;
    QPointer<LevelFlashWindow> _flash_window;
    QTimer* _after_id = nullptr;  // the game loop
    QTimer* _spawn_id = nullptr;  // the spawn scheduler

    QImage _cloud_source;                        // null: clouds drawn with shapes
    QHash<QPair<int, int>, QString> _cloud_images;  // sizes already scaled

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _load_cloud_image();
    void _build_ui();
    QLabel* _top_lbl(QWidget* parent, const QString& title, const QString& value);
    void _build_splash();
    void _set_entry_bg(const QString& color_name);
    void _flash_ground();
    void _show_fullscreen_state();
    void _pause();
    void _resume();
    WordFont _word_font() const;
    bool _anim_each_answer() const;
    QColor _color(const QString& name) const { return app->color(name); }

    CascadeScene _scene;
    CascadeModel _model;
    QTimer* _entry_flash = nullptr;
    QTimer* _game_over_timer = nullptr;
    int _ground_flashes = 0;
    int _spawn_left_ms = -1;  // time the spawn timer still had when the game was paused
};

} // namespace clavora
