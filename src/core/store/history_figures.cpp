#include "core/store/history_figures.h"

#include "core/store/database.h"
#include "core/sane_figures.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace clavora {

HistoryFigures::HistoryFigures(const QString& path) : _path(path) {}

HistoryFigures::~HistoryFigures() = default;

void HistoryFigures::Totals::add(std::optional<double> cpm, std::optional<double> accuracy,
                                 std::optional<double> duration)
{
    ++count;
    // Like MAX, SUM and AVG, empty values are left out. The others are bounded first, as every
    // figure read back is: one damaged row must not make the whole profile's total infinite.
    if (cpm) {
        const double bounded = figure_value(*cpm, MAX_RATE);
        best_cpm = best_cpm ? std::max(*best_cpm, bounded) : bounded;
    }
    if (accuracy) {
        accuracy_sum += figure_value(*accuracy, MAX_ACCURACY);
        ++accuracy_count;
    }
    if (duration)
        seconds += figure_value(*duration, MAX_SESSION_SECONDS);
}

HistoryFigures::FileId HistoryFigures::_file_id(const QString& path)
{
    FileId id;
#ifdef _WIN32
    // Windows refuses to replace a file that SQLite holds open; existing is all there is to know.
    id.exists = QFileInfo::exists(path);
#else
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        id.exists = true;
        id.device = static_cast<quint64>(info.st_dev);
        id.inode = static_cast<quint64>(info.st_ino);
    }
#endif
    return id;
}

sqlite::Connection& HistoryFigures::_connection()
{
    // A file moved over ours (a backup put back) is another database: our open connection would
    // still read, and write, the old one.
    const FileId id = _file_id(_path);
    if (_db && !(id == _opened)) {
        _db.reset();
        _loaded = false;
    }
    if (!_db) {
        _db.emplace(_path, sqlite::Connection::Mode::ReadWrite);
        _opened = id;
        _loaded = false;
    }
    return *_db;
}

qint64 HistoryFigures::_data_version(sqlite::Connection& db)
{
    auto query = db.prepare("PRAGMA data_version");
    return query.step() ? query.integer(0) : 0;
}

void HistoryFigures::_read_all(sqlite::Connection& db)
{
    _by_user.clear();
    _loaded = false;
    // One pass in id order for every profile: each profile's sums are added in the order a
    // "WHERE user_id = ?" pass would add them, and switching profiles costs nothing afterwards.
    auto query = db.prepare("SELECT user_id, cpm, accuracy, duration_seconds FROM sessions");
    const auto value = [&query](int column) -> std::optional<double> {
        if (query.is_null(column))
            return std::nullopt;
        return query.real(column);
    };
    int last_user = 0;
    Totals* totals = nullptr;
    while (query.step()) {
        // Only an integer equals a profile id; anything else belongs to no profile.
        if (!query.is_integer(0))
            continue;
        const qint64 user = query.integer(0);
        if (user < std::numeric_limits<int>::min() || user > std::numeric_limits<int>::max())
            continue;
        if (!totals || user != last_user) {
            last_user = static_cast<int>(user);
            totals = &_by_user[last_user];
        }
        totals->add(value(1), value(2), value(3));
    }
    ++_full_reads;
}

GlobalStats HistoryFigures::of(int user_id)
{
    try {
        sqlite::Connection& db = _connection();
        // The version and the pass must see the same state of the file.
        db.exec("BEGIN");
        const qint64 version = _data_version(db);
        if (!_loaded || version != _version) {
            _read_all(db);
            _version = version;
            _loaded = true;
        }
        db.exec("COMMIT");
    } catch (...) {
        forget();
        throw;
    }

    GlobalStats stats;
    const auto found = _by_user.constFind(user_id);
    if (found == _by_user.constEnd())
        return stats;
    const Totals& t = *found;
    stats.sessions = static_cast<int>(t.count);
    stats.best_cpm = t.best_cpm ? figure_int(*t.best_cpm, MAX_RATE) : 0;
    stats.avg_accuracy = t.accuracy_count > 0 ? t.accuracy_sum / static_cast<double>(t.accuracy_count) : 0.0;
    stats.total_seconds = t.seconds;
    return stats;
}

void HistoryFigures::write_session(const std::function<void(sqlite::Connection&)>& write, const Session& session)
{
    try {
        sqlite::Connection& db = _connection();
        sqlite::Transaction transaction(db);
        // Read under the write lock: nobody else can commit between this and our own commit,
        // and our own commit leaves this connection's data_version as it is.
        const bool up_to_date = _loaded && _data_version(db) == _version;
        write(db);
        transaction.commit();
        if (up_to_date)
            _by_user[session.user_id].add(session.cpm, session.accuracy, session.duration_seconds);
        else
            _loaded = false;
    } catch (...) {
        forget();
        throw;
    }
}

void HistoryFigures::forget()
{
    _loaded = false;
    _by_user.clear();
    // A connection left in a failed state is not worth keeping; the next call opens a fresh one.
    _db.reset();
}

} // namespace clavora
