/*
 * The practice screen: each keystroke goes to a typing engine, and the text canvas,
 * virtual-keyboard highlights, key guidance, metrics and screen-reader announcements are then
 * refreshed from the engine's state. Three single-shot timers pace the work: a 500 ms clock tick
 * that restarts itself, a 16 ms timer that merges bursts of renders into one, and a 400 ms delay
 * before the reward animation. When an exercise ends, the figures go on screen first, then the
 * session is stored with a retry prompt and the per-key figures are recorded. The exercise size
 * and colours come from configuration, with high-contrast colours laid over them when that look is
 * on; apply_exercise_config reloads them after the appearance dialog has stored new values.
 */
#include "ui/practice/practice_frame.h"

#include "core/store/config.h"
#include "core/keystats/key_store.h"
#include "core/store/database.h"
#include "core/i18n.h"
#include "core/text_format.h"
#include "core/typing/key_guidance.h"
#include "ui/common/database_action.h"
#include "ui/common/flat_button.h"
#include "ui/practice/practice_config_dialog.h"
#include "ui/common/high_contrast.h"
#include "ui/practice/practice_look.h"
#include "ui/practice/practice_view.h"
#include "ui/common/prompts.h"
#include "ui/common/setting_writes.h"
#include "ui/common/typeable_text.h"
#include "ui/practice/result_panel.h"
#include "ui/practice/steady_box.h"
#include "ui/practice/virtual_keyboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMimeData>
#include <QTimer>

#include <algorithm>

namespace clavora {

using namespace look;

// Virtual-keyboard labels for modifier and editing keys; a click on one of them types nothing.
const QSet<QString> PracticeFrame::VKB_IGNORE = {
    QStringLiteral("Alt"), QStringLiteral("Ctrl"), QStringLiteral("AltGr"), QStringLiteral("Super_L"),
    QStringLiteral("Super_R"), QStringLiteral("⇥"), QStringLiteral("⇧"), QStringLiteral("⇪"),
    QStringLiteral("⌫"), QStringLiteral("⏎"),
};

// Loaded in free mode only when no other text has arrived within 200 ms of construction.
const QString PracticeFrame::DEFAULT_TEXT = QStringLiteral(
    "La pratique régulière est la clé du progrès. Tapez ce texte pour commencer, ou collez votre "
    "propre contenu avec le bouton ci-dessous. Essayez de taper sans regarder le clavier !");

// ---------------------------------------------------------------------------------------------
// Construction

PracticeFrame::PracticeFrame(QWidget* parent, AppContext* app_, QString mode_, std::optional<Lesson> lesson_)
    : QFrame(parent)
    , app(app_)
    , mode(std::move(mode_))
    , _engine(app_->clock ? *app_->clock : system_clock())
{
    // Single-shot and restarted by _tick itself, so the clock stops once clock_text gives nothing;
    // _finish stops it at once.
    _timer_id = new QTimer(this);
    _timer_id->setSingleShot(true);
    _timer_id->setInterval(500);
    connect(_timer_id, &QTimer::timeout, this, [this] { _tick(); });
    // Merges renders: all keystrokes that land within the same 16 ms window give a single render.
    _render_timer = new QTimer(this);
    _render_timer->setSingleShot(true);
    _render_timer->setInterval(16);
    connect(_render_timer, &QTimer::timeout, this, [this] { _do_render(); });
    // The reward animation starts 400 ms after the finish.
    _reward_timer = new QTimer(this);
    _reward_timer->setSingleShot(true);
    _reward_timer->setInterval(400);
    connect(_reward_timer, &QTimer::timeout, this, [this] { _launch_reward(); });

    _load_exercise_colors();
    _build_ui();

    // This comes after _build_ui, because load_lesson and set_text write into the labels and
    // canvas that it creates.
    if (lesson_)
        load_lesson(*lesson_);
    else if (mode == QLatin1String("free"))
        // Unless a text came first (pasted, sent from another page): it is not overwritten.
        QTimer::singleShot(200, this, [this] {
            // A length of zero means no text was set during the 200 ms wait.
            if (_engine.length() == 0)
                _load_default_text();
        });
}

PracticeFrame::~PracticeFrame() = default;

void PracticeFrame::_load_exercise_colors()
{
    // When the configuration is null, find is never called and the interface font size is used
    // instead.
    const Config* config = app->config_mgr;
    // A size the file holds in another form gives way to the interface size.
    exercise_font_size = usable_exercise_font_size(
        (config ? config->find(keys::exercise_font_size) : std::nullopt).value_or(_setting(keys::font_size)));
    ex_bg = _setting(keys::exercise_bg);
    ex_cursor = _setting(keys::exercise_cursor);
    ex_correct = _setting(keys::exercise_correct);
    ex_wrong = _setting(keys::exercise_wrong);
    ex_pending = _setting(keys::exercise_pending);
    // Former defaults that drown the cursor among correct characters.
    if (ex_cursor == QLatin1String("#e94560") || ex_cursor == QLatin1String("#22c55e")) {
        // The replacement is written back, so this migration happens only once.
        ex_cursor = QStringLiteral("#53d8fb");
        _store_setting(keys::exercise_cursor, ex_cursor);
    }
    // This check runs after the cursor migration, so a stored cursor colour is still migrated
    // while high contrast hides it.
    if (high_contrast_on(app)) {
        // Over the learner's colours, which stay stored for when it goes off.
        const QMap<QString, QString> high = high_contrast_exercise_colors();
        ex_bg = high.value(keys::exercise_bg.key());
        ex_cursor = high.value(keys::exercise_cursor.key());
        ex_correct = high.value(keys::exercise_correct.key());
        ex_wrong = high.value(keys::exercise_wrong.key());
        ex_pending = high.value(keys::exercise_pending.key());
    }
}

// ---------------------------------------------------------------------------------------------
// The engine

void PracticeFrame::load_lesson(const Lesson& l)
{
    lesson = l;
    _engine.set_lesson(LessonIdentity{l.name, l.filename});
    lesson_title_lbl->setText(l.name);
    set_text(l.text);
}

// Resets the whole exercise: dead-key state, engine, canvas, metrics, result panel and status
// line. restart and every text load go through this method.
void PracticeFrame::set_text(const QString& text)
{
    _dead_key_down = false;
    _engine.set_text(text);
    // The canvas must learn of the new text before _render_text draws it.
    text_canvas->text_changed();
    _reset_metrics();
    _render_text();
    _focus_input();
    result_frame->hide();
    // A text that normalised to nothing takes no key: the line says what can be done instead.
    status_lbl->setText(_engine.length() > 0 ? _("Appuyez sur une touche pour commencer…")
                                             : _("Chargez une leçon ou tapez librement ci-dessous"));
    paint_widget(status_lbl, _color(QStringLiteral("text_dim")));
    status_lbl->show();
    // Focus is asked for again 50 ms later. _focus_input defers it anyway while the frame is
    // hidden.
    QTimer::singleShot(50, this, [this] { _focus_input(); });
    input_entry->announce_new_text();
    if (on_text_set)
        on_text_set();
}

// Only the width limits the scale, since the height is left unbounded. The keyboard fits when the
// scale left after the box's side margins reaches MIN_SCALE.
bool PracticeFrame::keyboard_fits_width(int frame_width) const
{
    const QMargins m = _keyboard_box->contentsMargins();
    return vkb->scale_for(QSize(frame_width - m.left() - m.right(), QWIDGETSIZE_MAX)) >= VirtualKeyboard::MIN_SCALE;
}

// Without a lesson, the engine's current text is typed again, so pasted and default texts restart
// as well.
void PracticeFrame::restart()
{
    set_text(lesson ? lesson->text : _engine.text_qstring());
}

void PracticeFrame::_on_key(const QString& ch, const QString& key_name, std::optional<qint64> event_ms)
{
    // The position is read before on_key moves the engine on, so the canvas redraws the character
    // that was actually struck.
    const int pos = _engine.current_pos();
    const KeyOutcome out = _engine.on_key(ch, key_name, event_ms);
    // Caps Lock only switches the keyboard's display; nothing is typed.
    if (out.action == KeyAction::caps_lock) {
        vkb->toggle_caps_from_key();
        return;
    }
    // Any other outcome that is not accepted leaves the screen untouched.
    if (out.action != KeyAction::accepted)
        return;
    // An accepted key completes any dead-key composition, so guidance stops showing the dead-key
    // state.
    _dead_key_down = false;
    if (out.started) {
        _start_timer();
        // Typing has begun: the invitation to begin would only mislead from now on. Its room
        // stays, so the text does not jump under the learner's eyes.
        status_lbl->hide();
    }
    if (_setting(keys::key_sound))
        _play_sound(out.correct);
    // The character is lowercased to find the virtual key that bears it.
    _flash_key(QString::fromUcs4(&out.typed, 1).toLower(), out.correct ? QStringLiteral("correct") : QStringLiteral("wrong"));
    text_canvas->mark_changed(pos);
    _schedule_render();
    _update_metrics();
    input_entry->announce_caret();
    // Runs after the metrics update, so _finish starts from the final figures.
    if (out.finished)
        _finish(*out.finished);
}

void PracticeFrame::_on_backspace()
{
    // The character being erased sits at pos - 1. When backspace returns false, nothing is
    // redrawn.
    const int pos = _engine.current_pos();
    _dead_key_down = false;
    if (_engine.backspace()) {
        text_canvas->mark_changed(pos - 1);
        _schedule_render();
        _update_metrics();
        input_entry->announce_caret();
    }
}

namespace {

// A character as a screen reader should say it: the space by its name, the rest as it is.
QString spoken_character(char32_t c)
{
    if (c == U' ')
        return _("espace");
    return QString::fromUcs4(&c, 1);
}

} // namespace

// Offsets are in UTF-16 units. For example, with "aé𝄞b" and three characters typed, the third one
// wrong: "𝄞" is wider than 0xffff, so it spans offsets 2 to 4. The caret and typed both become 4,
// and wrong holds {2,4}.
TypingTextView PracticeFrame::_typing_text_view() const
{
    TypingTextView v;
    const std::u32string& text = _engine.text();
    const std::vector<TypingRecord>& typed = _engine.typed_chars();
    v.text = QString::fromStdU32String(text);
    int offset = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The caret goes just before the first character not yet typed.
        if (i == typed.size())
            v.typed = v.caret = offset;
        const int width = text[i] > 0xffff ? 2 : 1;
        // Touching wrong characters merge into one range: if the characters at offsets 1 and 2 are
        // both wrong, {1,2} grows to {1,3}.
        if (i < typed.size() && !typed[i].correct) {
            if (!v.wrong.isEmpty() && v.wrong.last().second == offset)
                v.wrong.last().second += width;
            else
                v.wrong.append({offset, offset + width});
        }
        offset += width;
    }
    // Once everything is typed, the loop never reaches i == typed.size(), so the caret is placed
    // at the end here; this also covers an empty text.
    if (typed.size() >= text.size())
        v.typed = v.caret = offset;
    const int pos = _engine.current_pos();
    QString next;
    if (pos < _engine.length())
        next = fill(_("prochain caractère : {char}"),
                    {{QStringLiteral("char"), spoken_character(text[static_cast<std::size_t>(pos)])}});
    else
        next = _("exercice terminé");
    v.summary = fill(_("{typed} caractères tapés sur {total}, {errors} à corriger, {next}"),
                     {{QStringLiteral("typed"), pos},
                      {QStringLiteral("total"), _engine.length()},
                      {QStringLiteral("errors"), _engine.remaining_errors()},
                      {QStringLiteral("next"), next}});
    return v;
}

void PracticeFrame::_flash_key(const QString& ch, const QString& state)
{
    vkb->highlight(ch, state);
    // A reference into the map: the first flash of a key creates its entry, and its timer is made
    // once and then reused.
    QTimer*& timer = _key_flash_ids[ch];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(200);
        // ch is captured by value, so each timer restores its own key.
        connect(timer, &QTimer::timeout, this, [this, ch] { vkb->highlight(ch, QStringLiteral("normal")); });
    }
    timer->start();  // a key struck again stays coloured until 200 ms after its last strike
}

void PracticeFrame::_schedule_render()
{
    // Without this flag, every start() would push the render back another 16 ms, and fast typing
    // could keep postponing it.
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
    const auto text = _engine.clock_text();
    if (!text)
        return;
    metric_labels.value(QStringLiteral("time_val"))->setText(*text);
    _timer_id->start();
}

void PracticeFrame::_update_metrics()
{
    // With no metrics from the engine, the labels keep their values.
    const auto m = _engine.metrics();
    if (!m)
        return;
    metric_labels.value(QStringLiteral("cpm_val"))->setText(QString::number(m->cpm));
    metric_labels.value(QStringLiteral("wpm_val"))->setText(QString::number(m->wpm));
    QLabel* acc = metric_labels.value(QStringLiteral("acc_val"));
    acc->setText(format_fixed(m->accuracy, 1) + QLatin1Char('%'));
    // A single colour, chosen from the accuracy, paints both accuracy and errors.
    const QColor quality = _color(TypingEngine::accuracy_color_key(m->accuracy));
    paint_widget(acc, quality);
    // The error count reads as good or bad by the same measure, as the result panel shows it.
    QLabel* err = metric_labels.value(QStringLiteral("err_val"));
    err->setText(QString::number(m->errors));
    paint_widget(err, quality);
    metric_labels.value(QStringLiteral("prog_val"))->setText(QString::number(m->progress) + QLatin1Char('%'));
}

void PracticeFrame::_reset_metrics()
{
    // The values of a fresh exercise, all in the accent colour, which also clears the quality
    // colours left by _update_metrics.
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
    _timer_id->stop();
    // The clock shows the same time as the result, not that of its last tick up to 0.5 s earlier.
    metric_labels.value(QStringLiteral("time_val"))->setText(TypingEngine::elapsed_text(result.elapsed));
    // The figures go on screen first, so they stay in view behind any question about storing them.
    _show_result(result.cpm, result.wpm, result.accuracy, result.elapsed);
    vkb->reset_all();
    // Stays empty when the session is absent, there is no database, or storing was cancelled;
    // record_key_figures then gets nullopt.
    std::optional<StoredSession> stored;
    if (result.session && app->db)
        stored = _store_session(*result.session);
    // After the session, in a file of their own: a crash in between loses only these figures.
    if (app->db)
        record_key_figures(app->keystats, app->db->current_user_id(), vkb->layout_name, result.strokes, stored);
    // Only when the setting is on and the result earns a reward; the animation comes after
    // _reward_timer's delay.
    if (_setting(keys::show_congrats) && result.earns_reward())
        _reward_timer->start();
    if (on_finished)
        on_finished();
}

std::optional<StoredSession> PracticeFrame::_store_session(const SessionValues& s)
{
    std::optional<StoredSession> stored_row;
    // The layout stored with the session is the configured one, not vkb->layout_name.
    const QString layout = _setting(keys::keyboard_layout);
    // A busy or moved file is often free again a moment later: the learner may try again, and
    // the exercise's own figures are stored unchanged whenever it works.
    const bool stored = run_database_action_with_retry(
        this, *app->prompts, _("Résultat non enregistré"),
        _("Le résultat de cet exercice n'a pas pu être enregistré : {reason}\n\n"
                         "Réessayer ? Si vous annulez, ce résultat ne comptera pas dans vos statistiques."),
        [&] {
            // Captured by reference: stored_row is filled only by the attempt that succeeds.
            stored_row = app->db->save_session(s.lesson_name, s.lesson_file, s.cpm, s.wpm, s.accuracy, s.errors,
                                               s.duration_seconds, s.chars_typed, layout);
        });
    if (stored && on_session_stored)
        on_session_stored(s.lesson_file);
    // nullopt whenever the wrapper reports failure or cancellation.
    return stored ? stored_row : std::nullopt;
}

void PracticeFrame::_launch_reward()
{
    // An empty directory is passed on as no custom directory.
    const QString dir = _setting(keys::custom_anim_dir);
    app->launch_animation(this, _setting(keys::congrats_anim),
                          dir.isEmpty() ? std::nullopt : std::optional<QString>(dir));
}

void PracticeFrame::_focus_input()
{
    // A hidden field given the focus would take the keys of the window on display.
    if (!isVisible()) {
        // showEvent reads this flag and gives the focus once the frame appears.
        _focus_when_shown = true;
        return;
    }
    _focus_when_shown = false;
    input_entry->setFocus(Qt::OtherFocusReason);
}

void PracticeFrame::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (_focus_when_shown)
        _focus_input();
}

// ---------------------------------------------------------------------------------------------
// The screen

void PracticeFrame::_render_text()
{
    // The stored family if there is one, otherwise the application's current font, at the exercise
    // size.
    const std::optional<QString> family = app->config_mgr ? app->config_mgr->find(keys::font_family) : std::nullopt;
    text_canvas->set_text_font(family.value_or(app->current_font), exercise_font_size);
    text_canvas->render();
    const int pos = _engine.current_pos();
    // An empty string clears the next-key highlight when the setting is off or the text is
    // finished.
    if (_setting(keys::highlight_next_key) && pos < _engine.length())
        vkb->highlight_next(QString::fromUcs4(&_engine.text()[static_cast<std::size_t>(pos)], 1));
    else
        vkb->highlight_next(QString());
    _show_guidance();
}

void PracticeFrame::_show_guidance()
{
    if (!guidance_lbl)
        return;  // still being built
    GuidanceMarks marks;
    // Guidance needs both settings.
    const bool on = _setting(keys::key_guidance) && _setting(keys::highlight_next_key);
    const int pos = _engine.current_pos();
    // With guidance off or the text finished, the default empty marks clear the keyboard's
    // guidance.
    if (on && pos < _engine.length())
        marks = guidance_marks(KeyGuidance::for_layout(vkb->layout_name), _engine.text()[static_cast<std::size_t>(pos)],
                               _dead_key_down);
    vkb->show_guidance(marks.keys, marks.badge_key, marks.badge);
    // While guidance is on, the line keeps its room when empty, so the keyboard does not jump
    // from one character to the next; off, the screen is as it was without it.
    QSizePolicy policy = guidance_lbl->sizePolicy();
    // The policy changes only when needed, and the steady box then follows the label's new sizing.
    if (policy.retainSizeWhenHidden() != (on && vkb_visible)) {
        policy.setRetainSizeWhenHidden(on && vkb_visible);
        guidance_lbl->setSizePolicy(policy);
        _guidance_box->follow_label();
    }
    if (guidance_lbl->text() != marks.hint)
        guidance_lbl->setText(marks.hint);
    // Shown only while the keyboard is visible and there is a hint.
    guidance_lbl->setVisible(vkb_visible && !marks.hint.isEmpty());
}

// Repeated dead-key events are ignored until an accepted key, a backspace or a new text clears the
// flag.
void PracticeFrame::_on_dead_key()
{
    if (_dead_key_down)
        return;
    _dead_key_down = true;
    _show_guidance();
}

// Reloads from configuration, so values stored beforehand by the dialog take effect.
void PracticeFrame::apply_exercise_config()
{
    _load_exercise_colors();
    // Five colours reach the canvas; the stored text colour is not read by this class.
    text_canvas->set_colors({QColor(ex_bg), QColor(ex_cursor), QColor(ex_correct), QColor(ex_wrong), QColor(ex_pending)});
    font_size_lbl->setText(QString::number(exercise_font_size));
    _fit_text_height();
    _render_text();
}

void PracticeFrame::_open_config()
{
    PracticeConfigDialog::open(this, app, this);
}

void PracticeFrame::_set_font_size(int size)
{
    exercise_font_size = size;
    _store_setting(keys::exercise_font_size, size);
    font_size_lbl->setText(QString::number(size));
    _fit_text_height();
    _render_text();
}

void PracticeFrame::_font_increase()
{
    // Steps of 2, held within EXERCISE_FONT_SIZE_MIN and EXERCISE_FONT_SIZE_MAX; each change is
    // stored at once.
    _set_font_size(std::min(EXERCISE_FONT_SIZE_MAX, exercise_font_size + 2));
}

void PracticeFrame::_font_decrease()
{
    _set_font_size(std::max(EXERCISE_FONT_SIZE_MIN, exercise_font_size - 2));
}

// vkb_visible is not flipped here; this method applies and stores the value it already holds.
void PracticeFrame::_toggle_vkb()
{
    vkb->setVisible(vkb_visible);
    _show_guidance();
    _store_setting(keys::show_vkb, vkb_visible);
}

void PracticeFrame::_on_show_spaces_toggle()
{
    // As with the keyboard, show_spaces_var already holds the new state.
    _store_setting(keys::show_spaces, show_spaces_var);
    text_canvas->set_show_spaces(show_spaces_var);
    text_canvas->viewport()->update();
    _render_text();
}

void PracticeFrame::_toggle_stats()
{
    // Unlike the keyboard and space settings, this state is not stored.
    stats_visible = !stats_visible;
    metrics_bar->setVisible(stats_visible);
    stats_toggle_btn->config({.text = (stats_visible ? QStringLiteral("▼  ") : QStringLiteral("▶  ")) + _("Statistiques")});
}

void PracticeFrame::_toggle_fullscreen()
{
    app->toggle_fullscreen_practice();
    _show_fullscreen_state();
}

void PracticeFrame::fullscreen_changed()
{
    // The mode also ends without this screen's button: a page change ends it.
    _show_fullscreen_state();
}

void PracticeFrame::_show_fullscreen_state()
{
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
    if (!data || !data->hasText()) {
        app->prompts->info(this, _("Presse-papiers"), _("Impossible de lire le presse-papiers."));
        return;
    }
    // Composed first: a decomposed accent would otherwise be offered for replacement as a
    // character of its own.
    QString text = data->text().normalized(QString::NormalizationForm_C);
    if (text.trimmed().isEmpty()) {
        app->prompts->info(this, _("Presse-papiers vide"), _("Le presse-papiers ne contient pas de texte."));
        return;
    }
    // "\r\n" must be replaced first; otherwise a single line break would become two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The learner may have characters the layout cannot type replaced here.
    text = offer_typeable_text(this, *app->prompts, text, vkb->layout_name);
    lesson_title_lbl->setText(_("Texte collé"));
    // A text that trims to nothing still loads, and set_text then shows the line inviting a lesson
    // or free typing.
    set_text(text.trimmed());
}

void PracticeFrame::_go_cascade()
{
    // Without a cascade page, nothing happens. The lesson is passed on only when the page accepts
    // lessons.
    QWidget* page = app->pages.value(QStringLiteral("cascade"));
    if (!page)
        return;
    if (lesson) {
        if (auto* receiver = dynamic_cast<LessonReceiver*>(page))
            receiver->set_lesson(*lesson);
    }
    app->show_page(QStringLiteral("cascade"));
}

void PracticeFrame::_on_vkb_click(const QString& ch)
{
    // Labels of more than one code point are ignored along with the listed ones.
    if (VKB_IGNORE.contains(ch) || ch.toStdU32String().size() > 1)
        return;
    // The label serves as both character and key name.
    _on_key(ch, ch);
    _focus_input();
}

void PracticeFrame::update_layout(const QString& layout_name)
{
    vkb->update_layout(layout_name);
}

void PracticeFrame::_show_result(int cpm, int wpm, double accuracy, double elapsed)
{
    // Errors come from the engine; the panel is also told whether a lesson is loaded.
    result_frame->show_result(cpm, wpm, accuracy, elapsed, _engine.errors(), lesson.has_value());
}

void PracticeFrame::_play_sound(bool correct)
{
    play_key_tone(correct);
}

} // namespace clavora
