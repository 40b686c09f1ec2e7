/*
 * A modal dialog for the exercise's font family, size and six colours, with preset themes and a
 * live preview. Every edit redraws the preview through build_exercise_preview; when the drawing
 * needs another height, the preview is resized, and so are the scrolling sections and the
 * fixed-size dialog. "Appliquer" checks every field, marks and lists the refused ones and stores
 * nothing until all pass; it then writes the settings and asks the practice frame to take them.
 * _fit_sections keeps the sections within the screen's height, scrolling them when it is too low,
 * and _centre_on_screen places the result on construction and again on the first show.
 */
#include "ui/practice/practice_config_dialog.h"

#include "core/canvas/exercise_preview.h"
#include "core/i18n.h"
#include "ui/common/app_context.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "ui/common/font_choice.h"
#include "ui/common/high_contrast.h"
#include "ui/common/prompts.h"
#include "ui/common/setting_writes.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/practice_look.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace clavora {

using namespace look;

// Each entry is a label and a family; the family becomes the combo item's data and is what gets
// stored.
const std::array<FontPreset, 7> FONT_PRESETS = {{
    {"Consolas", "Consolas"},
    {"Courier New", "Courier New"},
    {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    {"Liberation Mono", "Liberation Mono"},
    {"Ubuntu Mono", "Ubuntu Mono"},
    {"Lucida Console", "Lucida Console"},
    {"Monaco", "Monaco"},
}};

// The six colours of each preset are in the order of EXERCISE_COLOR_KEYS, which _apply_preset
// follows by position; names are marked for translation and translated when the buttons are built.
const std::array<ColorPreset, 5> COLOR_PRESETS = {{
    {N_("Sombre (défaut)"), {"#16213e", "#eaeaea", "#53d8fb", "#4ecca3", "#ff6b6b", "#8892a4"}},
    {N_("Noir sur blanc"), {"#ffffff", "#1a1a1a", "#0066cc", "#1a7a4a", "#cc2200", "#aaaaaa"}},
    {N_("Sépia"), {"#f5f0e8", "#3d2b1a", "#b05a00", "#1a6b3a", "#cc2200", "#a09070"}},
    {N_("Contraste élevé"), {"#000000", "#ffff00", "#ff8800", "#00ff88", "#ff3333", "#888888"}},
    {N_("Nuit bleue"), {"#0d1b2a", "#cce8ff", "#53d8fb", "#4ecca3", "#ff6b6b", "#4a6a8a"}},
}};

namespace {

// The colour rows, top to bottom: French label and key.
struct ColorRow {
    const char* label;
    const ConfigKey<QString>* key;
};
// The key's string indexes color_entries, swatches, pick_buttons and _labels alike.
const std::array<ColorRow, 6> COLOR_ROWS = {{
    {N_("Fond de l'exercice"), &keys::exercise_bg},
    {N_("Lettre affichée (attente)"), &keys::exercise_pending},
    {N_("Lettre à taper (curseur)"), &keys::exercise_cursor},
    {N_("Lettre réussie ✅"), &keys::exercise_correct},
    {N_("Lettre en erreur ❌"), &keys::exercise_wrong},
    {N_("Lettre déjà tapée"), &keys::exercise_text},
}};

// A width of n average characters of the widget's font, as fields are sized.
int chars_wide(const QWidget* widget, int n)
{
    // If '0' is 8 px wide, chars_wide(widget, 12) gives 96 px.
    return QFontMetrics(widget->font()).horizontalAdvance(QLatin1Char('0')) * n;
}

// Expects body's layout to be a QVBoxLayout, as _section makes it; the new row is appended below
// the previous ones.
QHBoxLayout* row_layout(QWidget* body, int left, int top, int right, int bottom, int spacing = 6)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(left, top, right, bottom);
    row->setSpacing(spacing);
    static_cast<QVBoxLayout*>(body->layout())->addLayout(row);
    return row;
}

void style_entry(QLineEdit* entry, const AppContext* app)
{
    entry->setFrame(false);
    QPalette pal = entry->palette();
    pal.setColor(QPalette::Base, app->color(QStringLiteral("surface2")));
    pal.setColor(QPalette::Text, app->color(QStringLiteral("text")));
    entry->setPalette(pal);
}

} // namespace

ColorSwatch::ColorSwatch(QWidget* parent, const QColor& color) : QWidget(parent), _color(color)
{
    setFixedSize(28, 22);
}

void ColorSwatch::set_color(const QColor& color)
{
    _color = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A one-pixel grey border, then the colour inside it.
    painter.fillRect(rect(), QColor(QStringLiteral("#555555")));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), _color);
}

PracticeConfigDialog::PracticeConfigDialog(QWidget* parent, AppContext* app_, PracticeFrame* target_)
    : QDialog(parent), app(app_), target(target_ ? target_ : qobject_cast<PracticeFrame*>(parent))
{
    setWindowTitle(_("Configuration de l'exercice"));
    setWindowModality(Qt::ApplicationModal);
    setAccessibleName(windowTitle());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, app->color(QStringLiteral("bg")));
    setPalette(pal);
    setAutoFillBackground(true);

    // Kept so a family missing from FONT_PRESETS is neither lost nor replaced unless the learner
    // picks another.
    _stored_family = read_setting(app, keys::font_family);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The dialog takes the size of its content and cannot be resized; it grows with the preview.
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto* heading = make_label(this, QStringLiteral("⚙  ") + _("Configuration de l'exercice"),
                               ui_font(app, 14, true), app->color(QStringLiteral("text")));
    heading->setContentsMargins(20, 16, 20, 4);
    root->addWidget(heading);
    if (high_contrast_on(app)) {
        // The learner's colours are kept but not shown while the high-contrast look replaces them.
        high_contrast_note = make_label(
            this, _("Le contraste élevé est activé : les couleurs choisies ici s'appliqueront quand il sera désactivé."),
            ui_font(app, 10), app->color(QStringLiteral("text_dim")));
        high_contrast_note->setWordWrap(true);
        high_contrast_note->setContentsMargins(20, 0, 20, 4);
        root->addWidget(high_contrast_note);
    }

    auto* sections_widget = new QWidget;
    sections_widget->setPalette(pal);
    sections_widget->setAutoFillBackground(true);
    auto* sections = new QVBoxLayout(sections_widget);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);
    _build_font_section(sections);
    _build_theme_section(sections);
    _build_color_rows(sections);
    _build_preview(sections);
    // The font, theme, colour and preview sections scroll together, with no horizontal bar;
    // _fit_sections later sets the area's fixed size.
    _sections = new QScrollArea(this);
    _sections->setFrameShape(QFrame::NoFrame);
    _sections->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _sections->setWidgetResizable(true);
    _sections->setWidget(sections_widget);
    // Tab goes from control to control inside, and the area scrolls to each; the area itself is
    // no stop of its own.
    _sections->setFocusPolicy(Qt::NoFocus);
    root->addWidget(_sections);
    // The buttons sit outside the scroll area, so they stay visible even when the sections scroll.
    _build_buttons(root);

    // First placement, made before the final widths are known; showEvent repeats it.
    _draw_preview();
    _centre_on_screen();
}

void PracticeConfigDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The preview settles its height once the dialog has its real width; centre the final size.
    if (!event->spontaneous()) {
        _draw_preview();
        _centre_on_screen();
    }
}

PracticeConfigDialog* PracticeConfigDialog::open(QWidget* parent, AppContext* app, PracticeFrame* target)
{
    auto* dialog = new PracticeConfigDialog(parent, app, target);
    // The dialog deletes itself on close, so the returned pointer must not be used after that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

// A title label, then a filled body framed by a row with 20 px side margins; the body's own layout
// is the QVBoxLayout that row_layout adds rows to.
QFrame* PracticeConfigDialog::_section(QVBoxLayout* root, const QString& title)
{
    auto* label = make_label(this, title, ui_font(app, 11, true), app->color(QStringLiteral("accent2")));
    label->setContentsMargins(20, 14, 20, 2);
    root->addWidget(label);
    auto* body = filled_frame(this, app->color(QStringLiteral("surface")));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* holder = new QHBoxLayout;
    holder->setContentsMargins(20, 2, 20, 2);
    holder->addWidget(body);
    root->addLayout(holder);
    return body;
}

void PracticeConfigDialog::_build_font_section(QVBoxLayout* root)
{
    QFrame* body = _section(root, QStringLiteral("🔤  ") + _("Police"));
    const QColor text = app->color(QStringLiteral("text"));
    const QColor surface = app->color(QStringLiteral("surface"));

    QHBoxLayout* first = row_layout(body, 12, 8, 12, 8);
    auto* family_label = make_label(body, _("Famille :"), ui_font(app, 10), text, surface);
    family_label->setMinimumWidth(chars_wide(family_label, 12));
    first->addWidget(family_label);
    family_combo = new QComboBox(body);
    family_combo->setFont(ui_font(app, 10));
    for (const FontPreset& preset : FONT_PRESETS)
        family_combo->addItem(font_choice_label(QString::fromUtf8(preset.name)), QString::fromUtf8(preset.family));
    family_combo->setMinimumWidth(chars_wide(family_combo, 22));
    family_combo->setAccessibleName(_("Famille :"));
    family_label->setBuddy(family_combo);
    const int family_index = family_combo->findData(_stored_family);
    // A family the list does not offer is still shown, and kept unless another is chosen.
    if (family_index < 0)
        family_combo->setPlaceholderText(_stored_family);
    // When the stored family is missing the index is -1: the combo shows the placeholder and
    // family() returns _stored_family.
    family_combo->setCurrentIndex(family_index);
    connect(family_combo, &QComboBox::currentIndexChanged, this, [this] { _draw_preview(); });
    first->addWidget(family_combo);
    first->addStretch(1);

    QHBoxLayout* second = row_layout(body, 12, 0, 12, 8);
    auto* size_label = make_label(body, _("Taille :"), ui_font(app, 10), text, surface);
    size_label->setMinimumWidth(chars_wide(size_label, 12));
    second->addWidget(size_label);
    size_spin = new QSpinBox(body);
    size_spin->setFont(ui_font(app, 10));
    size_spin->setRange(EXERCISE_FONT_SIZE_MIN, EXERCISE_FONT_SIZE_MAX);
    size_spin->setSingleStep(2);
    const Config* config = app->config_mgr;
    // The exercise's own size when the configuration holds one, else the general font size; for
    // instance no exercise size and a font size of 14 start the box at 14.
    const int start_size = (config ? config->find(keys::exercise_font_size) : std::nullopt)
                               .value_or(read_setting(app, keys::font_size));
    size_spin->setValue(start_size);
    size_spin->setMinimumWidth(chars_wide(size_spin, 5) + 24);
    size_spin->setAccessibleName(_("Taille :"));
    size_label->setBuddy(size_spin);
    // Every keystroke counts, even one that leaves no number: the preview then stays empty.
    connect(size_spin, &QSpinBox::textChanged, this, [this] {
        // Any edit lifts the refused mark from the size box.
        _mark(size_spin, false);
        _draw_preview();
    });
    second->addWidget(size_spin);
    second->addWidget(make_label(body, QStringLiteral("pt"), ui_font(app, 10), app->color(QStringLiteral("text_dim")), surface));
    second->addStretch(1);
}

void PracticeConfigDialog::_build_theme_section(QVBoxLayout* root)
{
    QFrame* body = _section(root, QStringLiteral("🎨  ") + _("Thème prédéfini"));
    QHBoxLayout* row = row_layout(body, 12, 8, 12, 8, 3);
    for (const ColorPreset& preset : COLOR_PRESETS) {
        // The lambda keeps a reference into COLOR_PRESETS, a namespace-scope array that outlives
        // the dialog.
        auto* button = new FlatButton(body, {.text = _(QString::fromUtf8(preset.name)),
                                             .command = [this, &preset] { _apply_preset(preset); },
                                             .bg = app->color(QStringLiteral("surface2")),
                                             .fg = app->color(QStringLiteral("text")),
                                             .activebackground = app->color(QStringLiteral("accent")),
                                             .font = ui_font(app, 9),
                                             .padx = 8,
                                             .pady = 4});
        preset_buttons.append(button);
        row->addWidget(button);
    }
    row->addStretch(1);
}

void PracticeConfigDialog::_build_color_rows(QVBoxLayout* root)
{
    QFrame* body = _section(root, QStringLiteral("🖌️  ") + _("Couleurs personnalisées"));
    const QColor text = app->color(QStringLiteral("text"));
    const QColor surface = app->color(QStringLiteral("surface"));
    static_cast<QVBoxLayout*>(body->layout())->addSpacing(3);
    QList<QLabel*> row_labels;
    for (const ColorRow& colour_row : COLOR_ROWS) {
        const QString key = colour_row.key->key();
        const QString value = read_setting(app, *colour_row.key);
        const QString label_text = _(QString::fromUtf8(colour_row.label));
        // The translated label of each row, used to name the field in _apply's messages.
        _labels.insert(key, label_text);

        QHBoxLayout* row = row_layout(body, 12, 3, 12, 3);
        auto* label = make_label(body, label_text, ui_font(app, 10), text, surface);
        row_labels << label;
        row->addWidget(label);

        // A stored value that is not a colour leaves the swatch at the default until corrected.
        auto* swatch = new ColorSwatch(body, QColor(is_hex_color(value) ? value : colour_row.key->default_value()));
        swatch->setAccessibleName(label_text);
        swatches.insert(key, swatch);
        row->addWidget(swatch);

        // The entry shows the stored text even when it is not a colour, so the learner can see and
        // correct it.
        auto* entry = new QLineEdit(value, body);
        entry->setFont(ui_font(app, 10));
        style_entry(entry, app);
        entry->setFixedWidth(chars_wide(entry, 10));
        entry->setAccessibleName(label_text);
        label->setBuddy(entry);
        color_entries.insert(key, entry);
        // The key is captured by value, since colour_row's loop variable changes each pass.
        connect(entry, &QLineEdit::textChanged, this, [this, key] { _on_color_edited(key); });
        row->addWidget(entry);

        auto* pick = new FlatButton(body, {.text = QStringLiteral("…"),
                                           .command = [this, key] { _pick_color(key); },
                                           .bg = app->color(QStringLiteral("surface2")),
                                           .fg = text,
                                           .font = ui_font(app, 10),
                                           .padx = 5,
                                           .pady = 2});
        pick->setAccessibleName(_("Choisir une couleur") + QStringLiteral(" : ") + label_text);
        pick_buttons.insert(key, pick);
        row->addWidget(pick);
        row->addStretch(1);
    }
    // Twenty characters wide, or wider when a translation needs it, so the swatches line up.
    int label_width = chars_wide(row_labels.front(), 20);
    for (QLabel* label : row_labels)
        label_width = std::max(label_width, label->sizeHint().width());
    for (QLabel* label : row_labels)
        label->setFixedWidth(label_width);
    static_cast<QVBoxLayout*>(body->layout())->addSpacing(3);
}

void PracticeConfigDialog::_build_preview(QVBoxLayout* root)
{
    QFrame* body = _section(root, QStringLiteral("👁  ") + _("Aperçu"));
    QHBoxLayout* row = row_layout(body, 12, 8, 12, 8);
    // Starts 90 px high; _draw_preview changes it to the height the drawing asks for.
    preview = new DisplayListWidget(body);
    preview->setFixedHeight(90);
    preview->setAccessibleName(_("Aperçu"));
    // The filter redraws the preview on each resize, because its drawing depends on its width.
    preview->installEventFilter(this);
    row->addWidget(preview, 1);
}

void PracticeConfigDialog::_build_buttons(QVBoxLayout* root)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(4);
    apply_btn = new FlatButton(this, {.text = QStringLiteral("✓  ") + _("Appliquer"),
                                      .command = [this] { _apply(); },
                                      .bg = app->color(QStringLiteral("accent")),
                                      .fg = QColor(Qt::white),
                                      .font = ui_font(app, 11, true),
                                      .padx = 16,
                                      .pady = 7});
    cancel_btn = new FlatButton(this, {.text = QStringLiteral("✕  ") + _("Annuler"),
                                       .command = [this] { close(); },
                                       .bg = app->color(QStringLiteral("surface2")),
                                       .fg = app->color(QStringLiteral("text")),
                                       .font = ui_font(app, 11),
                                       .padx = 16,
                                       .pady = 7});
    row->addWidget(apply_btn);
    row->addWidget(cancel_btn);
    row->addStretch(1);
    root->addLayout(row);
}

QString PracticeConfigDialog::family() const
{
    // Index -1 happens only while a family outside the list is kept and no other has been picked.
    return family_combo->currentIndex() >= 0 ? family_combo->currentData().toString() : _stored_family;
}

void PracticeConfigDialog::_on_color_edited(const QString& key)
{
    const QString value = color_entries.value(key)->text();
    // Text that is not yet a colour leaves the swatch as it was and the field still marked; the
    // preview is redrawn either way.
    if (is_hex_color(value)) {
        swatches.value(key)->set_color(QColor(value));
        _mark(color_entries.value(key), false);
    }
    _draw_preview();
}

void PracticeConfigDialog::_pick_color(const QString& key)
{
    QLineEdit* entry = color_entries.value(key);
    // The picker opens on the typed colour when it is valid, else on the swatch's.
    const QColor start = is_hex_color(entry->text()) ? QColor(entry->text()) : swatches.value(key)->color();
    const std::optional<QColor> chosen = app->prompts->choose_color(this, start, _("Choisir une couleur"));
    // setText fires textChanged, so _on_color_edited then updates the swatch, the mark and the
    // preview.
    if (chosen && chosen->isValid())
        entry->setText(chosen->name(QColor::HexRgb));
}

void PracticeConfigDialog::_apply_preset(const ColorPreset& preset)
{
    // Each setText fires _on_color_edited, so a preset redraws the preview once per colour, six
    // times.
    for (std::size_t i = 0; i < EXERCISE_COLOR_KEYS.size(); ++i)
        color_entries.value(EXERCISE_COLOR_KEYS[i]->key())->setText(QString::fromUtf8(preset.colors[i]));
}

void PracticeConfigDialog::_draw_preview()
{
    // An empty box or text that is not a number gives no size, and the preview is cleared rather
    // than drawn.
    const std::optional<int> size = parse_font_size(size_spin->cleanText());
    if (!size) {
        preview->set_list({});
        preview->update();
        return;
    }
    // Activating the layout first makes preview->width() the width the dialog gives it now.
    if (layout())
        layout()->activate();
    const auto colour = [this](const ConfigKey<QString>& key) { return color_entries.value(key.key())->text(); };
    ExercisePreview drawn = build_exercise_preview(
        _("Vive la dactylographie !"), family(), *size,
        {colour(keys::exercise_bg), colour(keys::exercise_correct), colour(keys::exercise_wrong),
         colour(keys::exercise_cursor), colour(keys::exercise_pending)},
        preview->width(), qt_text_width());
    if (drawn.background)
        preview->set_background(to_qcolor(*drawn.background));
    preview->set_list(std::move(drawn.list));
    preview->update();
    // setFixedHeight sends a Resize that the event filter turns into another _draw_preview; that
    // one finds the heights equal and stops there.
    if (drawn.height && preview->height() != *drawn.height) {
        preview->setFixedHeight(*drawn.height);
        _fit_sections();
    }
}

bool PracticeConfigDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on unchanged; the filter only adds a redraw.
    if (watched == preview && event->type() == QEvent::Resize)
        _draw_preview();
    return QDialog::eventFilter(watched, event);
}

void PracticeConfigDialog::_mark(QWidget* field, bool wrong)
{
    // A red frame around a field that "Appliquer" refused, until the learner changes it.
    field->setStyleSheet(wrong ? QStringLiteral("border: 2px solid %1;").arg(app->colors.value(QStringLiteral("error")))
                               : QString());
    field->setProperty("refused", wrong);
}

void PracticeConfigDialog::_apply()
{
    // Values the practice screen could not use never reach the configuration: the fields are
    // marked and the learner is told what is expected; nothing is stored.
    QStringList problems;
    QWidget* first_wrong = nullptr;
    // Text out of the range or not a whole number, such as "8" or an empty box, is not acceptable
    // input.
    if (!size_spin->hasAcceptableInput()) {
        _mark(size_spin, true);
        first_wrong = size_spin;
        problems << _("La taille doit être un nombre entier de 10 à 40.");
    }
    // Every row is checked, so all refused colours are marked and listed at once, not only the
    // first.
    for (const ColorRow& row : COLOR_ROWS) {
        QLineEdit* entry = color_entries.value(row.key->key());
        if (is_hex_color(entry->text()))
            continue;
        _mark(entry, true);
        if (!first_wrong)
            first_wrong = entry;
        problems << fill(_("{field} : une couleur s'écrit # suivi de six chiffres hexadécimaux, "
                                          "par exemple #1a2b3c."),
                         {{QStringLiteral("field"), _labels.value(row.key->key())}});
    }
    if (!problems.isEmpty()) {
        // Focus goes to the first refused field: the size box before the colours, the colours in
        // row order.
        first_wrong->setFocus(Qt::OtherFocusReason);
        app->prompts->warning(this, _("Valeur refusée"), problems.join(u'\n'));
        return;
    }

    // All settings go through one SettingWrites, and report() is called once they have all been
    // set.
    SettingWrites writes(this, app);
    writes.set(keys::font_family, family());
    writes.set(keys::exercise_font_size, size_spin->value());
    for (const ConfigKey<QString>* key : EXERCISE_COLOR_KEYS)
        writes.set(*key, color_entries.value(key->key())->text());
    writes.report();
    // The practice frame is told only after the writes.
    if (target)
        target->apply_exercise_config();
    close();
}

void PracticeConfigDialog::_centre_on_screen()
{
    _fit_sections();
    // The parent's screen, else the primary one; with neither the dialog is not moved.
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // std::max(0, ...) keeps the top on screen when the dialog is taller than the area; an area
    // 1080 px high and a dialog 700 px high put the top 190 px down.
    move(area.x() + (area.width() - width()) / 2, area.y() + std::max(0, (area.height() - height()) / 2));
}

void PracticeConfigDialog::_fit_sections()
{
    // Returns when called before the scroll area exists.
    if (!_sections)
        return;
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // The sections take their natural size, unless the screen is too low for them with the
    // heading, the buttons and a title bar: then they scroll and the buttons stay in reach.
    QWidget* content = _sections->widget();
    // Invalidated so that the size hint includes a preview height just changed.
    content->layout()->invalidate();
    const QSize natural = content->layout()->sizeHint();
    int height = natural.height();
    int width = natural.width();
    if (screen) {
        constexpr int TITLE_BAR = 40;
        // The height of everything but the sections: heading, optional note and buttons.
        const int others = sizeHint().height() - _sections->sizeHint().height();
        const int room = screen->availableGeometry().height() - TITLE_BAR - others;
        // With 800 px available and 150 px for the rest, room is 760 - 150 = 610; sections needing
        // 700 px get 610 and scroll. room never goes below 120.
        if (room < height) {
            height = std::max(room, 120);
            // The vertical scroll bar takes width from the content, and there is no horizontal
            // bar, so the area widens by the bar's width instead.
            width += _sections->verticalScrollBar()->sizeHint().width();
        }
    }
    _sections->setFixedSize(width, height);
    if (layout())
        layout()->activate();
    // With the root layout's SetFixedSize, adjustSize gives the dialog the size its new content
    // asks for.
    adjustSize();
}

} // namespace clavora
