// The statistics page's map of the keys: the keyboard coloured by errors or by time, and the
// weakest keys and sequences beside it.
#include "ui/pages/stats_view.h"

#include "core/i18n.h"
#include "core/keyboard/layout_setting.h"
#include "core/keystats/key_store.h"
#include "ui/common/app_context.h"
#include "ui/common/flat_button.h"
#include "ui/common/shell_widgets.h"
#include "ui/pages/key_heatmap.h"
#include "ui/pages/stats_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <string_view>

namespace clavora {

// Stores the mode for later rebuilds, passes it to the heatmap when one exists and recolours the
// two toggle buttons.
void StatsView::set_heat_mode(HeatMode mode)
{
    _heat_mode = mode;
    if (heatmap)
        heatmap->set_mode(mode);
    // The buttons are looked up by object name in the current content, so this keeps working after
    // a refresh rebuilds them; with no content or no such button nothing is recoloured.
    for (const char* name : {"heat_errors", "heat_time"}) {
        if (auto* button = _content ? _content->findChild<FlatButton*>(QString::fromLatin1(name)) : nullptr) {
            // A button is on when its name matches the mode: with HeatMode::time, "heat_time"
            // gives (false)==(false), true, so accent and white; "heat_errors" gives
            // (false)==(true), false, so surface2.
            const bool on = (mode == HeatMode::errors) == (std::string_view(name) == "heat_errors");
            button->config({.bg = _app->color(on ? QStringLiteral("accent") : QStringLiteral("surface2")),
                            .fg = on ? QColor(Qt::white) : _app->color(QStringLiteral("text"))});
        }
    }
}

// Adds, in order, the section title, the row of mode buttons, the heatmap and the weak lists;
// heatmap and _weak_lists are left pointing at the new widgets.
void StatsView::_build_keys(QVBoxLayout* column, const QList<KeyStore::Figures>& keys,
                            const QList<KeyStore::Figures>& sequences)
{
    column->addWidget(_section_title(_content, QStringLiteral("⌨  ") + _("Carte des touches")));

    auto* modes = new QWidget(_content);
    modes->setObjectName(QStringLiteral("heat_modes"));
    auto* modes_box = new QHBoxLayout(modes);
    modes_box->setContentsMargins(40, 3, 40, 3);
    modes_box->setSpacing(4);
    // The names here must be those set_heat_mode searches for.
    const struct {
        const char* name;
        QString text;
        HeatMode mode;
    } buttons[] = {{"heat_errors", _("Erreurs"), HeatMode::errors}, {"heat_time", _("Temps médian"), HeatMode::time}};
    for (const auto& b : buttons) {
        // Each command captures its own mode by value, so a click calls set_heat_mode with that
        // button's mode.
        auto* button = new FlatButton(modes, {.text = b.text,
                                              .command = [this, mode = b.mode] { set_heat_mode(mode); },
                                              .bg = _app->color(QStringLiteral("surface2")),
                                              .fg = _app->color(QStringLiteral("text")),
                                              .font = shell_font(_app->current_font, 10),
                                              .padx = 10,
                                              .pady = 4});
        button->setObjectName(QString::fromLatin1(b.name));
        modes_box->addWidget(button);
    }
    modes_box->addStretch(1);
    column->addWidget(modes);

    // With no filter the heatmap shows the layout chosen in the configuration; otherwise the
    // filtered layout.
    const QString layout = _layout_filter.value_or(chosen_layout(_app->config_mgr).name);
    heatmap = new KeyHeatmap(_content, _app, layout);
    heatmap->setObjectName(QStringLiteral("key_heatmap"));
    heatmap->set_figures(keys);
    column->addWidget(padded(_content, heatmap, 40, 5, 40, 5));
    // Called once the heatmap exists, so both the map and the button colours take the stored mode,
    // which thus survives a rebuild.
    set_heat_mode(_heat_mode);

    _weak_lists = _build_weak_lists(keys, sequences);
    column->addWidget(_weak_lists);
}

// Two columns of equal stretch: keys as KeyStore::weakest_of picks them with MIN_KEY_COUNT, and
// the sequences as given.
QWidget* StatsView::_build_weak_lists(const QList<KeyStore::Figures>& keys, const QList<KeyStore::Figures>& sequences)
{
    auto* lists = new QWidget(_content);
    lists->setObjectName(QStringLiteral("weak_lists"));
    auto* lists_box = new QHBoxLayout(lists);
    lists_box->setContentsMargins(40, 5, 40, 5);
    lists_box->setSpacing(24);
    lists_box->addWidget(_weak_list(lists, _("Touches les plus faibles"),
                                    KeyStore::weakest_of(keys, KeyStore::MIN_KEY_COUNT), QStringLiteral("weak_keys")), 1);
    lists_box->addWidget(_weak_list(lists, _("Enchaînements les plus faibles"), sequences, QStringLiteral("weak_sequences")), 1);
    return lists;
}

// A bold title, then one line per figure, or a single note when there are none; the final stretch
// keeps the lines at the top when the other column is taller.
QWidget* StatsView::_weak_list(QWidget* parent, const QString& title, const QList<KeyStore::Figures>& figures,
                               const QString& name)
{
    const QColor bg = _app->color(QStringLiteral("bg"));
    auto* box_widget = new QWidget(parent);
    box_widget->setObjectName(name);
    auto* box = new QVBoxLayout(box_widget);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(make_label(box_widget, title, shell_font(_app->current_font, 11, true), _app->color(QStringLiteral("accent2")), bg));
    // With an empty list only the note shows, and the loop below adds nothing.
    if (figures.isEmpty()) {
        auto* none = make_label(box_widget, _("Pas encore assez de frappes"), shell_font(_app->current_font, 10),
                                _app->color(QStringLiteral("text_dim")), bg);
        none->setWordWrap(true);
        box->addWidget(none);
    }
    for (const KeyStore::Figures& f : figures) {
        // Each line is the unit as shown, three spaces, then its count, misses and median time.
        auto* line = make_label(box_widget, unit_shown(f.unit) + QStringLiteral("   ") + key_figures_text(f.count, f.misses, f.median_ms),
                                shell_font(_app->current_font, 10), _app->color(QStringLiteral("text")), bg);
        line->setObjectName(QStringLiteral("weak_line"));
        line->setWordWrap(true);
        box->addWidget(line);
    }
    box->addStretch(1);
    return box_widget;
}

} // namespace clavora
