// The settings page's section about the congratulation shown at the end of a lesson: whether it
// shows, which animation, and the learner's own folder of GIF files.
#include "ui/pages/settings_page.h"

#include "core/animations/animation_catalogue.h"
#include "core/i18n.h"
#include "ui/common/app_context.h"
#include "ui/common/flat_button.h"
#include "ui/common/prompts.h"
#include "ui/common/setting_writes.h"
#include "ui/common/shell_widgets.h"
#include "ui/practice/practice_look.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace clavora {

using look::ui_font;

// Builds three rows under the section title: the on/off box, the animation drop-down with its test
// button, and the folder field with its browse button. The drop-down is filled last, because the
// list of animations depends on the folder the field holds.
void SettingsPage::_build_congrats(QVBoxLayout* column_layout)
{
    QFrame* body = _settings_section(column_layout, QStringLiteral("🎉  ") + _("Félicitations"));
    const QColor text = app->color(QStringLiteral("text"));
    const QColor surface = app->color(QStringLiteral("surface"));
    const QColor surface2 = app->color(QStringLiteral("surface2"));

    QHBoxLayout* check_row = _body_row(body, 15, 5);
    // Made by _check, so a click on it stores every option through save_options, the animation
    // choice included.
    congrats_var = _check(body, _("Afficher une animation à la fin de la leçon"),
                          read_setting(app, keys::show_congrats));
    check_row->addWidget(congrats_var);
    check_row->addStretch(1);

    QHBoxLayout* anim_row = _body_row(body, 15, 5);
    auto* anim_label = make_label(body, _("Animation :"), ui_font(app, 11), text, surface);
    anim_row->addWidget(anim_label);
    anim_combo = _combo(body, 22, 11);
    anim_combo->setAccessibleName(anim_label->text());
    // The label's mnemonic moves the focus to the drop-down, and screen readers get the label's
    // text as the drop-down's name.
    anim_label->setBuddy(anim_combo);
    anim_row->addWidget(anim_combo);
    test_anim_btn = new FlatButton(body, {.text = QStringLiteral("▶  ") + _("Tester"),
                                          .command = [this] { test_animation(); },
                                          .bg = surface2,
                                          .fg = text,
                                          .font = ui_font(app, 10),
                                          .padx = 8,
                                          .pady = 3});
    anim_row->addWidget(test_anim_btn);
    anim_row->addStretch(1);

    QHBoxLayout* dir_row = _body_row(body, 15, 5);
    auto* dir_label = make_label(body, _("Dossier GIF perso :"), ui_font(app, 11), text, surface);
    dir_row->addWidget(dir_label);
    // Starts with the stored folder. Nothing here stores typed text; save_options reads the field,
    // trimmed, whenever it runs.
    anim_dir_var = new QLineEdit(read_setting(app, keys::custom_anim_dir), body);
    anim_dir_var->setFont(ui_font(app, 10));
    anim_dir_var->setFrame(false);
    // Wide enough for 24 zeros in the field's own font; with a zero 7 px wide that is 168 px.
    anim_dir_var->setMinimumWidth(QFontMetrics(anim_dir_var->font()).horizontalAdvance(QLatin1Char('0')) * 24);
    QPalette pal = anim_dir_var->palette();
    pal.setColor(QPalette::Base, surface2);
    pal.setColor(QPalette::Text, text);
    anim_dir_var->setPalette(pal);
    anim_dir_var->setAccessibleName(dir_label->text());
    dir_label->setBuddy(anim_dir_var);
    dir_row->addWidget(anim_dir_var);
    browse_btn = new FlatButton(body, {.text = QStringLiteral("📁"),
                                       .command = [this] { browse_anim_dir(); },
                                       .bg = surface2,
                                       .fg = text,
                                       .font = ui_font(app, 10),
                                       .padx = 6,
                                       .pady = 3});
    browse_btn->setAccessibleName(_("Choisir le dossier d'animations GIF"));
    dir_row->addWidget(browse_btn);
    dir_row->addStretch(1);
    static_cast<QVBoxLayout*>(body->layout())->addSpacing(3);

    // A blank or all-space field gives no folder, so the list is asked for without one.
    _anim_choices = get_animation_list(_anim_dir());
    const QString stored = read_setting(app, keys::congrats_anim);
    // The first entry is the fallback when the stored key is not in the list. An empty list gives
    // an empty label, which _fill_anim_combo then shows as an empty placeholder with nothing
    // selected.
    QString shown = _anim_choices.empty() ? QString() : _anim_choices.front().second;
    for (const auto& [key, label] : _anim_choices)
        if (key == stored) {
            shown = label;
            break;
        }
    _fill_anim_combo(shown);
    // activated fires only on the learner's choice, not on the refills done in code.
    connect(anim_combo, &QComboBox::activated, this, [this] { save_options(); });
}

// Turns a shown label back into its key; the first entry with that label wins. A label not in the
// list, such as one kept only as placeholder, gives the setting's default key.
QString SettingsPage::_anim_label_to_key(const QString& label) const
{
    for (const auto& [key, choice] : _anim_choices)
        if (choice == label)
            return key;
    return QString::fromUtf8(keys::congrats_anim.def);
}

QString SettingsPage::anim_label() const
{
    // With no entry selected, the placeholder holds the label that _select_or_show put there, so a
    // choice missing from the list is still read back.
    return anim_combo->currentIndex() >= 0 ? anim_combo->currentText() : anim_combo->placeholderText();
}

std::optional<QString> SettingsPage::_anim_dir() const
{
    const QString dir = anim_dir_var->text().trimmed();
    return dir.isEmpty() ? std::nullopt : std::optional<QString>(dir);
}

void SettingsPage::_fill_anim_combo(const QString& shown_label)
{
    // The blocker keeps clear and addItem from emitting the drop-down's change signals while it is
    // rebuilt.
    const QSignalBlocker quiet(anim_combo);
    anim_combo->clear();
    int index = -1;
    for (const auto& [key, label] : _anim_choices) {
        // Each item keeps its key as data. index is the first item with the wanted label: for
        // choices (a, "A"), (b, "B") and label "B" it is 1. With no match it stays -1 and the
        // label shows as placeholder.
        if (index < 0 && label == shown_label)
            index = anim_combo->count();
        anim_combo->addItem(label, key);
    }
    _select_or_show(anim_combo, index, shown_label);
}

void SettingsPage::test_animation()
{
    // The folder is taken as typed, stored or not.
    app->launch_animation(app->window_widget(), _anim_label_to_key(anim_label()), _anim_dir());
}

void SettingsPage::browse_anim_dir()
{
    const QString folder = app->prompts->choose_folder(app->window_widget(),
                                                       _("Choisir le dossier d'animations GIF"),
                                                       anim_dir_var->text().trimmed());
    // An empty result, as from a cancelled dialog, leaves the field and the settings as they were.
    if (folder.isEmpty())
        return;
    anim_dir_var->setText(folder);
    // Stores the new folder with every other option and rereads the animation list from it.
    save_options();
}

} // namespace clavora
