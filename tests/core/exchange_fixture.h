#pragma once

// What the export, import and backup tests share: a database with a few profiles and a way to
// read a profile's rows straight from the file, every column but the ids.

#include "core/keystats/key_store.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"

#include "database_fixture.h"

#include <QStringList>

namespace clavora::test {

// Every session and progress row of the profile named `name`, as SQL literals (so 90 and 90.0
// differ), in id order, without the ids the database gives.
inline QStringList profile_rows(const QString& path, const QString& name)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    QStringList out;
    auto user = db.prepare("SELECT quote(name) || ',' || quote(created) AS v FROM users WHERE name = ?1");
    user.bind_all(name);
    if (!user.step())
        return out;
    out << QStringLiteral("user ") + user.text("v");
    auto sessions = db.prepare(
        "SELECT quote(date) || ',' || quote(lesson_name) || ',' || quote(lesson_file) || ',' || quote(cpm) || ','"
        " || quote(wpm) || ',' || quote(accuracy) || ',' || quote(errors) || ',' || quote(duration_seconds)"
        " || ',' || quote(chars_typed) || ',' || quote(keyboard_layout) AS v"
        " FROM sessions WHERE user_id = (SELECT id FROM users WHERE name = ?1) ORDER BY id");
    sessions.bind_all(name);
    while (sessions.step())
        out << QStringLiteral("session ") + sessions.text("v");
    auto progress = db.prepare(
        "SELECT quote(lesson_file) || ',' || quote(best_cpm) || ',' || quote(best_accuracy) || ','"
        " || quote(attempts) || ',' || quote(last_played) || ',' || quote(completed) AS v"
        " FROM lesson_progress WHERE user_id = (SELECT id FROM users WHERE name = ?1) ORDER BY lesson_file");
    progress.bind_all(name);
    while (progress.step())
        out << QStringLiteral("progress ") + progress.text("v");
    return out;
}

inline qint64 count_of(const QString& path, const char* sql)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    auto query = db.prepare(sql);
    return query.step() ? query.integer(0) : -1;
}

// Sessions on two lessons at different minutes, one below and one above the completion mark.
inline void play(Database& db, FakeClock& clock, const QString& lesson, int count, int base_cpm)
{
    for (int i = 0; i < count; ++i) {
        clock.advance(61);
        db.save_session(QStringLiteral("Leçon ") + lesson, lesson, base_cpm + 7 * i, (base_cpm + 7 * i) / 5,
                        i % 2 ? 93.75 : 81.2, i, 40.5 + i, base_cpm + i, QStringLiteral("AZERTY"));
    }
}

// Key figures for every session of `user_id`, on the session's layout (AZERTY when it has none),
// typed on a text that holds what a JSON text must escape or spell in several bytes; a miss
// every fifth key, a pause now and then. Then one exercise of free practice on "de(neo)".
inline void type_key_figures(Home& home, int user_id)
{
    KeyStore store(home.dir, home.clock);
    QList<std::pair<StoredSession, QString>> sessions;
    {
        sqlite::Connection db(home.file(), sqlite::Connection::Mode::ReadWrite);
        auto q = db.prepare("SELECT id, date, keyboard_layout FROM sessions WHERE user_id = ?1 ORDER BY id");
        q.bind_all(user_id);
        while (q.step())
            sessions.append({StoredSession{q.integer(0), q.text(1)},
                             q.is_null(2) ? QStringLiteral("AZERTY") : q.text(2)});
    }
    const std::u32string text = QStringLiteral("les thés \"à\" \\ 🎹\nsur la mer").toStdU32String();
    int n = 0;
    const auto typed = [&](int length) {
        KeyStrokes out;
        for (int i = 0; i < length; ++i, ++n)
            out.push_back({text[size_t(n) % text.size()], n % 5 != 3,
                           i == 0 || n % 17 == 0 ? -1 : 60 + (n * 37) % 1400});
        return out;
    };
    for (const auto& [session, layout] : sessions) {
        home.clock.advance(30);
        store.record(user_id, layout, typed(25 + int(session.id % 7)), session);
    }
    home.clock.advance(30);
    store.record(user_id, QStringLiteral("de(neo)"), typed(40));
}

} // namespace clavora::test
