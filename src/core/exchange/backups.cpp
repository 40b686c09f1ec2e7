#include "core/exchange/backups.h"

#include "core/i18n.h"
#include "core/safe_write.h"
#include "core/store/sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include <sqlite3.h>

namespace clavora {

namespace {

// Another connection writing holds the source for a moment; a backup waits this many times
// 50 ms for it before giving up.
constexpr int BUSY_RETRIES = 40;

struct BackupName {
    QStringView stamp;  // yyyyMMdd-HHmmss
    int counter = 0;    // the second backup of the same second is "-2", and so on
};

bool all_digits(QStringView text)
{
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// "progress-yyyyMMdd-HHmmss.db" or "progress-yyyyMMdd-HHmmss-N.db"; nothing else is ours. Read by
// hand: a regular expression here cost the start of the program a JIT compiler's memory.
std::optional<BackupName> parse_backup_name(QStringView name)
{
    const QLatin1StringView prefix("progress-"), suffix(".db");
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return std::nullopt;
    const QStringView middle = name.sliced(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (middle.size() < 15 || !all_digits(middle.first(8)) || middle[8] != QLatin1Char('-')
        || !all_digits(middle.sliced(9, 6)))
        return std::nullopt;
    BackupName parsed{middle.first(15)};
    const QStringView rest = middle.sliced(15);
    if (rest.isEmpty())
        return parsed;
    if (rest[0] != QLatin1Char('-') || !all_digits(rest.sliced(1)))
        return std::nullopt;
    parsed.counter = rest.sliced(1).toInt();
    return parsed;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The key figures file beside a progress database, and the copy of it that goes with a backup:
// "keystats-<same stamp>.db" beside "progress-<stamp>.db".
QString keys_file_of(const QString& db_path)
{
    return QFileInfo(db_path).dir().filePath(QStringLiteral("keystats.db"));
}

QString keys_backup_name(const QString& progress_name)
{
    return QStringLiteral("keystats-") + progress_name.mid(int(std::strlen("progress-")));
}

void diagnostic(const QString& line)
{
    std::printf("[backup] %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Copies every page of the database `source_schema` of `source` into `destination` as one write
// transaction of the destination. Empty on success, SQLite's words otherwise.
QString copy_database(sqlite::Connection& source, sqlite::Connection& destination, const char* source_schema = "main")
{
    sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), source_schema);
    if (!backup)
        return QString::fromUtf8(sqlite3_errmsg(destination.handle()));
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt <= BUSY_RETRIES; ++attempt) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        return QString::fromUtf8(sqlite3_errstr(rc));
    if (finished != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(destination.handle()));
    return QString();
}

QString backup_failed(const QString& data_dir, const QString& reason)
{
    return fill(_("La sauvegarde de la base de progression dans «{folder}» a échoué : {reason}"),
                {{QStringLiteral("folder"), native(backups_dir(data_dir))}, {QStringLiteral("reason"), reason}});
}

// Whether the file is a progress database one can read: SQLite's own check of its pages and
// the three tables the program needs. Empty when it is; the reason otherwise.
QString check_progress_file(const QString& path)
{
    try {
        sqlite::Connection db(path, sqlite::Connection::Mode::ReadOnly);
        {
            auto check = db.prepare("PRAGMA quick_check");
            if (!check.step() || check.text(0) != QLatin1String("ok"))
                return _("elle est endommagée");
        }
        auto tables = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"
                                 " AND name IN ('users', 'sessions', 'lesson_progress')");
        if (!tables.step() || tables.integer(0) != 3)
            return _("ce n'est pas une base de progression de Clavora");
    } catch (const sqlite::Error& error) {
        if (error.primary_code() == SQLITE_CORRUPT)
            return _("elle est endommagée");
        return _("ce n'est pas une base de progression lisible");
    }
    return QString();
}

bool key_figures_file_ok(const QString& path)
{
    try {
        sqlite::Connection db(path, sqlite::Connection::Mode::ReadOnly);
        auto check = db.prepare("PRAGMA quick_check");
        if (!check.step() || check.text(0) != QLatin1String("ok"))
            return false;
        auto tables = db.prepare("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'"
                                 " AND name IN ('exercises', 'strokes', 'unit_totals', 'unit_times')");
        return tables.step() && tables.integer(0) == 4;
    } catch (const sqlite::Error&) {
        return false;
    }
}

} // namespace

BackupError::BackupError(const QString& reason) : std::runtime_error(reason.toStdString()), reason_(reason) {}

QString backups_dir(const QString& data_dir)
{
    return QDir(data_dir).filePath(QStringLiteral("backups"));
}

QList<BackupEntry> list_backups(const QString& data_dir)
{
    struct Found {
        BackupEntry entry;
        int counter = 0;
    };
    QList<Found> found;
    const QDir dir(backups_dir(data_dir));
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        const QString name = info.fileName();
        const std::optional<BackupName> parsed = parse_backup_name(name);
        if (!parsed)
            continue;
        const QDateTime made = QDateTime::fromString(parsed->stamp.toString(), QStringLiteral("yyyyMMdd-HHmmss"));
        if (!made.isValid())
            continue;
        found.append({{info.filePath(), name, made, info.size()}, parsed->counter});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.entry.made != b.entry.made ? a.entry.made > b.entry.made : a.counter > b.counter;
    });
    QList<BackupEntry> out;
    for (const Found& f : found)
        out.append(f.entry);
    return out;
}

BackupEntry make_backup(const QString& db_path, const QString& data_dir, const QDateTime& now)
{
    const QString dir = backups_dir(data_dir);
    if (!QDir().mkpath(dir))
        throw BackupError(backup_failed(data_dir, _("le dossier ne peut pas être créé")));
    // What a program stopped in the middle of a backup left behind.
    remove_stale_temporaries(dir);

    const QString stamp = now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = QStringLiteral("progress-") + stamp;
    PendingFile pending(dir, base + QStringLiteral(".db"));
    if (!pending.ok())
        throw BackupError(backup_failed(data_dir, pending.error()));
    // The key figures go along, copied from the same moment, so that a restore puts back a pair
    // that belongs together.
    const QString keys_path = keys_file_of(db_path);
    std::optional<PendingFile> keys;
    if (QFileInfo(keys_path).isFile())
        keys.emplace(dir, keys_backup_name(base + QStringLiteral(".db")));
    try {
        sqlite::Connection source(db_path, sqlite::Connection::Mode::ReadWrite);
        if (keys && keys->ok()) {
            source.prepare("ATTACH DATABASE ?1 AS keys").bind_all(keys_path).run();
            // One read transaction over both files: the copies are of one moment.
            source.exec("BEGIN");
            source.prepare("SELECT COUNT(*) FROM main.sqlite_master").step();
            source.prepare("SELECT COUNT(*) FROM keys.sqlite_master").step();
        }
        sqlite::Connection copy(pending.path(), sqlite::Connection::Mode::ReadWrite);
        // The copy has no use until it has its name: a journal beside it would only be litter.
        copy.exec("PRAGMA journal_mode = OFF");
        const QString failure = copy_database(source, copy);
        if (!failure.isEmpty())
            throw BackupError(backup_failed(data_dir, failure));
        if (keys && keys->ok()) {
            sqlite::Connection keys_copy(keys->path(), sqlite::Connection::Mode::ReadWrite);
            keys_copy.exec("PRAGMA journal_mode = OFF");
            // Damaged key figures must not cost the learner the backup of the progress.
            const QString keys_failure = copy_database(source, keys_copy, "keys");
            if (!keys_failure.isEmpty()) {
                diagnostic(QStringLiteral("key figures not backed up: ") + keys_failure);
                keys.reset();
            }
        }
        if (keys && !keys->ok())
            keys.reset();
    } catch (const sqlite::Error& error) {
        throw BackupError(backup_failed(data_dir, QString::fromUtf8(error.what())));
    }
    // Two backups in one second (a restore right after the start-up one) take a counter. The key
    // figures take their name first: a program stopped between the two leaves a copy without
    // its progress, which pruning removes, never a progress backup without its key figures.
    for (int n = 1; n < 100; ++n) {
        const QString name = base + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".db");
        const QString target = QDir(dir).filePath(name);
        const QString keys_target = QDir(dir).filePath(keys_backup_name(name));
        if (QFileInfo::exists(target))
            continue;
        if (keys && !keys->rename_new(keys_target)) {
            if (keys->taken())
                continue;
            throw BackupError(backup_failed(data_dir, keys->error()));
        }
        if (pending.rename_new(target))
            return {target, name, QDateTime::fromString(stamp, QStringLiteral("yyyyMMdd-HHmmss")), QFileInfo(target).size()};
        if (keys)
            QFile::remove(keys_target);
        if (!pending.taken())
            throw BackupError(backup_failed(data_dir, pending.error()));
    }
    throw BackupError(backup_failed(data_dir, _("aucun nom libre")));
}

QString keys_backup_of(const BackupEntry& entry)
{
    const QString path = QFileInfo(entry.path).dir().filePath(keys_backup_name(entry.file_name));
    return QFileInfo(path).isFile() ? path : QString();
}

void prune_backups(const QString& data_dir, int keep)
{
    const QList<BackupEntry> all = list_backups(data_dir);
    QSet<QString> kept_keys;
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (i < keep) {
            kept_keys.insert(keys_backup_name(all[i].file_name));
            continue;
        }
        QFile::remove(all[i].path);
    }
    // Key figures copies whose progress backup is gone (pruned now, or never named).
    const QDir dir(backups_dir(data_dir));
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        const QString name = info.fileName();
        if (!name.startsWith(QLatin1String("keystats-")) || kept_keys.contains(name))
            continue;
        if (parse_backup_name(QString(QStringLiteral("progress-") + name.mid(int(std::strlen("keystats-"))))))
            QFile::remove(info.filePath());
    }
}

std::optional<BackupEntry> daily_backup(const QString& db_path, const QString& data_dir, const QDateTime& now)
{
    if (!QFileInfo(db_path).isFile())
        return std::nullopt;
    for (const BackupEntry& entry : list_backups(data_dir))
        if (entry.made.date() == now.date())
            return std::nullopt;
    BackupEntry made = make_backup(db_path, data_dir, now);
    prune_backups(data_dir);
    return made;
}

void restore_backup(const QString& db_path, const QString& data_dir, const QString& backup_path, const QDateTime& now)
{
    const auto refused = [&](const QString& reason) {
        return BackupError(fill(_("La sauvegarde «{file}» ne peut pas être rétablie : {reason}. Rien n'a été modifié."),
                                {{QStringLiteral("file"), native(backup_path)}, {QStringLiteral("reason"), reason}}));
    };
    if (const QString problem = check_progress_file(backup_path); !problem.isEmpty())
        throw refused(problem);
    // The key figures copy beside it is only used when it is whole and ours.
    QString keys_backup = QFileInfo(backup_path).dir().filePath(keys_backup_name(QFileInfo(backup_path).fileName()));
    if (!QFileInfo(backup_path).fileName().startsWith(QLatin1String("progress-")) || !QFileInfo(keys_backup).isFile()
        || !key_figures_file_ok(keys_backup))
        keys_backup.clear();
    try {
        make_backup(db_path, data_dir, now);
    } catch (const BackupError& error) {
        throw refused(fill(_("la base actuelle n'a pas pu être sauvegardée d'abord ({reason})"),
                           {{QStringLiteral("reason"), error.reason()}}));
    }
    try {
        sqlite::Connection source(backup_path, sqlite::Connection::Mode::ReadOnly);
        sqlite::Connection current(db_path, sqlite::Connection::Mode::ReadWrite);
        const QString failure = copy_database(source, current);
        if (!failure.isEmpty())
            throw refused(failure);
    } catch (const sqlite::Error& error) {
        throw refused(QString::fromUtf8(error.what()));
    }
    // Then the key figures of the same moment. Without them (a backup older than key figures
    // backups, or a failure here) the current ones stay: their exercises keep the date of their
    // session, so none counts for a session the restored file does not hold.
    if (!keys_backup.isEmpty()) {
        try {
            sqlite::Connection source(keys_backup, sqlite::Connection::Mode::ReadOnly);
            sqlite::Connection current(keys_file_of(db_path), sqlite::Connection::Mode::ReadWriteCreate);
            const QString failure = copy_database(source, current);
            if (!failure.isEmpty())
                diagnostic(QStringLiteral("key figures not restored: ") + failure);
        } catch (const sqlite::Error& error) {
            diagnostic(QStringLiteral("key figures not restored: ") + QString::fromUtf8(error.what()));
        }
    }
    prune_backups(data_dir);
}

} // namespace clavora
