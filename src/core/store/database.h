#pragma once

#include "core/clock.h"
#include "core/store/sqlite.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace clavora {

class HistoryFigures;

// A failure of the progress database. what() carries SQLite's own message and the file's path;
// reason() is the translated, plain-language text to show the learner in a message box.
class DatabaseError : public std::runtime_error {
public:
    enum class Kind {
        NotADatabase,  // the file exists but is not an SQLite database (or is damaged)
        Locked,        // another program holds the file
        ReadOnly,      // the file or its folder cannot be written
        CannotOpen,    // the file cannot be opened or created for another reason
        Other          // anything else: a constraint, a full disk...
    };

    DatabaseError(Kind kind, int code, const QString& path, const QString& sqlite_message);
    // The program's own error for a failed SQLite call on the file at `path`.
    static DatabaseError from(const sqlite::Error& error, const QString& path);

    Kind kind() const { return kind_; }
    int code() const { return code_; }  // SQLite's extended result code
    const QString& path() const { return path_; }
    const QString& reason() const { return reason_; }

private:
    Kind kind_;
    int code_;
    QString path_;
    QString reason_;
};

// Keys and values are those of the columns they come from. Figures are read back within the
// bounds of core/sane_figures.h: never negative, never infinite or NaN.
struct GlobalStats {
    int sessions = 0;
    int best_cpm = 0;
    double avg_accuracy = 0.0;
    double total_seconds = 0.0;
};

struct RecentSession {
    QString date;
    QString lesson_name;
    int cpm = 0;
    double accuracy = 0.0;
    double duration_seconds = 0.0;
};

struct ChartSession {
    QString date;
    int cpm = 0;
    int wpm = 0;
    double accuracy = 0.0;
    QString lesson_name;
    double duration_seconds = 0.0;
    int errors = 0;
};

// A whole lesson_progress row. last_played is a null QString when the row has no value.
struct LessonProgress {
    int id = 0;
    int user_id = 0;
    QString lesson_file;
    int best_cpm = 0;
    double best_accuracy = 0.0;
    int attempts = 0;
    QString last_played;
    int completed = 0;
};

struct CpmHistoryPoint {
    QString date;
    int cpm = 0;
    double accuracy = 0.0;
};

// The row save_session wrote: its id and its date text.
struct StoredSession {
    qint64 id = 0;
    QString date;
};

struct UserRow {
    int id = 0;
    QString name;
    QString created;
};

// The progress database "progress.db": profiles, sessions and per-lesson progress, plus the
// current profile, which lives in memory only. Every operation opens its own connection and
// closes it before returning, except that saving a session and the session figures use one
// connection kept open (see HistoryFigures); every failure is thrown as DatabaseError.
class Database {
public:
    // Opens or sets up <data_dir>/progress.db (creating the tables, migrating older layouts,
    // adding profile 1 "Défaut") and makes profile 1 current. Dates come from `clock`.
    explicit Database(const QString& data_dir, const Clock& clock = system_clock());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& db_path() const { return db_path_; }
    int current_user_id() const { return current_user_id_; }
    const QString& current_user_name() const { return current_user_name_; }

    // Stores one finished exercise for the current profile and updates that lesson's progress,
    // both with the same timestamp and in one transaction. Completion needs accuracy >= 90.
    StoredSession save_session(const QString& lesson_name, const QString& lesson_file, int cpm, int wpm,
                      double accuracy, int errors, double duration_seconds, int chars_typed,
                      const QString& keyboard_layout);

    // Count, best cpm, mean accuracy and total time of the current (or given) profile's sessions;
    // all 0 when it has none. Kept in memory between calls and read afresh only when another
    // program (or another connection) changed the file.
    GlobalStats get_global_stats() const;
    GlobalStats get_global_stats_for(int user_id) const;

    // The current profile's newest `n` sessions, newest first.
    QList<RecentSession> get_recent_sessions(int n = 5) const;
    // The current profile's newest `limit` sessions, oldest first, with their errors.
    QList<ChartSession> get_sessions_for_chart(int limit = 30) const;

    // The current profile's progress row for a lesson file, or none when never played.
    std::optional<LessonProgress> get_lesson_progress(const QString& lesson_file) const;
    // Every progress row of the current profile, by lesson file name.
    QMap<QString, LessonProgress> get_all_lesson_progress() const;

    // The newest `limit` sessions of a lesson file over all profiles, oldest first.
    QList<CpmHistoryPoint> get_cpm_history_by_lesson(const QString& lesson_file, int limit = 20) const;

    // Erases the current profile's sessions and lesson progress; the profile stays.
    void clear_all();

    // Every profile, ordered by name in byte order of the UTF-8 text.
    QList<UserRow> get_users() const;
    // Adds a profile under the trimmed name, created today; returns its new id.
    // A name already taken (exactly, case counts) fails.
    int create_user(const QString& name);
    // Erases a profile with its sessions and progress; does nothing for profile 1.
    // The current profile is left as it is.
    void delete_user(int user_id);
    // Records which profile is current; the table is not consulted.
    void set_current_user(int user_id, const QString& name);

    // Called with the profile's id once clear_all or delete_user has erased its rows, so that
    // data kept in other files about that profile go with them.
    std::function<void(int user_id)> on_profile_erased;

private:
    // A fresh connection to the file; once the file is set up, a missing file is an error
    // rather than a new empty one.
    sqlite::Connection _connect(sqlite::Connection::Mode mode = sqlite::Connection::Mode::ReadWrite) const;
    void _init_db();
    GlobalStats _stats_of(int user_id) const;
    QString _now_text() const;

    QString db_path_;
    const Clock* clock_;
    int current_user_id_ = 1;
    QString current_user_name_;
    // The only connection that outlives an operation: it keeps the session figures up to date.
    std::unique_ptr<HistoryFigures> figures_;
};

} // namespace clavora
