#pragma once

#include "core/clock.h"
#include "core/keystats/key_strokes.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace clavora {

// The key figures file "keystats.db" beside progress.db: every finished exercise's first
// attempts, per profile and keyboard layout, and running totals that keep the statistics page
// quick however long the history grows. progress.db is never read for writing nor changed here.
//
// Schema (PRAGMA user_version 1):
//   exercises(id, user_id, layout, finished, session_id, session_date) — one row per exercise;
//     session_id and session_date name the progress.db session stored for it (NULL for free
//     practice), the date guarding against a progress.db that was replaced since.
//   strokes(exercise_id, pos, expected, first_right, ms) — one row per text position.
//   unit_totals(user_id, layout, kind, unit, count, misses, timed, ms_sum) — per key (kind 1:
//     one character in lower case) and per two-letter sequence (kind 2: two characters, no
//     space), the counts over every exercise.
//   unit_times(user_id, layout, kind, unit, ms, n) — how many times of each rounded value
//     (TIME_STEP) each unit took: the median comes from it without a pass over the strokes.
//
// Writing order: the session goes to progress.db first (its own transaction), then everything
// about the exercise goes here in one transaction. A crash before that transaction commits
// loses that exercise's key figures only (its session row then has no layout here); SQLite's
// journal rolls a half-written transaction back, so what was stored before stays whole.
class KeyStore {
public:
    static constexpr int SCHEMA_VERSION = 1;
    static constexpr int KIND_KEY = 1;
    static constexpr int KIND_SEQUENCE = 2;
    // A key ranks among the weakest from this many typings, a sequence from this many: one
    // unlucky miss on a rare key must not top the list.
    static constexpr int MIN_KEY_COUNT = 20;
    static constexpr int MIN_SEQUENCE_COUNT = 10;
    static constexpr int WEAK_COUNT = 5;

    // Opens or creates <data_dir>/keystats.db. A file that is not a key figures file of this
    // program (damaged, another program's, a newer schema) is renamed aside with a diagnostic
    // line and a new one is started. Throws sqlite::Error when no file can be had at all.
    explicit KeyStore(const QString& data_dir, const Clock& clock = system_clock());

    const QString& path() const { return path_; }
    // Where a file that could not be used was moved when this store opened; empty if none.
    const QString& set_aside_path() const { return set_aside_; }

    // Stores one finished exercise of `user_id` typed on `layout`, with the progress.db session
    // written for it if any. Throws sqlite::Error; nothing is stored then.
    void record(int user_id, const QString& layout, const KeyStrokes& strokes,
                const std::optional<StoredSession>& session = std::nullopt);

    // Forgets everything about a profile.
    void erase_profile(int user_id);

    // The layouts a profile has typed on, in the order they were first used.
    QStringList layouts_of(int user_id) const;

    // One key or sequence's figures. `unit` is the character(s) in lower case.
    struct Figures {
        QString unit;
        int count = 0;
        int misses = 0;
        int timed = 0;                   // typings that have a time
        std::optional<int> median_ms;    // of the timed typings, in TIME_STEP steps
        double mean_ms = 0.0;            // of the timed typings
        QList<std::pair<int, qint64>> times;  // count per rounded time, in time order (keys only)
        double error_rate() const { return count > 0 ? static_cast<double>(misses) / count : 0.0; }
    };
    // Every key of a profile with its figures, on one layout or on all (no value), by unit.
    QList<Figures> keys(int user_id, const std::optional<QString>& layout) const;
    // The weakest keys and sequences: at least the minimum count, the highest error rate
    // first, the slower mean time first among equal rates; at most WEAK_COUNT.
    QList<Figures> weakest_keys(int user_id, const std::optional<QString>& layout) const;
    QList<Figures> weakest_sequences(int user_id, const std::optional<QString>& layout) const;
    // The same ranking over figures already read.
    static QList<Figures> weakest_of(QList<Figures> figures, int min_count);

    struct LayoutHistory {
        GlobalStats stats;
        QList<ChartSession> sessions;  // the newest `limit`, oldest first
    };
    // The summary and newest sessions of a profile on one layout, as the statistics page
    // shows them for all sessions: the sessions of progress.db at `progress_path` (read only)
    // that were recorded here with that layout and still carry the date recorded with them.
    LayoutHistory layout_history(const QString& progress_path, int user_id, const QString& layout, int limit) const;

    // A time as the totals keep it: to 10 ms below one second, to 50 ms from there on.
    static int rounded_time(int ms);
    // The median of a count per rounded time (the mean of the two middle times for an even
    // count), none for no count.
    static std::optional<int> median_of(const QList<std::pair<int, qint64>>& counts_by_ms);

private:
    void _open();
    // A new file gets the schema; false for a file that is not a key figures file of ours.
    bool _set_up() const;
    void _set_aside();

    QString path_;
    const Clock* clock_;
    QString set_aside_;
};

// The key store of a data folder, or none (with a diagnostic line) when no file can be had:
// the program then goes on without key figures.
// The running totals of exercises as record() adds them, gathered first and written in one pass:
// one exercise when it is typed, thousands when a progress archive is imported, with the same
// sums either way.
class UnitTally {
public:
    void add(const QString& layout, const KeyStrokes& strokes);
    bool empty() const { return sums_.empty(); }
    // Adds the tally to unit_totals and unit_times of `user_id` in the database `schema` of `db`
    // ("main", or the name a key figures file is attached under), inside the caller's transaction.
    void write(sqlite::Connection& db, const char* schema, int user_id) const;

private:
    struct Sums {
        qint64 count = 0;
        qint64 misses = 0;
        qint64 timed = 0;
        qint64 ms_sum = 0;
        QMap<int, qint64> times;  // count per rounded time
    };
    // (layout, kind, unit): a few hundred at most, whatever the number of strokes.
    std::map<std::tuple<QString, int, QString>, Sums> sums_;
};

// Writes exercises and their strokes into the key figures tables of the database `schema` of
// `db`, inside the caller's transaction; the totals are the caller's (UnitTally).
class ExerciseWriter {
public:
    ExerciseWriter(sqlite::Connection& db, const char* schema);
    // The new exercise's id.
    qint64 write(int user_id, const QString& layout, const QString& finished, const KeyStrokes& strokes,
                 const std::optional<StoredSession>& session);

private:
    sqlite::Connection* db_;
    sqlite::Statement exercise_;
    sqlite::Statement stroke_;
};

std::unique_ptr<KeyStore> open_key_store(const QString& data_dir, const Clock& clock);
// record and erase_profile for callers that go on whatever happens: a failure is one
// diagnostic line. `store` may be null. record_key_figures returns whether it stored.
bool record_key_figures(KeyStore* store, int user_id, const QString& layout, const KeyStrokes& strokes,
                        const std::optional<StoredSession>& session);
void erase_key_figures(KeyStore* store, int user_id);

} // namespace clavora
