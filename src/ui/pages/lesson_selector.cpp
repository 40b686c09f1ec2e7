#include "ui/pages/lesson_selector.h"

#include "ui/common/shell_widgets.h"

#include "core/drill/drill.h"
#include "core/random.h"

#include "core/store/database.h"
#include "core/i18n.h"
#include "ui/common/database_action.h"
#include "ui/common/enter_key.h"
#include "ui/common/flat_button.h"
#include "ui/pages/icon_column_delegate.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/virtual_keyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace clavora {

namespace {

constexpr int LIST_PANEL_WIDTH = 300;
constexpr int LIST_PANEL_MIN_WIDTH = 260;
constexpr int PRACTICE_MIN_WIDTH = 400;
constexpr int INFO_HEIGHT = 80;
constexpr int INFO_WRAP = 260;
constexpr int SASH_WIDTH = 5;

QFont font_of(const AppContext* app, int size, bool bold = false)
{
    QFont f(app->current_font, size);
    f.setBold(bold);
    return f;
}

// Lesson names and descriptions are the learner's own text: shown as typed, never as markup.
QLabel* plain_label(QWidget* parent, const QString& text, const QFont& font, const QColor& fg, const QColor& bg)
{
    QLabel* label = make_label(parent, text, font, fg, bg);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

LessonSelector::LessonSelector(QWidget* parent, AppContext* app_)
    : QFrame(parent)
    , app(app_)
{
    setFrameShape(QFrame::NoFrame);
    paint_background(this, app->color(QStringLiteral("bg")));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(_build_header());

    paned = new QSplitter(Qt::Horizontal);
    paned->setChildrenCollapsible(false);
    paned->setHandleWidth(SASH_WIDTH);
    paned->setOpaqueResize(true);
    paint_background(paned, app->color(QStringLiteral("bg")));
    // The sash is drawn as nothing but the page background: a flat gap between the panes.
    paned->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; border: none; }")
                             .arg(app->colors.value(QStringLiteral("bg"))));

    _left_pane = _build_list_panel();
    paned->addWidget(_left_pane);
    paned->addWidget(_build_practice_area());
    // Extra width always goes to the practice area; the list keeps the width it was given.
    paned->setStretchFactor(0, 0);
    paned->setStretchFactor(1, 1);
    paned->setSizes({LIST_PANEL_WIDTH, PRACTICE_MIN_WIDTH});

    auto* pane_box = new QWidget(this);
    auto* pane_layout = new QVBoxLayout(pane_box);
    pane_layout->setContentsMargins(10, 5, 10, 5);
    pane_layout->addWidget(paned);
    root->addWidget(pane_box, 1);
    _pane_box = pane_layout;
}

void LessonSelector::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A short screen keeps its height for the practice widget.
    const bool compact = height() < COMPACT_BELOW_HEIGHT;
    _header_box->setContentsMargins(40, compact ? 6 : 20, 40, compact ? 2 : 10);
    _pane_box->setContentsMargins(10, compact ? 2 : 5, 10, compact ? 2 : 5);
    // The panes have their new widths by now; a wider window may give the list back its room.
    _update_fold();
}

LessonSelector::~LessonSelector() = default;

QWidget* LessonSelector::_build_header()
{
    const QColor bg = app->color(QStringLiteral("bg"));
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(40, 20, 40, 10);
    _header_box = layout;
    // The icon goes in front of the translated word, never into the catalogue.
    auto* title = plain_label(header, QStringLiteral("📚  ") + _("Leçons"),
                             font_of(app, 22, true), app->color(QStringLiteral("text")), bg);
    layout->addWidget(title);
    layout->addStretch(1);
    return header;
}

QFrame* LessonSelector::_build_list_panel()
{
    const QColor surface = app->color(QStringLiteral("surface"));
    const QColor surface2 = app->color(QStringLiteral("surface2"));
    const QColor text = app->color(QStringLiteral("text"));

    auto* pane = new QFrame;
    pane->setFrameShape(QFrame::NoFrame);
    pane->setMinimumWidth(LIST_PANEL_MIN_WIDTH);
    paint_background(pane, surface);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* order_lbl = plain_label(nullptr, _("Ordre suggéré"), font_of(app, 10),
                                 app->color(QStringLiteral("text_dim")), surface);
    layout->addWidget(padded(pane, order_lbl, 10, 5, 10, 5));

    listbox = new QListWidget(pane);
    listbox->setAccessibleName(_("Leçons"));
    listbox->setFont(font_of(app, 11));
    listbox->setSelectionMode(QAbstractItemView::SingleSelection);
    listbox->setFrameShape(QFrame::NoFrame);
    listbox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    listbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listbox->setTextElideMode(Qt::ElideRight);
    // Every row is one line in one font, and the delegate's measure covers every icon: the
    // list measures one row instead of each of a thousand at every layout.
    listbox->setUniformItemSizes(true);
    {
        QPalette pal = listbox->palette();
        pal.setColor(QPalette::Base, surface);
        pal.setColor(QPalette::Window, surface);
        pal.setColor(QPalette::Text, text);
        pal.setColor(QPalette::Highlight, app->color(QStringLiteral("accent")));
        pal.setColor(QPalette::HighlightedText, QColor(Qt::white));
        listbox->setPalette(pal);
    }
    // No focus ring and no dotted current-row marker: only the selected row stands out.
    listbox->setStyleSheet(
        QStringLiteral("QListWidget { outline: 0; border: none; background: %1; color: %2; }"
                       "QListWidget::item:selected { background: %3; color: white; }"
                       "QScrollBar:vertical { background: %1; width: 12px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %4; min-height: 20px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(app->colors.value(QStringLiteral("surface")), app->colors.value(QStringLiteral("text")),
                 app->colors.value(QStringLiteral("accent")), app->colors.value(QStringLiteral("surface2"))));
    {
        LessonProgress completed;
        completed.completed = 1;
        LessonProgress played;
        played.attempts = 1;
        listbox->setItemDelegate(new IconColumnDelegate(
            {progress_icon(completed), progress_icon(played), progress_icon(std::nullopt)}, listbox));
    }
    connect(listbox, &QListWidget::itemSelectionChanged, this, [this] { _on_select(); });
    connect(listbox, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { _on_double_click(item); });
    on_enter_key(listbox, [this] { _on_double_click(listbox->currentItem()); });
    layout->addWidget(listbox, 1);

    layout->addWidget(_build_info_panel(pane));

    launch_btn = new FlatButton(nullptr, {.text = QStringLiteral("▶  ") + _("Lancer cette leçon"),
                                          .command = [this] { _launch_selected(); },
                                          .bg = app->color(QStringLiteral("accent")),
                                          .fg = QColor(Qt::white),
                                          .font = font_of(app, 11, true),
                                          .padx = 10,
                                          .pady = 8});
    layout->addWidget(padded(pane, launch_btn, 10, 4, 10, 4));

    drill_btn = new FlatButton(nullptr, {.text = QStringLiteral("🎯  ") + _("Exercice ciblé"),
                                         .command = [this] { start_drill(); },
                                         .bg = surface2,
                                         .fg = text,
                                         .font = font_of(app, 11),
                                         .padx = 10,
                                         .pady = 6});
    drill_btn->setToolTip(_("Un exercice de mots sur vos touches les plus faibles"));
    drill_btn->setAccessibleName(_("Exercice ciblé"));
    layout->addWidget(padded(pane, drill_btn, 10, 4, 10, 4));

    cascade_btn = new FlatButton(nullptr, {.text = QStringLiteral("🌧  ") + _("Cascade"),
                                           .command = [this] { _send_to_cascade(); },
                                           .bg = surface2,
                                           .fg = text,
                                           .font = font_of(app, 11),
                                           .padx = 10,
                                           .pady = 6});
    layout->addWidget(padded(pane, cascade_btn, 10, 4, 10, 4));
    return pane;
}

QFrame* LessonSelector::_build_info_panel(QWidget* parent)
{
    const QColor surface2 = app->color(QStringLiteral("surface2"));
    auto* info = new QFrame(parent);
    info->setFrameShape(QFrame::NoFrame);
    // At least its usual height, and more when a translation or a narrow list wraps its lines:
    // a line is never cut.
    info->setMinimumHeight(INFO_HEIGHT);
    info->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    paint_background(info, surface2);
    auto* layout = new QVBoxLayout(info);
    layout->setContentsMargins(10, 0, 0, 0);
    layout->setSpacing(0);

    info_name = plain_label(info, QString(), font_of(app, 11, true), app->color(QStringLiteral("text")), surface2);
    info_desc = plain_label(info, QString(), font_of(app, 9), app->color(QStringLiteral("text_dim")), surface2);
    info_stats = plain_label(info, QString(), font_of(app, 9), app->color(QStringLiteral("accent2")), surface2);
    for (QLabel* label : {info_name, info_desc, info_stats}) {
        label->setWordWrap(true);
        label->setMaximumWidth(INFO_WRAP);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    layout->addWidget(info_name);
    layout->addWidget(info_desc);
    layout->addWidget(info_stats);
    layout->addStretch(1);
    return info;
}

QFrame* LessonSelector::_build_practice_area()
{
    auto* area = new QFrame;
    area->setFrameShape(QFrame::NoFrame);
    area->setMinimumWidth(PRACTICE_MIN_WIDTH);
    paint_background(area, app->color(QStringLiteral("bg")));
    auto* layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(SASH_WIDTH);

    fold_strip = new QFrame(area);
    fold_strip->setFrameShape(QFrame::NoFrame);
    paint_background(fold_strip, app->color(QStringLiteral("surface")));
    auto* strip = new QVBoxLayout(fold_strip);
    strip->setContentsMargins(0, 0, 0, 0);
    unfold_btn = new FlatButton(fold_strip, {.text = QStringLiteral("📚"),
                                             .command = [this] {
                                                 _fold_wanted = false;
                                                 _update_fold();
                                             },
                                             .bg = app->color(QStringLiteral("surface")),
                                             .fg = app->color(QStringLiteral("text")),
                                             .activebackground = app->color(QStringLiteral("surface2")),
                                             .font = font_of(app, 14),
                                             .padx = 6,
                                             .pady = 8});
    // The icon alone on screen; the word for the pointer and for screen readers.
    unfold_btn->setToolTip(_("Leçons"));
    unfold_btn->setAccessibleName(_("Leçons"));
    strip->addWidget(unfold_btn);
    strip->addStretch(1);
    fold_strip->hide();
    layout->addWidget(fold_strip);

    practice = new PracticeFrame(area, app, QStringLiteral("lesson"));
    practice->on_session_stored = [this](const QString& lesson_file) { _show_stored_progress(lesson_file); };
    practice->on_text_set = [this] {
        _fold_wanted = true;
        _update_fold();
    };
    // The keyboard has done its part: the list comes back with the lesson's new progress, ready
    // for the next choice; "Recommencer" folds it again.
    practice->on_finished = [this] {
        _fold_wanted = false;
        _update_fold();
    };
    layout->addWidget(practice, 1);
    return area;
}

bool LessonSelector::_list_crowds_keyboard() const
{
    // The width the practice widget has beside the list at the width the list was given, wherever
    // the list is now; so unfolding never makes the keyboard step aside and folding again.
    const int list = std::max(_left_pane->width(), LIST_PANEL_MIN_WIDTH);
    return !practice->keyboard_fits_width(paned->width() - list - paned->handleWidth());
}

void LessonSelector::_update_fold()
{
    const bool fold = !_panel_hidden && _fold_wanted && practice->lesson && _list_crowds_keyboard();
    _folded = fold;
    _left_pane->setVisible(!_panel_hidden && !fold);
    fold_strip->setVisible(fold);
}

QString LessonSelector::progress_icon(const std::optional<LessonProgress>& progress)
{
    if (progress && progress->completed)
        return QStringLiteral("✅");
    if (progress && progress->attempts > 0)
        return QStringLiteral("▶");
    return QStringLiteral("○");
}

void LessonSelector::refresh()
{
    QMap<QString, LessonProgress> progress;
    // Without the figures the lessons can still be practised: they are listed all the same.
    const bool progress_read = run_database_action(window(), *app->prompts,
                                                   [&] { progress = app->db->get_all_lesson_progress(); });
    lessons = app->lesson_mgr->get_all();
    {
        // The selection handler runs once, at the end.
        const QSignalBlocker block(listbox);
        QStringList rows;
        rows.reserve(qsizetype(lessons.size()));
        for (const Lesson& lesson : lessons) {
            const auto found = progress.constFind(lesson.filename);
            const std::optional<LessonProgress> record =
                found == progress.cend() ? std::nullopt : std::optional<LessonProgress>(*found);
            // Unknown progress gets no icon rather than a false "never played".
            const QString icon = progress_read ? progress_icon(record) : QString();
            rows << _row_text(lesson, icon);
        }
        _set_rows(rows);
        if (!lessons.empty())
            listbox->setCurrentRow(0);
    }
    if (lessons.empty()) {
        // Nothing left to describe or launch: a lesson from before the folder was emptied must
        // not stay on show as if it could still be picked.
        selected_lesson.reset();
        info_name->clear();
        info_desc->clear();
        info_stats->clear();
        return;
    }
    // The file that just failed is not asked again at once: one message per click is enough.
    _select_current(progress_read);
}

void LessonSelector::_set_rows(const QStringList& rows)
{
    // Mostly the same lessons as last time: only the rows that changed are touched, so the list
    // keeps its items and does not lay a thousand rows out again.
    if (listbox->count() != rows.size()) {
        listbox->clear();
        listbox->addItems(rows);
        return;
    }
    for (int i = 0; i < rows.size(); ++i) {
        QListWidgetItem* item = listbox->item(i);
        if (item->text() != rows[i])
            item->setText(rows[i]);
    }
}

void LessonSelector::_on_select()
{
    _select_current(true);
}

void LessonSelector::_select_current(bool read_progress)
{
    const QList<QListWidgetItem*> items = listbox->selectedItems();
    if (items.isEmpty() || lessons.empty())
        return;
    int row = listbox->row(items.first());
    for (QListWidgetItem* item : items)
        row = std::min(row, listbox->row(item));
    if (row < 0 || row >= static_cast<int>(lessons.size()))
        return;
    selected_lesson = lessons[static_cast<std::size_t>(row)];
    _fill_info(*selected_lesson, read_progress);
}

void LessonSelector::_fill_info(const Lesson& lesson, bool read_progress)
{
    _info_shows_drill = false;
    info_name->setText(lesson.name);
    info_desc->setText(lesson.description);
    std::optional<LessonProgress> record;
    if (!read_progress
        || !run_database_action(window(), *app->prompts,
                                [&] { record = app->db->get_lesson_progress(lesson.filename); })) {
        // Unknown figures are left out rather than shown as "never played".
        info_stats->clear();
        return;
    }
    info_stats->setText(_stats_line(lesson, record));
}

QString LessonSelector::_stats_line(const Lesson& lesson, const std::optional<LessonProgress>& record)
{
    if (record && record->attempts > 0) {
        return fill(_n("Meilleur : {cpm} CPM  •  {acc:.1f}%  •  {attempts} essai",
                       "Meilleur : {cpm} CPM  •  {acc:.1f}%  •  {attempts} essais", record->attempts),
                    {{QStringLiteral("cpm"), record->best_cpm},
                     {QStringLiteral("acc"), record->best_accuracy},
                     {QStringLiteral("attempts"), record->attempts}});
    }
    return fill(_("{count} caractères • Jamais joué"), {{QStringLiteral("count"), lesson.char_count()}});
}

QString LessonSelector::_row_text(const Lesson& lesson, const QString& icon)
{
    return QStringLiteral("  ") + icon + QStringLiteral("  ") + lesson.name;
}

void LessonSelector::_show_stored_progress(const QString& lesson_file)
{
    // The session just stored changes this lesson's icon and figures; the rest of the list and
    // the selection stay as the learner left them.
    std::optional<LessonProgress> record;
    if (!run_database_action(window(), *app->prompts, [&] { record = app->db->get_lesson_progress(lesson_file); }))
        return;
    for (std::size_t i = 0; i < lessons.size(); ++i) {
        if (lessons[i].filename != lesson_file)
            continue;
        if (QListWidgetItem* item = listbox->item(static_cast<int>(i)))
            item->setText(_row_text(lessons[i], progress_icon(record)));
        if (selected_lesson && selected_lesson->filename == lesson_file)
            info_stats->setText(_stats_line(lessons[i], record));
    }
}

void LessonSelector::_on_double_click(QListWidgetItem* item)
{
    if (!item)
        return;
    // The launched lesson is the one under the pointer, whatever was selected before. The press
    // that began the double click has usually selected it already; its figures are not read twice.
    const int row = listbox->row(item);
    const bool described = selected_lesson && listbox->currentItem() == item && row >= 0
        && row < static_cast<int>(lessons.size())
        && lessons[static_cast<std::size_t>(row)].filename == selected_lesson->filename;
    if (!described) {
        {
            const QSignalBlocker block(listbox);
            listbox->setCurrentItem(item);
        }
        _on_select();
    }
    _launch_selected();
}

void LessonSelector::_launch_selected()
{
    if (!selected_lesson)
        return;
    // The info panel went on describing the drill; it describes the lesson launched again.
    if (_info_shows_drill)
        _fill_info(*selected_lesson, true);
    practice->load_lesson(*selected_lesson);
    practice->input_entry->setFocus(Qt::OtherFocusReason);
}

void LessonSelector::start_drill()
{
    // The practice widget records key figures under its keyboard's layout: the drill reads them
    // under the same name.
    const Drill drill = make_drill(app->keystats, app->db ? app->db->current_user_id() : 1, practice->vkb->layout_name,
                                   current_language(), progression_targets(app->config_mgr), system_random());
    info_name->setText(drill.lesson.name);
    info_desc->setText(drill.lesson.description);
    info_stats->setText(drill.beginner && drill.next
                            ? fill(_("Touche suivante : {key}"),
                                   {{QStringLiteral("key"), QString::fromStdU32String(std::u32string(1, *drill.next))}})
                            : QString());
    _info_shows_drill = true;
    practice->load_lesson(drill.lesson);
    practice->input_entry->setFocus(Qt::OtherFocusReason);
}

void LessonSelector::_send_to_cascade()
{
    QWidget* page = app->pages.value(QStringLiteral("cascade"));
    if (!page)
        return;
    if (selected_lesson) {
        if (auto* receiver = dynamic_cast<LessonReceiver*>(page))
            receiver->set_lesson(*selected_lesson);
    }
    app->show_page(QStringLiteral("cascade"));
}

void LessonSelector::toggle_panel(bool hide)
{
    // Hiding keeps the pane in the splitter with its width, so showing it again puts it back at
    // the left exactly as it was; the practice area takes the whole width meanwhile.
    _panel_hidden = hide;
    _update_fold();
}

void LessonSelector::fullscreen_changed()
{
    practice->fullscreen_changed();
}

QWidget* LessonSelector::practice_widget()
{
    return practice;
}

void LessonSelector::update_layout(const QString& layout_name)
{
    practice->update_layout(layout_name);
}

} // namespace clavora
