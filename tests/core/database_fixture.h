#pragma once

// What the database tests share: a data folder with a fixed clock, and ways to read the file
// behind the program's back.

#include "core/store/database.h"
#include "core/store/sqlite.h"

#include "fake_clock.h"
#include "temp_home.h"

#include <QDir>
#include <QStringList>

namespace clavora::test {

// A data folder in a temporary home, with a clock standing at 2026-03-14 09:26:40.
struct Home {
    TempHome home;
    FakeClock clock{1000.0, QDateTime(QDate(2026, 3, 14), QTime(9, 26, 40))};
    QString dir = home.app_dir() + QStringLiteral("/data");

    Home() { QDir().mkpath(dir); }
    QString file() const { return dir + QStringLiteral("/progress.db"); }
};

// Every value of the query's column "v", read straight from the file.
inline QStringList values(const QString& path, const QString& sql)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    auto query = db.prepare(sql.toUtf8().constData());
    QStringList out;
    while (query.step())
        out << (query.is_null("v") ? QStringLiteral("NULL") : query.text("v"));
    return out;
}

// The rows of a table in id order, each as its SQL literals joined by commas (quote() shows the
// stored type too: 90 is an integer, 90.0 a real, '90' a text).
inline QStringList dump(const QString& path, const QString& table)
{
    QStringList columns;
    {
        sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
        auto query = db.prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
        query.bind_all(table);
        while (query.step())
            columns << QStringLiteral("quote(%1)").arg(query.text("name"));
    }
    return values(path, QStringLiteral("SELECT %1 AS v FROM %2 ORDER BY id")
                            .arg(columns.join(QStringLiteral(" || ',' || ")), table));
}

inline QString schema_of(const QString& path, const QString& table)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    auto query = db.prepare("SELECT sql FROM sqlite_master WHERE name = ?1");
    query.bind_all(table);
    return query.step() ? query.text("sql") : QString();
}

inline void exec(const QString& path, const QString& sql)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWriteCreate);
    db.exec(sql.toUtf8().constData());
}

inline void save(Database& db, const QString& lesson_file, int cpm, double accuracy, double seconds = 60.0)
{
    db.save_session(QStringLiteral("Leçon ") + lesson_file, lesson_file, cpm, cpm / 5, accuracy, 2,
                    seconds, cpm + 10, QStringLiteral("AZERTY"));
}

inline QStringList names_in(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace clavora::test
