/*
 * Exports profiles of progress.db into a progress archive and imports such archives back, either
 * merging into existing profiles or creating new ones. Export reads users, sessions, lesson
 * progress and, when keystats.db can be attached, key figures inside one read transaction; it
 * hands the writer's buffer to a pending file in pieces and gives that file its name only at the
 * end. Import runs every profile inside one transaction. For each profile it settles the user id,
 * adds the sessions not already present by content key, recomputes lesson progress for the lessons
 * it touched, keeps archive progress for lessons that have no sessions, and passes the session
 * links on to import_key_figures. guarded turns any sqlite::Error into a DatabaseError that
 * carries the database path.
 */
#include "core/exchange/profile_exchange.h"

#include "core/exchange/key_figures_exchange.h"
#include "core/i18n.h"
#include "core/safe_write.h"
#include "core/sane_figures.h"
#include "core/stats/report_data.h"
#include "core/store/profile_names.h"
#include "core/store/sqlite.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

namespace clavora {

namespace {

// A lesson counts as completed once any of its sessions reaches at least this accuracy.
constexpr double COMPLETION_ACCURACY = 90.0;
// Code points of the profile's name kept in a proposed file name: enough to tell profiles
// apart, short of the 255 bytes a file name may take even in four-byte characters.
constexpr int FILE_NAME_PROFILE_CHARS = 40;
// The archive goes to disk in pieces of about this size, whatever the length of the history.
constexpr qsizetype EXPORT_PIECE = qsizetype(1) << 20;

// Returns whatever the body returns. Only sqlite::Error is converted; every other exception passes
// through unchanged.
template <typename Body>
auto guarded(const QString& path, Body&& body) -> decltype(body())
{
    try {
        return body();
    } catch (const sqlite::Error& error) {
        throw DatabaseError::from(error, path);
    }
}

// Turns a null QString into an empty but non-null one, so the value is written and compared as an
// empty text.
QString not_null(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// -0.0 and 0.0 are one figure.
double plain(double value)
{
    // Adding +0.0 turns -0.0 into +0.0 and leaves every other value as it is, so equal figures
    // also have equal bytes in a key.
    return value + 0.0;
}

void add_text(QByteArray& key, const QString& text)
{
    // A null column and an empty text are different rows.
    key += text.isNull() ? '\x01' : '\x02';
    key += text.toUtf8();
    key += '\x00';
}

// Each number adds its raw bytes at fixed width in host order. The keys are only compared within
// one run, so no separator and no byte order is needed.
template <typename Number>
void add_number(QByteArray& key, Number value)
{
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    key.append(bytes, qsizetype(sizeof value));
}

// Everything that tells one saved exercise from another, as an export would write it.
QByteArray session_key(const ArchiveSession& s)
{
    // The field order here must stay fixed, because the keys from stored rows and from archive
    // rows are compared byte for byte.
    QByteArray key;
    key.reserve(96);
    add_text(key, s.date);
    add_text(key, s.lesson_name);
    add_text(key, s.lesson_file);
    add_number(key, s.cpm);
    add_number(key, s.wpm);
    add_number(key, plain(s.accuracy));
    add_number(key, s.errors);
    add_number(key, plain(s.duration_seconds));
    add_number(key, s.chars_typed);
    add_text(key, s.keyboard_layout);
    return key;
}

// session_at reads columns 0 to 9 by position, and column 10 is the row id, so the column order
// here must not change.
constexpr const char* SESSION_SELECT =
    "SELECT date, lesson_name, lesson_file, cpm, wpm, accuracy, errors, duration_seconds, chars_typed,"
    " keyboard_layout, id FROM main.sessions WHERE user_id = ?1 ORDER BY id";
constexpr int SESSION_ID_COLUMN = 10;

QString text_at(const sqlite::Statement& row, int column)
{
    // A null column stays a null QString, unlike text(), so that null and empty remain different
    // in keys and inserts.
    if (row.is_null(column))
        return QString();
    return row.text(column);
}

// A stored row as an export writes it: figures bounded as every figure read back is, so that a
// damaged value travels as the figure the learner sees.
ArchiveSession session_at(const sqlite::Statement& row)
{
    ArchiveSession s;
    // Date and lesson name always become non-null; lesson_file and keyboard_layout may stay null.
    s.date = not_null(text_at(row, 0));
    s.lesson_name = not_null(text_at(row, 1));
    s.lesson_file = text_at(row, 2);
    s.cpm = figure_int(row.real(3), MAX_RATE);
    s.wpm = figure_int(row.real(4), MAX_RATE);
    s.accuracy = plain(figure_value(row.real(5), MAX_ACCURACY));
    s.errors = figure_int(row.real(6), MAX_COUNT);
    s.duration_seconds = plain(figure_value(row.real(7), MAX_SESSION_SECONDS));
    s.chars_typed = figure_int(row.real(8), MAX_COUNT);
    s.keyboard_layout = text_at(row, 9);
    return s;
}

[[noreturn]] void no_such_profile(const QString& path, int user_id)
{
    throw DatabaseError(DatabaseError::Kind::Other, SQLITE_NOTFOUND, path,
                        QStringLiteral("no profile with id %1").arg(user_id));
}

} // namespace

QString archive_file_name(const QString& profile_name, const QDate& day)
{
    // Cutting by UTF-32 code points never splits a surrogate pair. A 50-character name keeps its
    // first 40 characters before the name is made safe for a file and trimmed.
    std::u32string chars = profile_name.toStdU32String();
    if (chars.size() > size_t(FILE_NAME_PROFILE_CHARS))
        chars.resize(size_t(FILE_NAME_PROFILE_CHARS));
    return QStringLiteral("Clavora_") + file_name_safe(QString::fromStdU32String(chars)).trimmed() + QLatin1Char('_')
           + report_day_stamp(day) + QStringLiteral(".json");
}

ExportReport export_profiles(const QString& db_path, const QList<int>& user_ids, const QString& path,
                             const QDateTime& now)
{
    const auto cannot_write = [&](const QString& reason) {
        return ArchiveError(path, fill(_("Impossible d'écrire «{path}» : {reason}"),
                                       {{QStringLiteral("path"), QDir::toNativeSeparators(path)},
                                        {QStringLiteral("reason"), reason}}));
    };
    QString error;
    // An empty target means the path cannot be written, and error then holds the reason.
    const QString target = write_target(path, &error);
    if (target.isEmpty())
        throw cannot_write(error);
    // The file takes its name only once whole: a fault or a kill halfway leaves no half archive.
    PendingFile pending(QFileInfo(target).absolutePath(), QFileInfo(target).fileName());
    if (!pending.ok())
        throw cannot_write(pending.error());

    ExportReport report;
    ArchiveWriter writer(now.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    const auto write_out = [&] {
        // The buffer is handed to the pending file only once it holds at least EXPORT_PIECE bytes
        // (1 MiB). Smaller amounts stay buffered until the next call or finish().
        if (writer.buffered() >= EXPORT_PIECE && !pending.append(writer.take()))
            throw cannot_write(pending.error());
    };
    guarded(db_path, [&] {
        sqlite::Connection db(db_path, sqlite::Connection::Mode::ReadWrite);
        // Read-only attach: a missing or table-less keystats.db gives false, and the export then
        // carries no exercises.
        const bool with_keys = attach_key_figures(db, db_path, false);
        // One read transaction over both files: a session saved meanwhile is either wholly in,
        // with its key figures, or wholly out.
        db.exec("BEGIN");
        for (const int user_id : user_ids) {
            auto user = db.prepare("SELECT name, created FROM users WHERE id = ?1");
            user.bind_all(user_id);
            // An unknown id throws, and the whole export fails before the target file is named.
            if (!user.step())
                no_such_profile(db_path, user_id);
            writer.begin_profile(not_null(user.text("name")), user.text("created"));
            auto sessions = db.prepare(SESSION_SELECT);
            sessions.bind_all(user_id);
            // Each session's place in the file, for the exercises that name it.
            QHash<qint64, std::pair<qint64, QString>> index_of;
            // The index counts every session written for this profile, so it matches the session's
            // position in the profile's archive list.
            qint64 index = 0;
            while (sessions.step()) {
                writer.add_session(session_at(sessions));
                if (with_keys)
                    index_of.insert(sessions.integer(SESSION_ID_COLUMN), {index, text_at(sessions, 0)});
                ++index;
                ++report.sessions;
                write_out();
            }
            auto progress = db.prepare("SELECT lesson_file, best_cpm, best_accuracy, attempts, last_played,"
                                       " completed FROM lesson_progress WHERE user_id = ?1 AND lesson_file IS NOT NULL"
                                       " ORDER BY id");
            progress.bind_all(user_id);
            while (progress.step()) {
                ArchiveProgress p;
                p.lesson_file = progress.text("lesson_file");
                p.best_cpm = figure_int(progress.real(1), MAX_RATE);
                p.best_accuracy = plain(figure_value(progress.real(2), MAX_ACCURACY));
                p.attempts = figure_int(progress.real(3), MAX_COUNT);
                p.last_played = text_at(progress, 4);
                // Any stored value of at least 1 becomes 1; everything else, including a null read
                // as 0, becomes 0.
                p.completed = progress.real(5) >= 1 ? 1 : 0;
                writer.add_progress(p);
            }
            if (with_keys)
                export_key_figures(db, user_id, index_of, writer, write_out);
            writer.end_profile();
            ++report.profiles;
        }
        db.exec("COMMIT");
    });
    // finish() returns the rest of the buffer. Only after it is written does the pending file take
    // the target's name.
    if (!pending.write(writer.finish()) || !pending.replace(target))
        throw cannot_write(pending.error());
    return report;
}

QList<ProfileClash> find_clashes(const QList<UserRow>& users, const ProgressArchive& archive)
{
    QList<ProfileClash> clashes;
    for (size_t i = 0; i < archive.profiles.size(); ++i) {
        const QString lower = archive.profiles[i].name.toLower();
        for (const UserRow& user : users) {
            // Matches case-insensitively on the stored name or on the displayed name. Each archive
            // profile reports at most one clash, with the first user that matches.
            if (user.name.toLower() == lower || profile_display_name(user.id, user.name).toLower() == lower) {
                clashes.append({int(i), user.id, user.name});
                break;
            }
        }
    }
    return clashes;
}

QString free_profile_name(const QList<UserRow>& users, const QStringList& also_taken, const QString& name)
{
    // Tries "name (2)", then "name (3)", and so on, until neither the users nor also_taken hold
    // the candidate in any letter case. For example, with "Test (2)" taken, the result is "Test
    // (3)".
    for (int n = 2;; ++n) {
        const QString candidate = name + QStringLiteral(" (%1)").arg(n);
        if (profile_name_taken(users, candidate))
            continue;
        bool taken = false;
        for (const QString& other : also_taken)
            taken = taken || other.toLower() == candidate.toLower();
        if (!taken)
            return candidate;
    }
}

namespace {

struct ProfileImport {
    qint64 added = 0;
    qint64 present = 0;
    // The progress.db session of each archive session: the new row or the one found equal.
    std::vector<SessionLink> links;
};

ProfileImport import_profile(sqlite::Connection& db, int user_id, const ArchiveProfile& profile)
{
    ProfileImport result;
    // The sessions the profile has, counted by content: a row of the file that matches one of
    // them takes it up, so importing the same file twice adds nothing while two equal exercises
    // of the file still both arrive in a new profile.
    QHash<QByteArray, QList<qint64>> existing;
    {
        auto rows = db.prepare(SESSION_SELECT);
        rows.bind_all(user_id);
        while (rows.step())
            existing[session_key(session_at(rows))].append(rows.integer(SESSION_ID_COLUMN));
    }
    result.links.reserve(profile.sessions.size());

    QSet<QString> touched;
    QSet<QString> with_sessions;
    auto insert = db.prepare("INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy,"
                             " errors, duration_seconds, chars_typed, keyboard_layout)"
                             " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    for (const ArchiveSession& s : profile.sessions) {
        // This set also collects lessons of sessions that were already present, so their archive
        // progress rows are never inserted separately.
        if (!s.lesson_file.isNull())
            with_sessions.insert(s.lesson_file);
        if (!existing.isEmpty()) {
            const auto found = existing.find(session_key(s));
            if (found != existing.end()) {
                // The archive session is linked to the first stored row left with this content,
                // and that row is then no longer available to a later duplicate in the file.
                result.links.push_back({found.value().takeFirst(), s.date});
                if (found.value().isEmpty())
                    existing.erase(found);
                ++result.present;
                continue;
            }
        }
        insert.reset()
            .bind_all(user_id, s.date, s.lesson_name, s.lesson_file, s.cpm, s.wpm, s.accuracy, s.errors,
                      s.duration_seconds, s.chars_typed, s.keyboard_layout)
            .run();
        result.links.push_back({db.last_insert_rowid(), s.date});
        ++result.added;
        // Only newly added sessions mark a lesson for recomputation; sessions found present change
        // nothing.
        if (!s.lesson_file.isNull())
            touched.insert(s.lesson_file);
    }

    if (!touched.isEmpty()) {
        struct Recomputed {
            QString lesson_file;
            int best_cpm;
            double best_accuracy;
            qint64 attempts;
            QString last_played;
            int completed;
        };
        QList<Recomputed> rows;
        // MAX(accuracy >= ?2) is 1 when at least one session of the lesson reached
        // COMPLETION_ACCURACY, otherwise 0. Null lesson_file rows are left out of the grouping.
        auto sums = db.prepare("SELECT lesson_file, MAX(cpm), MAX(accuracy), COUNT(*), MAX(date), MAX(accuracy >= ?2)"
                               " FROM sessions WHERE user_id = ?1 AND lesson_file IS NOT NULL GROUP BY lesson_file");
        sums.bind_all(user_id, COMPLETION_ACCURACY);
        while (sums.step()) {
            const QString file = sums.text(0);
            if (touched.contains(file))
                rows.append({file, figure_int(sums.real(1), MAX_RATE), figure_value(sums.real(2), MAX_ACCURACY),
                             sums.integer(3), text_at(sums, 4), sums.integer(5) ? 1 : 0});
        }
        // Best figures, last_played and completed can only rise. The MAX of last_played compares
        // text. attempts takes the new count, because it is recounted from all of the profile's
        // sessions of that lesson.
        auto upsert = db.prepare(
            "INSERT INTO lesson_progress (user_id, lesson_file, best_cpm, best_accuracy, attempts, last_played, completed)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
            " ON CONFLICT(user_id, lesson_file) DO UPDATE SET"
            " best_cpm = MAX(COALESCE(best_cpm, 0), excluded.best_cpm),"
            " best_accuracy = MAX(COALESCE(best_accuracy, 0), excluded.best_accuracy),"
            " attempts = excluded.attempts,"
            " last_played = MAX(COALESCE(last_played, ''), excluded.last_played),"
            " completed = MAX(COALESCE(completed, 0), excluded.completed)");
        for (const Recomputed& r : rows)
            upsert.reset()
                .bind_all(user_id, r.lesson_file, r.best_cpm, r.best_accuracy, r.attempts, r.last_played, r.completed)
                .run();
    }

    // Progress kept without its sessions (older files had such rows) comes along where the
    // profile knows nothing of the lesson.
    auto keep = db.prepare("INSERT INTO lesson_progress"
                           " (user_id, lesson_file, best_cpm, best_accuracy, attempts, last_played, completed)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(user_id, lesson_file) DO NOTHING");
    for (const ArchiveProgress& p : profile.progress) {
        // A lesson that has sessions in the archive gets its progress from those sessions.
        // Otherwise DO NOTHING keeps any row the profile already has for the lesson.
        if (with_sessions.contains(p.lesson_file))
            continue;
        keep.reset()
            .bind_all(user_id, p.lesson_file, p.best_cpm, p.best_accuracy, p.attempts, p.last_played, p.completed)
            .run();
    }
    return result;
}

} // namespace

ImportReport import_archive(const QString& db_path, const ProgressArchive& archive, const QList<ImportTarget>& targets)
{
    return guarded(db_path, [&] {
        ImportReport report;
        sqlite::Connection db(db_path, sqlite::Connection::Mode::ReadWrite);
        // Key figures go into their own file in the same transaction: both files change or neither.
        const bool with_keys = std::any_of(archive.profiles.cbegin(), archive.profiles.cend(),
                                           [](const ArchiveProfile& p) { return !p.exercises.empty(); });
        if (with_keys)
            attach_key_figures(db, db_path, true);
        // commit() is reached only after every profile, with its key figures, has been written.
        sqlite::Transaction transaction(db);
        for (size_t i = 0; i < archive.profiles.size(); ++i) {
            const ArchiveProfile& profile = archive.profiles[i];
            // A profile beyond the end of the targets list gets a default ImportTarget.
            const ImportTarget target = i < size_t(targets.size()) ? targets[qsizetype(i)] : ImportTarget{};
            int user_id = 0;
            if (target.merge_into) {
                auto found = db.prepare("SELECT id FROM users WHERE id = ?1");
                found.bind_all(*target.merge_into);
                if (!found.step())
                    no_such_profile(db_path, *target.merge_into);
                user_id = *target.merge_into;
                ++report.profiles_merged;
            } else {
                // A name taken meanwhile fails on the table's uniqueness, and the whole import with it.
                const QString name = (target.new_name.isEmpty() ? profile.name : target.new_name).trimmed();
                db.prepare("INSERT INTO users (name, created) VALUES (?1, ?2)")
                    .bind_all(name, not_null(profile.created))
                    .run();
                // The new user's row id is cast to int, the type used for user ids throughout.
                user_id = int(db.last_insert_rowid());
                ++report.profiles_created;
            }
            const ProfileImport done = import_profile(db, user_id, profile);
            report.sessions_added += done.added;
            report.sessions_present += done.present;
            // The links from import_profile give, for each archive session in order, its
            // progress.db row, so that exercises can attach to sessions that were just added or
            // found present.
            if (with_keys)
                report.exercises_added += import_key_figures(db, user_id, profile, done.links);
        }
        transaction.commit();
        return report;
    });
}

} // namespace clavora
