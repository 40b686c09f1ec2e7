#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace clavora {

// Copies of progress.db kept in <data folder>/backups, named "progress-YYYYMMDD-HHMMSS.db" after
// the local time they were made. They are made with SQLite's online backup, which copies a
// consistent state even while the program itself uses the file, into a temporary file that only
// takes its name once whole. Only files of that name are ever listed or removed.

inline constexpr int BACKUPS_KEPT = 7;

struct BackupEntry {
    QString path;
    QString file_name;
    QDateTime made;  // local time, from the name
    qint64 size = 0;
};

// Why a backup could not be made or put back; reason() is the translated message to show.
class BackupError : public std::runtime_error {
public:
    explicit BackupError(const QString& reason);
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

QString backups_dir(const QString& data_dir);

// The backups in the folder, newest first.
QList<BackupEntry> list_backups(const QString& data_dir);

// Copies the database at `db_path` into a new backup made at `now`, and keystats.db beside it,
// if there is one, into its companion copy of the same moment. Throws BackupError.
BackupEntry make_backup(const QString& db_path, const QString& data_dir, const QDateTime& now);

// The copy of keystats.db made with a backup ("keystats-<stamp>.db" beside it); empty when the
// backup has none (made before key figures were backed up, or when there were none).
QString keys_backup_of(const BackupEntry& entry);

// Removes all but the `keep` newest backups, with their key figures copies.
void prune_backups(const QString& data_dir, int keep = BACKUPS_KEPT);

// The start-up backup: none when the database does not exist yet or a backup of `now`'s day is
// there already; otherwise a new one, and the oldest beyond BACKUPS_KEPT go. Throws BackupError.
std::optional<BackupEntry> daily_backup(const QString& db_path, const QString& data_dir, const QDateTime& now);

// Puts `backup_path` back as the database at `db_path`: the backup is checked first (a readable
// progress database), the current file is backed up, then the content is copied in one SQLite
// transaction, so a failure or a kill leaves the current data in place. The key figures copy of
// the backup, when it has a sound one, then replaces keystats.db the same way. Throws BackupError.
void restore_backup(const QString& db_path, const QString& data_dir, const QString& backup_path,
                    const QDateTime& now);

} // namespace clavora
