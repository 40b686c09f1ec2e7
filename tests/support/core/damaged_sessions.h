#pragma once

// Rows such as a damaged disk, another program or a hand edit can leave in progress.db: reals far
// beyond any integer (1e300), infinities (SQLite reads 1e999 as one), negative figures, and text
// where a number belongs. Every reader must show them as sane figures.

#include "core/store/sqlite.h"

#include <QString>
#include <QStringList>

namespace clavora::test {

// Adds four damaged sessions and one damaged progress row for `user_id` to the file at `path`,
// after one sound session: lesson "Saine", cpm 200, accuracy 95, 2 errors, 65 seconds.
inline void add_damaged_sessions(const QString& path, int user_id)
{
    sqlite::Connection db(path, sqlite::Connection::Mode::ReadWrite);
    const QString rows = QStringLiteral(
        "INSERT INTO sessions (user_id, date, lesson_name, lesson_file, cpm, wpm, accuracy, errors,"
        " duration_seconds, chars_typed, keyboard_layout) VALUES"
        " (%1, '2026-03-14 09:00', 'Saine', 'a.txt', 200, 40, 95.0, 2, 65.0, 300, 'AZERTY'),"
        " (%1, '2026-03-14 09:01', 'Infinie', 'a.txt', 1e300, -5, 1e999, 1e300, 1e999, 1e300, 'AZERTY'),"
        " (%1, '2026-03-14 09:02', 'Négative', 'a.txt', -40, 1e300, -3.5, -7, -30, -1, 'AZERTY'),"
        " (%1, '2026-03-14 09:03', 'Énorme', 'a.txt', 9223372036854775807, -9223372036854775808, 250,"
        " 9223372036854775807, 1e300, 0, 'AZERTY'),"
        " (%1, '2026-03-14 09:04', 'Texte', 'a.txt', 'NaN', 'inf', 'nan', 'x', '-inf', 'y', 'AZERTY')")
        .arg(user_id);
    db.exec(rows.toUtf8().constData());
    const QString progress = QStringLiteral(
        "INSERT INTO lesson_progress (user_id, lesson_file, best_cpm, best_accuracy, attempts, last_played,"
        " completed) VALUES (%1, 'a.txt', 1e300, -1e999, 1e300, '2026-03-14 09:04', 1)")
        .arg(user_id);
    db.exec(progress.toUtf8().constData());
}

// What is wrong with a figure as the learner reads it: a minus sign, "inf" or "nan", or a whole
// number above `ceiling`. Empty when the text is sane. Only the runs of digits are looked at,
// so "95.0%", "1h 2m" and "moy: 120" are all read.
inline QString insane_figure(const QString& text, double ceiling)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("inf")) || lower.contains(QLatin1String("nan")))
        return QStringLiteral("not a number: ") + text;
    for (qsizetype i = 0; i + 1 < text.size(); ++i)
        if ((text[i] == QLatin1Char('-') || text[i] == QChar(0x2212)) && text[i + 1].isDigit())
            return QStringLiteral("negative: ") + text;
    QString digits;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i].isDigit()) {
            digits += text[i];
            continue;
        }
        if (!digits.isEmpty() && digits.toDouble() > ceiling)
            return QStringLiteral("beyond %1: ").arg(ceiling) + text;
        digits.clear();
        // The decimals of a figure are not a figure of their own.
        if (i < text.size() && text[i] == QLatin1Char('.'))
            while (i + 1 < text.size() && text[i + 1].isDigit())
                ++i;
    }
    return {};
}

} // namespace clavora::test
