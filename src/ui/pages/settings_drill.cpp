// The settings page's section about the targeted drill: the speed and accuracy at which the
// beginner's drill adds a key.
#include "ui/pages/settings_page.h"

#include "core/drill/progression.h"
#include "core/i18n.h"
#include "ui/common/setting_writes.h"
#include "ui/common/shell_widgets.h"
#include "ui/practice/practice_look.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace clavora {

using look::ui_font;

// One row of two spin boxes, started from progression_targets and held to the ProgressionTargets
// ranges, with a dimmed hint underneath.
void SettingsPage::_build_drill(QVBoxLayout* column_layout)
{
    QFrame* body = _settings_section(column_layout, QStringLiteral("🎯  ") + _("Exercice ciblé"));
    const QColor text = app->color(QStringLiteral("text"));
    const QColor surface = app->color(QStringLiteral("surface"));
    const ProgressionTargets targets = progression_targets(app->config_mgr);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(15, 8, 15, 8);
    row->setSpacing(6);
    static_cast<QVBoxLayout*>(body->layout())->addLayout(row);
    // The slot copies key rather than keeping a reference to the argument. body and row are taken
    // by reference and only used while this method runs.
    auto spin = [&](const QString& caption, const QString& suffix, int min, int max, int value,
                    const ConfigKey<int>& key) {
        auto* label = make_label(body, caption, ui_font(app, 11), text, surface);
        row->addWidget(label);
        auto* box = new QSpinBox(body);
        box->setFont(ui_font(app, 11));
        box->setRange(min, max);
        // The value is set before the slot is connected, so building the box stores nothing.
        box->setValue(value);
        box->setSuffix(suffix);
        // Room for four digits and the suffix, plus 30 px for the arrows and frame; for accuracy
        // the measured text is "0000 %".
        box->setMinimumWidth(QFontMetrics(box->font()).horizontalAdvance(QStringLiteral("0000") + suffix) + 30);
        box->setAccessibleName(label->text());
        label->setBuddy(box);
        // Every change of value stores the setting at once; this section has no apply button.
        connect(box, &QSpinBox::valueChanged, this, [this, key](int v) { store_setting(this, app, key, v); });
        row->addWidget(box);
        row->addSpacing(12);
        return box;
    };
    drill_cpm_var = spin(_("Vitesse visée (CPM) :"), QString(), ProgressionTargets::MIN_CPM,
                         ProgressionTargets::MAX_CPM, targets.cpm, keys::drill_target_cpm);
    drill_accuracy_var = spin(_("Précision visée :"), QStringLiteral(" %"), ProgressionTargets::MIN_ACCURACY,
                              ProgressionTargets::MAX_ACCURACY, targets.accuracy, keys::drill_target_accuracy);
    row->addStretch(1);
    auto* hint = make_label(body, _("Pour les débutants, l'exercice ciblé ajoute une touche quand celles en cours atteignent ces objectifs."),
                            ui_font(app, 9), app->color(QStringLiteral("text_dim")), surface);
    hint->setWordWrap(true);
    hint->setContentsMargins(15, 0, 15, 8);
    static_cast<QVBoxLayout*>(body->layout())->addWidget(hint);
}

} // namespace clavora
