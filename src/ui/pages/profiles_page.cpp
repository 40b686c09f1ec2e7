/*
 * Builds and drives the profiles page: a list of profiles with an activate button on the left, and
 * on the right an information panel, action buttons and a form to create a profile. refresh reads
 * the users and the current id, rewrites the list and selects the active row; _on_select then
 * fills the name and statistics labels for the current row. Each action first takes the profile
 * through _get_selected, which warns and gives nothing when no row is selected. Most actions end
 * with refresh so the list and panel match the database. Database work goes through
 * run_database_action, which reports a failure and returns false.
 */
#include "ui/pages/profiles_page.h"

#include "core/clock.h"
#include "core/i18n.h"
#include "core/stats/report_data.h"
#include "core/store/profile_names.h"
#include "core/store/profile_switch.h"
#include "ui/common/database_action.h"
#include "ui/common/enter_key.h"
#include "ui/common/flat_button.h"
#include "ui/common/flow_layout.h"
#include "ui/common/prompts.h"
#include "ui/common/shell_widgets.h"
#include "ui/pages/profile_transfer.h"
#include "ui/pages/report_export.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace clavora {

namespace {

const QString WHITE = QStringLiteral("white");

// A DatabaseError carries its own readable reason; any other exception falls back to what(), read
// as UTF-8.
QString report_error_text(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DatabaseError*>(&e))
        return db->reason();
    return QString::fromUtf8(e.what());
}

} // namespace

// _build must run before refresh, because refresh uses the list and the labels that _build
// creates.
ProfilesPage::ProfilesPage(QWidget* parent, AppContext* app_)
    : QFrame(parent), app(app_)
{
    setObjectName(QStringLiteral("page_profiles"));
    paint_background(this, app->color(QStringLiteral("bg")));
    _build();
    refresh();
}

void ProfilesPage::_build()
{
    const QString family = app->current_font;
    const QColor bg = app->color(QStringLiteral("bg"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* title = make_label(this, _("Profils utilisateurs"), shell_font(family, 22, true),
                             app->color(QStringLiteral("text")), bg);
    title->setContentsMargins(40, 20, 40, 5);
    column->addWidget(title);

    auto* subtitle = make_label(
        this, _("Gerez les profils pour conserver des statistiques separees par utilisateur."),
        shell_font(family, 11), app->color(QStringLiteral("text_dim")), bg);
    subtitle->setContentsMargins(40, 0, 40, 0);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);

    auto* content = new QHBoxLayout;
    content->setContentsMargins(40, 15, 40, 15);
    content->setSpacing(20);
    content->addWidget(_build_list_panel(this));
    // Stretch factor 1: the right panel takes all the width left beside the list panel, which is
    // fixed at 280 pixels.
    content->addWidget(_build_right_panel(this), 1);
    column->addLayout(content, 1);
}

QWidget* ProfilesPage::_build_list_panel(QWidget* parent)
{
    const QString family = app->current_font;
    const QColor surface = app->color(QStringLiteral("surface"));

    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("profiles_list_panel"));
    paint_background(panel, surface);
    panel->setFixedWidth(280);

    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    auto* heading = make_label(panel, _("Profils"), shell_font(family, 12, true),
                               app->color(QStringLiteral("accent2")), surface);
    heading->setContentsMargins(12, 12, 12, 4);
    box->addWidget(heading);

    listbox = new QListWidget(panel);
    listbox->setObjectName(QStringLiteral("profiles_list"));
    // The list is announced to assistive tools by the heading's translated text.
    listbox->setAccessibleName(heading->text());
    listbox->setFont(shell_font(family, 12));
    listbox->setFrameShape(QFrame::NoFrame);
    listbox->setFocusPolicy(Qt::StrongFocus);
    listbox->setSelectionMode(QAbstractItemView::SingleSelection);
    // One line per profile in one font: the list measures one row, not each of a thousand at
    // every layout.
    listbox->setUniformItemSizes(true);
    listbox->setStyleSheet(QStringLiteral("QListWidget { background: %1; color: %2; border: none; outline: none; }"
                                          "QListWidget::item:selected { background: %3; color: white; }")
                               .arg(surface.name(), app->color(QStringLiteral("text")).name(),
                                    app->color(QStringLiteral("accent")).name()));
    // Changing the current row refills the information panel. A selection change alone, such as
    // clearing it while the current row stays, only updates the delete button.
    connect(listbox, &QListWidget::currentRowChanged, this, [this] { _on_select(); });
    connect(listbox, &QListWidget::itemSelectionChanged, this, [this] { _update_delete_button(); });
    connect(listbox, &QListWidget::itemDoubleClicked, this, [this] { _activate(); });
    // Enter and double-click both do what the activate button does.
    on_enter_key(listbox, [this] { _activate(); });
    auto* list_holder = new QVBoxLayout;
    list_holder->setContentsMargins(8, 0, 8, 8);
    list_holder->addWidget(listbox);
    box->addLayout(list_holder, 1);

    activate_button = new FlatButton(panel, {.text = _("Activer ce profil"),
                                             .command = [this] { _activate(); },
                                             .bg = app->color(QStringLiteral("accent")),
                                             .fg = QColor(WHITE),
                                             .font = shell_font(family, 11, true),
                                             .padx = 10,
                                             .pady = 7});
    activate_button->setObjectName(QStringLiteral("activate_button"));
    auto* button_holder = new QVBoxLayout;
    button_holder->setContentsMargins(8, 4, 8, 4);
    button_holder->addWidget(activate_button);
    box->addLayout(button_holder);
    return panel;
}

QWidget* ProfilesPage::_build_right_panel(QWidget* parent)
{
    const QString family = app->current_font;
    const QColor bg = app->color(QStringLiteral("bg"));
    const QColor surface = app->color(QStringLiteral("surface"));
    const QColor surface2 = app->color(QStringLiteral("surface2"));
    const QColor text = app->color(QStringLiteral("text"));

    auto* panel = new QWidget(parent);
    paint_background(panel, bg);
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);

    auto* info = new QFrame(panel);
    info->setObjectName(QStringLiteral("profile_info"));
    paint_background(info, surface);
    auto* info_box = new QVBoxLayout(info);
    info_box->setContentsMargins(0, 0, 0, 0);
    info_box->setSpacing(0);
    lbl_name = make_label(info, QString(), shell_font(family, 16, true), text, surface);
    lbl_name->setObjectName(QStringLiteral("profile_name"));
    lbl_name->setContentsMargins(15, 12, 15, 2);
    info_box->addWidget(lbl_name);
    lbl_stats = make_label(info, QString(), shell_font(family, 10), app->color(QStringLiteral("text_dim")), surface);
    lbl_stats->setObjectName(QStringLiteral("profile_stats"));
    lbl_stats->setContentsMargins(15, 0, 15, 12);
    // The figures line is longer than the panel on a small screen.
    lbl_stats->setWordWrap(true);
    info_box->addWidget(lbl_stats);
    box->addWidget(info);
    box->addSpacing(15);

    auto* actions = new QWidget(panel);
    auto* flow = new FlowLayout(actions, 4, 4);
    flow->setContentsMargins(0, 5, 0, 5);
    // Every action button is made the same way and placed in a flow layout, so the row wraps on
    // narrow widths. Sources are marked with N_ at the call and translated here with _.
    const auto action = [&](const QString& source, std::function<void()> command, const QColor& button_bg,
                            const QColor& fg, const QString& name) {
        auto* button = new FlatButton(actions, {.text = _(source),
                                                .command = std::move(command),
                                                .bg = button_bg,
                                                .fg = fg,
                                                .font = shell_font(family, 11),
                                                .padx = 14,
                                                .pady = 7});
        button->setObjectName(name);
        flow->addWidget(button);
        return button;
    };
    export_button = action(N_("Exporter en PDF"), [this] { _export_pdf(); }, surface2, text,
                           QStringLiteral("export_button"));
    export_progress_button = action(N_("Exporter la progression"), [this] { _export_progress(); }, surface2, text,
                                    QStringLiteral("export_progress_button"));
    import_progress_button = action(N_("Importer une progression"), [this] { _import_progress(); }, surface2, text,
                                    QStringLiteral("import_progress_button"));
    for (FlatButton* button : {export_progress_button, import_progress_button})
        button->setAccessibleName(button->text());
    clear_button = action(N_("Effacer les donnees"), [this] { _clear_data(); }, surface2, text,
                          QStringLiteral("clear_button"));
    delete_button = action(N_("Supprimer le profil"), [this] { _delete(); },
                           app->color(QStringLiteral("error")), QColor(WHITE), QStringLiteral("delete_button"));
    box->addWidget(actions);

    box->addWidget(make_separator(panel, surface2, 0, 15));

    auto* heading = make_label(panel, _("Nouveau profil"), shell_font(family, 13, true),
                               app->color(QStringLiteral("accent2")), bg);
    box->addWidget(heading);

    // On a narrow screen the button goes under the entry rather than past the page's edge.
    auto* row_holder = new QWidget(panel);
    auto* row = new FlowLayout(row_holder, 8, 6);
    row->setContentsMargins(0, 6, 0, 6);
    auto* name_label = make_label(row_holder, _("Nom :"), shell_font(family, 11), text, bg);
    row->addWidget(name_label);
    new_name_var = new QLineEdit(row_holder);
    new_name_var->setObjectName(QStringLiteral("new_profile_name"));
    new_name_var->setAccessibleName(name_label->text());
    new_name_var->setFont(shell_font(family, 11));
    new_name_var->setFrame(false);
    new_name_var->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 5px solid %1; }")
                                    .arg(surface2.name(), text.name()));
    // Width fits about 22 average characters plus 10 pixels, the 5-pixel border on the left and on
    // the right.
    new_name_var->setFixedWidth(new_name_var->fontMetrics().averageCharWidth() * 22 + 10);
    row->addWidget(new_name_var);
    create_button = new FlatButton(row_holder, {.text = _("Creer et activer"),
                                                .command = [this] { _create(); },
                                                .bg = app->color(QStringLiteral("accent")),
                                                .fg = QColor(WHITE),
                                                .font = shell_font(family, 11),
                                                .padx = 12,
                                                .pady = 6});
    create_button->setObjectName(QStringLiteral("create_button"));
    row->addWidget(create_button);
    box->addWidget(row_holder);
    box->addStretch(1);
    return panel;
}

void ProfilesPage::refresh()
{
    QList<UserRow> users;
    int current = 0;
    // The users and the current id are read in one action, so a failure in either leaves read
    // false.
    const bool read = run_database_action(window(), *app->prompts, [&] {
        users = app->db->get_users();
        current = app->db->current_user_id();
    });
    {
        // Signals are blocked while rows change, so _on_select and the delete-button update do not
        // fire for every intermediate row; _on_select runs once after the block ends.
        const QSignalBlocker quiet(listbox);
        // Rows the page could not read are not shown as if there were no profiles at all:
        // the list stays empty and the message said why.
        _users = read ? users : QList<UserRow>();
        const QString active = QStringLiteral("  (") + _("actif") + QLatin1Char(')');
        QStringList rows;
        // Stays -1 when the current id matches no row; setCurrentRow(-1) then leaves no current
        // row and _on_select clears the panel.
        int current_row = -1;
        for (qsizetype i = 0; i < _users.size(); ++i) {
            QString row = QStringLiteral("  ") + profile_display_name(_users[i].id, _users[i].name);
            if (_users[i].id == current) {
                row += active;
                current_row = static_cast<int>(i);
            }
            rows << row;
        }
        // Mostly the same profiles as last time: the rows that did not change are left alone.
        if (listbox->count() != rows.size()) {
            // A different count means profiles were added or removed, so the list is rebuilt. With
            // the same count, each row's text is compared and set only where it differs, which
            // also covers renamed or reordered profiles.
            listbox->clear();
            listbox->addItems(rows);
        } else {
            for (int i = 0; i < rows.size(); ++i)
                if (listbox->item(i)->text() != rows[i])
                    listbox->item(i)->setText(rows[i]);
        }
        // Clearing first means no stale selection remains when current_row is -1. In single
        // selection, setCurrentRow also selects the row, so the active profile ends up both
        // current and selected, as _get_selected needs.
        listbox->clearSelection();
        listbox->setCurrentRow(current_row);
    }
    // Called by hand because the blocker kept currentRowChanged from reaching it.
    _on_select();
}

void ProfilesPage::_on_select()
{
    _update_delete_button();
    const int row = listbox->currentRow();
    // No current row, or a row with no entry in _users, empties both labels.
    if (row < 0 || row >= _users.size()) {
        lbl_name->clear();
        lbl_stats->clear();
        return;
    }
    const UserRow& user = _users[row];
    lbl_name->setText(profile_display_name(user.id, user.name));
    GlobalStats stats;
    // Statistics are read for the shown profile, not the active one. On failure only the figures
    // are cleared and the name stays.
    if (!run_database_action(window(), *app->prompts, [&] { stats = app->db->get_global_stats_for(user.id); })) {
        lbl_stats->clear();
        return;
    }
    const QString active = user.id == app->db->current_user_id()
                               ? QStringLiteral("  (") + _("profil actif") + QLatin1Char(')')
                               : QString();
    // The plural form follows stats.sessions, and {accuracy:.1f} keeps one decimal: an average of
    // 92.46 shows as 92.5.
    lbl_stats->setText(fill(_n("{sessions} session  |  Meilleur CPM : {best_cpm}  |  "
                               "Precision moy. : {accuracy:.1f}%  |  Cree le {created}{active}",
                               "{sessions} sessions  |  Meilleur CPM : {best_cpm}  |  "
                               "Precision moy. : {accuracy:.1f}%  |  Cree le {created}{active}",
                               stats.sessions),
                            {{QStringLiteral("sessions"), stats.sessions},
                             {QStringLiteral("best_cpm"), stats.best_cpm},
                             {QStringLiteral("accuracy"), stats.avg_accuracy},
                             {QStringLiteral("created"), user.created},
                             {QStringLiteral("active"), active}}));
}

void ProfilesPage::_update_delete_button()
{
    // The default profile cannot be deleted: the button says so before it is pressed.
    if (!delete_button)
        return;
    const int row = listbox->currentRow();
    // The button is disabled only while profile id 1 is both current and selected. With no
    // selection it stays enabled, and _get_selected warns on press.
    const bool default_profile = row >= 0 && row < _users.size() && listbox->item(row)->isSelected()
                                 && _users[row].id == 1;
    delete_button->setEnabled(!default_profile);
    delete_button->setToolTip(default_profile ? _("Le profil par defaut ne peut pas etre supprime.") : QString());
}

std::optional<UserRow> ProfilesPage::_get_selected()
{
    const int row = listbox->currentRow();
    // A current row that is not selected counts as no selection: after clearSelection the list can
    // keep a current row.
    if (row < 0 || row >= _users.size() || !listbox->item(row)->isSelected()) {
        app->prompts->warning(window(), _("Selection"), _("Selectionnez d'abord un profil."));
        return std::nullopt;
    }
    return _users[row];
}

void ProfilesPage::_activate()
{
    const std::optional<UserRow> user = _get_selected();
    if (!user)
        return;
    // set_active_profile switches the whole application; refresh then moves the "(actif)" marker
    // to the new row.
    app->set_active_profile(user->id, user->name);
    refresh();
}

void ProfilesPage::_export_pdf()
{
    if (const std::optional<UserRow> user = _get_selected())
        _export_pdf_for_user(*user);
}

void ProfilesPage::_export_pdf_for_user(const UserRow& user)
{
    // The chooser is asked while the profile is current, as the report is written for it.
    const ProfileSwitch as_that_profile(*app->db, user.id, user.name);
    // Falls back to the system clock when the context holds none; it dates the proposed file name.
    const Clock& clock = app->clock ? *app->clock : system_clock();
    const QString shown_name = profile_display_name(user.id, user.name);
    const QString proposed = profile_report_file_name(shown_name, clock.today());
    const QString path = app->prompts->save_file_as(
        window(), _("Enregistrer le PDF"), proposed,
        {{QStringLiteral("PDF"), QStringLiteral("*.pdf")},
         {_("Tous les fichiers"), QStringLiteral("*.*")}},
        QStringLiteral("pdf"));
    if (path.isEmpty())
        return;
    try {
        // Any exception, database or other, ends with one error message and no success message.
        generate_pdf_for_profile(app, user.id, user.name, path, shown_name);
    } catch (const std::exception& e) {
        app->prompts->error(window(), _("Erreur"), report_error_text(e));
        return;
    }
    app->prompts->info(window(), _("Export reussi"),
                       fill(_("PDF enregistre :\n{path}"), {{QStringLiteral("path"), path}}));
}

void ProfilesPage::_export_progress()
{
    if (const std::optional<UserRow> user = _get_selected())
        export_progress(app, window(), *user, int(_users.size()));
}

void ProfilesPage::_import_progress()
{
    // False covers cancelled, failed or nothing written; the application state is then left as it
    // is.
    if (!import_progress(app, window()))
        return;
    // The active profile may have new sessions: the window shows them as after a change of profile.
    app->set_active_profile(app->db->current_user_id(), app->db->current_user_name());
    refresh();
}

std::optional<int> ProfilesPage::_session_count(const UserRow& user)
{
    int sessions = 0;
    if (!run_database_action(window(), *app->prompts,
                             [&] { sessions = app->db->get_global_stats_for(user.id).sessions; }))
        return std::nullopt;
    return sessions;
}

bool ProfilesPage::_offer_export(const UserRow& user, int sessions, const QString& title, const QString& question)
{
    const std::optional<bool> answer = app->prompts->ask_yes_no_cancel(
        window(), title,
        fill(question, {{QStringLiteral("name"), profile_display_name(user.id, user.name)},
                        {QStringLiteral("n"), sessions}}));
    // No answer means Cancel, and the caller stops. Yes writes the report first; No goes on
    // without one.
    if (!answer)
        return false;
    // A report that failed was told; the learner chose to go on either way.
    if (*answer)
        _export_pdf_for_user(user);
    return true;
}

void ProfilesPage::_clear_data()
{
    const std::optional<UserRow> user = _get_selected();
    if (!user)
        return;
    const std::optional<int> sessions = _session_count(*user);
    if (!sessions)
        return;
    // With sessions, the export offer doubles as the confirmation. With none there is nothing to
    // report, so a plain warning question is asked instead.
    if (*sessions > 0) {
        if (!_offer_export(*user, *sessions, _("Exporter avant effacement"),
                           _n("'{name}' a {n} session.\nExporter un PDF avant d'effacer ?",
                              "'{name}' a {n} sessions.\nExporter un PDF avant d'effacer ?", *sessions)))
            return;
    } else if (!app->prompts->ask_yes_no_warning(
                   window(), _("Confirmation"),
                   fill(_("Effacer toutes les donnees de '{name}' ?"),
                        {{QStringLiteral("name"), profile_display_name(user->id, user->name)}}))) {
        return;
    }
    const bool erased = run_database_action(window(), *app->prompts, [&] {
        // The switch is made inside the action, so clear_all works on the selected profile. The
        // previous current profile is put back when the action ends, whether clear_all returns or
        // throws.
        const ProfileSwitch as_that_profile(*app->db, user->id, user->name);
        app->db->clear_all();
    });
    // Refresh runs whether or not erasing worked, so the panel shows what the database now holds.
    refresh();
    if (erased)
        app->prompts->info(window(), _("Fait"),
                           fill(_("Donnees de '{name}' effacees."),
                                {{QStringLiteral("name"), profile_display_name(user->id, user->name)}}));
}

void ProfilesPage::_delete()
{
    const std::optional<UserRow> user = _get_selected();
    if (!user)
        return;
    // The rule that the disabled button shows is enforced here as well.
    if (user->id == DEFAULT_PROFILE_ID) {
        app->prompts->warning(window(), _("Impossible"),
                              _("Le profil par defaut ne peut pas etre supprime."));
        return;
    }
    const std::optional<int> sessions = _session_count(*user);
    if (!sessions)
        return;
    if (*sessions > 0) {
        if (!_offer_export(*user, *sessions, _("Exporter avant suppression"),
                           _n("'{name}' a {n} session.\nExporter un PDF avant de supprimer ?",
                              "'{name}' a {n} sessions.\nExporter un PDF avant de supprimer ?", *sessions)))
            return;
    } else if (!app->prompts->ask_yes_no_warning(
                   window(), _("Confirmation"),
                   fill(_("Supprimer le profil '{name}' et toutes ses donnees ?"),
                        {{QStringLiteral("name"), profile_display_name(user->id, user->name)}}))) {
        return;
    }
    // Captured before the deletion, so the fallback below knows whether the removed profile was
    // the active one.
    const bool was_current = user->id == app->db->current_user_id();
    const bool deleted = run_database_action(window(), *app->prompts, [&] { app->db->delete_user(user->id); });
    if (deleted && was_current)
        app->set_active_profile(DEFAULT_PROFILE_ID, QString::fromUtf8(DEFAULT_PROFILE_STORED_NAME));
    refresh();
    if (deleted)
        app->prompts->info(window(), _("Fait"),
                           fill(_("Profil '{name}' supprime."), {{QStringLiteral("name"), user->name}}));
}

void ProfilesPage::_create()
{
    // Surrounding spaces are dropped, so "  " counts as empty and " Ana " is stored as "Ana".
    const QString name = new_name_var->text().trimmed();
    if (name.isEmpty()) {
        app->prompts->warning(window(), _("Nom requis"), _("Entrez un nom."));
        return;
    }
    // The check is made against the list from the last refresh, not against the database.
    if (profile_name_taken(_users, name)) {
        app->prompts->warning(window(), _("Nom existant"), _("Ce nom existe deja."));
        return;
    }
    int uid = 0;
    // A failed create has already been reported; the typed name stays in the field for another
    // try.
    if (!run_database_action(window(), *app->prompts, [&] { uid = app->db->create_user(name); }))
        return;
    new_name_var->clear();
    // A new profile becomes the active one at once, then refresh shows and selects it.
    app->set_active_profile(uid, name);
    refresh();
}

} // namespace clavora
