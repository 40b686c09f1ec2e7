// The cascade page's widgets: top bar, play area, input line, and the splash and game-over
// screens laid over the page.

#include "ui/common/accessible_roles.h"
#include "ui/common/flow_layout.h"
#include "ui/cascade/cascade_game.h"

#include "core/i18n.h"
#include "core/lessons/lessons.h"
#include "core/text_format.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "ui/common/shell_widgets.h"
#include "ui/common/typing_input.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace clavora {

void CascadeGame::_build_ui()
{
    // The layout holds only the top bar, the canvas and the input line. The splash and game-over
    // frames are sized by hand over the page.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Top bar.
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("cascade_top_bar"));
    top->setFixedHeight(44);
    paint_background(top, _color(QStringLiteral("surface")));
    auto* top_row = new QHBoxLayout(top);
    top_row->setContentsMargins(0, 0, 0, 0);
    top_row->setSpacing(0);
    // `_top_lbl` adds each cell to the bar's layout itself, so the call order is the left-to-right
    // order. These starting texts are replaced by `_update_hud` at the end of the build.
    lbl_score = _top_lbl(top, _("Score"), QStringLiteral("0"));
    lbl_lives = _top_lbl(top, _("Vies"), QStringLiteral("❤❤❤"));
    lbl_level = _top_lbl(top, _("Niveau"), _level_label(1));
    // Room for the longest level name; the emoji is drawn from a fallback font that the label's
    // own metrics underestimate, hence one line height more.
    int level_w = 0;
    for (const auto& [number, level] : LEVELS)
        level_w = std::max(level_w, lbl_level->fontMetrics().horizontalAdvance(_level_label(number)));
    // For example, a widest name of 90 px with a 16 px line gives a minimum width of 106 px.
    lbl_level->setMinimumWidth(level_w + lbl_level->fontMetrics().height());
    lbl_caught = _top_lbl(top, _("Réussis"), QStringLiteral("0"));
    lbl_missed = _top_lbl(top, _("Ratés"), QStringLiteral("0"));
    lbl_acc = _top_lbl(top, _("Précision"), QStringLiteral("—"));
    // The stretch pushes the two buttons to the right end of the bar.
    top_row->addStretch(1);
    const QColor surface2 = _color(QStringLiteral("surface2"));
    const QColor text = _color(QStringLiteral("text"));
    stop_btn = new FlatButton(top, {.text = QStringLiteral("⏹  ") + _("Stop"),
                                    .command = [this] { _stop(); },
                                    .bg = surface2,
                                    .fg = text,
                                    .font = shell_font(app->current_font, 9),
                                    .padx = 8,
                                    .pady = 2});
    fs_btn = new FlatButton(top, {.text = QStringLiteral("⛶"),
                                  .command = [this] { _toggle_fullscreen(); },
                                  .bg = surface2,
                                  .fg = text,
                                  .font = shell_font(app->current_font, 11),
                                  .padx = 8,
                                  .pady = 2});
    for (FlatButton* b : {stop_btn, fs_btn}) {
        auto* pad = new QVBoxLayout;
        // The symbol font that draws "⛶" has tall lines: the 44-pixel bar keeps 36 for it.
        pad->setContentsMargins(4, 4, 4, 4);
        pad->addWidget(b);
        top_row->addLayout(pad);
    }
    _show_fullscreen_state();  // a page built while the mode is on
    root->addWidget(top);

    // Play area.
    canvas = new DisplayListWidget(this);
    canvas->setObjectName(QStringLiteral("cascade_canvas"));
    // The play area's colour is a fixed constant, not a theme colour.
    canvas->set_background(QColor(QLatin1String(PLAY_AREA_BG)));
    // The canvas never takes focus, so keys keep going to the entry.
    canvas->setFocusPolicy(Qt::NoFocus);
    // The filter lets a canvas resize redraw the ground band.
    canvas->installEventFilter(this);
    root->addWidget(canvas, 1);

    // Input line.
    auto* input_line = new QFrame(this);
    input_line->setFixedHeight(52);
    paint_background(input_line, _color(QStringLiteral("bg")));
    auto* input_row = new QHBoxLayout(input_line);
    input_row->setContentsMargins(0, 0, 8, 0);
    input_row->setSpacing(0);
    auto* keyboard_icon = make_label(input_line, QStringLiteral("⌨"), shell_font(QString(), 16),
                                     _color(QStringLiteral("text_dim")), _color(QStringLiteral("bg")));
    keyboard_icon->setContentsMargins(10, 0, 10, 0);
    // The icon is marked decorative and gets no accessible name.
    mark_decorative(keyboard_icon);
    input_row->addWidget(keyboard_icon);
    entry = new TypingInput(input_line);
    entry->setObjectName(QStringLiteral("cascade_entry"));
    entry->setAccessibleName(_("Tapez les mots qui tombent"));
    entry->setFont(shell_font(app->current_font, 15));
    entry->setFrame(false);
    entry->setTextMargins(6, 6, 6, 6);
    QPalette pal = entry->palette();
    pal.setColor(QPalette::Base, surface2);
    pal.setColor(QPalette::Text, text);
    entry->setPalette(pal);
    // Each key goes straight to the game with its character and key name.
    entry->on_key = [this](const QString& ch, const QString& key_name) { _on_key(ch, key_name); };
    // There is no taking back a typed character: Backspace does nothing.
    entry->on_backspace = [] {};
    input_row->addWidget(entry, 1);
    root->addWidget(input_line);

    // The splash is created after the other children; `_update_hud` then fills the top bar from
    // the model.
    _build_splash();
    _update_hud();
}

// Builds one bar cell: a small dim title over a bold accent value. It needs `parent` to already
// have a horizontal layout, which the cell is added to. Only the value label is returned, since
// only it changes.
QLabel* CascadeGame::_top_lbl(QWidget* parent, const QString& title, const QString& value)
{
    const QColor surface = _color(QStringLiteral("surface"));
    auto* cell = new QFrame(parent);
    paint_background(cell, surface);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(12, 4, 12, 4);
    column->setSpacing(0);
    auto* title_lbl = make_label(cell, title, shell_font(app->current_font, 7),
                                 _color(QStringLiteral("text_dim")), surface);
    auto* value_lbl = make_label(cell, value, shell_font(app->current_font, 12, true),
                                 _color(QStringLiteral("accent")), surface);
    column->addWidget(title_lbl);
    column->addWidget(value_lbl);
    static_cast<QHBoxLayout*>(parent->layout())->addWidget(cell);
    return value_lbl;
}

void CascadeGame::_build_splash()
{
    const QColor bg = _color(QStringLiteral("bg"));
    _splash_frame = new QFrame(this);
    _splash_frame->setObjectName(QStringLiteral("cascade_splash"));
    paint_background(_splash_frame, bg);
    auto* column = new QVBoxLayout(_splash_frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);

    auto* title = make_label(_splash_frame, QStringLiteral("🌧  ") + _("Mode Cascade"),
                             shell_font(app->current_font, 26, true), _color(QStringLiteral("text")), bg);
    title->setAlignment(Qt::AlignCenter);
    column->addSpacing(40);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(5);
    auto* subtitle = make_label(
        _splash_frame, _("Les mots tombent du ciel — tapez-les avant qu'ils ne touchent le sol !"),
        shell_font(app->current_font, 12), _color(QStringLiteral("text_dim")), bg);
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignCenter);
    // A fixed width with a minimum height for that width, so the wrapped subtitle is never cut
    // off.
    subtitle->setFixedWidth(500);
    subtitle->setMinimumHeight(subtitle->heightForWidth(500));
    column->addWidget(subtitle, 0, Qt::AlignHCenter);

    // Lessons are read once, when the page is built. Without a lesson manager the model gets an
    // empty list.
    std::vector<Lesson> lessons;
    if (app->lesson_mgr)
        lessons = app->lesson_mgr->get_all();
    _model.set_lessons_ref(std::move(lessons));

    auto* level_title = make_label(_splash_frame, _("Niveau :"), shell_font(app->current_font, 12, true),
                                   _color(QStringLiteral("accent2")), bg);
    column->addSpacing(15);
    column->addWidget(level_title, 0, Qt::AlignHCenter);
    column->addSpacing(3);

    // Five names side by side are wider than a small window in some languages: they wrap then.
    auto* levels_holder = new QWidget(_splash_frame);
    auto* row = new FlowLayout(levels_holder, 6, 6, true);
    // Each button's id is its level number, so `idClicked` gives the level directly.
    level_buttons = new QButtonGroup(_splash_frame);
    level_buttons->setExclusive(true);
    // The indicator has zero size, so the radio buttons look like tiles, and the checked one takes
    // the accent colour.
    const QString style = QStringLiteral(
        "QRadioButton { background: %1; color: %2; padding: 8px 14px; border: none; }"
        "QRadioButton:hover { background: %3; }"
        "QRadioButton:checked { background: %4; }"
        "QRadioButton::indicator { width: 0px; height: 0px; }")
        .arg(_color(QStringLiteral("surface2")).name(), _color(QStringLiteral("text")).name(),
             _color(QStringLiteral("surface")).name(), _color(QStringLiteral("accent")).name());
    for (const auto& [number, level] : LEVELS) {
        (void)level;
        auto* button = new QRadioButton(_level_label(number), levels_holder);
        button->setFont(shell_font(app->current_font, 15, true));
        button->setStyleSheet(style);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        // The default `level_var` of 2 is checked from the start.
        button->setChecked(number == level_var);
        level_buttons->addButton(button, number);
        row->addWidget(button);
    }
    // Only `_start` reads the chosen level, so changing it has no effect on a game already
    // running.
    connect(level_buttons, &QButtonGroup::idClicked, this, [this](int id) { level_var = id; });
    column->addWidget(levels_holder);

    launch_btn = new FlatButton(_splash_frame, {.text = QStringLiteral("▶  ") + _("Lancer !"),
                                                .command = [this] { _start(); },
                                                .bg = _color(QStringLiteral("accent")),
                                                .fg = QColor(Qt::white),
                                                .font = shell_font(app->current_font, 14, true),
                                                .padx = 30,
                                                .pady = 12});
    column->addSpacing(30);
    column->addWidget(launch_btn, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addStretch(1);

    // Sized now, then kept at page size by `resizeEvent`; raised over the canvas, with focus
    // blocked to what it covers.
    _splash_frame->setGeometry(rect());
    _splash_frame->raise();
    _cover_play_area(true);
}

void CascadeGame::_show_game_over(bool aborted)
{
    // Elapsed time is read before anything else is built.
    const double elapsed = _model.elapsed();
    // A previous game-over frame is replaced, never stacked.
    if (_game_over_frame)
        delete _game_over_frame;
    const QColor bg = _color(QStringLiteral("bg"));
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("cascade_game_over"));
    paint_background(frame, bg);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);

    // Lost when no lives are left; a stopped game gets the neutral title instead.
    const bool lost = _model.lives() <= 0;
    auto* title = make_label(frame,
                             lost ? QStringLiteral("💀 ") + _("Game Over")
                                  : QStringLiteral("⏹ ") + _("Partie terminée"),
                             shell_font(app->current_font, 24, true),
                             _color(lost ? QStringLiteral("error") : QStringLiteral("text")), bg);
    title->setObjectName(QStringLiteral("game_over_title"));
    column->addSpacing(50);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    // An aborted game, from the Stop button, shows no statistics row.
    if (!aborted) {
        const QColor surface = _color(QStringLiteral("surface"));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch(1);
        // Five cells, each with an icon, a value and a caption, in this order.
        const QList<std::array<QString, 3>> cells = {
            {QStringLiteral("⭐"), QString::number(_model.score()), _("Score")},
            {QStringLiteral("✅"), QString::number(_model.words_caught()), _("Réussis")},
            {QStringLiteral("💥"), QString::number(_model.words_missed()), _("Ratés")},
            {QStringLiteral("🎯"), _model.final_accuracy(), _("Précision")},
            {QStringLiteral("⏱"), format_duration(elapsed), _("Durée")},
        };
        for (const auto& [icon, value, caption] : cells) {
            auto* cell = new QFrame(frame);
            cell->setObjectName(QStringLiteral("game_over_cell"));
            paint_background(cell, surface);
            auto* box = new QVBoxLayout(cell);
            box->setContentsMargins(16, 10, 16, 10);
            box->setSpacing(0);
            // The icon uses an empty family, so the default font draws the emoji.
            for (auto* label : {make_label(cell, icon, shell_font(QString(), 20), _color(QStringLiteral("text")), surface),
                                make_label(cell, value, shell_font(app->current_font, 18, true),
                                           _color(QStringLiteral("accent")), surface),
                                make_label(cell, caption, shell_font(app->current_font, 9),
                                           _color(QStringLiteral("text_dim")), surface)}) {
                label->setAlignment(Qt::AlignCenter);
                box->addWidget(label);
            }
            row->addWidget(cell);
        }
        row->addStretch(1);
        column->addSpacing(15);
        column->addLayout(row);
        column->addSpacing(15);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // The frame is hidden and deleted later, not deleted at once: its own button is still running
    // this command. `_reset_splash` then brings back the level choice.
    auto* again = new FlatButton(frame, {.text = QStringLiteral("↺  ") + _("Rejouer"),
                                         .command = [this, frame] {
                                             frame->hide();
                                             frame->deleteLater();
                                             _reset_splash();
                                         },
                                         .bg = _color(QStringLiteral("accent")),
                                         .fg = QColor(Qt::white),
                                         .font = shell_font(app->current_font, 13, true),
                                         .padx = 20,
                                         .pady = 8});
    again->setObjectName(QStringLiteral("replay_btn"));
    auto* home = new FlatButton(frame, {.text = QStringLiteral("🏠  ") + _("Accueil"),
                                        .command = [this] { app->show_page(QStringLiteral("home")); },
                                        .bg = _color(QStringLiteral("surface2")),
                                        .fg = _color(QStringLiteral("text")),
                                        .font = shell_font(app->current_font, 13),
                                        .padx = 20,
                                        .pady = 8});
    home->setObjectName(QStringLiteral("home_btn"));
    buttons->addWidget(again);
    buttons->addWidget(home);
    buttons->addStretch(1);
    column->addSpacing(20);
    column->addLayout(buttons);
    column->addSpacing(20);
    column->addStretch(1);

    // Laid over the whole page and raised above the canvas. Keeping it in `_game_over_frame` lets
    // resizes follow it and the next game-over replace it.
    frame->setGeometry(rect());
    frame->show();
    frame->raise();
    _cover_play_area(true);
    _game_over_frame = frame;
}

} // namespace clavora
