/*
 * Keeps learner progress in progress.db inside the given data folder through SQLite, one
 * connection per operation. The constructor first creates or migrates the three tables in a single
 * transaction, then builds the HistoryFigures helper over the same path, then makes profile 1
 * current. Session saves, progress reads and deletions filter by the in-memory current_user_id_,
 * which only set_current_user changes. Every operation runs inside guarded, so callers see only
 * DatabaseError, whose Kind picks a translated sentence for the learner. clear_all and delete_user
 * call on_profile_erased once their transaction has committed.
 */
#include "core/store/database.h"

#include "core/i18n.h"
#include "core/store/history_figures.h"
#include "core/sane_figures.h"
#include "core/store/profile_names.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <sqlite3.h>

namespace clavora {

namespace {

// The persisted layout. SQLite keeps this text (without "IF NOT EXISTS") in its catalogue,
// and the opening check looks for the exact pair wording of the last constraint.
constexpr const char* CREATE_USERS = R"(CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT UNIQUE NOT NULL,
    created TEXT NOT NULL
))";

// user_id defaults to 1, so a row inserted without it belongs to the first profile; the figure
// columns are read back through the read_* helpers as reals and bounded, whatever type a row
// actually holds.
constexpr const char* CREATE_SESSIONS = R"(CREATE TABLE IF NOT EXISTS sessions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER DEFAULT 1,
    date TEXT NOT NULL,
    lesson_name TEXT NOT NULL,
    lesson_file TEXT,
    cpm INTEGER NOT NULL,
    wpm INTEGER NOT NULL,
    accuracy REAL NOT NULL,
    errors INTEGER NOT NULL,
    duration_seconds REAL NOT NULL,
    chars_typed INTEGER NOT NULL,
    keyboard_layout TEXT
))";

// The UNIQUE pair is the conflict target of the upsert in save_session, and its wording is what
// _init_db searches the catalogue for to decide whether a rebuild is needed.
constexpr const char* CREATE_LESSON_PROGRESS = R"(CREATE TABLE IF NOT EXISTS lesson_progress (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER DEFAULT 1,
    lesson_file TEXT NOT NULL,
    best_cpm INTEGER DEFAULT 0,
    best_accuracy REAL DEFAULT 0,
    attempts INTEGER DEFAULT 0,
    last_played TEXT,
    completed INTEGER DEFAULT 0,
    UNIQUE(user_id, lesson_file)
))";

// Name stored for profile 1, inserted by _init_db when missing and made current by the
// constructor.
const QString DEFAULT_PROFILE_NAME = QString::fromUtf8(DEFAULT_PROFILE_STORED_NAME);
constexpr double COMPLETION_ACCURACY = 90.0;

// `creating`: the failing call was allowed to create the file.
DatabaseError::Kind kind_of(const sqlite::Error& error, const QString& path, bool creating)
{
    // errno of SQLite's last system call; access refused, operation not permitted and a read-only
    // file system all count as a refusal to write.
    const int errno_value = error.system_errno();
    const bool denied = errno_value == EACCES || errno_value == EPERM || errno_value == EROFS;
    // Chosen by primary code, then refined by errno: an SQLITE_IOERR with EROFS becomes ReadOnly,
    // the same code with another errno becomes Other.
    switch (error.primary_code()) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return DatabaseError::Kind::NotADatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseError::Kind::Locked;
    case SQLITE_READONLY:
        return DatabaseError::Kind::ReadOnly;
    case SQLITE_CANTOPEN: {
        if (denied)
            return DatabaseError::Kind::ReadOnly;
        // SQLite retries a refused creation read-only and reports that retry's "no such
        // file"; an existing folder that still has no file then refused the new file.
        const QFileInfo file(path);
        if (creating && !file.exists() && QFileInfo(file.absolutePath()).isDir())
            return DatabaseError::Kind::ReadOnly;
        return DatabaseError::Kind::CannotOpen;
    }
    case SQLITE_PERM:
    case SQLITE_IOERR:
        return denied ? DatabaseError::Kind::ReadOnly : DatabaseError::Kind::Other;
    default:
        return DatabaseError::Kind::Other;
    }
}

// Runs one operation and turns SQLite's failures into the program's own error with the path.
template <typename Body>
auto guarded(const QString& path, Body&& body, bool creating = false) -> decltype(body())
{
    // The return type follows the body, so void bodies and value-returning bodies share this
    // wrapper; exceptions other than sqlite::Error pass through untouched.
    try {
        return body();
    } catch (const sqlite::Error& error) {
        throw DatabaseError(kind_of(error, path, creating), error.code(), path,
                            QString::fromUtf8(error.what()));
    }
}

// Plain narrowing cast of a SQLite integer, used for ids and the completed flag.
int to_int(qint64 value)
{
    return static_cast<int>(value);
}

// Figures are read as reals and bounded before they become integers: SQLite would turn a real
// 1e300 in an INTEGER column into the largest 64-bit integer, and that into an int of -1.
int read_rate(const sqlite::Statement& row, const char* column)
{
    return figure_int(row.real(column), MAX_RATE);
}

double read_accuracy(const sqlite::Statement& row, const char* column)
{
    return figure_value(row.real(column), MAX_ACCURACY);
}

double read_seconds(const sqlite::Statement& row, const char* column)
{
    return figure_value(row.real(column), MAX_SESSION_SECONDS);
}

int read_count(const sqlite::Statement& row, const char* column)
{
    return figure_int(row.real(column), MAX_COUNT);
}

// Reads columns by name, so it depends on SELECT * returning all eight lesson_progress columns,
// which the rebuilt table keeps.
LessonProgress progress_row(const sqlite::Statement& row)
{
    LessonProgress p;
    p.id = to_int(row.integer("id"));
    p.user_id = to_int(row.integer("user_id"));
    p.lesson_file = row.text("lesson_file");
    p.best_cpm = read_rate(row, "best_cpm");
    p.best_accuracy = read_accuracy(row, "best_accuracy");
    p.attempts = read_count(row, "attempts");
    p.last_played = row.text("last_played");
    p.completed = to_int(row.integer("completed"));
    return p;
}

} // namespace

// what() carries the path and SQLite's raw text for logs, while reason_ is the learner's sentence;
// only Kind::Other shows SQLite's message, and the path uses the platform's separators.
DatabaseError::DatabaseError(Kind kind, int code, const QString& path, const QString& sqlite_message)
    : std::runtime_error((path + QStringLiteral(": ") + sqlite_message).toStdString()),
      kind_(kind), code_(code), path_(path)
{
    QString tmpl;
    switch (kind) {
    case Kind::NotADatabase:
        tmpl = _("Le fichier «{path}» n'est pas une base de progression lisible : ce n'est pas une base "
            "de données, ou elle est endommagée. Clavora ne l'a pas modifié. Déplacez-le ou "
            "renommez-le, puis relancez Clavora pour repartir d'une base neuve.");
        break;
    case Kind::Locked:
        tmpl = _("La base de progression «{path}» est verrouillée : un autre programme, peut-être une "
            "autre fenêtre de Clavora, est en train de l'utiliser. Fermez-le, puis réessayez.");
        break;
    case Kind::ReadOnly:
        tmpl = _("La base de progression «{path}» ne peut pas être modifiée : le fichier ou son dossier "
            "est en lecture seule. Vérifiez les droits d'accès, puis réessayez.");
        break;
    case Kind::CannotOpen:
        tmpl = _("La base de progression «{path}» ne peut être ni ouverte ni créée. Vérifiez que son "
            "dossier existe et que vous pouvez y écrire.");
        break;
    case Kind::Other:
        tmpl = _("La base de progression «{path}» a signalé une erreur : {message}");
        break;
    }
    reason_ = fill(tmpl, {{QStringLiteral("path"), QDir::toNativeSeparators(path)},
                          {QStringLiteral("message"), sqlite_message}});
}

// Classifies as a call that was not allowed to create the file, so a CANTOPEN on a missing file in
// an existing folder gives CannotOpen rather than ReadOnly.
DatabaseError DatabaseError::from(const sqlite::Error& error, const QString& path)
{
    return DatabaseError(kind_of(error, path, false), error.code(), path, QString::fromUtf8(error.what()));
}

// The schema must be created or migrated before anything else touches the file; a failure here
// throws DatabaseError out of the constructor.
Database::Database(const QString& data_dir, const Clock& clock)
    : db_path_(QDir(data_dir).filePath(QStringLiteral("progress.db"))), clock_(&clock)
{
    _init_db();
    figures_ = std::make_unique<HistoryFigures>(db_path_);
    set_current_user(1, DEFAULT_PROFILE_NAME);
}

Database::~Database() = default;

// Every operation except _init_db opens its connection in the default mode; only _init_db asks for
// ReadWriteCreate.
sqlite::Connection Database::_connect(sqlite::Connection::Mode mode) const
{
    return sqlite::Connection(db_path_, mode);
}

// Minute precision; the zero-padded format makes text order match time order.
QString Database::_now_text() const
{
    return clock_->local_now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void Database::_init_db()
{
    // Passing true lets kind_of read a refused creation as ReadOnly instead of CannotOpen.
    guarded(db_path_, [&] {
        auto db = _connect(sqlite::Connection::Mode::ReadWriteCreate);
        // One write transaction for every step: a failure halfway (say, while rebuilding
        // lesson_progress) leaves the file exactly as it was.
        sqlite::Transaction transaction(db);
        db.exec(CREATE_USERS);
        db.exec(CREATE_SESSIONS);
        db.exec(CREATE_LESSON_PROGRESS);

        // Files from before profiles existed lack user_id. Adding it fails with a plain
        // SQL error when the column is there already; a locked or read-only file must still
        // be reported, so only that failure is let go.
        for (const char* add : {"ALTER TABLE sessions ADD COLUMN user_id INTEGER DEFAULT 1",
                                "ALTER TABLE lesson_progress ADD COLUMN user_id INTEGER DEFAULT 1"}) {
            try {
                db.exec(add);
            } catch (const sqlite::Error& error) {
                // A duplicate column arrives as a plain SQLITE_ERROR; BUSY, READONLY and the like
                // are rethrown and abort the whole transaction.
                if (error.primary_code() != SQLITE_ERROR)
                    throw;
            }
        }

        // Holds the CREATE text stored in the catalogue; the table exists by now because it was
        // created just above.
        QString progress_sql;
        {
            auto query = db.prepare("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
            query.bind_all(QStringLiteral("lesson_progress"));
            if (query.step())
                progress_sql = query.text("sql");
        }
        // Both spacings are accepted, since a file may have been created with either form. Rows
        // are copied in id order with a null user_id mapped to profile 1, and they get fresh ids
        // in the new table.
        if (!progress_sql.contains(QLatin1String("user_id, lesson_file"))
            && !progress_sql.contains(QLatin1String("user_id,lesson_file"))) {
            // Progress used to be unique per lesson file alone; one row per profile and
            // lesson needs the pair constraint, which SQLite can only get by a new table.
            db.exec("ALTER TABLE lesson_progress RENAME TO lesson_progress_old");
            db.exec(CREATE_LESSON_PROGRESS);
            db.exec("INSERT INTO lesson_progress"
                    " (user_id, lesson_file, best_cpm, best_accuracy, attempts, last_played, completed)"
                    " SELECT COALESCE(user_id, 1), lesson_file, best_cpm, best_accuracy, attempts,"
                    " last_played, completed FROM lesson_progress_old ORDER BY id");
            db.exec("DROP TABLE lesson_progress_old");
        }

        // OR IGNORE leaves an existing profile 1 as it is, including its name and creation date.
        db.prepare("INSERT OR IGNORE INTO users (id, name, created) VALUES (?1, ?2, ?3)")
            .bind_all(1, DEFAULT_PROFILE_NAME, clock_->today().toString(QStringLiteral("yyyy-MM-dd")))
            .run();
        transaction.commit();
    }, true);
}

StoredSession Database::save_session(const QString& lesson_name, const QString& lesson_file, int cpm, int wpm,
                                     double accuracy, int errors, double duration_seconds, int chars_typed,
                                     const QString& keyboard_layout)
{
    StoredSession stored;
    guarded(db_path_, [&] {
        const QString now = _now_text();
        stored.date = now;
        // Computed once and passed to the upsert, whose CASE only ever raises the flag, never
        // clears it.
        const int completed = accuracy >= COMPLETION_ACCURACY ? 1 : 0;
        // The session figures count the new row in without passing over the table again.
        figures_->write_session([&](sqlite::Connection& db) {
            db.prepare("INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy,"
                       " errors, duration_seconds, chars_typed, keyboard_layout)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
                .bind_all(current_user_id_, now, lesson_name, lesson_file, cpm, wpm, accuracy, errors,
                          duration_seconds, chars_typed, keyboard_layout)
                .run();
            // Taken right after the sessions insert, before the lesson_progress upsert can change
            // the connection's last inserted rowid.
            stored.id = db.last_insert_rowid();
            // A stored value left empty by an old layout must not swallow the new figures
            // (MAX with NULL is NULL in SQLite).
            db.prepare("INSERT INTO lesson_progress"
                       " (user_id, lesson_file, best_cpm, best_accuracy, attempts, last_played, completed)"
                       " VALUES (?1, ?2, ?3, ?4, 1, ?5, ?6)"
                       " ON CONFLICT(user_id, lesson_file) DO UPDATE SET"
                       " best_cpm = MAX(COALESCE(best_cpm, excluded.best_cpm), excluded.best_cpm),"
                       " best_accuracy = MAX(COALESCE(best_accuracy, excluded.best_accuracy), excluded.best_accuracy),"
                       " attempts = COALESCE(attempts, 0) + 1,"
                       " last_played = excluded.last_played,"
                       " completed = CASE WHEN excluded.completed = 1 THEN 1 ELSE completed END")
                .bind_all(current_user_id_, lesson_file, cpm, accuracy, now, completed)
                .run();
        }, {current_user_id_, cpm, accuracy, duration_seconds});
    });
    return stored;
}

GlobalStats Database::_stats_of(int user_id) const
{
    // Any profile's figures come from figures_; guarded only translates its SQLite failures.
    return guarded(db_path_, [&] { return figures_->of(user_id); });
}

GlobalStats Database::get_global_stats() const
{
    return _stats_of(current_user_id_);
}

GlobalStats Database::get_global_stats_for(int user_id) const
{
    return _stats_of(user_id);
}

QList<RecentSession> Database::get_recent_sessions(int n) const
{
    // Newest first by id rather than by date text, limited to n rows of the current profile.
    return guarded(db_path_, [&] {
        auto db = _connect();
        auto query = db.prepare("SELECT date, lesson_name, cpm, accuracy, duration_seconds FROM sessions"
                                " WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2");
        query.bind_all(current_user_id_, n);
        QList<RecentSession> rows;
        while (query.step()) {
            rows.append({query.text("date"), query.text("lesson_name"), read_rate(query, "cpm"),
                         read_accuracy(query, "accuracy"), read_seconds(query, "duration_seconds")});
        }
        return rows;
    });
}

QList<ChartSession> Database::get_sessions_for_chart(int limit) const
{
    return guarded(db_path_, [&] {
        auto db = _connect();
        auto query = db.prepare("SELECT date, cpm, wpm, accuracy, lesson_name, duration_seconds, errors"
                                " FROM sessions WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2");
        query.bind_all(current_user_id_, limit);
        QList<ChartSession> rows;
        while (query.step()) {
            rows.append({query.text("date"), read_rate(query, "cpm"), read_rate(query, "wpm"), read_accuracy(query, "accuracy"),
                         query.text("lesson_name"), read_seconds(query, "duration_seconds"), read_count(query, "errors")});
        }
        // The query takes the latest rows newest first; reversing gives oldest first. With ids 1
        // to 5 and limit 3, the query yields 5, 4, 3 and the chart gets 3, 4, 5.
        std::reverse(rows.begin(), rows.end());
        return rows;
    });
}

std::optional<LessonProgress> Database::get_lesson_progress(const QString& lesson_file) const
{
    return guarded(db_path_, [&]() -> std::optional<LessonProgress> {
        auto db = _connect();
        auto query = db.prepare("SELECT * FROM lesson_progress WHERE user_id = ?1 AND lesson_file = ?2");
        query.bind_all(current_user_id_, lesson_file);
        if (!query.step())
            return std::nullopt;
        return progress_row(query);
    });
}

QMap<QString, LessonProgress> Database::get_all_lesson_progress() const
{
    return guarded(db_path_, [&] {
        auto db = _connect();
        auto query = db.prepare("SELECT * FROM lesson_progress WHERE user_id = ?1");
        query.bind_all(current_user_id_);
        QMap<QString, LessonProgress> rows;
        while (query.step()) {
            LessonProgress p = progress_row(query);
            rows.insert(p.lesson_file, p);
        }
        return rows;
    });
}

QList<CpmHistoryPoint> Database::get_cpm_history_by_lesson(const QString& lesson_file, int limit) const
{
    return guarded(db_path_, [&] {
        auto db = _connect();
        auto query = db.prepare("SELECT date, cpm, accuracy FROM sessions WHERE lesson_file = ?1"
                                " ORDER BY id DESC LIMIT ?2");
        query.bind_all(lesson_file, limit);
        QList<CpmHistoryPoint> rows;
        while (query.step())
            rows.append({query.text("date"), read_rate(query, "cpm"), read_accuracy(query, "accuracy")});
        // Reversed like the chart rows, so the points run oldest to newest.
        std::reverse(rows.begin(), rows.end());
        return rows;
    });
}

void Database::clear_all()
{
    guarded(db_path_, [&] {
        auto db = _connect();
        // Both deletions commit together, so a failure leaves the profile's sessions and progress
        // as they were.
        sqlite::Transaction transaction(db);
        db.prepare("DELETE FROM sessions WHERE user_id = ?1").bind_all(current_user_id_).run();
        db.prepare("DELETE FROM lesson_progress WHERE user_id = ?1").bind_all(current_user_id_).run();
        transaction.commit();
    });
    // Reached only when the transaction committed; a DatabaseError skips the callback.
    if (on_profile_erased)
        on_profile_erased(current_user_id_);
}

QList<UserRow> Database::get_users() const
{
    return guarded(db_path_, [&] {
        auto db = _connect();
        // Sorted by name, so profile 1 need not come first.
        auto query = db.prepare("SELECT id, name, created FROM users ORDER BY name");
        QList<UserRow> rows;
        while (query.step())
            rows.append({to_int(query.integer("id")), query.text("name"), query.text("created")});
        return rows;
    });
}

// The name is trimmed before insertion; a name already taken breaks the UNIQUE constraint, and
// kind_of turns that into Kind::Other.
int Database::create_user(const QString& name)
{
    return guarded(db_path_, [&] {
        auto db = _connect();
        db.prepare("INSERT INTO users (name, created) VALUES (?1, ?2)")
            .bind_all(name.trimmed(), clock_->today().toString(QStringLiteral("yyyy-MM-dd")))
            .run();
        return to_int(db.last_insert_rowid());
    });
}

void Database::delete_user(int user_id)
{
    // Profile 1 is never deleted; the call returns silently, without the callback.
    if (user_id == 1)
        return;
    guarded(db_path_, [&] {
        auto db = _connect();
        sqlite::Transaction transaction(db);
        db.prepare("DELETE FROM sessions WHERE user_id = ?1").bind_all(user_id).run();
        db.prepare("DELETE FROM lesson_progress WHERE user_id = ?1").bind_all(user_id).run();
        // The user row goes last, after its sessions and progress, inside the same transaction.
        db.prepare("DELETE FROM users WHERE id = ?1").bind_all(user_id).run();
        transaction.commit();
    });
    if (on_profile_erased)
        on_profile_erased(user_id);
}

// Memory only: neither the id nor the name is checked against the users table, and every later
// per-profile query uses this id.
void Database::set_current_user(int user_id, const QString& name)
{
    current_user_id_ = user_id;
    current_user_name_ = name;
}

} // namespace clavora
