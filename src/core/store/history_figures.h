#pragma once

#include "core/store/sqlite.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace clavora {

struct GlobalStats;

// The figures of every profile's sessions (count, best cpm, mean accuracy, total time), kept in
// memory so that showing a page does not pass over the whole history each time.
//
// They are read in one pass over the sessions table, then brought up to date by the program's
// own saves, which go through a connection of our own that stays open. SQLite's data_version of
// that connection changes exactly when another connection (another program, or one of this
// program's short-lived connections) committed a change: the figures are then read afresh.
class HistoryFigures {
public:
    explicit HistoryFigures(const QString& path);
    ~HistoryFigures();
    HistoryFigures(const HistoryFigures&) = delete;
    HistoryFigures& operator=(const HistoryFigures&) = delete;

    // One profile's figures, equal to a pass over its rows; all 0 without sessions.
    // Throws sqlite::Error.
    GlobalStats of(int user_id);

    // The columns of a new session that the figures count.
    struct Session {
        int user_id = 0;
        int cpm = 0;
        double accuracy = 0.0;
        double duration_seconds = 0.0;
    };
    // Runs `write` (which stores `session`) in one write transaction and counts the session in.
    // On failure nothing is stored and the figures are read afresh next time. Throws sqlite::Error.
    void write_session(const std::function<void(sqlite::Connection&)>& write, const Session& session);

    // Drops the figures; the next read passes over the table again.
    void forget();

    // Passes over the table since this object was made (for tests and benchmarks).
    int full_reads() const { return _full_reads; }

private:
    // Sums in row order, as SQLite's own aggregates add them.
    struct Totals {
        qint64 count = 0;
        std::optional<double> best_cpm;
        double accuracy_sum = 0.0;
        qint64 accuracy_count = 0;
        double seconds = 0.0;
        void add(std::optional<double> cpm, std::optional<double> accuracy, std::optional<double> seconds);
    };
    struct FileId {
        bool exists = false;
        quint64 device = 0;
        quint64 inode = 0;
        friend bool operator==(const FileId&, const FileId&) = default;
    };
    static FileId _file_id(const QString& path);

    sqlite::Connection& _connection();
    static qint64 _data_version(sqlite::Connection& db);
    void _read_all(sqlite::Connection& db);

    QString _path;
    std::optional<sqlite::Connection> _db;
    FileId _opened;
    bool _loaded = false;
    qint64 _version = 0;
    QHash<int, Totals> _by_user;
    int _full_reads = 0;
};

} // namespace clavora
