/*
 * Builds the settings page as a scrolling column of titled sections, each made by one _build_*
 * method in the constructor's order from shared helpers for section frames, rows, drop-downs and
 * checkboxes. Most controls write their setting as soon as they change, through store_setting or
 * SettingWrites. Every checkbox made by _check, and the animation choice, goes through
 * save_options, which writes all those options together. The language and high-contrast handlers
 * end with app->reload_ui, after which the page must not be touched. An event filter turns the
 * wheel over drop-downs and spin boxes into scrolling of the column.
 */
#include "ui/pages/settings_page.h"

#include "core/animations/animation_catalogue.h"
#include "core/i18n.h"
#include "core/lessons/lessons.h"
#include "core/store/config.h"
#include "core/store/database.h"
#include "core/keyboard/layout_registry.h"
#include "core/keyboard/layout_setting.h"
#include "core/typing/keyboard_layouts.h"
#include "ui/common/high_contrast.h"
#include "ui/pages/backup_section.h"
#include "ui/pages/keyboard_choice.h"
#include "ui/common/app_context.h"
#include "ui/common/database_action.h"
#include "ui/common/confirmed_choice.h"
#include "ui/common/flat_button.h"
#include "ui/common/flow_layout.h"
#include "ui/common/font_choice.h"
#include "ui/common/prompts.h"
#include "ui/common/setting_writes.h"
#include "ui/common/typeable_text.h"
#include "ui/common/shell_widgets.h"
#include "ui/common/toolkit_translations.h"
#include "ui/practice/practice_config_dialog.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/practice_look.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace clavora {

using namespace look;

// Families the program hands out itself; _apply_font_recursive swaps a widget font in any of them
// for the family chosen here.
const QStringList SettingsPage::FONT_FAMILIES = {
    QStringLiteral("Consolas"),       QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"),
    QStringLiteral("Liberation Mono"), QStringLiteral("Lucida Console"), QStringLiteral("Monaco"),
    QStringLiteral("Monospace"),      QStringLiteral("Ubuntu Mono"),
};

// Adds a row with the given side and top/bottom padding to the body's layout. That layout must be
// the QVBoxLayout made by _settings_section, as it is cast without a check.
QHBoxLayout* SettingsPage::_body_row(QFrame* body, int padx, int pady)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(padx, pady, padx, pady);
    row->setSpacing(6);
    static_cast<QVBoxLayout*>(body->layout())->addLayout(row);
    return row;
}

void SettingsPage::_select_or_show(QComboBox* combo, int index, const QString& shown)
{
    // Index -1 leaves the box with no selection, and Qt then draws the placeholder, so a stored
    // value absent from the list is still shown. Readers test currentIndex and fall back to
    // placeholderText.
    combo->setPlaceholderText(index < 0 ? shown : QString());
    combo->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------------------------
// Scrolling

int SettingsScroll::unit() const
{
    // A tenth of the visible height, never below 1 px: a 450 px viewport scrolls 45 px per notch.
    return std::max(1, viewport()->height() / 10);
}

void SettingsScroll::scroll_one_unit(const QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // Vertical movement wins; a wheel that reports only horizontal movement still scrolls the
    // column.
    const int d = delta.y() != 0 ? delta.y() : delta.x();
    QScrollBar* bar = verticalScrollBar();
    // One unit per event, whatever the delta's size. A positive delta, away from the user, moves
    // up.
    bar->setValue(bar->value() + (d > 0 ? -unit() : unit()));
}

void SettingsScroll::wheelEvent(QWheelEvent* event)
{
    scroll_one_unit(event);
    // Accepted so the event is not passed on to the parent.
    event->accept();
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Drop-downs and the spin box would change their value under the wheel; over this page the
    // wheel scrolls the column instead.
    if (event->type() == QEvent::Wheel && (qobject_cast<QComboBox*>(watched) || qobject_cast<QAbstractSpinBox*>(watched))) {
        scroll->scroll_one_unit(static_cast<QWheelEvent*>(event));
        // Returning true consumes the event, so the control's value does not change.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Construction

void SettingsPage::prepare_lists(QObject* owner)
{
    // The pool belongs to owner and goes with it. With one thread, the two preparations never run
    // at the same time.
    auto* pool = new QThreadPool(owner);
    pool->setMaxThreadCount(1);
    prepare_registry_layouts(layout_names_language(), *pool);
    prepare_font_choice_labels(FONT_FAMILIES, *pool);
}

SettingsPage::SettingsPage(QWidget* parent, AppContext* app_) : QFrame(parent), app(app_)
{
    setObjectName(QStringLiteral("page_settings"));
    const QColor bg = app->color(QStringLiteral("bg"));
    paint_background(this, bg);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll = new SettingsScroll(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);  // the column always takes the visible width
    // A click on the page must not take the focus from a half-typed field (the size field would
    // otherwise be corrected before "Appliquer" reads it); the controls keep their own focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    // No horizontal bar: with widgetResizable the column is narrowed to the visible width instead.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(_("Réglages"));
    // The vertical bar is repainted in the page's colours.
    QPalette bar = scroll->verticalScrollBar()->palette();
    bar.setColor(QPalette::Window, bg);
    bar.setColor(QPalette::Button, app->color(QStringLiteral("surface2")));
    bar.setColor(QPalette::Base, bg);
    scroll->verticalScrollBar()->setPalette(bar);
    outer->addWidget(scroll);

    // Built without a parent; setWidget at the end hands it to the scroll area once every section
    // is in it.
    column = new QWidget;
    paint_background(column, bg);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 20);
    layout->setSpacing(0);

    auto* title = make_label(column, _("Réglages"), ui_font(app, 22, true), app->color(QStringLiteral("text")));
    auto* title_row = new QHBoxLayout;
    title_row->setContentsMargins(40, 20, 40, 20);
    title_row->addWidget(title);
    layout->addLayout(title_row);

    // Sections appear in this order. save_options reads boxes made by both _build_options and
    // _build_congrats.
    _build_keyboard(layout);
    _build_language(layout);
    _build_font(layout);
    _build_options(layout);
    _build_exercise(layout);
    _build_drill(layout);
    _build_congrats(layout);
    _build_data(layout);
    _build_import(layout);
    // Keeps the sections at the top when the column is taller than they are.
    layout->addStretch(1);
    scroll->setWidget(column);
}

// Adds a title in accent2 and, under it, a surface-coloured frame indented 40 px on each side. The
// frame holds an empty vertical layout with zero margins and spacing, which the _build_* methods
// fill.
QFrame* SettingsPage::_settings_section(QVBoxLayout* column_layout, const QString& title)
{
    auto* label = make_label(column, title, ui_font(app, 13, true), app->color(QStringLiteral("accent2")));
    label->setContentsMargins(40, 15, 40, 3);
    column_layout->addWidget(label);

    auto* body = filled_frame(column, app->color(QStringLiteral("surface")));
    auto* body_layout = new QVBoxLayout(body);
    body_layout->setContentsMargins(0, 0, 0, 0);
    body_layout->setSpacing(0);
    auto* holder = new QHBoxLayout;
    holder->setContentsMargins(40, 3, 40, 3);
    holder->addWidget(body);
    column_layout->addLayout(holder);
    return body;
}

QComboBox* SettingsPage::_combo(QWidget* parent, int chars, int size)
{
    auto* combo = new QComboBox(parent);
    combo->setFont(ui_font(app, size));
    // The box is at least chars characters wide and does not grow with its items. The page's
    // filter takes its wheel events.
    combo->setMinimumContentsLength(chars);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->installEventFilter(this);
    act_on_confirm(combo);
    return combo;
}

// A checkbox in the page's colours, named for screen readers by its own text.
QCheckBox* SettingsPage::_check(QWidget* parent, const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, parent);
    box->setFont(ui_font(app, 11));
    box->setChecked(checked);
    box->setAccessibleName(text);
    QPalette pal = box->palette();
    pal.setColor(QPalette::WindowText, app->color(QStringLiteral("text")));
    pal.setColor(QPalette::Base, app->color(QStringLiteral("surface2")));
    pal.setColor(QPalette::Text, app->color(QStringLiteral("text")));
    box->setPalette(pal);
    // Any tick stores every option, as the animation list depends on them together.
    connect(box, &QCheckBox::clicked, this, [this] { save_options(); });
    return box;
}

void SettingsPage::_build_keyboard(QVBoxLayout* column_layout)
{
    QFrame* body = _settings_section(column_layout, QStringLiteral("⌨  ") + _("Disposition du clavier"));
    QHBoxLayout* row = _body_row(body, 15, 8);
    const QColor text = app->color(QStringLiteral("text"));
    const QColor surface = app->color(QStringLiteral("surface"));
    auto* label = make_label(body, _("Type de clavier :"), ui_font(app, 11), text, surface);
    row->addWidget(label);
    keyboard_var = _combo(body, 15, 11);
    keyboard_var->setAccessibleName(label->text());
    label->setBuddy(keyboard_var);
    // Preselects the layout the configuration currently chooses.
    fill_keyboard_choices(keyboard_var, chosen_layout(app->config_mgr).name);
    connect(keyboard_var, &QComboBox::activated, this, [this] { on_keyboard_change(); });
    row->addWidget(keyboard_var);
    layout_search = make_layout_search(body, keyboard_var);
    layout_search->setFont(ui_font(app, 10));
    row->addWidget(layout_search);
    row->addStretch(1);
    // Empty at first; show_layout_problem is called with it here and again after each keyboard
    // change.
    layout_problem = make_label(body, QString(), ui_font(app, 10), app->color(QStringLiteral("warning")), surface);
    layout_problem->setWordWrap(true);
    layout_problem->setContentsMargins(15, 0, 15, 6);
    static_cast<QVBoxLayout*>(body->layout())->addWidget(layout_problem);
    show_layout_problem(layout_problem, app);
}

void SettingsPage::_build_language(QVBoxLayout* column_layout)
{
    QFrame* body = _settings_section(column_layout, QStringLiteral("🌐  ") + _("Langue"));
    QHBoxLayout* row = _body_row(body, 15, 8);
    auto* label = make_label(body, _("Langue de l'interface :"), ui_font(app, 11),
                             app->color(QStringLiteral("text")), app->color(QStringLiteral("surface")));
    row->addWidget(label);
    language_var = _combo(body, 22, 11);
    language_var->setObjectName(QStringLiteral("language_choice"));
    language_var->setAccessibleName(label->text());
    label->setBuddy(language_var);
    _lang_choices = available_languages();
    const QString stored = read_setting(app, keys::language);
    int index = 0;  // the system entry when the stored code is not offered
    // Each item's data is its language code. If a code were offered twice, the later entry would
    // be selected.
    for (qsizetype i = 0; i < _lang_choices.size(); ++i) {
        language_var->addItem(_lang_choices[i].second, _lang_choices[i].first);
        if (_lang_choices[i].first == stored)
            index = int(i);
    }
    language_var->setCurrentIndex(index);
    connect(language_var, &QComboBox::activated, this, [this] { on_language_change(); });
    row->addWidget(language_var);
    row->addStretch(1);
}

void SettingsPage::_build_font(QVBoxLayout* column_layout)
{
    QFrame* body = _settings_section(column_layout, QStringLiteral("🔤  ") + _("Apparence & Police"));
    const QColor text = app->color(QStringLiteral("text"));
    const QColor surface = app->color(QStringLiteral("surface"));
    // Two groups that share a line where there is room; on a narrow page the size and its
    // button go under the family rather than squeezing its name.
    auto* holder = new QWidget(body);
    auto* flow = new FlowLayout(holder, 15, 6);
    flow->setContentsMargins(15, 8, 15, 8);
    static_cast<QVBoxLayout*>(body->layout())->addWidget(holder);
    // Each group is a widget with its own row, so the flow layout moves a label and its control as
    // one piece.
    const auto group = [&](int spacing) {
        auto* widget = new QWidget(holder);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(spacing);
        flow->addWidget(widget);
        return row;
    };

    QHBoxLayout* family_row = group(6);
    auto* family_label = make_label(body, _("Police :"), ui_font(app, 11), text, surface);
    family_row->addWidget(family_label);
    font_var = _combo(body, 20, 11);
    add_font_choices(font_var, FONT_FAMILIES);
    // A family missing here carries the name of the one drawing it, longer than 20 characters.
    font_var->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    font_var->setAccessibleName(family_label->text());
    family_label->setBuddy(font_var);
    const QString family = read_setting(app, keys::font_family);
    // findData gives -1 for a stored family that is not among the choices; that family then shows
    // as placeholder text.
    _select_or_show(font_var, font_var->findData(family), family);
    family_row->addWidget(font_var);

    QHBoxLayout* size_row = group(15);
    auto* size_label = make_label(body, _("Taille :"), ui_font(app, 11), text, surface);
    size_row->addWidget(size_label);
    fontsize_var = new QSpinBox(body);
    fontsize_var->setFont(ui_font(app, 11));
    // Values outside FONT_SIZE_MIN..FONT_SIZE_MAX cannot be entered.
    fontsize_var->setRange(FONT_SIZE_MIN, FONT_SIZE_MAX);
    fontsize_var->setValue(read_setting(app, keys::font_size));
    fontsize_var->setMinimumWidth(QFontMetrics(fontsize_var->font()).horizontalAdvance(QStringLiteral("0000")) + 30);
    fontsize_var->setAccessibleName(size_label->text());
    // Made without _combo, so the wheel filter is installed here by hand.
    fontsize_var->installEventFilter(this);
    size_label->setBuddy(fontsize_var);
    size_row->addWidget(fontsize_var);

    // Family and size take effect only through this button, not when the fields change.
    apply_font_btn = new FlatButton(body, {.text = _("Appliquer"),
                                           .command = [this] { apply_appearance(); },
                                           .bg = app->color(QStringLiteral("accent")),
                                           .fg = QColor(Qt::white),
                                           .font = ui_font(app, 10),
                                           .padx = 10,
                                           .pady = 4});
    size_row->addWidget(apply_font_btn);
}

void SettingsPage::_build_options(QVBoxLayout* column_layout)
{
    QFrame* body = _settings_section(column_layout, QStringLiteral("🔊  ") + _("Options"));
    // This section puts its checkboxes straight into the body's layout, one per line, with its own
    // margins and 10 px spacing.
    auto* layout = static_cast<QVBoxLayout*>(body->layout());
    layout->setContentsMargins(15, 5, 15, 5);
    layout->setSpacing(10);
    sound_var = _check(body, _("Jouer un son à chaque touche"), read_setting(app, keys::key_sound));
    vkb_var = _check(body, _("Afficher le clavier virtuel pendant la pratique"), read_setting(app, keys::show_vkb));
    highlight_key_var = _check(body, _("Mettre en évidence la touche à saisir"),
                               read_setting(app, keys::highlight_next_key));
    guidance_var = _check(body, _("Montrer comment taper chaque caractère (Maj, AltGr, accents)"),
                          read_setting(app, keys::key_guidance));
    cascade_anim_var = _check(body, _("Animation à chaque réponse (mode Cascade)"),
                              read_setting(app, keys::cascade_anim_each_answer));
    reduce_motion_var = _check(body, _("Réduire les animations"), read_setting(app, keys::reduce_motion));
    reduce_motion_var->setObjectName(QStringLiteral("reduce_motion"));
    for (QCheckBox* box : {sound_var, vkb_var, highlight_key_var, guidance_var, cascade_anim_var, reduce_motion_var})
        layout->addWidget(box);
}

void SettingsPage::_build_exercise(QVBoxLayout* column_layout)
{
    QFrame* body = _settings_section(column_layout, QStringLiteral("🎨  ") + _("Apparence de l'exercice"));
    QHBoxLayout* row = _body_row(body, 15, 8);
    exercise_btn = new FlatButton(body, {.text = QStringLiteral("🖌️  ") + _("Couleurs et police de l'exercice…"),
                                         .command = [this] { open_exercise_config(); },
                                         .bg = app->color(QStringLiteral("surface2")),
                                         .fg = app->color(QStringLiteral("text")),
                                         .font = ui_font(app, 11),
                                         .padx = 12,
                                         .pady = 7});
    row->addWidget(exercise_btn);
    row->addStretch(1);
    high_contrast_var = _check(body, _("Contraste élevé"), read_setting(app, keys::high_contrast));
    high_contrast_var->setObjectName(QStringLiteral("high_contrast"));
    // Removes the save_options slot that _check connected, so this box writes only its own key,
    // through on_high_contrast_change.
    disconnect(high_contrast_var, &QCheckBox::clicked, this, nullptr);
    connect(high_contrast_var, &QCheckBox::clicked, this, [this] { on_high_contrast_change(); });
    QHBoxLayout* contrast_row = _body_row(body, 15, 8);
    contrast_row->addWidget(high_contrast_var);
    contrast_row->addStretch(1);
}

void SettingsPage::on_high_contrast_change()
{
    // A failed write puts the box back to the stored value with its signals blocked, and no
    // colours change.
    if (!store_setting(this, app, keys::high_contrast, high_contrast_var->isChecked())) {
        const QSignalBlocker quiet(high_contrast_var);
        high_contrast_var->setChecked(read_setting(app, keys::high_contrast));
        return;
    }
    // Colours are recomputed from the configuration just written, and the main window's background
    // is repainted before the rebuild.
    app->colors = interface_colors(app->config_mgr);
    if (QWidget* window = app->window_widget())
        paint_background(window, app->color(QStringLiteral("bg")));
    // Every widget took its colours when built; this page goes with the old content.
    app->reload_ui();
}

void SettingsPage::_build_data(QVBoxLayout* column_layout)
{
    QFrame* body = _settings_section(column_layout, QStringLiteral("🗄️  ") + _("Données"));
    QHBoxLayout* row = _body_row(body, 15, 8);
    row->addWidget(make_label(body, _("Supprimer toutes les données de progression :"), ui_font(app, 11),
                              app->color(QStringLiteral("text")), app->color(QStringLiteral("surface"))));
    clear_db_btn = new FlatButton(body, {.text = QStringLiteral("🗑  ") + _("Vider la base de données"),
                                         .command = [this] { confirm_clear_db(); },
                                         .bg = app->color(QStringLiteral("error")),
                                         .fg = QColor(Qt::white),
                                         .font = ui_font(app, 11),
                                         .padx = 12,
                                         .pady = 6});
    row->addWidget(clear_db_btn);
    row->addStretch(1);
    // The backup controls sit in the same frame, below the clear button.
    backups = new BackupSection(body, app);
    static_cast<QVBoxLayout*>(body->layout())->addWidget(backups);
}

void SettingsPage::_build_import(QVBoxLayout* column_layout)
{
    QFrame* body = _settings_section(column_layout, QStringLiteral("📁  ") + _("Importer des leçons"));
    QHBoxLayout* row = _body_row(body, 15, 8);
    import_btn = new FlatButton(body, {.text = QStringLiteral("📂  ") + _("Importer un fichier .txt"),
                                       .command = [this] { import_lesson(); },
                                       .bg = app->color(QStringLiteral("surface2")),
                                       .fg = app->color(QStringLiteral("text")),
                                       .font = ui_font(app, 11),
                                       .padx = 12,
                                       .pady = 6});
    row->addWidget(import_btn);
    row->addStretch(1);
}

// ---------------------------------------------------------------------------------------------
// Handlers

void SettingsPage::on_keyboard_change()
{
    // The layout is applied first, so the warning line is then refreshed against the new choice.
    apply_keyboard_choice(this, app, keyboard_choice(keyboard_var));
    show_layout_problem(layout_problem, app);
}

void SettingsPage::on_language_change()
{
    const int index = language_var->currentIndex();
    // With no valid selection, the code stored is SYSTEM.
    const QString code = index >= 0 && index < _lang_choices.size() ? _lang_choices[index].first
                                                                     : QString::fromLatin1(SYSTEM);
    // Stores the code, switches the language and installs the toolkit translations before the
    // rebuild, so the new interface is built in the new language.
    store_setting(this, app, keys::language, code);
    set_language(code);
    install_toolkit_translations(code);
    // This page goes with the old content; nothing of it may be touched after this call.
    app->reload_ui();
}

void SettingsPage::apply_appearance()
{
    // A size field without a whole number in range changes nothing.
    if (!fontsize_var->hasAcceptableInput())
        return;
    app->current_font =
        font_var->currentIndex() >= 0 ? font_var->currentData().toString() : font_var->placeholderText();
    app->current_font_size = fontsize_var->value();
    // Both writes go through one SettingWrites and are reported together by report().
    SettingWrites writes(this, app);
    writes.set(keys::font_family, app->current_font);
    writes.set(keys::font_size, app->current_font_size);
    writes.report();
    if (QWidget* window = app->window_widget())
        _apply_font_recursive(window);
}

void SettingsPage::_apply_font_recursive(QWidget* widget)
{
    // Only fonts a widget was given with a family of its own change; widgets in the toolkit's
    // default family (the sidebar's texts) and those that inherit keep theirs. Sizes stay.
    if (widget->testAttribute(Qt::WA_SetFont)) {
        QFont font = widget->font();
        // resolveMask tells whether the family was set on this font rather than inherited.
        const bool own_family = font.resolveMask() & (QFont::FamilyResolved | QFont::FamiliesResolved);
        const QString family = font.family();
        // When the learner picks Ubuntu Mono, a label set to Consolas becomes Ubuntu Mono at its
        // own size. A label whose own family is outside the list and not the chosen one is left
        // alone.
        if (own_family && (FONT_FAMILIES.contains(family) || family == app->current_font)) {
            font.setFamily(app->current_font);
            widget->setFont(font);
        }
    }
    // Every descendant widget is visited, whether or not its own font changed.
    for (QObject* child : widget->children())
        if (auto* child_widget = qobject_cast<QWidget*>(child))
            _apply_font_recursive(child_widget);
}

void SettingsPage::save_options()
{
    // Read before the writes, because the refill below clears the drop-down and must select this
    // label again.
    const QString shown = anim_label();
    SettingWrites writes(this, app);
    writes.set(keys::key_sound, sound_var->isChecked());
    writes.set(keys::show_vkb, vkb_var->isChecked());
    writes.set(keys::highlight_next_key, highlight_key_var->isChecked());
    // Written only once it differs from what is read, so that the file keeps its keys until the
    // learner changes this one.
    if (guidance_var->isChecked() != read_setting(app, keys::key_guidance))
        writes.set(keys::key_guidance, guidance_var->isChecked());
    writes.set(keys::cascade_anim_each_answer, cascade_anim_var->isChecked());
    if (reduce_motion_var->isChecked() != read_setting(app, keys::reduce_motion))
        writes.set(keys::reduce_motion, reduce_motion_var->isChecked());
    writes.set(keys::show_congrats, congrats_var->isChecked());
    writes.set(keys::congrats_anim, _anim_label_to_key(shown));
    writes.set(keys::custom_anim_dir, anim_dir_var->text().trimmed());
    writes.report();

    // The folder may have changed, so the list is read again. The kept label is reselected, or
    // shown as placeholder if it is gone.
    _anim_choices = get_animation_list(_anim_dir());
    _fill_anim_combo(shown);
}

void SettingsPage::open_exercise_config()
{
    // The lessons page's practice widget takes the new look at once; the free practice page
    // only when the lessons page has none.
    PracticeFrame* target = nullptr;
    // The lessons page is looked at first; the loop stops at the first page that gives a
    // PracticeFrame.
    for (const char* key : {"lessons", "free"}) {
        // A page that is missing or is not a PageHooks is skipped.
        if (auto* hooks = dynamic_cast<PageHooks*>(app->pages.value(QLatin1String(key))))
            target = qobject_cast<PracticeFrame*>(hooks->practice_widget());
        if (target)
            break;
    }
    // target stays null when neither page has a practice widget.
    PracticeConfigDialog::open(app->window_widget(), app, target);
}

void SettingsPage::confirm_clear_db()
{
    QWidget* parent = app->window_widget();
    const QString question =
        QStringLiteral("⚠️  ")
        + _("Voulez-vous vraiment effacer TOUTES les données de progression ?\n\nCette action est irréversible.");
    // Declining the warning changes nothing.
    if (!app->prompts->ask_yes_no_warning(parent, _("Confirmation"), question))
        return;
    // Stops when run_database_action returns false. The success note and refresh_home come only
    // after clear_all has gone through.
    if (!run_database_action(parent, *app->prompts, [this] { app->db->clear_all(); }))
        return;
    app->prompts->info(parent, _("Base de données"), _("Données effacées avec succès."));
    app->refresh_home();
}

void SettingsPage::import_lesson()
{
    QWidget* parent = app->window_widget();
    const QString filter = _("Fichiers texte") + QStringLiteral(" (*.txt);;")
                         + _("Tous les fichiers") + QStringLiteral(" (*.*)");
    const QString path = app->prompts->open_file(parent, _("Importer une leçon"), filter);
    // An empty path, as from a cancelled dialog, imports nothing.
    if (path.isEmpty())
        return;
    QString name;
    try {
        const QString layout = chosen_layout(app->config_mgr).name;
        // The callback hands each text it is given to offer_typeable_text with the chosen layout's
        // name, and returns that call's result.
        name = app->lesson_mgr->import_txt(path, [&](const QString& text) {
            return offer_typeable_text(parent, *app->prompts, text, layout);
        });
    } catch (const LessonError& e) {
        app->prompts->error(parent, _("Erreur d'import"), e.message());
        return;
    }
    app->prompts->info(parent, _("Import réussi"),
                       fill(_("Leçon «{name}» importée avec succès !"), {{QStringLiteral("name"), name}}));
    // The lessons page, when present and a PageHooks, is refreshed only after a successful import.
    if (auto* lessons = dynamic_cast<PageHooks*>(app->pages.value(QStringLiteral("lessons"))))
        lessons->refresh();
}

} // namespace clavora
