#pragma once

#include "core/lessons/lessons.h"
#include "core/typing/typing_engine.h"
#include "core/store/config.h"
#include "core/store/database.h"
#include "ui/common/app_context.h"
#include "ui/common/setting_writes.h"
#include "ui/common/typing_input.h"

#include <QFrame>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QTimer;

namespace clavora {

class FlatButton;
class PracticeView;
class ResultPanel;
class SteadyBox;
class VirtualKeyboard;

// A page that takes a lesson handed over from the practice screen (the cascade game).
class LessonReceiver {
public:
    virtual ~LessonReceiver() = default;
    virtual void set_lesson(const Lesson& lesson) = 0;
};

// The practice screen with its typing engine: metrics bar, exercise title, the text box, the
// hidden input field, the button row, the result panel and the on-screen keyboard.
class PracticeFrame : public QFrame, public PageHooks {
    Q_OBJECT
public:
    static const QSet<QString> VKB_IGNORE;
    static const QString DEFAULT_TEXT;

    PracticeFrame(QWidget* parent, AppContext* app, QString mode = QStringLiteral("free"),
                  std::optional<Lesson> lesson = std::nullopt);
    ~PracticeFrame() override;

    // The engine's operations.
    void load_lesson(const Lesson& lesson);
    void set_text(const QString& text);
    void restart();
    // `event_ms`: the key event's own time, when it has one (not for on-screen clicks).
    void _on_key(const QString& ch, const QString& key_name, std::optional<qint64> event_ms = std::nullopt);
    void _on_backspace();
    void _schedule_render();
    void _do_render();
    void _start_timer();
    void _update_metrics();
    void _reset_metrics();

    // The screen's operations.
    void _render_text();
    void apply_exercise_config();
    void _font_increase();
    void _font_decrease();
    void _toggle_vkb();
    void _on_show_spaces_toggle();
    void _toggle_stats();
    void _toggle_fullscreen();
    void _load_default_text();
    void _paste_text();
    void _go_cascade();
    void _on_vkb_click(const QString& ch);
    void update_layout(const QString& layout_name) override;
    void fullscreen_changed() override;
    QWidget* practice_widget() override { return this; }
    // Opens the exercise appearance dialog with this frame as parent and target.
    void _open_config();

    // The result panel and the key sound.
    void _show_result(int cpm, int wpm, double accuracy, double elapsed);
    void _play_sound(bool correct);

    const TypingEngine& engine() const { return _engine; }

    // Called with the lesson's file name once a finished exercise is in the database, so a page
    // that shows the lesson's progress can show the new figures at once.
    std::function<void(const QString& lesson_file)> on_session_stored;
    // Called each time a new exercise is set up (a lesson loaded, a restart, a pasted text).
    std::function<void()> on_text_set;
    // Called at the end of each exercise, once its result is shown and stored.
    std::function<void()> on_finished;
    // True when the on-screen keyboard would keep legible keys if this frame were `frame_width`
    // pixels wide.
    bool keyboard_fits_width(int frame_width) const;

    AppContext* app;
    QString mode;
    std::optional<Lesson> lesson;

    int exercise_font_size = 14;
    QString ex_bg;
    QString ex_cursor;
    QString ex_correct;
    QString ex_wrong;
    QString ex_pending;

    bool stats_visible = true;
    bool vkb_visible = true;
    bool show_spaces_var = false;

    QFrame* stats_toggle_bar = nullptr;
    FlatButton* stats_toggle_btn = nullptr;
    QFrame* metrics_bar = nullptr;
    QMap<QString, QLabel*> metric_labels;
    QLabel* lesson_title_lbl = nullptr;
    PracticeView* text_canvas = nullptr;
    QLabel* status_lbl = nullptr;
    TypingInput* input_entry = nullptr;
    QLabel* hint_lbl = nullptr;
    FlatButton* restart_btn = nullptr;
    FlatButton* paste_btn = nullptr;
    FlatButton* fs_btn = nullptr;
    FlatButton* cascade_btn = nullptr;
    FlatButton* font_down_btn = nullptr;
    FlatButton* font_up_btn = nullptr;
    QLineEdit* font_size_lbl = nullptr;
    ResultPanel* result_frame = nullptr;
    QCheckBox* vkb_check = nullptr;
    QCheckBox* spaces_check = nullptr;
    QWidget* vkb_container = nullptr;
    VirtualKeyboard* vkb = nullptr;
    // The line under the keyboard that says how to type the next character.
    QLabel* guidance_lbl = nullptr;

    // Below these sizes the screen tightens its paddings so that everything stays on screen.
    static constexpr int COMPACT_BELOW_HEIGHT = 720;
    static constexpr int COMPACT_BELOW_WIDTH = 640;
    bool compact() const { return _compact; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _build_ui();
    void _show_fullscreen_state();
    void _set_compact(bool on);
    void _fit_text_height();
    void _build_metrics(QLayout* root);
    void _build_text_area(QLayout* root);
    void _build_buttons(QLayout* root);
    void _build_keyboard_section(QLayout* root);
    void _load_exercise_colors();
    void _finish(const ExerciseResult& result);
    std::optional<StoredSession> _store_session(const SessionValues& session);
    void _tick();
    void _flash_key(const QString& ch, const QString& state);
    void _show_guidance();
    void _on_dead_key();
    void _focus_input();
    TypingTextView _typing_text_view() const;
    void _launch_reward();
    void _set_font_size(int size);
    template <typename T>
    void _store_setting(const ConfigKey<T>& key, const std::type_identity_t<T>& value)
    {
        store_setting(this, app, key, value);
    }
    template <typename T>
    T _setting(const ConfigKey<T>& key) const
    {
        return read_setting(app, key);
    }
    QColor _color(const QString& name) const { return app->color(name); }

    TypingEngine _engine;
    QTimer* _timer_id = nullptr;        // the clock tick
    QTimer* _render_timer = nullptr;    // the coalesced redraw
    QTimer* _reward_timer = nullptr;
    QHash<QString, QTimer*> _key_flash_ids;
    bool _render_pending = false;
    bool _dead_key_down = false;  // a dead key waits for its letter
    // The typing field was to take the focus while the frame was hidden (a text given to a page
    // prepared ahead or not on display): it takes it when the frame shows.
    bool _focus_when_shown = false;
    bool _compact = false;
    QLayout* _keyboard_box = nullptr;  // the keyboard section, with its side margins
    SteadyBox* _guidance_box = nullptr;
    // What changes between the full and the compact look, applied by _set_compact.
    std::vector<std::function<void(bool)>> _compact_steps;
};

} // namespace clavora
