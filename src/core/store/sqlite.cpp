/*
 * Thin RAII wrappers over the SQLite C API that turn every failing result code into a thrown
 * Error. A Connection owns one handle, opened with extended result codes and a busy timeout.
 * Statements keep a pointer to their Connection, which must therefore outlive them, and report
 * failures through it. Transaction begins a write transaction and rolls it back on destruction
 * unless committed.
 */
#include "core/store/sqlite.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <utility>

#include <sqlite3.h>

namespace clavora::sqlite {

namespace {

QByteArray file_name_bytes(const QString& path)
{
#ifdef _WIN32
    return path.toUtf8();  // SQLite's Windows layer expects UTF-8 and converts itself
#else
    return QFile::encodeName(path);  // the bytes the file system knows the name by
#endif
}

} // namespace

Error::Error(int code, int system_errno, const std::string& message)
    : std::runtime_error(message), code_(code), system_errno_(system_errno)
{
}

Connection::Connection(const QString& path, Mode mode)
{
    // A pipe or a device in the file's place would hold the open, or the first read, forever:
    // only a regular file (or none yet) can be a database. Folders SQLite refuses by itself.
    if (const QFileInfo file(path); file.exists() && !file.isFile() && !file.isDir())
        throw Error(SQLITE_NOTADB, 0, "not a regular file");
    // ReadOnly opens for reading and ReadWrite needs an existing file; only ReadWriteCreate adds
    // SQLITE_OPEN_CREATE, so only it makes a missing file.
    int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (mode == Mode::ReadWriteCreate)
        flags |= SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(file_name_bytes(path).constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (!db_)
            throw Error(rc, 0, sqlite3_errstr(rc));
        // SQLite usually hands back a handle even when opening fails; the code, errno and message
        // are copied out before closing it, since the message belongs to the handle.
        const Error error(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_), sqlite3_errmsg(db_));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw error;
    }
    // Extended codes tell a read-only folder from a read-only file, and a fresh file
    // from a damaged one.
    sqlite3_extended_result_codes(db_, 1);
    // While another connection holds a lock, calls retry for up to BUSY_TIMEOUT_MS before failing
    // with a busy code.
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
}

Connection::~Connection()
{
    if (db_)
        sqlite3_close_v2(db_);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept
{
    if (this != &other) {
        // Closes this connection's own handle before taking the other's; the source is left null,
        // so its destructor closes nothing.
        if (db_)
            sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

void Connection::exec(const char* sql)
{
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
}

Statement Connection::prepare(const char* sql)
{
    return Statement(*this, sql);
}

qint64 Connection::last_insert_rowid() const
{
    return sqlite3_last_insert_rowid(db_);
}

void Connection::fail(int rc) const
{
    // Always throws: with a handle, its extended code, OS errno and message describe the last
    // failure; without one, the plain rc and its generic text.
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    const int system_errno = db_ ? sqlite3_system_errno(db_) : 0;
    throw Error(code, system_errno, db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
}

Statement::Statement(Connection& connection, const char* sql) : connection_(&connection)
{
    // A length of -1 makes SQLite read the SQL up to its terminating NUL; only the first statement
    // in the text is prepared.
    const int rc = sqlite3_prepare_v2(connection.handle(), sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK)
        connection.fail(rc);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_), stmt_(std::exchange(other.stmt_, nullptr)),
      columns_seen_(std::move(other.columns_seen_))
{
}

Statement& Statement::bind(int index, int value)
{
    const int rc = sqlite3_bind_int(stmt_, index, value);
    if (rc != SQLITE_OK)
        connection_->fail(rc);
    return *this;
}

Statement& Statement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK)
        connection_->fail(rc);
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    const int rc = sqlite3_bind_double(stmt_, index, value);
    if (rc != SQLITE_OK)
        connection_->fail(rc);
    return *this;
}

Statement& Statement::bind(int index, const QString& value)
{
    // A null QString is stored as SQL NULL, while an empty but non-null one is stored as empty
    // text.
    if (value.isNull())
        return bind(index, std::nullopt);
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, which is needed because utf8 is
    // destroyed when this function returns.
    const int rc = sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()),
                                     SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        connection_->fail(rc);
    return *this;
}

Statement& Statement::bind(int index, std::nullopt_t)
{
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK)
        connection_->fail(rc);
    return *this;
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any result other than a row or the end, such as busy or a constraint failure, is thrown;
    // fail never returns.
    connection_->fail(rc);
}

void Statement::run()
{
    while (step()) {
    }
}

Statement& Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return *this;
}

// A name already found is answered from columns_seen_; otherwise the columns are scanned with an
// exact, case-sensitive comparison and the match is remembered. An unknown name throws
// SQLITE_RANGE naming the column and the SQL.
int Statement::_column(const char* name) const
{
    for (const auto& [seen, index] : columns_seen_)
        if (seen == name)
            return index;
    const int count = sqlite3_column_count(stmt_);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(sqlite3_column_name(stmt_, i), name) == 0) {
            columns_seen_.emplace_back(name, i);
            return i;
        }
    }
    throw Error(SQLITE_RANGE, 0, std::string("no column named ") + name + " in " + sqlite3_sql(stmt_));
}

bool Statement::is_null(const char* column) const
{
    return sqlite3_column_type(stmt_, _column(column)) == SQLITE_NULL;
}

qint64 Statement::integer(const char* column) const
{
    return sqlite3_column_int64(stmt_, _column(column));
}

double Statement::real(const char* column) const
{
    return sqlite3_column_double(stmt_, _column(column));
}

std::string_view Statement::utf8(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!bytes)
        return {};
    return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

QString Statement::text(const char* column) const
{
    const int i = _column(column);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    if (!bytes)
        return {};
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, i));
}

bool Statement::is_null(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

bool Statement::is_integer(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER;
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Statement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!bytes)
        return {};
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
}

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    // BEGIN IMMEDIATE takes the write lock at once, so a competing writer waits or fails here
    // rather than partway through the transaction's statements.
    connection_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // A failed statement may already have ended the transaction; then there is nothing to undo.
    if (open_ && !sqlite3_get_autocommit(connection_.handle()))
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    // If COMMIT throws, open_ stays true, and the destructor rolls back whatever transaction is
    // still open.
    connection_.exec("COMMIT");
    open_ = false;
}

} // namespace clavora::sqlite
