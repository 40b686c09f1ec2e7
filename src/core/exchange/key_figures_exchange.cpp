/*
 * Moves the per-key exercise records of keystats.db into and out of a progress archive, always
 * through a progress.db connection with keystats.db attached as the schema "keys".
 * attach_key_figures attaches the file and, when writing, takes both schemas out of WAL so that
 * one transaction commits both files. export_key_figures streams each stored exercise to the
 * writer, naming its session by archive index only when that session's id and date still match.
 * import_key_figures first reads what the profile already holds, skips archive exercises already
 * present (by session link or by content), writes the rest through ExerciseWriter, and writes the
 * unit totals once at the end.
 */
#include "core/exchange/key_figures_exchange.h"

#include "core/keystats/key_store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cstring>

#include <sqlite3.h>

namespace clavora {

namespace {

bool has_tables(sqlite::Connection& db)
{
    // Table names in one schema are unique, so a count of 4 means all four tables are there; a
    // file with only some of them fails.
    auto q = db.prepare("SELECT COUNT(*) FROM keys.sqlite_master WHERE type = 'table' AND name IN ('exercises', 'strokes',"
                        " 'unit_totals', 'unit_times')");
    return q.step() && q.integer(0) == 4;
}

// An attached file in WAL mode would commit on its own, not with progress.db.
void ensure_rollback_journal(sqlite::Connection& db, const char* schema)
{
    const QByteArray pragma = QByteArray("PRAGMA ") + schema + ".journal_mode";
    QString mode;
    {
        auto q = db.prepare(pragma.constData());
        if (q.step())
            mode = q.text(0).toLower();
    }
    // Any mode other than WAL (delete, truncate, persist and so on) already commits atomically
    // across attached files, so it is left as it is.
    if (mode != QLatin1String("wal"))
        return;
    auto q = db.prepare((pragma + " = DELETE").constData());
    // Setting journal_mode returns the mode in effect afterwards. If it still reads wal, the
    // switch did not take hold, and writing would break the both-or-neither promise, so the caller
    // gets an error instead.
    if (!q.step() || q.text(0).toLower() == QLatin1String("wal"))
        throw sqlite::Error(SQLITE_BUSY, 0, "the key figures cannot be written together with the progress");
}

// The text rules an archive reader applies to a layout name; a stored row that breaks them
// (a damaged file) stays home rather than make the whole archive unreadable.
bool travels(const QString& layout, const QString& finished)
{
    // The size is counted in UTF-16 units. Any C0 control character or DEL rejects the name, and
    // so does a finish stamp that does not parse in the exact "yyyy-MM-dd HH:mm" shape.
    if (layout.trimmed().isEmpty() || layout.size() > ARCHIVE_NAME_MAX)
        return false;
    for (const QChar c : layout)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return QDateTime::fromString(finished, QStringLiteral("yyyy-MM-dd HH:mm")).isValid();
}

KeyStroke stroke_at(const sqlite::Statement& row, int first)
{
    KeyStroke s;
    const qint64 c = row.integer(first);
    // A stored value outside the Unicode range, such as -1 or 0x110000, becomes U+FFFD instead of
    // an invalid char32_t.
    s.expected = c >= 0 && c <= 0x10ffff ? char32_t(c) : char32_t(0xfffd);
    s.first_right = row.integer(first + 1) != 0;
    // A null ms column leaves KeyStroke's default. A value below 0 or above PAUSE_MS becomes -1.
    if (!row.is_null(first + 2)) {
        const qint64 ms = row.integer(first + 2);
        s.ms = ms >= 0 && ms <= PAUSE_MS ? std::int32_t(ms) : -1;
    }
    return s;
}

// Everything that tells one exercise without a session from another.
QByteArray content_key(const QString& layout, const QString& finished, const KeyStrokes& strokes)
{
    // The NUL separators keep layout "ab" with finish "c" apart from layout "a" with finish "bc".
    // Each stroke then adds 9 host-order bytes: 4 for the code point, 1 for the flag and 4 for ms.
    // For example, 3 strokes add 27 bytes.
    QByteArray key = layout.toUtf8() + '\0' + finished.toUtf8() + '\0';
    key.reserve(key.size() + qsizetype(strokes.size() * 9));
    for (const KeyStroke& s : strokes) {
        char bytes[9];
        std::memcpy(bytes, &s.expected, 4);
        bytes[4] = s.first_right ? 1 : 0;
        std::memcpy(bytes + 5, &s.ms, 4);
        key.append(bytes, 9);
    }
    return key;
}

} // namespace

QString key_figures_path(const QString& db_path)
{
    return QFileInfo(db_path).dir().filePath(QStringLiteral("keystats.db"));
}

bool attach_key_figures(sqlite::Connection& db, const QString& db_path, bool for_writing)
{
    const QString path = key_figures_path(db_path);
    // The KeyStore is built only for what its constructor does to the file, and it is dropped at
    // the end of this block.
    if (for_writing) {
        // Creates the file with its tables, or sets an unusable one aside, as at start.
        KeyStore store(QFileInfo(db_path).absolutePath());
    } else if (!QFileInfo(path).isFile()) {
        return false;  // attaching would create it
    }
    db.prepare("ATTACH DATABASE ?1 AS keys").bind_all(path).run();
    // Detaching keeps a file without the tables off the connection, so later statements never see
    // a half-formed "keys" schema.
    if (!has_tables(db)) {
        db.exec("DETACH DATABASE keys");
        if (for_writing)
            throw sqlite::Error(SQLITE_CORRUPT, 0, "the key figures file has lost its tables");
        return false;
    }
    // Both files need a rollback journal, because a multi-file commit is atomic only when neither
    // side uses WAL.
    if (for_writing) {
        ensure_rollback_journal(db, "main");
        ensure_rollback_journal(db, KEY_FIGURES_SCHEMA);
    }
    return true;
}

void export_key_figures(sqlite::Connection& db, int user_id, const QHash<qint64, std::pair<qint64, QString>>& index_of,
                        ArchiveWriter& writer, const std::function<void()>& write_out)
{
    auto exercises = db.prepare("SELECT id, layout, finished, session_id, session_date FROM keys.exercises"
                                " WHERE user_id = ?1 ORDER BY id");
    exercises.bind_all(user_id);
    auto strokes = db.prepare("SELECT expected, first_right, ms FROM keys.strokes WHERE exercise_id = ?1 ORDER BY pos");
    // The same ArchiveExercise is reused for each row, so every field that varies is set again
    // before it is added.
    ArchiveExercise e;
    while (exercises.step()) {
        e.layout = exercises.text(1);
        e.finished = exercises.text(2);
        if (!travels(e.layout, e.finished))
            continue;
        e.session = -1;
        if (!exercises.is_null(3)) {
            const auto found = index_of.constFind(exercises.integer(3));
            // The date must match as well as the id, so an id that now names a different session
            // does not link to it; a mismatch leaves session at -1.
            if (found != index_of.cend() && found->second == exercises.text(4))
                e.session = found->first;
        }
        e.strokes.clear();
        strokes.reset().bind_all(exercises.integer(0));
        while (strokes.step())
            e.strokes.push_back(stroke_at(strokes, 0));
        // An exercise with no stored strokes is not written at all.
        if (e.strokes.empty())
            continue;
        writer.add_exercise(e);
        // Called after each exercise, so that write_out can flush once its threshold is reached.
        write_out();
    }
}

qint64 import_key_figures(sqlite::Connection& db, int user_id, const ArchiveProfile& profile,
                          const std::vector<SessionLink>& sessions)
{
    if (profile.exercises.empty())
        return 0;
    // Sessions of the profile that have their exercise here already, and the exercises linked
    // to none (free practice, or a session gone since) by content: both as an export writes them.
    QSet<qint64> linked;
    QHash<QByteArray, int> unlinked;
    {
        // The LEFT JOIN yields s.id only when a session of the same user with the same id and date
        // still exists. Those exercises count as linked, and all others are counted by content.
        auto q = db.prepare("SELECT e.id, e.layout, e.finished, s.id FROM keys.exercises e"
                            " LEFT JOIN main.sessions s ON s.id = e.session_id AND s.date = e.session_date AND s.user_id = e.user_id"
                            " WHERE e.user_id = ?1 ORDER BY e.id");
        q.bind_all(user_id);
        auto strokes = db.prepare("SELECT expected, first_right, ms FROM keys.strokes WHERE exercise_id = ?1 ORDER BY pos");
        KeyStrokes read;
        while (q.step()) {
            if (!q.is_null(3)) {
                linked.insert(q.integer(3));
                continue;
            }
            read.clear();
            strokes.reset().bind_all(q.integer(0));
            while (strokes.step())
                read.push_back(stroke_at(strokes, 0));
            // Duplicates are counted: two identical unlinked exercises give a count of 2.
            ++unlinked[content_key(q.text(1), q.text(2), read)];
        }
    }

    ExerciseWriter writer(db, KEY_FIGURES_SCHEMA);
    UnitTally tally;
    qint64 recorded = 0;
    for (const ArchiveExercise& e : profile.exercises) {
        std::optional<StoredSession> link;
        // An index outside the sessions list falls through to the content match, just like an
        // exercise without a session.
        if (e.session >= 0 && size_t(e.session) < sessions.size()) {
            const SessionLink& session = sessions[size_t(e.session)];
            if (linked.contains(session.id))
                continue;
            // Marking the session now means that a second archive exercise naming the same session
            // is skipped as well.
            linked.insert(session.id);
            link = StoredSession{session.id, session.date};
        } else if (!unlinked.isEmpty()) {
            const auto found = unlinked.find(content_key(e.layout, e.finished, e.strokes));
            if (found != unlinked.end()) {
                // Each match uses up one stored copy. For example, with 2 equal exercises stored
                // and 3 equal ones in the archive, the first two are skipped and the third is
                // recorded.
                if (--found.value() == 0)
                    unlinked.erase(found);
                continue;
            }
        }
        writer.write(user_id, e.layout, e.finished, e.strokes, link);
        tally.add(e.layout, e.strokes);
        ++recorded;
    }
    // The tally collects every recorded exercise and is written once, inside the caller's
    // transaction.
    tally.write(db, KEY_FIGURES_SCHEMA, user_id);
    return recorded;
}

} // namespace clavora
