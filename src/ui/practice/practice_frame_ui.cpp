// Building the widgets of the practice screen.
#include "ui/practice/practice_frame.h"

#include "core/i18n.h"
#include "ui/common/check_box_look.h"
#include "ui/common/flat_button.h"
#include "ui/common/flow_layout.h"
#include "ui/common/typing_input.h"
#include "ui/practice/practice_look.h"
#include "ui/practice/practice_view.h"
#include "ui/practice/result_panel.h"
#include "ui/practice/steady_box.h"
#include "ui/practice/virtual_keyboard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace clavora {

using namespace look;

void PracticeFrame::_build_ui()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, _color(QStringLiteral("bg")));
    setPalette(pal);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    _build_metrics(root);
    _build_text_area(root);
    _build_buttons(root);

    result_frame = new ResultPanel(this, app);
    result_frame->on_restart = [this] { restart(); };
    auto* result_wrap = new QVBoxLayout;
    result_wrap->setContentsMargins(30, 10, 30, 10);
    result_wrap->addWidget(result_frame);
    root->addLayout(result_wrap);
    result_frame->hide();
    _compact_steps.push_back([this, result_wrap](bool on) {
        result_wrap->setContentsMargins(on ? 15 : 30, on ? 4 : 10, on ? 15 : 30, on ? 4 : 10);
        result_frame->set_compact(on);
    });

    _build_keyboard_section(root);
    _fit_text_height();
}

// Switches to the compact look when the frame is below 720 px high or 640 px wide. For example,
// 1024×700 is compact because 700 < 720, and 600×900 is compact because 600 < 640.
void PracticeFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    _set_compact(height() < COMPACT_BELOW_HEIGHT || width() < COMPACT_BELOW_WIDTH);
}

// Returns at once when the look does not change, so resizes that stay on the same side of both
// thresholds run no step. Otherwise every step pushed by the builders runs in push order with the
// new flag. Since _compact starts false and the builders set the full look, the first step calls
// come from the first compact resize.
void PracticeFrame::_set_compact(bool on)
{
    if (on == _compact)
        return;
    _compact = on;
    for (const auto& step : _compact_steps)
        step(on);
}

// The text box gives way to the window before anything else does, but it keeps enough height for
// two lines plus its top margin.
void PracticeFrame::_fit_text_height()
{
    // The text box gives up its height before anything else, down to two lines and the top margin.
    const int line = static_cast<int>(exercise_font_size * 1.9);
    // With font size 14, line is int(26.6) = 26, so the minimum is 16 + 52 + 2·frameWidth + 4. The
    // view has no frame, so that gives 72 px.
    text_canvas->setMinimumHeight(16 + 2 * line + 2 * text_canvas->frameWidth() + 4);
}

// The stats toggle bar is a fixed 28 px strip whose button calls _toggle_stats. Below it, a 60 px
// bar holds six equal cells, each with a caption over a value label. The value labels are kept in
// metric_labels under the keys paired below, so the metric updates can find them by name.
void PracticeFrame::_build_metrics(QLayout* root)
{
    const QColor surface = _color(QStringLiteral("surface"));
    stats_toggle_bar = filled_frame(this, surface);
    stats_toggle_bar->setFixedHeight(28);
    auto* bar = new QHBoxLayout(stats_toggle_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    stats_toggle_btn = new FlatButton(stats_toggle_bar, {
        .text = QStringLiteral("▼  ") + _("Statistiques"),
        .command = [this] { _toggle_stats(); },
        .bg = surface,
        .fg = _color(QStringLiteral("text_dim")),
        .activebackground = _color(QStringLiteral("surface2")),
        .font = ui_font(app, 9),
        .padx = 10,
    });
    bar->addWidget(stats_toggle_btn);
    bar->addStretch(1);
    root->addWidget(stats_toggle_bar);

    metrics_bar = filled_frame(this, surface);
    metrics_bar->setFixedHeight(60);
    auto* cells = new QHBoxLayout(metrics_bar);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(0);
    // N_ only marks the captions for translation, and _() translates them when the labels are
    // made. The second string of each pair is the metric_labels key.
    const std::pair<const char*, const char*> slot_names[] = {
        {N_("CPM"), "cpm_val"},       {N_("MPM"), "wpm_val"},  {N_("Précision"), "acc_val"},
        {N_("Erreurs"), "err_val"},   {N_("Temps"), "time_val"}, {N_("Progression"), "prog_val"},
    };
    for (const auto& [caption, key] : slot_names) {
        auto* cell = new QVBoxLayout;
        cell->setContentsMargins(15, 5, 15, 5);
        // Each cell records its own margin step: 6/1 px in the compact look, 15/5 px in the full
        // one.
        _compact_steps.push_back([cell](bool on) { cell->setContentsMargins(on ? 6 : 15, on ? 1 : 5, on ? 6 : 15, on ? 1 : 5); });
        cell->setSpacing(0);
        auto* cap = make_label(metrics_bar, _(QString::fromUtf8(caption)), ui_font(app, 8), _color(QStringLiteral("text_dim")));
        auto* val = make_label(metrics_bar, QString(), ui_font(app, 16, true), _color(QStringLiteral("accent")));
        cap->setAlignment(Qt::AlignCenter);
        val->setAlignment(Qt::AlignCenter);
        cell->addWidget(cap);
        // The figures change at every key; the page must not be laid out again for them.
        cell->addWidget(new SteadyBox(metrics_bar, val, {QStringLiteral("0000"), QStringLiteral("100.0%"), QStringLiteral("00:00")}));
        cells->addLayout(cell, 1);
        // The keys are plain ASCII literals, hence fromLatin1.
        metric_labels.insert(QString::fromLatin1(key), val);
    }
    root->addWidget(metrics_bar);
    // In the compact look the metrics bar drops from 60 to 46 px.
    _compact_steps.push_back([this](bool on) { metrics_bar->setFixedHeight(on ? 46 : 60); });
    // This runs only after the loop, once all six value labels are in metric_labels.
    _reset_metrics();
}

// The column reads, from top to bottom: title, a fixed gap, the text view (stretch 1), a fixed
// gap, the status line, the hidden input field and the hint. The whole area goes into root with
// stretch 1, so it takes whatever height the other sections leave.
void PracticeFrame::_build_text_area(QLayout* root)
{
    auto* area = new QWidget(this);
    auto* col = new QVBoxLayout(area);
    col->setContentsMargins(30, 15, 30, 5);
    col->setSpacing(0);
    // The gaps are kept as pointers because the compact step resizes them with changeSize.
    auto* above_text = new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto* below_text = new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed);

    lesson_title_lbl = make_label(area, _("Pratique libre"), ui_font(app, 13, true), _color(QStringLiteral("accent2")));
    col->addWidget(lesson_title_lbl);
    col->addItem(above_text);

    text_canvas = new PracticeView(area, &_engine);
    text_canvas->set_colors({QColor(ex_bg), QColor(ex_cursor), QColor(ex_correct), QColor(ex_wrong), QColor(ex_pending)});
    // The stylesheet takes the raw colour strings from app->colors, not the QColor values. It sets
    // the up and down arrow areas to zero height, so the bar shows only its track and handle.
    text_canvas->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 14px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; min-height: 20px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(app->colors.value(QStringLiteral("bg")), app->colors.value(QStringLiteral("surface2"))));
    // The view never takes focus, so a click on it hands the focus back to the hidden input field.
    connect(text_canvas, &PracticeView::clicked, this, [this] { _focus_input(); });
    col->addWidget(text_canvas, 1);
    col->addItem(below_text);

    status_lbl = make_label(area, _("Chargez une leçon ou tapez librement ci-dessous"), ui_font(app, 11),
                            _color(QStringLiteral("text_dim")));
    status_lbl->setContentsMargins(0, 5, 0, 5);
    // Translations run longer than the French; on a narrow window the line wraps rather than
    // widening the window.
    status_lbl->setWordWrap(true);
    // When the status line is hidden it keeps its room, so the text box and the rows below it do
    // not jump.
    QSizePolicy keep_room = status_lbl->sizePolicy();
    keep_room.setRetainSizeWhenHidden(true);
    status_lbl->setSizePolicy(keep_room);
    col->addWidget(status_lbl);

    // The field is 4×4 px with a 1-point font, and its text, background and selection all use the
    // page background. It can hold the keyboard focus and receive keys without being seen.
    input_entry = new TypingInput(area);
    QFont tiny(app->current_font);
    tiny.setPointSize(1);
    input_entry->setFont(tiny);
    input_entry->setFixedSize(4, 4);
    input_entry->draws_nothing = true;
    input_entry->setFrame(false);
    const QString bg = app->colors.value(QStringLiteral("bg"));
    input_entry->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %1; border: none; selection-background-color: %1; }").arg(bg));
    // Each key goes to _on_key along with the field's key_time, so timing can use the key event's
    // own timestamp.
    input_entry->on_key = [this](const QString& ch, const QString& name) { _on_key(ch, name, input_entry->key_time()); };
    input_entry->on_backspace = [this] { _on_backspace(); };
    input_entry->on_dead_key = [this] { _on_dead_key(); };
    // Focused while typing: for a screen reader it is the exercise's text.
    input_entry->setAccessibleName(_("Texte de l'exercice"));
    input_entry->text_view = [this] { return _typing_text_view(); };
    col->addWidget(input_entry);

    hint_lbl = make_label(area, QStringLiteral("👆 ") + _("Cliquez sur le texte pour commencer à taper"), ui_font(app, 9),
                          _color(QStringLiteral("text_dim")));
    hint_lbl->setWordWrap(true);
    col->addWidget(hint_lbl);
    // The cast relies on root being the QVBoxLayout made in _build_ui, since the stretch argument
    // belongs to QBoxLayout.
    static_cast<QBoxLayout*>(root)->addWidget(area, 1);
    // A spacer's changeSize does not by itself make the column recompute its geometry. That is why
    // the step ends with col->invalidate().
    _compact_steps.push_back([this, col, above_text, below_text](bool on) {
        col->setContentsMargins(on ? 15 : 30, on ? 4 : 15, on ? 15 : 30, on ? 2 : 5);
        for (QSpacerItem* gap : {above_text, below_text})
            gap->changeSize(0, on ? 4 : 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
        status_lbl->setContentsMargins(0, on ? 1 : 5, 0, on ? 1 : 5);
        // Clicking the text works all the same; on a short screen its line goes to the text.
        hint_lbl->setVisible(!on);
        col->invalidate();
    });
}

// Buttons are added to a FlowLayout with 5 px spacing. The paste button exists only in "free"
// mode, so in any other mode paste_btn stays null.
void PracticeFrame::_build_buttons(QLayout* root)
{
    // The buttons flow onto a second line when the screen is too narrow for one.
    auto* holder = new QWidget(this);
    auto* row = new FlowLayout(holder, 5, 5);
    row->setContentsMargins(30, 10, 30, 10);
    const QColor text = _color(QStringLiteral("text"));
    const QColor surface2 = _color(QStringLiteral("surface2"));
    QList<FlatButton*> buttons;
    // Each button made here also goes into the list that the compact step walks.
    auto button = [&](const QString& label, std::function<void()> command) {
        auto* b = new FlatButton(holder, {.text = label, .command = std::move(command), .bg = surface2, .fg = text,
                                          .font = ui_font(app, 11), .padx = 15, .pady = 8});
        row->addWidget(b);
        buttons << b;
        return b;
    };
    restart_btn = button(QStringLiteral("↺  ") + _("Recommencer"), [this] { restart(); });
    if (mode == QLatin1String("free"))
        paste_btn = button(QStringLiteral("📋  ") + _("Coller mon texte"), [this] { _paste_text(); });
    fs_btn = button(QStringLiteral("⛶  ") + _("Plein écran"), [this] { _toggle_fullscreen(); });
    cascade_btn = button(QStringLiteral("🌧  ") + _("Cascade"), [this] { _go_cascade(); });

    // The separator and the size controls stay together, 12 px from the buttons and each other.
    auto* sizes_group = new QWidget(holder);
    auto* sizes = new QHBoxLayout(sizes_group);
    // The flow layout already leaves 5 px before this group, so a 7 px left margin makes up the 12
    // px.
    sizes->setContentsMargins(12 - 5, 0, 0, 0);
    sizes->setSpacing(2);
    auto* sep = filled_frame(sizes_group, surface2);
    sep->setFixedSize(2, 32);
    sizes->addWidget(sep);
    sizes->addSpacing(12 - 2);
    font_down_btn = new FlatButton(sizes_group, {.text = QStringLiteral("A−"), .command = [this] { _font_decrease(); },
                                                 .bg = surface2, .fg = _color(QStringLiteral("text_dim")),
                                                 .font = ui_font(app, 12, true), .padx = 8, .pady = 8});
    // The size is shown in a disabled, read-only, frameless line edit. It is as wide as "000" plus
    // 8 px, so a three-digit size fits.
    font_size_lbl = new QLineEdit(sizes_group);
    font_size_lbl->setReadOnly(true);
    font_size_lbl->setEnabled(false);
    font_size_lbl->setAlignment(Qt::AlignCenter);
    font_size_lbl->setFont(ui_font(app, 11));
    font_size_lbl->setFrame(false);
    font_size_lbl->setFixedWidth(QFontMetrics(font_size_lbl->font()).horizontalAdvance(QStringLiteral("000")) + 8);
    font_size_lbl->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: none; }")
                                     .arg(app->colors.value(QStringLiteral("accent")), app->colors.value(QStringLiteral("bg"))));
    font_size_lbl->setText(QString::number(exercise_font_size));
    font_up_btn = new FlatButton(sizes_group, {.text = QStringLiteral("A+"), .command = [this] { _font_increase(); },
                                               .bg = surface2, .fg = text, .font = ui_font(app, 12, true), .padx = 8, .pady = 8});
    sizes->addWidget(font_down_btn);
    sizes->addWidget(font_size_lbl);
    sizes->addWidget(font_up_btn);
    row->addWidget(sizes_group);
    static_cast<QBoxLayout*>(root)->addWidget(holder);
    // The two size buttons are added to the list last, so the compact step also trims their
    // vertical padding.
    buttons << font_down_btn << font_up_btn;
    // In the compact look, every listed button keeps its label's left and right margins and gets 4
    // px above and below instead of 8.
    _compact_steps.push_back([row, buttons](bool on) {
        row->setContentsMargins(on ? 15 : 30, on ? 4 : 10, on ? 15 : 30, on ? 4 : 10);
        for (FlatButton* b : buttons) {
            const QMargins m = b->label->contentsMargins();
            b->label->setContentsMargins(m.left(), on ? 4 : 8, m.right(), on ? 4 : 8);
        }
    });
}

// This section reads the saved keyboard and show-spaces settings and builds their check boxes in a
// flow layout. It places the keyboard inside a KeyboardRoom and the guidance line inside a
// SteadyBox. It keeps the column as _keyboard_box.
void PracticeFrame::_build_keyboard_section(QLayout* root)
{
    auto* section = new QWidget(this);
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(20, 5, 20, 5);
    _keyboard_box = col;
    col->setSpacing(0);

    // The two check boxes go one below the other when they do not fit side by side.
    auto* checks_holder = new QWidget(section);
    auto* checks = new FlowLayout(checks_holder, 20, 2);
    auto check = [&](const QString& label, bool on) {
        auto* c = new QCheckBox(label, checks_holder);
        c->setFont(ui_font(app, 11));
        c->setChecked(on);
        // Reached by Tab; a click leaves the focus on the practice text.
        c->setFocusPolicy(Qt::TabFocus);
        QPalette pal = c->palette();
        pal.setColor(QPalette::WindowText, _color(QStringLiteral("text_dim")));
        pal.setColor(QPalette::Window, _color(QStringLiteral("bg")));
        c->setPalette(pal);
        apply_check_box_look(c, {.box = _color(QStringLiteral("surface")),
                                 .edge = _color(QStringLiteral("text_dim")),
                                 .tick = _color(QStringLiteral("text"))});
        checks->addWidget(c);
        return c;
    };
    // Both settings are read, and each box is checked, before its toggled signal is connected. The
    // initial setChecked therefore starts neither handler.
    vkb_visible = _setting(keys::show_vkb);
    show_spaces_var = _setting(keys::show_spaces);
    vkb_check = check(_("Afficher le clavier virtuel"), vkb_visible);
    spaces_check = check(_("Afficher les espaces (·)"), show_spaces_var);
    // Each handler updates its flag first, because the function called next reads that field.
    connect(vkb_check, &QCheckBox::toggled, this, [this](bool on) {
        vkb_visible = on;
        _toggle_vkb();
    });
    connect(spaces_check, &QCheckBox::toggled, this, [this](bool on) {
        show_spaces_var = on;
        _on_show_spaces_toggle();
    });
    col->addWidget(checks_holder);

    // The keyboard never widens the window, nor pushes the buttons off a short screen: it
    // shrinks as a whole to the room it is given, and steps aside when that is too small for
    // legible keys.
    vkb = new VirtualKeyboard(section, app);
    vkb->set_click_callback([this](const QString& ch) { _on_vkb_click(ch); });
    // vkb_container points at the KeyboardRoom, not at the keyboard. Visibility is set on the
    // keyboard itself.
    auto* room = new KeyboardRoom(section, vkb);
    vkb_container = room;
    vkb->setVisible(vkb_visible);
    col->addWidget(room);
    guidance_lbl = make_label(section, QString(), ui_font(app, 11), _color(QStringLiteral("warning")));
    guidance_lbl->setAlignment(Qt::AlignCenter);
    guidance_lbl->setContentsMargins(0, 2, 0, 2);
    // The guidance line starts hidden.
    guidance_lbl->hide();
    // Its text changes at most keys: a box keeps the page from being laid out again for it.
    _guidance_box = new SteadyBox(section, guidance_lbl);
    col->addWidget(_guidance_box);
    static_cast<QBoxLayout*>(root)->addWidget(section);
    // The compact look uses 10/2 px column margins and 2 px room padding; the full look uses 20/5
    // px and 5 px.
    _compact_steps.push_back([col, room](bool on) {
        col->setContentsMargins(on ? 10 : 20, on ? 2 : 5, on ? 10 : 20, on ? 2 : 5);
        room->set_padding(on ? 2 : 5);
    });
    // This needs text_canvas, so _build_text_area must run before this section is built.
    text_canvas->set_show_spaces(show_spaces_var);
}

} // namespace clavora
