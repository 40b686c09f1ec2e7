/*
 * Builds the main window's left column top to bottom in one margin-free layout: a header of three
 * centred labels, a separator, one FlatButton per NAV_ENTRIES entry, a stretch, then the logo
 * block, the profile and keyboard labels and a closing separator. Each button is stored in
 * nav_buttons under its page key, and clicking it calls navigate with that key. Colours are looked
 * up by name in the AppContext, both here and in highlight, which later recolours the buttons by
 * comparing keys.
 */
#include "ui/common/accessible_roles.h"
#include "ui/window/sidebar.h"

#include "core/keyboard/layout_setting.h"
#include "core/store/config.h"
#include "core/store/database.h"
#include "core/i18n.h"
#include "core/store/profile_names.h"
#include "ui/common/app_context.h"
#include "ui/common/flat_button.h"
#include "ui/common/logo_block.h"
#include "ui/common/shell_widgets.h"
#include "ui/window/keyboard_routes.h"

#include <QLabel>
#include <QVBoxLayout>

namespace clavora {

// The order sets each entry's shortcut: place 0 is Ctrl+1, so settings, the fifth, is Ctrl+5; N_
// only marks the labels, which are translated when the buttons are built.
const NavEntry NAV_ENTRIES[6] = {
    {"🏠", N_("Accueil"), "home"},
    {"📚", N_("Leçons"), "lessons"},
    {"💪", N_("Pratique libre"), "free"},
    {"📊", N_("Statistiques"), "stats"},
    {"⚙️", N_("Réglages"), "settings"},
    {"👤", N_("Profils"), "profiles"},
};

Sidebar::Sidebar(QWidget* parent, AppContext* app, const QString& version,
                 std::function<void(const QString&)> navigate)
    : QFrame(parent), _app(app)
{
    const QColor surface = app->color(QStringLiteral("surface"));
    const QColor separator = app->color(QStringLiteral("surface2"));
    setFixedWidth(WIDTH);
    paint_background(this, surface);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Name and version are the program's own and stay untranslated.
    auto* head = new QWidget(this);
    auto* head_box = new QVBoxLayout(head);
    head_box->setContentsMargins(15, 20, 15, 20);
    head_box->setSpacing(0);
    const QString no_family;
    for (auto [text, size, bold, colour] :
         {std::tuple{QStringLiteral("⌨"), 36, false, QStringLiteral("accent")},
          std::tuple{QStringLiteral("Clavora"), 18, true, QStringLiteral("text")},
          std::tuple{QStringLiteral("v") + version, 9, false, QStringLiteral("text_dim")}}) {
        auto* label = make_label(head, text, shell_font(no_family, size, bold), app->color(colour), surface);
        label->setAlignment(Qt::AlignCenter);
        // Only the first label is 36 points, so the size also picks out the logo glyph to hide
        // from assistive tools.
        if (size == 36)
            mark_decorative(label);  // the logo's keyboard
        head_box->addWidget(label);
    }
    column->addWidget(head);
    column->addWidget(make_separator(this, separator, 10, 5));

    int place = 0;
    for (const NavEntry& entry : NAV_ENTRIES) {
        const QString key = QString::fromUtf8(entry.key);
        // The command copies navigate and the key into its closure, so each button keeps its own
        // key after the constructor returns.
        auto* button = new FlatButton(
            this, {.text = QStringLiteral("  ") + QString::fromUtf8(entry.icon) + QStringLiteral("  ")
                       + _(QString::fromUtf8(entry.label)),
                   .command = [navigate, key] { navigate(key); },
                   .bg = surface,
                   .fg = app->color(QStringLiteral("text")),
                   .activebackground = app->color(QStringLiteral("surface2")),
                   .activeforeground = app->color(QStringLiteral("accent")),
                   .font = shell_font(no_family, 12),
                   .padx = 15,
                   .pady = 10,
                   .anchor = Qt::AlignLeft | Qt::AlignVCenter});
        // The icon is not read out; the shortcut is shown where the pointer rests.
        button->setAccessibleName(_(QString::fromUtf8(entry.label)));
        // place starts at 0 and rises once per entry, keeping tooltip shortcuts in the same order
        // as the keys KeyboardRoutes accepts.
        button->setToolTip(_(QString::fromUtf8(entry.label)) + QStringLiteral("  (")
                           + KeyboardRoutes::nav_shortcut_text(place++) + QLatin1Char(')'));
        // QMap keeps its keys in sorted order, so iterating nav_buttons follows the alphabet, not
        // the order on screen.
        nav_buttons.insert(key, button);
        column->addWidget(button);
    }
    // The stretch takes all spare height, pushing the logo, the labels and the last separator to
    // the bottom.
    column->addStretch(1);

    // Bottom part, top to bottom: logo, separator, profile, keyboard layout, separator.
    logo_block = new LogoBlock(this, app);
    column->addWidget(logo_block);

    // The profile name is read once, at construction; showing another profile means setting this
    // label's text again.
    profile_label = make_label(this,
                               QStringLiteral("👤 ")
                                   + profile_display_name(app->db->current_user_id(), app->db->current_user_name()),
                               shell_font(no_family, 10), app->color(QStringLiteral("accent2")), surface);
    profile_label->setAlignment(Qt::AlignCenter);
    profile_label->setContentsMargins(0, 2, 0, 2);
    column->addWidget(profile_label);

    // The keyboard label shows the configured layout's name in the layout-names language, read
    // once here like the profile.
    keyboard_label = make_label(
        this, QStringLiteral("⌨ ") + layout_display_name(chosen_layout(app->config_mgr).name, layout_names_language()),
        shell_font(no_family, 10), app->color(QStringLiteral("text_dim")), surface);
    keyboard_label->setAlignment(Qt::AlignCenter);
    // Desktop layouts have long names ("Anglais (US, international avec touches mortes)").
    keyboard_label->setWordWrap(true);
    keyboard_label->setContentsMargins(0, 8, 0, 8);
    column->addWidget(keyboard_label);

    column->addWidget(make_separator(this, separator, 10, 5));
}

void Sidebar::highlight(const QString& key)
{
    const QColor surface = _app->color(QStringLiteral("surface"));
    const QColor surface2 = _app->color(QStringLiteral("surface2"));
    const QColor text = _app->color(QStringLiteral("text"));
    const QColor accent = _app->color(QStringLiteral("accent"));
    // Each call recolours every button, so the previous selection is cleared without being
    // remembered.
    for (auto it = nav_buttons.cbegin(); it != nav_buttons.cend(); ++it) {
        const bool selected = it.key() == key;
        it.value()->config({.bg = selected ? surface2 : surface, .fg = selected ? accent : text});
    }
}

} // namespace clavora
