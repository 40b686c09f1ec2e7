/*
 * Lists the automatic backups found in the data folder as a single-selection list of date and
 * size, and puts the chosen one back. The constructor builds the list and the button, then calls
 * refresh. refresh rereads the backups into _entries and rebuilds the list so that list row i
 * always shows _entries[i]. restore_selected depends on that match. After a restore, it checks the
 * active profile against the restored users, then refreshes the home page and this list.
 */
#include "ui/pages/backup_section.h"

#include "core/i18n.h"
#include "core/store/config.h"
#include "core/store/database.h"
#include "core/store/profile_names.h"
#include "core/text_format.h"
#include "ui/common/app_context.h"
#include "ui/common/database_action.h"
#include "ui/common/flat_button.h"
#include "ui/common/prompts.h"
#include "ui/common/shell_widgets.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace clavora {

namespace {

QString made_text(const BackupEntry& entry)
{
    // Minute precision. The same text appears in the list row, in the confirmation question and in
    // the success message.
    return entry.made.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

QString backup_size_text(qint64 bytes)
{
    // Below 1 MiB (1048576 bytes) the size is rounded up to whole Kio: 1 byte shows as 1 Kio, 2048
    // as 2 Kio, and 1048575 as 1024 Kio. From 1 MiB on it is shown in Mio with one decimal, so
    // 1572864 bytes gives 1.5.
    if (bytes < (qint64(1) << 20))
        return fill(_("{size} Kio"), {{QStringLiteral("size"), (bytes + 1023) / 1024}});
    return fill(_("{size} Mio"), {{QStringLiteral("size"), format_fixed(double(bytes) / double(1 << 20), 1)}});
}

BackupSection::BackupSection(QWidget* parent, AppContext* app_) : QWidget(parent), app(app_)
{
    setObjectName(QStringLiteral("backup_section"));
    const QColor text = app->color(QStringLiteral("text"));
    const QColor surface = app->color(QStringLiteral("surface"));
    const QColor surface2 = app->color(QStringLiteral("surface2"));

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(15, 8, 15, 8);
    box->setSpacing(6);
    auto* heading = make_label(this, _("Sauvegardes automatiques (une par jour, les sept dernières) :"),
                               shell_font(app->current_font, 11), text, surface);
    heading->setWordWrap(true);
    box->addWidget(heading);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("backup_list"));
    list->setAccessibleName(_("Sauvegardes automatiques"));
    list->setFont(shell_font(app->current_font, 10));
    list->setFocusPolicy(Qt::StrongFocus);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setStyleSheet(QStringLiteral("QListWidget { background: %1; color: %2; border: none; }"
                                       "QListWidget::item:selected { background: %3; color: white; }")
                            .arg(surface2.name(), text.name(), app->color(QStringLiteral("accent")).name()));
    // Seven rows at most, and no more height than they take.
    list->setFixedHeight(list->fontMetrics().height() * 8 + 8);
    // Wide enough for the widest row this section expects (a date and a three-digit Mio size),
    // plus 40 pixels for the frame and a scroll bar.
    list->setMinimumWidth(list->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00   000,0 Mio")) + 40);
    list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(list);

    restore_button = new FlatButton(this, {.text = QStringLiteral("⟲  ") + _("Rétablir cette sauvegarde"),
                                           .command = [this] { restore_selected(); },
                                           .bg = surface2,
                                           .fg = text,
                                           .font = shell_font(app->current_font, 11),
                                           .padx = 12,
                                           .pady = 6});
    restore_button->setObjectName(QStringLiteral("restore_backup_button"));
    restore_button->setAccessibleName(_("Rétablir cette sauvegarde"));
    row->addWidget(restore_button, 0, Qt::AlignTop);
    row->addStretch(1);
    box->addLayout(row);
    // The button can act only while some row is selected. The empty-list case in refresh disables
    // it as well.
    connect(list, &QListWidget::itemSelectionChanged, this,
            [this] { restore_button->setEnabled(!list->selectedItems().isEmpty()); });
    refresh();
}

void BackupSection::refresh()
{
    // _entries is replaced before the list is cleared and refilled, so the two always hold the
    // same rows in the same order.
    _entries = list_backups(app->config_mgr->data_dir);
    list->clear();
    for (const BackupEntry& entry : _entries)
        list->addItem(made_text(entry) + QStringLiteral("   ") + backup_size_text(entry.size));
    if (_entries.isEmpty()) {
        // The placeholder row has no item flags, so it can be neither selected nor made the target
        // of a restore. _entries stays empty, so restore_selected rejects its row 0.
        auto* none = new QListWidgetItem(_("Aucune sauvegarde pour l'instant."), list);
        none->setFlags(Qt::NoItemFlags);
        restore_button->setEnabled(false);
    } else {
        // The newest is the one a learner usually wants; the confirmation names its date.
        list->setCurrentRow(0);
    }
}

void BackupSection::restore_selected()
{
    QWidget* parent = app->window_widget();
    const int row = list->currentRow();
    // Rejects the case of no current row and any row beyond _entries, such as the placeholder. It
    // also rejects a current row that is not selected, since a QListWidget's current item and its
    // selection can differ.
    if (row < 0 || row >= _entries.size() || !list->item(row)->isSelected())
        return;
    // Taken by value: refresh further down replaces _entries, yet the success message still needs
    // this entry's date.
    const BackupEntry entry = _entries[row];
    const QString question = fill(_("Rétablir la sauvegarde du {date} ?\n\nToutes les données de progression "
                                    "actuelles seront remplacées par celles de la sauvegarde. Elles sont "
                                    "d'abord sauvegardées elles-mêmes."),
                                  {{QStringLiteral("date"), made_text(entry)}});
    // Declining leaves the data and the list untouched.
    if (!app->prompts->ask_yes_no_warning(parent, _("Confirmation"), question))
        return;
    try {
        // The time passed is the app's clock when one is set, otherwise the system clock.
        restore_backup(app->db->db_path(), app->config_mgr->data_dir, entry.path,
                       (app->clock ? *app->clock : system_clock()).local_now());
    } catch (const BackupError& error) {
        app->prompts->error(parent, _("Erreur"), error.reason());
        refresh();
        return;
    }
    // The restored file may not know the active profile: the default one takes its place.
    int id = app->db->current_user_id();
    QString name = app->db->current_user_name();
    QList<UserRow> users;
    // If the read fails, users stays empty, so the check below finds no match and the default
    // profile is chosen.
    run_database_action(parent, *app->prompts, [&] { users = app->db->get_users(); });
    // Both the id and the name must match a restored user; a user with the same id but a different
    // name also falls back to the default profile.
    if (std::none_of(users.begin(), users.end(), [&](const UserRow& u) { return u.id == id && u.name == name; })) {
        id = DEFAULT_PROFILE_ID;
        name = QString::fromUtf8(DEFAULT_PROFILE_STORED_NAME);
    }
    // The profile is set before the home page refresh, so the home figures are read for the
    // profile now active.
    app->set_active_profile(id, name);
    app->refresh_home();
    refresh();
    app->prompts->info(parent, _("Sauvegarde rétablie"),
                       fill(_("Les données de la sauvegarde du {date} sont rétablies."),
                            {{QStringLiteral("date"), made_text(entry)}}));
}

} // namespace clavora
