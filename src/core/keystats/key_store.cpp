/*
 * Keeps each exercise's keystrokes in the SQLite file keystats.db of the data directory, with
 * running totals per character and per two-character sequence, per user and layout, from which
 * per-key figures and the weakest keys and sequences are read. The constructor checks or creates
 * the schema, moving an unusable file aside and starting a new one once. record writes the
 * exercise and its strokes through ExerciseWriter and adds the UnitTally sums in the same
 * transaction. Times are counted per rounded time, so medians come without reading strokes.
 * layout_history joins exercises with the sessions of an attached progress database; the free
 * functions at the end turn exceptions into diagnostic lines.
 */
#include "core/keystats/key_store.h"

#include "core/sane_figures.h"
#include "core/store/sqlite.h"

#include <QChar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace clavora {

namespace {

// kind separates single characters from sequences: the queries read kind 1 for keys and kind 2 for
// sequences. unit_times holds one row per rounded time, with how many strokes had it.
constexpr const char* SCHEMA = R"(
CREATE TABLE exercises (
    id INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL,
    layout TEXT NOT NULL,
    finished TEXT NOT NULL,
    session_id INTEGER,
    session_date TEXT
);
CREATE INDEX exercises_by_layout ON exercises (user_id, layout);
CREATE TABLE strokes (
    exercise_id INTEGER NOT NULL,
    pos INTEGER NOT NULL,
    expected INTEGER NOT NULL,
    first_right INTEGER NOT NULL,
    ms INTEGER,
    PRIMARY KEY (exercise_id, pos)
) WITHOUT ROWID;
CREATE TABLE unit_totals (
    user_id INTEGER NOT NULL,
    layout TEXT NOT NULL,
    kind INTEGER NOT NULL,
    unit TEXT NOT NULL,
    count INTEGER NOT NULL,
    misses INTEGER NOT NULL,
    timed INTEGER NOT NULL,
    ms_sum INTEGER NOT NULL,
    PRIMARY KEY (user_id, kind, unit, layout)
) WITHOUT ROWID;
CREATE TABLE unit_times (
    user_id INTEGER NOT NULL,
    layout TEXT NOT NULL,
    kind INTEGER NOT NULL,
    unit TEXT NOT NULL,
    ms INTEGER NOT NULL,
    n INTEGER NOT NULL,
    PRIMARY KEY (user_id, kind, unit, layout, ms)
) WITHOUT ROWID;
)";

// A file of the current version must have each of these tables before it is used.
const QStringList OUR_TABLES = {QStringLiteral("exercises"), QStringLiteral("strokes"), QStringLiteral("unit_totals"),
                                QStringLiteral("unit_times")};

void diagnostic(const QString& line)
{
    // Written to stdout and flushed at once, so the line is not held in a buffer.
    const QByteArray bytes = (QStringLiteral("[keystats] ") + line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

QString unit_of(char32_t c)
{
    // Units are lower case, so "A" and "a" typed are counted as one unit.
    const char32_t lower = QChar::toLower(c);
    return QString::fromUcs4(&lower, 1);
}

// The rounded times in order: 0 to 990 ms by 10, then 1000 to PAUSE_MS by 50.
constexpr int TIME_SLOTS = 100 + static_cast<int>((PAUSE_MS - 1000) / 50) + 1;

// 340 ms gives slot 34, 1250 ms gives 100 + 250 / 50 = 105; a slot past PAUSE_MS's or below 0
// gives -1 and the caller drops that time.
int slot_of_time(int rounded_ms)
{
    const int slot = rounded_ms < 1000 ? rounded_ms / 10 : 100 + (rounded_ms - 1000) / 50;
    return slot >= 0 && slot < TIME_SLOTS ? slot : -1;
}

int time_of_slot(int slot)
{
    // Inverse of slot_of_time for rounded times: slot 105 gives 1000 + 5 × 50 = 1250.
    return slot < 100 ? slot * 10 : 1000 + (slot - 100) * 50;
}

// The layout filter of a query: "AND layout = ?n" or nothing.
QByteArray layout_clause(const std::optional<QString>& layout, int index)
{
    // The caller binds the layout at ?index only when this clause is present.
    return layout ? QByteArray(" AND layout = ?") + QByteArray::number(index) : QByteArray();
}

} // namespace

// The file is opened, checked or rebuilt at once; failure throws, which open_key_store turns into
// a null store.
KeyStore::KeyStore(const QString& data_dir, const Clock& clock)
    : path_(QDir(data_dir).filePath(QStringLiteral("keystats.db"))), clock_(&clock)
{
    _open();
}

// True when the file is usable as it is or was just given the schema; false when it must be set
// aside. SQLite errors other than the two caught below reach the caller.
bool KeyStore::_set_up() const
{
    try {
        sqlite::Connection db(path_, sqlite::Connection::Mode::ReadWriteCreate);
        qint64 version = 0;
        {
            auto q = db.prepare("PRAGMA user_version");
            if (q.step())
                version = q.integer(0);
        }
        QStringList tables;
        {
            auto q = db.prepare("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            while (q.step())
                tables << q.text("name");
        }
        // Version 0 with no tables is a new, empty file: the schema and the version number are
        // written in one transaction.
        if (version == 0) {
            if (!tables.isEmpty())
                return false;  // another program's database under our name
            sqlite::Transaction t(db);
            db.exec(SCHEMA);
            db.exec("PRAGMA user_version = 1");
            t.commit();
            return true;
        }
        // Another version number is treated like a foreign file and set aside.
        if (version != SCHEMA_VERSION)
            return false;
        for (const QString& table : OUR_TABLES)
            if (!tables.contains(table))
                return false;
        // The pages of a damaged file are often only found broken when read.
        auto q = db.prepare("PRAGMA quick_check(1)");
        // quick_check(1) reports at most one problem, so only a single "ok" row passes.
        return q.step() && q.text("quick_check") == QLatin1String("ok");
    } catch (const sqlite::Error& error) {
        // Not a database or corrupt: the file is replaced. Any other error, such as a file that
        // cannot be opened, is rethrown.
        if (error.primary_code() == SQLITE_NOTADB || error.primary_code() == SQLITE_CORRUPT)
            return false;
        throw;
    }
}

void KeyStore::_open()
{
    // On the second failure, after the old file is moved aside, there is no fallback and the
    // constructor throws.
    if (_set_up())
        return;
    _set_aside();
    if (!_set_up())
        throw sqlite::Error(SQLITE_CANTOPEN, 0, "cannot start a new key figures file");
}

void KeyStore::_set_aside()
{
    const QString stamp = clock_->local_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The name takes the local time to the second; when that name exists, "-2", "-3" and so on are
    // added until one is free.
    QString target = path_ + QStringLiteral(".damaged-") + stamp;
    for (int i = 2; QFileInfo::exists(target); ++i)
        target = path_ + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(i);
    // Without this rename a new file could not be started under path_, so the store fails.
    if (!QFile::rename(path_, target))
        throw sqlite::Error(SQLITE_CANTOPEN, 0, "cannot move an unusable key figures file aside");
    // A journal belongs to the file it was written for.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString side = path_ + QLatin1String(suffix);
        // Side files that do not exist are skipped; each one that does moves with the file under
        // the same stamp.
        if (QFileInfo::exists(side))
            QFile::rename(side, target + QLatin1String(suffix));
    }
    // Keeps where the unusable file went.
    set_aside_ = target;
    diagnostic(QStringLiteral("%1 is not a usable key figures file: moved to %2, a new one is started")
                   .arg(QDir::toNativeSeparators(path_), QDir::toNativeSeparators(target)));
}

void KeyStore::record(int user_id, const QString& layout, const KeyStrokes& strokes,
                      const std::optional<StoredSession>& session)
{
    // The sums are built before the connection opens; the exercise rows and the added totals
    // commit together, so a failure leaves neither written.
    UnitTally tally;
    tally.add(layout, strokes);
    sqlite::Connection db(path_, sqlite::Connection::Mode::ReadWrite);
    sqlite::Transaction transaction(db);
    ExerciseWriter(db, "main").write(user_id, layout, clock_->local_now().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                     strokes, session);
    tally.write(db, "main", user_id);
    transaction.commit();
}

void UnitTally::add(const QString& layout, const KeyStrokes& strokes)
{
    // Every stroke counts once; it is a miss when not typed right the first time, and its time
    // counts only when ms is not negative, in the total and at its rounded time.
    const auto add_one = [&](int kind, const QString& unit, const KeyStroke& s) {
        Sums& total = sums_[{layout, kind, unit}];
        ++total.count;
        if (!s.first_right)
            ++total.misses;
        if (s.ms >= 0) {
            ++total.timed;
            total.ms_sum += s.ms;
            ++total.times[KeyStore::rounded_time(s.ms)];
        }
    };
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const KeyStroke& s = strokes[i];
        add_one(KeyStore::KIND_KEY, unit_of(s.expected), s);
        // Each stroke also counts for the pair it ends, skipping pairs with a space: "le chat"
        // gives le, ch, ha and at. The pair takes the second stroke's miss and time.
        if (i > 0 && s.expected != U' ' && strokes[i - 1].expected != U' ')
            add_one(KeyStore::KIND_SEQUENCE, unit_of(strokes[i - 1].expected) + unit_of(s.expected), s);
    }
}

void UnitTally::write(sqlite::Connection& db, const char* schema, int user_id) const
{
    // The schema prefix lets the same code write into "main" or into another attached database.
    const QByteArray in = QByteArray(schema) + '.';
    // An upsert: a row already there gets the new sums added rather than replaced.
    auto total = db.prepare(("INSERT INTO " + in + "unit_totals (user_id, layout, kind, unit, count, misses, timed, ms_sum)"
                             " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
                             " ON CONFLICT (user_id, kind, unit, layout) DO UPDATE SET"
                             " count = count + excluded.count, misses = misses + excluded.misses,"
                             " timed = timed + excluded.timed, ms_sum = ms_sum + excluded.ms_sum")
                                .constData());
    auto time = db.prepare(("INSERT INTO " + in + "unit_times (user_id, layout, kind, unit, ms, n) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                            " ON CONFLICT (user_id, kind, unit, layout, ms) DO UPDATE SET n = n + excluded.n")
                               .constData());
    for (const auto& [key, sums] : sums_) {
        const auto& [layout, kind, unit] = key;
        // Both statements are prepared once and reset before each row's bindings.
        total.reset();
        total.bind_all(user_id, layout, kind, unit, sums.count, sums.misses, sums.timed, sums.ms_sum);
        total.run();
        for (auto t = sums.times.cbegin(); t != sums.times.cend(); ++t) {
            time.reset();
            time.bind_all(user_id, layout, kind, unit, t.key(), t.value());
            time.run();
        }
    }
}

ExerciseWriter::ExerciseWriter(sqlite::Connection& db, const char* schema)
    : db_(&db),
      exercise_(db.prepare(("INSERT INTO " + QByteArray(schema)
                            + ".exercises (user_id, layout, finished, session_id, session_date) VALUES (?1, ?2, ?3, ?4, ?5)")
                               .constData())),
      stroke_(db.prepare(("INSERT INTO " + QByteArray(schema)
                          + ".strokes (exercise_id, pos, expected, first_right, ms) VALUES (?1, ?2, ?3, ?4, ?5)")
                             .constData()))
{
}

qint64 ExerciseWriter::write(int user_id, const QString& layout, const QString& finished, const KeyStrokes& strokes,
                             const std::optional<StoredSession>& session)
{
    exercise_.reset();
    // bind_all fills ?1 to ?3; the session id and date are bound below, or NULL without a session.
    exercise_.bind_all(user_id, layout, finished);
    if (session) {
        exercise_.bind(4, session->id);
        exercise_.bind(5, session->date);
    } else {
        exercise_.bind(4, std::nullopt);
        exercise_.bind(5, std::nullopt);
    }
    exercise_.run();
    // The new exercise's id becomes every stroke's exercise_id, and a stroke's position in the
    // list its pos.
    const qint64 id = db_->last_insert_rowid();
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const KeyStroke& s = strokes[i];
        stroke_.reset();
        stroke_.bind_all(id, static_cast<qint64>(i), static_cast<qint64>(s.expected), s.first_right ? 1 : 0);
        // An untimed stroke (negative ms) is stored with a NULL time.
        if (s.ms >= 0)
            stroke_.bind(5, static_cast<qint64>(s.ms));
        else
            stroke_.bind(5, std::nullopt);
        stroke_.run();
    }
    return id;
}

void KeyStore::erase_profile(int user_id)
{
    sqlite::Connection db(path_, sqlite::Connection::Mode::ReadWrite);
    sqlite::Transaction transaction(db);
    // Strokes go first: they are found through the user's exercises, which the next statement
    // deletes.
    db.prepare("DELETE FROM strokes WHERE exercise_id IN (SELECT id FROM exercises WHERE user_id = ?1)")
        .bind_all(user_id)
        .run();
    db.prepare("DELETE FROM exercises WHERE user_id = ?1").bind_all(user_id).run();
    db.prepare("DELETE FROM unit_totals WHERE user_id = ?1").bind_all(user_id).run();
    db.prepare("DELETE FROM unit_times WHERE user_id = ?1").bind_all(user_id).run();
    transaction.commit();
}

QStringList KeyStore::layouts_of(int user_id) const
{
    sqlite::Connection db(path_, sqlite::Connection::Mode::ReadWrite);
    // Layouts in the order first practised: grouped by layout, ordered by each one's smallest
    // exercise id.
    auto q = db.prepare("SELECT layout FROM exercises WHERE user_id = ?1 GROUP BY layout ORDER BY MIN(id)");
    q.bind_all(user_id);
    QStringList out;
    while (q.step())
        out << q.text("layout");
    return out;
}

int KeyStore::rounded_time(int ms)
{
    // Rounds half up to the step: 344 → 340, 345 → 350, 1024 → 1000, 1025 → 1050.
    const int step = ms < 1000 ? 10 : 50;
    return (ms + step / 2) / step * step;
}

std::optional<int> KeyStore::median_of(const QList<std::pair<int, qint64>>& counts_by_ms)
{
    // The pairs must be in increasing time order; an empty list or a total of zero gives none.
    qint64 n = 0;
    for (const auto& [ms, count] : counts_by_ms)
        n += count;
    if (n <= 0)
        return std::nullopt;
    // Ranks of the two middle values (the same one for an odd count), from 0.
    const qint64 low_rank = (n - 1) / 2;
    const qint64 high_rank = n / 2;
    std::optional<int> low;
    qint64 seen = 0;
    for (const auto& [ms, count] : counts_by_ms) {
        seen += count;
        if (!low && seen > low_rank)
            low = ms;
        if (seen > high_rank)
            return (*low + ms) / 2;
    }
    return low;
}

QList<KeyStore::Figures> KeyStore::keys(int user_id, const std::optional<QString>& layout) const
{
    sqlite::Connection db(path_, sqlite::Connection::Mode::ReadWrite);
    // Keyed by unit, so without a layout filter the rows of several layouts for one unit add up in
    // one Figures.
    QMap<QString, Figures> by_unit;
    QMap<QString, qint64> ms_sums;
    {
        const QByteArray sql = "SELECT unit, count, misses, timed, ms_sum FROM unit_totals WHERE user_id = ?1 AND kind = 1"
                               + layout_clause(layout, 2);
        auto q = db.prepare(sql.constData());
        q.bind(1, user_id);
        if (layout)
            q.bind(2, *layout);
        while (q.step()) {
            const QString unit = q.text("unit");
            Figures& f = by_unit[unit];
            f.unit = unit;
            // Each column is read as a real and passed through figure_int or figure_value with its
            // maximum before being added.
            f.count += figure_int(q.real(1), MAX_COUNT);
            f.misses += figure_int(q.real(2), MAX_COUNT);
            f.timed += figure_int(q.real(3), MAX_COUNT);
            ms_sums[unit] += static_cast<qint64>(figure_value(q.real(4), MAX_TOTAL_SECONDS));
        }
    }
    // Time counts in time order per unit, read in the primary key's order (unit, then layout,
    // then time) so that SQLite sorts nothing; several layouts add up here, one slot per rounded
    // time. A unit's text is only decoded when it changes.
    {
        const QByteArray sql = "SELECT unit, ms, n FROM unit_times WHERE user_id = ?1 AND kind = 1"
                               + layout_clause(layout, 2) + " ORDER BY unit";
        auto q = db.prepare(sql.constData());
        q.bind(1, user_id);
        if (layout)
            q.bind(2, *layout);
        // One counter per time slot for the unit being read; flush appends the slots that are not
        // zero in slot order, which is time order.
        std::vector<qint64> per_time;
        std::string last;
        Figures* current = nullptr;
        bool started = false;
        const auto flush = [&] {
            if (!current)
                return;
            for (std::size_t i = 0; i < per_time.size(); ++i)
                if (per_time[i] > 0)
                    current->times.append({time_of_slot(static_cast<int>(i)), per_time[i]});
        };
        while (q.step()) {
            const std::string_view unit = q.utf8(0);
            // A new unit starts: the previous unit's counts are flushed and the counters cleared.
            if (!started || unit != last) {
                flush();
                started = true;
                last.assign(unit);
                per_time.assign(TIME_SLOTS, 0);
                const auto it = by_unit.find(QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size())));
                // Time rows for a unit with no totals row get no Figures, and their counts are
                // skipped.
                current = it == by_unit.end() ? nullptr : &*it;
            }
            const int slot = slot_of_time(static_cast<int>(q.integer(1)));
            // Times whose slot is out of range are dropped.
            if (current && slot >= 0)
                per_time[static_cast<std::size_t>(slot)] += q.integer(2);
        }
        flush();
    }
    QList<Figures> out;
    out.reserve(by_unit.size());
    for (Figures& f : by_unit) {
        // Misses are capped at the count, so an error rate never goes above 1.
        f.misses = std::min(f.misses, f.count);
        if (f.timed > 0)
            f.mean_ms = static_cast<double>(ms_sums.value(f.unit)) / f.timed;
        f.median_ms = median_of(f.times);
        out.append(std::move(f));
    }
    return out;
}

QList<KeyStore::Figures> KeyStore::weakest_of(QList<Figures> figures, int min_count)
{
    // Drops units typed fewer than min_count times, ranks by error rate, then by mean time, then
    // by unit text, and keeps the first WEAK_COUNT.
    figures.erase(std::remove_if(figures.begin(), figures.end(), [min_count](const Figures& f) { return f.count < min_count; }),
                  figures.end());
    std::stable_sort(figures.begin(), figures.end(), [](const Figures& a, const Figures& b) {
        // misses/count compared without division, so equal rates compare equal.
        const qint64 left = static_cast<qint64>(a.misses) * b.count;
        // 3 misses in 20 against 2 in 10: 3 × 10 = 30 < 2 × 20 = 40, so the second comes first.
        const qint64 right = static_cast<qint64>(b.misses) * a.count;
        if (left != right)
            return left > right;
        if (a.mean_ms != b.mean_ms)
            return a.mean_ms > b.mean_ms;
        return a.unit < b.unit;
    });
    if (figures.size() > WEAK_COUNT)
        figures.resize(WEAK_COUNT);
    return figures;
}

QList<KeyStore::Figures> KeyStore::weakest_keys(int user_id, const std::optional<QString>& layout) const
{
    return weakest_of(keys(user_id, layout), MIN_KEY_COUNT);
}

QList<KeyStore::Figures> KeyStore::weakest_sequences(int user_id, const std::optional<QString>& layout) const
{
    // The layout parameter is ?3 so that ?2 and ?4 keep their numbers with or without the layout
    // clause.
    sqlite::Connection db(path_, sqlite::Connection::Mode::ReadWrite);
    // The ranking runs in SQL over the totals, so only the five chosen read their times.
    const QByteArray sql = "SELECT unit, SUM(count) AS c, SUM(misses) AS m, SUM(timed) AS t, SUM(ms_sum) AS s"
                           " FROM unit_totals WHERE user_id = ?1 AND kind = 2" + layout_clause(layout, 3)
                           + " GROUP BY unit HAVING c >= ?2"
                             " ORDER BY CAST(m AS REAL) / c DESC, CASE WHEN t > 0 THEN CAST(s AS REAL) / t ELSE 0 END DESC, unit"
                             " LIMIT ?4";
    auto q = db.prepare(sql.constData());
    q.bind(1, user_id);
    q.bind(2, MIN_SEQUENCE_COUNT);
    if (layout)
        q.bind(3, *layout);
    q.bind(4, WEAK_COUNT);
    QList<Figures> out;
    while (q.step()) {
        Figures f;
        f.unit = q.text("unit");
        f.count = figure_int(q.real(1), MAX_COUNT);
        // Misses are capped at the count, as in keys().
        f.misses = std::min(figure_int(q.real(2), MAX_COUNT), f.count);
        f.timed = figure_int(q.real(3), MAX_COUNT);
        if (f.timed > 0)
            f.mean_ms = figure_value(q.real(4), MAX_TOTAL_SECONDS) / f.timed;
        out.append(f);
    }
    for (Figures& f : out) {
        // For each chosen sequence, its time counts are summed per rounded time over the matching
        // layouts and read in time order for median_of.
        const QByteArray times_sql = "SELECT ms, SUM(n) FROM unit_times WHERE user_id = ?1 AND kind = 2 AND unit = ?2"
                                     + layout_clause(layout, 3) + " GROUP BY ms ORDER BY ms";
        auto t = db.prepare(times_sql.constData());
        t.bind(1, user_id);
        t.bind(2, f.unit);
        if (layout)
            t.bind(3, *layout);
        QList<std::pair<int, qint64>> list;
        while (t.step())
            list.append({static_cast<int>(t.integer(0)), t.integer(1)});
        f.median_ms = median_of(list);
    }
    return out;
}

KeyStore::LayoutHistory KeyStore::layout_history(const QString& progress_path, int user_id, const QString& layout,
                                                 int limit) const
{
    LayoutHistory out;
    // Attaching a missing file would create it.
    if (!QFileInfo(progress_path).isFile())
        return out;
    sqlite::Connection db(path_, sqlite::Connection::Mode::ReadWrite);
    db.prepare("ATTACH DATABASE ?1 AS progress").bind_all(progress_path).run();
    // Set after the attach, so the queries below can change neither file.
    db.exec("PRAGMA query_only = 1");
    // A session counts when its row still carries the date recorded with it: a progress.db
    // replaced since may reuse ids for other sessions.
    const char* join = " FROM exercises e JOIN progress.sessions s ON s.id = e.session_id AND s.date = e.session_date"
                       " WHERE e.user_id = ?1 AND e.layout = ?2 AND s.user_id = ?1";
    {
        auto q = db.prepare((QByteArray("SELECT COUNT(*), MAX(s.cpm), AVG(s.accuracy), SUM(s.duration_seconds)") + join).constData());
        // bind_all fills ?1 and ?2, the user and layout both conditions use.
        q.bind_all(user_id, layout);
        if (q.step()) {
            out.stats.sessions = figure_int(q.real(0), MAX_COUNT);
            out.stats.best_cpm = figure_int(q.real(1), MAX_RATE);
            out.stats.avg_accuracy = figure_value(q.real(2), MAX_ACCURACY);
            out.stats.total_seconds = figure_value(q.real(3), MAX_TOTAL_SECONDS);
        }
    }
    {
        // Takes the newest `limit` sessions by id; the reverse below puts them oldest first.
        auto q = db.prepare((QByteArray("SELECT s.date AS date, s.cpm, s.wpm, s.accuracy, s.lesson_name AS lesson_name,"
                                        " s.duration_seconds, s.errors")
                             + join + " ORDER BY s.id DESC LIMIT ?3")
                                .constData());
        q.bind_all(user_id, layout, limit);
        while (q.step()) {
            out.sessions.append({q.text("date"), figure_int(q.real(1), MAX_RATE), figure_int(q.real(2), MAX_RATE),
                                 figure_value(q.real(3), MAX_ACCURACY), q.text("lesson_name"),
                                 figure_value(q.real(5), MAX_SESSION_SECONDS), figure_int(q.real(6), MAX_COUNT)});
        }
        std::reverse(out.sessions.begin(), out.sessions.end());
    }
    db.exec("DETACH DATABASE progress");
    return out;
}

std::unique_ptr<KeyStore> open_key_store(const QString& data_dir, const Clock& clock)
{
    try {
        // Any exception while opening is reported and gives a null store, so callers carry on
        // without key figures.
        return std::make_unique<KeyStore>(data_dir, clock);
    } catch (const std::exception& error) {
        diagnostic(QStringLiteral("no key figures this time: ") + QString::fromUtf8(error.what()));
        return nullptr;
    }
}

bool record_key_figures(KeyStore* store, int user_id, const QString& layout, const KeyStrokes& strokes,
                        const std::optional<StoredSession>& session)
{
    // No store or no strokes: nothing is written and false is returned.
    if (!store || strokes.empty())
        return false;
    try {
        store->record(user_id, layout, strokes, session);
        return true;
    } catch (const std::exception& error) {
        diagnostic(QStringLiteral("key figures not stored: ") + QString::fromUtf8(error.what()));
        return false;
    }
}

void erase_key_figures(KeyStore* store, int user_id)
{
    // Without a store there is nothing to erase; a failure is only reported.
    if (!store)
        return;
    try {
        store->erase_profile(user_id);
    } catch (const std::exception& error) {
        diagnostic(QStringLiteral("key figures of profile %1 not erased: ").arg(user_id) + QString::fromUtf8(error.what()));
    }
}

} // namespace clavora
