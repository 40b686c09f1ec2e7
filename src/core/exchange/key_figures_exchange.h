#pragma once

#include "core/exchange/progress_archive.h"
#include "core/store/sqlite.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace clavora {

// The per-key figures of keystats.db as they travel inside a progress archive. Both ways work on
// the connection of progress.db with the key figures file attached under KEY_FIGURES_SCHEMA, so
// an import writes both files in one transaction: SQLite commits attached files atomically as
// long as neither is in WAL mode, which attach_key_figures makes sure of.

inline constexpr const char* KEY_FIGURES_SCHEMA = "keys";

// keystats.db beside the progress database at `db_path`.
QString key_figures_path(const QString& db_path);

// Attaches the key figures file beside `db_path` to `db` (outside any transaction). For reading,
// a file that is missing or lacks the tables is not attached and false is returned; for writing,
// the file is opened (created, or set aside when unusable) as the program does at start. Throws
// sqlite::Error.
bool attach_key_figures(sqlite::Connection& db, const QString& db_path, bool for_writing);

// Where a session of the progress database stands: its id and date.
struct SessionLink {
    qint64 id = 0;
    QString date;
};

// Writes the exercises of `user_id` to `writer`. `index_of` gives each of the profile's session
// ids its index in the archive and its date; an exercise whose session is not there (free
// practice, or a progress.db replaced since) travels without one. `write_out` is called after
// each exercise so a long history goes to the file in pieces.
void export_key_figures(sqlite::Connection& db, int user_id, const QHash<qint64, std::pair<qint64, QString>>& index_of,
                        ArchiveWriter& writer, const std::function<void()>& write_out);

// Records the exercises of `profile` for `user_id`, inside the caller's transaction. `sessions`
// gives the progress.db session of each archive session (added now or found present). An
// exercise is not recorded twice: one whose session already has its exercise here, or one
// without a session equal to one the profile has, is left out. The totals grow as if the
// exercises had been typed here. Returns how many exercises were recorded.
qint64 import_key_figures(sqlite::Connection& db, int user_id, const ArchiveProfile& profile,
                          const std::vector<SessionLink>& sessions);

} // namespace clavora
