/*
 * Builds the typing-practice screen and passes each keystroke to the typing engine. The screen
 * holds a collapsible metrics bar, a scrolling text view, action buttons, a result panel and an
 * on-screen keyboard. A tiny PracticeInput, coloured to match the page, holds the focus and turns
 * key presses and committed input-method text into on_key and on_backspace callbacks.
 * PracticeFrame passes these to _engine, marks the changed position in the view, flashes the
 * matching virtual key and refreshes the metrics. Three single-shot timers handle repaints (16 ms,
 * batched), the clock label (500 ms, restarted by each tick) and the reward animation (400 ms
 * after _finish). Settings come from app->config_mgr when it exists and otherwise from built-in
 * defaults.
 */
#include "ui/practice_frame.h"

#include "core/config.h"
#include "core/database.h"
#include "core/i18n.h"
#include "core/key_names.h"
#include "core/text_format.h"
#include "ui/flat_button.h"
#include "ui/practice_view.h"
#include "ui/prompts.h"
#include "ui/result_panel.h"
#include "ui/virtual_keyboard.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace clavora {

namespace {

// Copies the application's current font, so the size and weight can change without touching
// app->current_font.
QFont ui_font(const AppContext* app, int size, bool bold = false)
{
    QFont f(app->current_font);
    f.setPointSize(size);
    f.setBold(bold);
    return f;
}

// Sets both WindowText and Text so labels and text-bearing widgets take fg. The background is
// filled only when bg is given; otherwise the parent shows through.
void paint_widget(QWidget* w, const QColor& fg, const std::optional<QColor>& bg = std::nullopt)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, fg);
    pal.setColor(QPalette::Text, fg);
    if (bg) {
        pal.setColor(QPalette::Window, *bg);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
}

// Used both as a bar container and, at small fixed sizes, as a coloured separator line.
QFrame* filled_frame(QWidget* parent, const QColor& bg)
{
    auto* f = new QFrame(parent);
    QPalette pal = f->palette();
    pal.setColor(QPalette::Window, bg);
    f->setPalette(pal);
    f->setAutoFillBackground(true);
    return f;
}

QLabel* make_label(QWidget* parent, const QString& text, const QFont& font, const QColor& fg,
                   const std::optional<QColor>& bg = std::nullopt)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    paint_widget(l, fg, bg);
    return l;
}

} // namespace

// Virtual-keyboard labels that _on_vkb_click discards: modifier and control keys that have no
// character to type into the exercise.
const QSet<QString> PracticeFrame::VKB_IGNORE = {
    QStringLiteral("Alt"), QStringLiteral("Ctrl"), QStringLiteral("AltGr"), QStringLiteral("Super_L"),
    QStringLiteral("Super_R"), QStringLiteral("⇥"), QStringLiteral("⇧"), QStringLiteral("⇪"),
    QStringLiteral("⌫"), QStringLiteral("⏎"),
};

// Loaded in free mode when no lesson is given, 200 ms after construction.
const QString PracticeFrame::DEFAULT_TEXT = QStringLiteral(
    "La pratique régulière est la clé du progrès. Tapez ce texte pour commencer, ou collez votre "
    "propre contenu avec le bouton ci-dessous. Essayez de taper sans regarder le clavier !");

// ---------------------------------------------------------------------------------------------
// Hidden input field

PracticeInput::PracticeInput(QWidget* parent) : QLineEdit(parent)
{
    // Input-method support stays on so that dead keys and compose sequences arrive in
    // inputMethodEvent as committed text.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setFocusPolicy(Qt::StrongFocus);
    // Nothing may reach the exercise except through the keyboard.
    setAcceptDrops(false);
    // With no context menu, paste cannot be picked with the mouse either.
    setContextMenuPolicy(Qt::NoContextMenu);
}

QVariant PracticeInput::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Text is typed to be compared, not predicted or corrected.
    if (query == Qt::ImHints)
        return int(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin);
    return QLineEdit::inputMethodQuery(query);
}

bool PracticeInput::event(QEvent* event)
{
    // Tab would otherwise move the focus away from the exercise before reaching keyPressEvent.
    if (event->type() == QEvent::KeyPress) {
        // The cast is valid because the event type was just checked as KeyPress.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Returning true marks the event as handled, so Tab and Backtab never reach the
            // focus-chain handling and the exercise receives them like any other key.
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}

// Every key press is consumed here rather than edited into the field. Backspace goes to
// on_backspace; everything else goes to on_key with its text and a name from key_name. clear()
// keeps the field empty, so typed text never builds up in it.
void PracticeInput::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Backspace) {
        if (on_backspace)
            on_backspace();
    } else if (on_key) {
        // Keys without text, such as Shift, still reach on_key with an empty string, and the
        // engine decides what they mean, for example caps lock.
        on_key(event->text(), key_name(event->key(), event->text()));
    }
    event->accept();
    clear();
}

void PracticeInput::inputMethodEvent(QInputMethodEvent* event)
{
    // A dead key or compose sequence ends in committed text: each character is one key press.
    const std::u32string chars = event->commitString().toStdU32String();
    // Iterating code points rather than UTF-16 units keeps a character outside the BMP as a single
    // key press. A one-character commit gives one on_key call; a two-character commit gives two,
    // in order.
    for (const char32_t c : chars) {
        if (on_key)
            on_key(QString::fromUcs4(&c, 1), key_name_for_char(c));
    }
    event->accept();
    clear();
}

// ---------------------------------------------------------------------------------------------
// Construction

PracticeFrame::PracticeFrame(QWidget* parent, AppContext* app_, QString mode_, std::optional<Lesson> lesson_)
    : QFrame(parent)
    , app(app_)
    , mode(std::move(mode_))
    , _engine(app_->clock ? *app_->clock : system_clock())
{
    // The clock timer is single-shot and _tick restarts it, so it stops by itself once the engine
    // has no clock text.
    _timer_id = new QTimer(this);
    _timer_id->setSingleShot(true);
    _timer_id->setInterval(500);
    connect(_timer_id, &QTimer::timeout, this, [this] { _tick(); });
    // Batches repaints asked for by fast typing into at most one per 16 ms, about one per frame at
    // 60 Hz.
    _render_timer = new QTimer(this);
    _render_timer->setSingleShot(true);
    _render_timer->setInterval(16);
    connect(_render_timer, &QTimer::timeout, this, [this] { _do_render(); });
    // Holds back the reward animation for 400 ms after the result panel appears.
    _reward_timer = new QTimer(this);
    _reward_timer->setSingleShot(true);
    _reward_timer->setInterval(400);
    connect(_reward_timer, &QTimer::timeout, this, [this] { _launch_reward(); });

    // Colours must be loaded before _build_ui, which hands them to the text view.
    _load_exercise_colors();
    _build_ui();

    // A given lesson loads at once. Free mode without a lesson waits 200 ms and then loads the
    // default text. Other modes start empty.
    if (lesson_)
        load_lesson(*lesson_);
    else if (mode == QLatin1String("free"))
        QTimer::singleShot(200, this, [this] { _load_default_text(); });
}

PracticeFrame::~PracticeFrame() = default;

// Each of these three readers returns the fallback when there is no config manager.
QString PracticeFrame::_setting_string(const QString& key, const QString& fallback) const
{
    return app->config_mgr ? app->config_mgr->get_string(key, fallback) : fallback;
}

int PracticeFrame::_setting_int(const QString& key, int fallback) const
{
    return app->config_mgr ? app->config_mgr->get_int(key, fallback) : fallback;
}

bool PracticeFrame::_setting_bool(const QString& key, bool fallback) const
{
    return app->config_mgr ? app->config_mgr->get_bool(key, fallback) : fallback;
}

// Writes are skipped without a config manager. A ConfigError is shown as a warning rather than
// thrown on, and the in-memory value stays in effect.
void PracticeFrame::_store_setting(const QString& key, const QVariant& value)
{
    if (!app->config_mgr)
        return;
    try {
        app->config_mgr->set(key, value);
    } catch (const ConfigError& e) {
        // The setting holds for this run; the learner must know it will not survive a restart.
        app->prompts->warning(this, _("Réglage non enregistré"),
                              fill(_("Impossible d'écrire le fichier de configuration : {reason}"),
                                   {{QStringLiteral("reason"), QString::fromUtf8(e.what())}}));
    }
}

void PracticeFrame::_load_exercise_colors()
{
    // The exercise size falls back to the general font_size setting, then to 14.
    exercise_font_size = _setting_int(QStringLiteral("exercise_font_size"), _setting_int(QStringLiteral("font_size"), 14));
    ex_bg = _setting_string(QStringLiteral("exercise_bg"), QStringLiteral("#16213e"));
    ex_cursor = _setting_string(QStringLiteral("exercise_cursor"), QStringLiteral("#53d8fb"));
    ex_correct = _setting_string(QStringLiteral("exercise_correct"), QStringLiteral("#4ecca3"));
    ex_wrong = _setting_string(QStringLiteral("exercise_wrong"), QStringLiteral("#ff6b6b"));
    ex_pending = _setting_string(QStringLiteral("exercise_pending"), QStringLiteral("#8892a4"));
    // Former defaults that drown the cursor among correct characters.
    if (ex_cursor == QLatin1String("#e94560") || ex_cursor == QLatin1String("#22c55e")) {
        ex_cursor = QStringLiteral("#53d8fb");
        // The replacement is written back, so the stored value no longer matches these checks on
        // later loads.
        _store_setting(QStringLiteral("exercise_cursor"), ex_cursor);
    }
}

void PracticeFrame::_build_ui()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, _color(QStringLiteral("bg")));
    setPalette(pal);

    // The call order sets the vertical order of the screen: metrics, text area, buttons, result
    // panel, keyboard.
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
    // Stays hidden until _show_result; every set_text hides it again.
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
    // The arrow in the label shows whether the metrics bar is expanded; _toggle_stats swaps it.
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
    // Each pair is a caption to translate and the key under which its value label is stored in
    // metric_labels. _update_metrics, _reset_metrics and _tick look up labels by these keys.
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
    // Gives every value label its starting text and accent colour.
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

    // The view is given a pointer to _engine rather than a copy of its text, so it reads the
    // current engine state.
    text_canvas = new PracticeView(area, &_engine);
    text_canvas->set_colors({QColor(ex_bg), QColor(ex_cursor), QColor(ex_correct), QColor(ex_wrong), QColor(ex_pending)});
    text_canvas->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: %1; width: 14px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: %2; min-height: 20px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(app->colors.value(QStringLiteral("bg")), app->colors.value(QStringLiteral("surface2"))));
    // A click on the text gives focus back to the hidden input, the only widget that receives
    // typed keys.
    connect(text_canvas, &PracticeView::clicked, this, [this] { _focus_input(); });
    col->addWidget(text_canvas, 1);
    col->addSpacing(10);

    status_lbl = make_label(area, _("Chargez une leçon ou tapez librement ci-dessous"), ui_font(app, 11),
                            _color(QStringLiteral("text_dim")));
    status_lbl->setContentsMargins(0, 5, 0, 5);
    col->addWidget(status_lbl);

    // The real keyboard target is 4×4 pixels with a 1-point font. Its text, background and
    // selection all use the page background colour, so it can take focus but cannot be seen.
    input_entry = new PracticeInput(area);
    QFont tiny(app->current_font);
    tiny.setPointSize(1);
    input_entry->setFont(tiny);
    input_entry->setFixedSize(4, 4);
    input_entry->setFrame(false);
    const QString bg = app->colors.value(QStringLiteral("bg"));
    input_entry->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %1; border: none; selection-background-color: %1; }").arg(bg));
    // Both callbacks route into the frame's handlers, which drive the engine.
    input_entry->on_key = [this](const QString& ch, const QString& name) { _on_key(ch, name); };
    input_entry->on_backspace = [this] { _on_backspace(); };
    col->addWidget(input_entry);

    hint_lbl = make_label(area, QStringLiteral("👆 ") + _("Cliquez sur le texte pour commencer à taper"), ui_font(app, 9),
                          _color(QStringLiteral("text_dim")));
    col->addWidget(hint_lbl);
    // root is always the QVBoxLayout made in _build_ui, so this cast holds. Stretch factor 1 gives
    // the text area the spare height.
    static_cast<QBoxLayout*>(root)->addWidget(area, 1);
}

void PracticeFrame::_build_buttons(QLayout* root)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(30, 10, 30, 10);
    row->setSpacing(5);
    const QColor text = _color(QStringLiteral("text"));
    const QColor surface2 = _color(QStringLiteral("surface2"));
    // Every button in this row shares the surface2 background and text colour. The lambda captures
    // row by reference, so it is only usable inside this function.
    auto button = [&](const QString& label, std::function<void()> command) {
        auto* b = new FlatButton(this, {.text = label, .command = std::move(command), .bg = surface2, .fg = text,
                                        .font = ui_font(app, 11), .padx = 15, .pady = 8});
        row->addWidget(b);
        return b;
    };
    restart_btn = button(QStringLiteral("↺  ") + _("Recommencer"), [this] { restart(); });
    // The paste button is created only in free mode.
    if (mode == QLatin1String("free"))
        paste_btn = button(QStringLiteral("📋  ") + _("Coller mon texte"), [this] { _paste_text(); });
    fs_btn = button(QStringLiteral("⛶  ") + _("Plein écran"), [this] { _toggle_fullscreen(); });
    cascade_btn = button(QStringLiteral("🌧  ") + _("Cascade"), [this] { _go_cascade(); });

    // The row already puts 5 px between items, so adding 7 gives 12 px on each side of the
    // separator.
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
    // A disabled, read-only QLineEdit serves as the size display; being disabled, it cannot take
    // focus or be edited.
    font_size_lbl = new QLineEdit(this);
    font_size_lbl->setReadOnly(true);
    font_size_lbl->setEnabled(false);
    font_size_lbl->setAlignment(Qt::AlignCenter);
    font_size_lbl->setFont(ui_font(app, 11));
    font_size_lbl->setFrame(false);
    // Wide enough for three digits plus 8 px, so every size up to the cap of 40 fits.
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
        // NoFocus stops clicks on the boxes from pulling focus away from the hidden input.
        c->setFocusPolicy(Qt::NoFocus);
        QPalette pal = c->palette();
        pal.setColor(QPalette::WindowText, _color(QStringLiteral("text_dim")));
        pal.setColor(QPalette::Window, _color(QStringLiteral("bg")));
        pal.setColor(QPalette::Base, _color(QStringLiteral("surface")));
        c->setPalette(pal);
        checks->addWidget(c);
        return c;
    };
    // Both flags are read before the boxes are made, so each box starts in its stored state. The
    // toggled handlers below store any change.
    vkb_visible = _setting_bool(QStringLiteral("show_vkb"), true);
    show_spaces_var = _setting_bool(QStringLiteral("show_spaces"), false);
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
    // The keys have fixed sizes; on a narrow screen they are cut at the edge rather than
    // forcing the window wider than the screen.
    vkb_container->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* holder = new QHBoxLayout(vkb_container);
    holder->setContentsMargins(0, 5, 0, 5);
    vkb = new VirtualKeyboard(vkb_container, app, _setting_string(QStringLiteral("keyboard_layout"), QStringLiteral("AZERTY")));
    vkb->set_click_callback([this](const QString& ch) { _on_vkb_click(ch); });
    holder->addStretch(1);
    holder->addWidget(vkb);
    holder->addStretch(1);
    vkb->setVisible(vkb_visible);
    col->addWidget(vkb_container);
    static_cast<QBoxLayout*>(root)->addWidget(section);
    // Applied here because text_canvas was built before this setting was read.
    text_canvas->set_show_spaces(show_spaces_var);
}

// ---------------------------------------------------------------------------------------------
// The engine

void PracticeFrame::load_lesson(const Lesson& l)
{
    // The lesson is kept so that restart and the cascade page can reuse it.
    lesson = l;
    // The engine learns the lesson's identity before set_text gives it the text.
    _engine.set_lesson(LessonIdentity{l.name, l.filename});
    lesson_title_lbl->setText(l.name);
    set_text(l.text);
}

// Resets everything for a new run: engine text, view, metrics, input, result panel and status
// line. Focus is set now and again 50 ms later, after pending events have run.
void PracticeFrame::set_text(const QString& text)
{
    _engine.set_text(text);
    text_canvas->text_changed();
    _reset_metrics();
    _render_text();
    input_entry->clear();
    _focus_input();
    result_frame->hide();
    status_lbl->setText(_("Appuyez sur une touche pour commencer…"));
    paint_widget(status_lbl, _color(QStringLiteral("text_dim")));
    QTimer::singleShot(50, this, [this] { _focus_input(); });
}

// With a lesson, restarts with the lesson's stored text; otherwise reuses the engine's current
// text, such as pasted text.
void PracticeFrame::restart()
{
    set_text(lesson ? lesson->text : _engine.text_qstring());
}

void PracticeFrame::_on_key(const QString& ch, const QString& key_name)
{
    // pos is read before on_key because the engine may advance. It is the position whose display
    // changes.
    const int pos = _engine.current_pos();
    const KeyOutcome out = _engine.on_key(ch, key_name);
    // Caps lock only toggles the virtual keyboard's caps display. Any other outcome that is not
    // accepted just clears the input.
    if (out.action == KeyAction::caps_lock) {
        vkb->toggle_caps_from_key();
        return;
    }
    if (out.action != KeyAction::accepted) {
        input_entry->clear();
        return;
    }
    // The clock starts on the key the engine reports as the first of the run.
    if (out.started)
        _start_timer();
    if (_setting_bool(QStringLiteral("key_sound"), false))
        _play_sound(out.correct);
    // Lowercased because the virtual keyboard indexes its keys by lowercase character.
    _flash_key(QString::fromUcs4(&out.typed, 1).toLower(), out.correct ? QStringLiteral("correct") : QStringLiteral("wrong"));
    input_entry->clear();
    text_canvas->mark_changed(pos);
    _schedule_render();
    _update_metrics();
    // When the text is complete, the result is handled after the metrics show the final keystroke.
    if (out.finished)
        _finish(*out.finished);
    input_entry->clear();
}

void PracticeFrame::_on_backspace()
{
    // pos - 1 is the character the backspace removed. It is redrawn only when the engine actually
    // stepped back; for example, at position 5 a successful backspace redraws position 4.
    const int pos = _engine.current_pos();
    if (_engine.backspace()) {
        text_canvas->mark_changed(pos - 1);
        _schedule_render();
        _update_metrics();
    }
    input_entry->clear();
}

// Each character gets its own timer, created on its first flash and then reused, which returns
// that key to its normal look 200 ms later.
void PracticeFrame::_flash_key(const QString& ch, const QString& state)
{
    vkb->highlight(ch, state);
    // operator[] inserts a null entry for a character not seen before; the reference lets the next
    // lines fill that entry in place.
    QTimer*& timer = _key_flash_ids[ch];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(200);
        connect(timer, &QTimer::timeout, this, [this, ch] { vkb->highlight(ch, QStringLiteral("normal")); });
    }
    timer->start();  // a key struck again stays coloured until 200 ms after its last strike
}

void PracticeFrame::_schedule_render()
{
    // Without the flag, each request would restart the single-shot timer and continuous typing
    // could postpone the repaint indefinitely. With it, the first request fixes the deadline.
    if (_render_pending)
        return;
    _render_pending = true;
    _render_timer->start();
}

void PracticeFrame::_do_render()
{
    _render_pending = false;
    _render_text();
}

void PracticeFrame::_start_timer()
{
    _timer_id->start();
}

void PracticeFrame::_tick()
{
    // When the engine gives no clock text, the timer is not restarted and the clock stops
    // updating.
    const auto text = _engine.clock_text();
    if (!text)
        return;
    metric_labels.value(QStringLiteral("time_val"))->setText(*text);
    _timer_id->start();
}

void PracticeFrame::_update_metrics()
{
    const auto m = _engine.metrics();
    // Nothing changes while the engine has no metrics to report.
    if (!m)
        return;
    metric_labels.value(QStringLiteral("cpm_val"))->setText(QString::number(m->cpm));
    metric_labels.value(QStringLiteral("wpm_val"))->setText(QString::number(m->wpm));
    QLabel* acc = metric_labels.value(QStringLiteral("acc_val"));
    acc->setText(format_fixed(m->accuracy, 1) + QLatin1Char('%'));
    // The accuracy label's colour key comes from the engine, so the colour follows the value.
    paint_widget(acc, _color(TypingEngine::accuracy_color_key(m->accuracy)));
    metric_labels.value(QStringLiteral("err_val"))->setText(QString::number(m->errors));
    metric_labels.value(QStringLiteral("prog_val"))->setText(QString::number(m->progress) + QLatin1Char('%'));
}

void PracticeFrame::_reset_metrics()
{
    const std::pair<const char*, const char*> resets[] = {
        {"cpm_val", "0"}, {"wpm_val", "0"}, {"acc_val", "100%"}, {"err_val", "0"}, {"time_val", "0:00"}, {"prog_val", "0%"},
    };
    for (const auto& [key, text] : resets) {
        QLabel* l = metric_labels.value(QString::fromLatin1(key));
        l->setText(QString::fromLatin1(text));
        paint_widget(l, _color(QStringLiteral("accent")));
    }
}

void PracticeFrame::_finish(const ExerciseResult& result)
{
    // Stops the clock first, so the time label freezes at the finish.
    _timer_id->stop();
    std::optional<QString> store_failure;
    // A session is saved only when the result carries session values and a database exists. A
    // failure is held until the result panel is on screen, then reported.
    if (result.session && app->db) {
        const SessionValues& s = *result.session;
        try {
            app->db->save_session(s.lesson_name, s.lesson_file, s.cpm, s.wpm, s.accuracy, s.errors, s.duration_seconds,
                                  s.chars_typed, _setting_string(QStringLiteral("keyboard_layout"), QStringLiteral("AZERTY")));
        } catch (const DatabaseError& e) {
            // DatabaseError is caught first for its own reason text; any other std::exception
            // falls back to what().
            store_failure = e.reason();
        } catch (const std::exception& e) {
            store_failure = QString::fromUtf8(e.what());
        }
    }
    _show_result(result.cpm, result.wpm, result.accuracy, result.elapsed);
    // Clears every key highlight and the next-key ring from the finished run.
    vkb->reset_all();
    if (store_failure) {
        // The figures stay on screen; the learner learns they will not be in the statistics.
        app->prompts->error(this, _("Résultat non enregistré"),
                            fill(_("Le résultat de cet exercice n'a pas pu être enregistré : {reason}"),
                                 {{QStringLiteral("reason"), *store_failure}}));
    }
    // The reward needs both the show_congrats setting and a result that earns it. It starts
    // through the 400 ms timer rather than at once.
    if (_setting_bool(QStringLiteral("show_congrats"), true) && result.earns_reward())
        _reward_timer->start();
}

void PracticeFrame::_launch_reward()
{
    // An empty directory setting is passed as nullopt rather than as an empty path.
    const QString dir = _setting_string(QStringLiteral("custom_anim_dir"), QString());
    app->launch_animation(this, _setting_string(QStringLiteral("congrats_anim"), QStringLiteral("Feu d'artifice")),
                          dir.isEmpty() ? std::nullopt : std::optional<QString>(dir));
}

void PracticeFrame::_focus_input()
{
    input_entry->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------------
// The screen

void PracticeFrame::_render_text()
{
    // The font family falls back to app->current_font. It is set on every render, so size and
    // family changes take effect on the next one.
    text_canvas->set_text_font(_setting_string(QStringLiteral("font_family"), app->current_font), exercise_font_size);
    text_canvas->render();
    const int pos = _engine.current_pos();
    // The next-key ring shows only while text remains; pos < length guards the index. At the end
    // of the text, an empty string clears the ring.
    if (_setting_bool(QStringLiteral("highlight_next_key"), true) && pos < _engine.length())
        vkb->highlight_next(QString::fromUcs4(&_engine.text()[static_cast<std::size_t>(pos)], 1));
    else
        vkb->highlight_next(QString());
}

// Rereads colours and size from the settings, then reapplies them to the view, the size display
// and the text.
void PracticeFrame::apply_exercise_config()
{
    _load_exercise_colors();
    text_canvas->set_colors({QColor(ex_bg), QColor(ex_cursor), QColor(ex_correct), QColor(ex_wrong), QColor(ex_pending)});
    font_size_lbl->setText(QString::number(exercise_font_size));
    _render_text();
}

void PracticeFrame::_set_font_size(int size)
{
    // Stored as well as applied, so the size survives a restart when the write succeeds.
    exercise_font_size = size;
    _store_setting(QStringLiteral("exercise_font_size"), size);
    font_size_lbl->setText(QString::number(size));
    _render_text();
}

void PracticeFrame::_font_increase()
{
    // Sizes move in steps of 2 and are clamped to 40; for example, 39 becomes min(40, 41) = 40.
    _set_font_size(std::min(40, exercise_font_size + 2));
}

void PracticeFrame::_font_decrease()
{
    // Clamped to 10 at the bottom; for example, 11 becomes max(10, 9) = 10.
    _set_font_size(std::max(10, exercise_font_size - 2));
}

void PracticeFrame::_toggle_vkb()
{
    vkb->setVisible(vkb_visible);
    _store_setting(QStringLiteral("show_vkb"), vkb_visible);
}

void PracticeFrame::_on_show_spaces_toggle()
{
    _store_setting(QStringLiteral("show_spaces"), show_spaces_var);
    text_canvas->set_show_spaces(show_spaces_var);
    // The viewport is repainted as well as re-rendered, so the space markers change right away.
    text_canvas->viewport()->update();
    _render_text();
}

void PracticeFrame::_toggle_stats()
{
    stats_visible = !stats_visible;
    metrics_bar->setVisible(stats_visible);
    stats_toggle_btn->config({.text = (stats_visible ? QStringLiteral("▼  ") : QStringLiteral("▶  ")) + _("Statistiques")});
}

void PracticeFrame::_toggle_fullscreen()
{
    // The button label follows app->fullscreen() after the toggle rather than a local flag.
    app->toggle_fullscreen_practice();
    if (app->fullscreen())
        fs_btn->config({.text = QStringLiteral("✕  ") + _("Quitter plein écran"), .bg = _color(QStringLiteral("accent")),
                        .fg = QColor(Qt::white)});
    else
        fs_btn->config({.text = QStringLiteral("⛶  ") + _("Plein écran"), .bg = _color(QStringLiteral("surface2")),
                        .fg = _color(QStringLiteral("text"))});
}

void PracticeFrame::_load_default_text()
{
    lesson_title_lbl->setText(_("Pratique libre"));
    set_text(DEFAULT_TEXT);
}

void PracticeFrame::_paste_text()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    // Reports a clipboard without text and returns, leaving the current exercise untouched.
    if (!data || !data->hasText()) {
        app->prompts->info(this, _("Presse-papiers"), _("Impossible de lire le presse-papiers."));
        return;
    }
    QString text = data->text();
    // A clipboard holding only whitespace counts as empty.
    if (text.trimmed().isEmpty()) {
        app->prompts->info(this, _("Presse-papiers vide"), _("Le presse-papiers ne contient pas de texte."));
        return;
    }
    // CRLF is replaced before a lone CR, so "a\r\nb" becomes "a\nb" and not "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lesson_title_lbl->setText(_("Texte collé"));
    // Trimmed again so that leading and trailing blank lines are not part of the exercise.
    set_text(text.trimmed());
}

void PracticeFrame::_go_cascade()
{
    // Nothing happens when no cascade page is registered.
    QWidget* page = app->pages.value(QStringLiteral("cascade"));
    if (!page)
        return;
    if (lesson) {
        // The lesson is passed on only when the page implements LessonReceiver; the page is shown
        // either way.
        if (auto* receiver = dynamic_cast<LessonReceiver*>(page))
            receiver->set_lesson(*lesson);
    }
    app->show_page(QStringLiteral("cascade"));
}

void PracticeFrame::_on_vkb_click(const QString& ch)
{
    // Ignores modifier and control labels and any label longer than one code point. The label
    // itself serves as the key name.
    if (VKB_IGNORE.contains(ch) || ch.toStdU32String().size() > 1)
        return;
    _on_key(ch, ch);
    // Returns focus to the hidden input, so typing can go on after a click.
    _focus_input();
}

void PracticeFrame::update_layout(const QString& layout_name)
{
    vkb->update_layout(layout_name);
}

void PracticeFrame::_show_result(int cpm, int wpm, double accuracy, double elapsed)
{
    // lesson.has_value() tells the panel whether this run came from a lesson; the error count
    // comes from the engine.
    result_frame->show_result(cpm, wpm, accuracy, elapsed, _engine.errors(), lesson.has_value());
}

void PracticeFrame::_play_sound(bool correct)
{
    play_key_tone(correct);
}

} // namespace clavora
