#pragma once

#include "core/lessons/lessons.h"
#include "ui/common/app_context.h"

#include <QFrame>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QSplitter;

namespace clavora {

class FlatButton;
class PracticeFrame;
struct LessonProgress;

// The lessons page: the lesson folder in teaching order with the active profile's progress,
// details of the selected lesson, and beside them an embedded practice widget where the chosen
// lesson is typed. Built once; refreshed each time it is shown.
class LessonSelector : public QFrame, public PageHooks {
    Q_OBJECT
public:
    LessonSelector(QWidget* parent, AppContext* app);
    ~LessonSelector() override;

    // Re-reads the lesson folder and the active profile's progress, rebuilds the list and
    // selects the first row. The lesson loaded in the practice widget stays as it is.
    void refresh() override;
    // Full-screen practice: true takes the list panel out, false puts it back at the left.
    void toggle_panel(bool hide);
    // The keyboard layout setting changed; the practice widget's keyboard follows it.
    void update_layout(const QString& layout_name) override;
    // Full-screen practice mode changed; the practice widget's button follows it.
    void fullscreen_changed() override;
    QWidget* practice_widget() override;
    // Builds a fresh drill on the active profile's weakest keys (or the beginner's keys) for the
    // practice widget's layout, and starts it in the practice widget.
    void start_drill() override;

    // Row icon for a lesson from its progress record, if any: ✅ completed, ▶ played, ○ never.
    static QString progress_icon(const std::optional<LessonProgress>& progress);

    AppContext* app;
    std::vector<Lesson> lessons;
    std::optional<Lesson> selected_lesson;

    QSplitter* paned = nullptr;
    QFrame* _left_pane = nullptr;
    QListWidget* listbox = nullptr;
    QLabel* info_name = nullptr;
    QLabel* info_desc = nullptr;
    QLabel* info_stats = nullptr;
    FlatButton* launch_btn = nullptr;
    FlatButton* cascade_btn = nullptr;
    FlatButton* drill_btn = nullptr;
    PracticeFrame* practice = nullptr;
    // On a screen too narrow for the list and a legible keyboard side by side, the list folds
    // into this strip while a lesson is typed; its button unfolds it.
    QFrame* fold_strip = nullptr;
    FlatButton* unfold_btn = nullptr;
    bool list_folded() const { return _folded; }

    // Handlers of the list and the two buttons.
    void _on_select();
    void _on_double_click(QListWidgetItem* item);
    void _launch_selected();
    void _send_to_cascade();

    // Below this height the header and the split pane take tighter paddings.
    static constexpr int COMPACT_BELOW_HEIGHT = 720;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _build_header();
    QFrame* _build_list_panel();
    QFrame* _build_info_panel(QWidget* parent);
    QFrame* _build_practice_area();
    void _set_rows(const QStringList& rows);
    void _select_current(bool read_progress);
    void _fill_info(const Lesson& lesson, bool read_progress);
    void _show_stored_progress(const QString& lesson_file);
    bool _list_crowds_keyboard() const;
    void _update_fold();
    static QString _stats_line(const Lesson& lesson, const std::optional<LessonProgress>& record);
    static QString _row_text(const Lesson& lesson, const QString& icon);

    QLayout* _header_box = nullptr;
    QLayout* _pane_box = nullptr;
    bool _panel_hidden = false;  // full-screen practice
    bool _fold_wanted = false;   // an exercise was started and the learner has not unfolded the list since
    bool _folded = false;
    bool _info_shows_drill = false;  // the info panel describes the drill, not the selected lesson
};

} // namespace clavora
