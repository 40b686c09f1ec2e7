// Building the widgets of the practice screen.
#include "ui/practice/practice_frame.h"

#include "core/i18n.h"
#include "ui/common/flat_button.h"
#include "ui/practice/practice_input.h"
#include "ui/practice/practice_look.h"
#include "ui/practice/practice_view.h"
#include "ui/practice/result_panel.h"
#include "ui/practice/virtual_keyboard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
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

    _build_keyboard_section(root);
}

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
    const std::pair<const char*, const char*> slot_names[] = {
        {"CPM", "cpm_val"},       {"MPM", "wpm_val"},  {"Précision", "acc_val"},
        {"Erreurs", "err_val"},   {"Temps", "time_val"}, {"Progression", "prog_val"},
    };
    for (const auto& [caption, key] : slot_names) {
        auto* cell = new QVBoxLayout;
        cell->setContentsMargins(15, 5, 15, 5);
        cell->setSpacing(0);
        auto* cap = make_label(metrics_bar, _(QString::fromUtf8(caption)), ui_font(app, 8), _color(QStringLiteral("text_dim")));
        auto* val = make_label(metrics_bar, QString(), ui_font(app, 16, true), _color(QStringLiteral("accent")));
        cap->setAlignment(Qt::AlignCenter);
        val->setAlignment(Qt::AlignCenter);
        cell->addWidget(cap);
        cell->addWidget(val);
        cells->addLayout(cell, 1);
        metric_labels.insert(QString::fromLatin1(key), val);
    }
    root->addWidget(metrics_bar);
    _reset_metrics();
}

void PracticeFrame::_build_text_area(QLayout* root)
{
    auto* area = new QWidget(this);
    auto* col = new QVBoxLayout(area);
    col->setContentsMargins(30, 15, 30, 5);
    col->setSpacing(0);

    lesson_title_lbl = make_label(area, _("Pratique libre"), ui_font(app, 13, true), _color(QStringLiteral("accent2")));
    col->addWidget(lesson_title_lbl);
    col->addSpacing(10);

    text_canvas = new PracticeView(area, &_engine);
    text_canvas->set_colors({QColor(ex_bg), QColor(ex_cursor), QColor(ex_correct), QColor(ex_wrong), QColor(ex_pending)});
    text_canvas->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 14px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; min-height: 20px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(app->colors.value(QStringLiteral("bg")), app->colors.value(QStringLiteral("surface2"))));
    connect(text_canvas, &PracticeView::clicked, this, [this] { _focus_input(); });
    col->addWidget(text_canvas, 1);
    col->addSpacing(10);

    status_lbl = make_label(area, _("Chargez une leçon ou tapez librement ci-dessous"), ui_font(app, 11),
                            _color(QStringLiteral("text_dim")));
    status_lbl->setContentsMargins(0, 5, 0, 5);
    col->addWidget(status_lbl);

    input_entry = new PracticeInput(area);
    QFont tiny(app->current_font);
    tiny.setPointSize(1);
    input_entry->setFont(tiny);
    input_entry->setFixedSize(4, 4);
    input_entry->setFrame(false);
    const QString bg = app->colors.value(QStringLiteral("bg"));
    input_entry->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %1; border: none; selection-background-color: %1; }").arg(bg));
    input_entry->on_key = [this](const QString& ch, const QString& name) { _on_key(ch, name); };
    input_entry->on_backspace = [this] { _on_backspace(); };
    col->addWidget(input_entry);

    hint_lbl = make_label(area, QStringLiteral("👆 ") + _("Cliquez sur le texte pour commencer à taper"), ui_font(app, 9),
                          _color(QStringLiteral("text_dim")));
    col->addWidget(hint_lbl);
    static_cast<QBoxLayout*>(root)->addWidget(area, 1);
}

void PracticeFrame::_build_buttons(QLayout* root)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(30, 10, 30, 10);
    row->setSpacing(5);
    const QColor text = _color(QStringLiteral("text"));
    const QColor surface2 = _color(QStringLiteral("surface2"));
    auto button = [&](const QString& label, std::function<void()> command) {
        auto* b = new FlatButton(this, {.text = label, .command = std::move(command), .bg = surface2, .fg = text,
                                        .font = ui_font(app, 11), .padx = 15, .pady = 8});
        row->addWidget(b);
        return b;
    };
    restart_btn = button(QStringLiteral("↺  ") + _("Recommencer"), [this] { restart(); });
    if (mode == QLatin1String("free"))
        paste_btn = button(QStringLiteral("📋  ") + _("Coller mon texte"), [this] { _paste_text(); });
    fs_btn = button(QStringLiteral("⛶  ") + _("Plein écran"), [this] { _toggle_fullscreen(); });
    cascade_btn = button(QStringLiteral("🌧  ") + _("Cascade"), [this] { _go_cascade(); });

    row->addSpacing(12 - 5);
    auto* sep = filled_frame(this, surface2);
    sep->setFixedSize(2, 32);
    row->addWidget(sep);
    row->addSpacing(12 - 5);

    auto* sizes = new QHBoxLayout;
    sizes->setSpacing(2);
    font_down_btn = new FlatButton(this, {.text = QStringLiteral("A−"), .command = [this] { _font_decrease(); },
                                          .bg = surface2, .fg = _color(QStringLiteral("text_dim")),
                                          .font = ui_font(app, 12, true), .padx = 8, .pady = 8});
    font_size_lbl = new QLineEdit(this);
    font_size_lbl->setReadOnly(true);
    font_size_lbl->setEnabled(false);
    font_size_lbl->setAlignment(Qt::AlignCenter);
    font_size_lbl->setFont(ui_font(app, 11));
    font_size_lbl->setFrame(false);
    font_size_lbl->setFixedWidth(QFontMetrics(font_size_lbl->font()).horizontalAdvance(QStringLiteral("000")) + 8);
    font_size_lbl->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: %2; border: none; }")
                                     .arg(app->colors.value(QStringLiteral("accent")), app->colors.value(QStringLiteral("bg"))));
    font_size_lbl->setText(QString::number(exercise_font_size));
    font_up_btn = new FlatButton(this, {.text = QStringLiteral("A+"), .command = [this] { _font_increase(); },
                                        .bg = surface2, .fg = text, .font = ui_font(app, 12, true), .padx = 8, .pady = 8});
    sizes->addWidget(font_down_btn);
    sizes->addWidget(font_size_lbl);
    sizes->addWidget(font_up_btn);
    row->addLayout(sizes);
    row->addStretch(1);
    static_cast<QBoxLayout*>(root)->addLayout(row);
}

void PracticeFrame::_build_keyboard_section(QLayout* root)
{
    auto* section = new QWidget(this);
    auto* col = new QVBoxLayout(section);
    col->setContentsMargins(20, 5, 20, 5);
    col->setSpacing(0);

    auto* checks = new QHBoxLayout;
    checks->setSpacing(20);
    auto check = [&](const QString& label, bool on) {
        auto* c = new QCheckBox(label, section);
        c->setFont(ui_font(app, 11));
        c->setChecked(on);
        c->setFocusPolicy(Qt::NoFocus);
        QPalette pal = c->palette();
        pal.setColor(QPalette::WindowText, _color(QStringLiteral("text_dim")));
        pal.setColor(QPalette::Window, _color(QStringLiteral("bg")));
        pal.setColor(QPalette::Base, _color(QStringLiteral("surface")));
        c->setPalette(pal);
        checks->addWidget(c);
        return c;
    };
    vkb_visible = _setting(keys::show_vkb);
    show_spaces_var = _setting(keys::show_spaces);
    vkb_check = check(_("Afficher le clavier virtuel"), vkb_visible);
    spaces_check = check(_("Afficher les espaces (·)"), show_spaces_var);
    checks->addStretch(1);
    connect(vkb_check, &QCheckBox::toggled, this, [this](bool on) {
        vkb_visible = on;
        _toggle_vkb();
    });
    connect(spaces_check, &QCheckBox::toggled, this, [this](bool on) {
        show_spaces_var = on;
        _on_show_spaces_toggle();
    });
    col->addLayout(checks);

    vkb_container = new QWidget(section);
    // The keyboard never widens the window: on a narrow screen it shrinks to the room it is
    // given (and, below its smallest scale, is cut at the edge).
    vkb_container->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* holder = new QHBoxLayout(vkb_container);
    holder->setContentsMargins(0, 5, 0, 5);
    vkb = new VirtualKeyboard(vkb_container, app);
    vkb->set_click_callback([this](const QString& ch) { _on_vkb_click(ch); });
    holder->addStretch(1);
    holder->addWidget(vkb);
    holder->addStretch(1);
    vkb->follow_width_of(vkb_container);
    vkb->setVisible(vkb_visible);
    col->addWidget(vkb_container);
    static_cast<QBoxLayout*>(root)->addWidget(section);
    text_canvas->set_show_spaces(show_spaces_var);
}

} // namespace clavora
