#pragma once

#include <utility>
#include <vector>

#include <QString>
#include <QtGlobal>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over the SQLite 3 C API: a connection, a prepared statement whose values
// are always bound (never pasted into the SQL text) and a write transaction.
namespace clavora::sqlite {

// A failed SQLite call, with SQLite's own message, its extended result code and the
// operating-system error behind it (errno, 0 when none), so callers can tell the learner why.
class Error : public std::runtime_error {
public:
    Error(int code, int system_errno, const std::string& message);
    int code() const { return code_; }
    int primary_code() const { return code_ & 0xff; }
    int system_errno() const { return system_errno_; }

private:
    int code_;
    int system_errno_;
};

class Statement;

// How long a connection waits for another program to let go of the file before failing with
// "database is locked". Every operation runs on the GUI thread, so this is how long a busy file
// can freeze the window per operation: long enough to ride out another program's short write,
// short enough that the learner never waits on a file that stays held.
inline constexpr int BUSY_TIMEOUT_MS = 250;

class Connection {
public:
    enum class Mode {
        ReadWrite,        // the file must exist already
        ReadWriteCreate,  // an absent file is created empty
        ReadOnly          // the file must exist and is never written (a copy kept aside)
    };

    // Opens the file at `path` (a plain path: URI forms are not interpreted), waiting at most
    // BUSY_TIMEOUT_MS for a lock held elsewhere. Throws Error.
    Connection(const QString& path, Mode mode);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;

    // Runs SQL that takes no values (schema statements, BEGIN/COMMIT). Throws Error.
    void exec(const char* sql);
    // Compiles one statement. Throws Error.
    Statement prepare(const char* sql);

    qint64 last_insert_rowid() const;
    // Throws the error SQLite recorded for the last failed call with result code `rc`.
    [[noreturn]] void fail(int rc) const;

    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement(Connection& connection, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept = delete;

    // Parameters are numbered from 1. A null QString binds SQL NULL, an empty one binds ''.
    Statement& bind(int index, int value);
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, double value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, std::nullopt_t);

    // Binds the values to parameters 1, 2, 3... in order.
    template <typename... Values>
    Statement& bind_all(const Values&... values)
    {
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }

    // Advances to the next row: true when a row is ready, false when the statement is done.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Makes the statement ready to run again with new values (every value is unbound).
    Statement& reset();

    // Columns of the current row, by name as the query names them. Throws Error when the
    // query has no such column. NULL reads as 0, 0.0 and a null QString.
    bool is_null(const char* column) const;
    qint64 integer(const char* column) const;
    double real(const char* column) const;
    QString text(const char* column) const;

    // The same by position (from 0), for passes over many rows where looking names up would cost.
    bool is_null(int column) const;
    bool is_integer(int column) const;  // stored as an integer (not a real, text or blob)
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The UTF-8 bytes of a text column, valid until the next step; nothing is copied.
    std::string_view utf8(int column) const;

private:
    int _column(const char* name) const;

    Connection* connection_;
    sqlite3_stmt* stmt_ = nullptr;
    // Names already looked up, by the address of the caller's literal: a pass over a thousand
    // rows asks for the same few names on every row.
    mutable std::vector<std::pair<const char*, int>> columns_seen_;
};

// BEGIN IMMEDIATE on construction, so a locked file fails at once instead of halfway;
// rolled back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Connection& connection_;
    bool open_ = true;
};

} // namespace clavora::sqlite
