#pragma once

#include "core/exchange/progress_archive.h"
#include "core/store/database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace clavora {

// Export of profiles from progress.db into an archive file, and import of an archive into it.
// The database file keeps exactly its layout; an import is one SQLite transaction, so a fault or
// a kill halfway leaves the file as it was.

// The name proposed for an export: "Clavora_Léa_20260314.json", the name made safe for a file
// name and cut to a length every file system takes.
QString archive_file_name(const QString& profile_name, const QDate& day);

struct ExportReport {
    int profiles = 0;
    qint64 sessions = 0;
};

// Writes the profiles `user_ids` (in that order) of the database at `db_path` to `path`, with
// their key figures from keystats.db beside it when there is one, read in one consistent pass
// and written whole or not at all (temporary file, then rename). Throws DatabaseError when the
// database cannot be read, ArchiveError when the file cannot be written.
ExportReport export_profiles(const QString& db_path, const QList<int>& user_ids, const QString& path,
                             const QDateTime& now);

// An archive profile whose name is that of a profile of the database (ignoring letter case, as
// when a profile is created).
struct ProfileClash {
    int archive_index = 0;
    int existing_id = 0;
    QString existing_name;
};
QList<ProfileClash> find_clashes(const QList<UserRow>& users, const ProgressArchive& archive);

// `name` followed by " (2)", " (3)"... : the first that clashes with no profile and none of
// `also_taken`.
QString free_profile_name(const QList<UserRow>& users, const QStringList& also_taken, const QString& name);

// Where one archive profile goes: into an existing profile, or into a new one of the given name.
struct ImportTarget {
    std::optional<int> merge_into;
    QString new_name;
};

struct ImportReport {
    int profiles_created = 0;
    int profiles_merged = 0;
    qint64 sessions_added = 0;
    qint64 sessions_present = 0;  // already in the database, not added again
    qint64 exercises_added = 0;   // per-key figures recorded in keystats.db
};

// Imports every profile of `archive` to its target (one per profile, in order), in one
// transaction. A session already present in the target (same date, lesson, figures and layout)
// is not added again; the progress of each lesson with imported sessions is then recomputed
// from the profile's sessions (a completed lesson stays completed, a best figure never drops).
// Progress rows of lessons without sessions are added where the profile has none.
// The profiles' key figures go to keystats.db beside the database in the same transaction, each
// exercise once, linked to its session's new row. Throws DatabaseError; on any throw neither
// file is changed.
ImportReport import_archive(const QString& db_path, const ProgressArchive& archive,
                            const QList<ImportTarget>& targets);

} // namespace clavora
