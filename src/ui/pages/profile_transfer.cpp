/*
 * Runs the learner's side of moving progress in and out through a JSON archive. export_progress
 * asks which profiles to write and where, then calls the exchange code once. import_progress reads
 * a file, settles every name clash with the learner, then calls import_archive once. Every
 * question, file chooser and message goes through the AppContext's prompts. Both functions return
 * false as soon as the learner cancels or an error has been shown: database failures through the
 * shared reporter, archive failures with the error's own reason.
 */
#include "ui/pages/profile_transfer.h"

#include "core/clock.h"
#include "core/exchange/profile_exchange.h"
#include "core/i18n.h"
#include "core/store/profile_names.h"
#include "ui/common/app_context.h"
#include "ui/common/database_action.h"
#include "ui/common/prompts.h"

#include <QDir>
#include <QFileInfo>

namespace clavora {

namespace {

// Falls back to the system clock when the context holds none; the chosen clock dates both the
// proposed file name and the export stamp.
const Clock& clock_of(const AppContext* app)
{
    return app->clock ? *app->clock : system_clock();
}

// Qt file-dialog filter: each entry is 'label (pattern)' and entries are separated by ';;', with
// archives listed before any file.
QString archive_filter()
{
    return _("Progression Clavora") + QStringLiteral(" (*.json);;") + _("Tous les fichiers") + QStringLiteral(" (*.*)");
}

} // namespace

bool export_progress(AppContext* app, QWidget* parent, const UserRow& selected, int profile_count)
{
    const QString title = _("Exporter la progression");
    const QString shown_name = profile_display_name(selected.id, selected.name);
    bool all = false;
    // With a single profile there is nothing to choose, so the question is skipped and only the
    // selected profile is exported.
    if (profile_count > 1) {
        const int choice = app->prompts->ask_choice(
            parent, title,
            fill(_("Exporter la progression de «{name}» seulement, ou celle de tous les profils ?"),
                 {{QStringLiteral("name"), shown_name}}),
            {_("Ce profil"), _("Tous les profils"), _("Annuler")});
        // Button indexes follow the list below: 0 keeps this profile, 1 takes every profile, 2 is
        // Annuler.
        if (choice == 2)
            return false;
        all = choice == 1;
    }
    QList<int> ids;
    if (all) {
        QList<UserRow> users;
        // Every id is read from the database at this point; a failed read has already been
        // reported by run_database_action, so this only stops.
        if (!run_database_action(parent, *app->prompts, [&] { users = app->db->get_users(); }))
            return false;
        for (const UserRow& user : users)
            ids << user.id;
    } else {
        ids << selected.id;
    }
    // The proposed name is built from the shown profile name, or the words for all profiles, plus
    // today's date from the chosen clock.
    const QString proposed = archive_file_name(all ? _("tous les profils") : shown_name, clock_of(app).today());
    const QString path = app->prompts->save_file_as(
        parent, title, proposed,
        {{_("Progression Clavora"), QStringLiteral("*.json")}, {_("Tous les fichiers"), QStringLiteral("*.*")}},
        QStringLiteral("json"));
    // An empty path means the learner closed the chooser without picking a file.
    if (path.isEmpty())
        return false;
    ExportReport report;
    try {
        // Export works on the database file through its path and stamps the archive with local
        // time. Database errors go to the shared reporter, archive errors are shown with their own
        // reason.
        report = export_profiles(app->db->db_path(), ids, path, clock_of(app).local_now());
    } catch (const DatabaseError& error) {
        report_database_error(parent, *app->prompts, error);
        return false;
    } catch (const ArchiveError& error) {
        app->prompts->error(parent, _("Erreur d'export"), error.reason());
        return false;
    }
    // report.profiles both picks the singular or plural sentence and fills {n}.
    app->prompts->info(parent, _("Export reussi"),
                       fill(_n("{n} profil enregistré dans :\n{path}", "{n} profils enregistrés dans :\n{path}",
                               report.profiles),
                            {{QStringLiteral("n"), report.profiles}, {QStringLiteral("path"), QDir::toNativeSeparators(path)}}));
    return true;
}

bool import_progress(AppContext* app, QWidget* parent)
{
    const QString path = app->prompts->open_file(parent, _("Importer une progression"), archive_filter());
    // Cancelled chooser: nothing has been read or changed.
    if (path.isEmpty())
        return false;
    ProgressArchive archive;
    try {
        // A file read_archive cannot use throws ArchiveError; the database has not been touched
        // yet.
        archive = read_archive(path);
    } catch (const ArchiveError& error) {
        app->prompts->error(parent, _("Erreur d'import"), error.reason());
        return false;
    }
    QList<UserRow> users;
    // The existing users are needed both to find clashes and to choose a free name for a renamed
    // import.
    if (!run_database_action(parent, *app->prompts, [&] { users = app->db->get_users(); }))
        return false;

    // Every question is asked before anything is written: "Annuler" at any of them leaves all as it was.
    QList<ImportTarget> targets(qsizetype(archive.profiles.size()));
    // new_names holds the name each archive profile will take here. The free name offered for one
    // clash therefore avoids names that other incoming profiles will bring.
    QStringList new_names;
    for (const ArchiveProfile& profile : archive.profiles)
        new_names << profile.name;
    for (const ProfileClash& clash : find_clashes(users, archive)) {
        const QString name = archive.profiles[size_t(clash.archive_index)].name;
        // The clashing profile's own entry is removed, so only the other incoming names count as
        // taken besides the existing users.
        QStringList taken = new_names;
        taken.removeAt(clash.archive_index);
        const QString other_name = free_profile_name(users, taken, name);
        const int choice = app->prompts->ask_choice(
            parent, _("Profil existant"),
            fill(_("Le profil «{name}» existe déjà ici.\nAjouter les sessions du fichier aux siennes, ou "
                   "importer le profil du fichier sous un autre nom ?"),
                 {{QStringLiteral("name"), profile_display_name(clash.existing_id, clash.existing_name)}}),
            {_("Fusionner"), fill(_("Importer sous «{name}»"), {{QStringLiteral("name"), other_name}}), _("Annuler")});
        // Annuler returns before import_archive runs, so the answers already given are dropped and
        // nothing is written.
        if (choice == 2)
            return false;
        if (choice == 0) {
            targets[clash.archive_index].merge_into = clash.existing_id;
            // A merged profile creates no new name, so its entry is cleared and later clashes may
            // be offered that name.
            new_names[clash.archive_index].clear();
        } else {
            targets[clash.archive_index].new_name = other_name;
            // The chosen name is recorded so that a later clash is not offered the same one.
            new_names[clash.archive_index] = other_name;
        }
    }

    ImportReport report;
    // Every profile is written by this one call; a failure is reported there and no summary is
    // shown.
    if (!run_database_action(parent, *app->prompts,
                             [&] { report = import_archive(app->db->db_path(), archive, targets); }))
        return false;
    // The summary shows only the file name, not the full path.
    const QString file = QFileInfo(path).fileName();
    QStringList lines;
    lines << fill(_("Importé depuis «{file}» :"), {{QStringLiteral("file"), file}});
    // The created, merged and already-present lines appear only above zero. The sessions-added
    // line is always shown, even when it is 0.
    if (report.profiles_created > 0)
        lines << fill(_n("{n} profil créé", "{n} profils créés", report.profiles_created),
                      {{QStringLiteral("n"), report.profiles_created}});
    if (report.profiles_merged > 0)
        lines << fill(_n("{n} profil fusionné", "{n} profils fusionnés", report.profiles_merged),
                      {{QStringLiteral("n"), report.profiles_merged}});
    lines << fill(_n("{n} session ajoutée", "{n} sessions ajoutées", report.sessions_added),
                  {{QStringLiteral("n"), report.sessions_added}});
    if (report.sessions_present > 0)
        lines << fill(_n("{n} session déjà présente, non ajoutée", "{n} sessions déjà présentes, non ajoutées",
                         report.sessions_present),
                      {{QStringLiteral("n"), report.sessions_present}});
    app->prompts->info(parent, _("Import réussi"), lines.join(u'\n'));
    return true;
}

} // namespace clavora
