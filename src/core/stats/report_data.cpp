/*
 * Gathers what a progress report needs from the database and the clock, and formats the report's
 * texts. Dates and file-name stamps are built digit by digit, file names are cleaned of refused
 * characters, and the summary comes as label and value pairs. The padding and cutting helpers
 * count code points and are used by the minimal PDF writer to line up its columns.
 */
#include "core/stats/report_data.h"

#include "core/i18n.h"
#include "core/text_format.h"

namespace clavora {

ReportInputs read_report_inputs(const Database& db, const QString& name, const Clock& clock)
{
    ReportInputs in;
    in.name = name;
    // The time is read once here, so every date in one report agrees.
    in.when = clock.local_now();
    in.stats = db.get_global_stats();
    in.sessions = db.get_sessions_for_chart(REPORT_SESSIONS);
    return in;
}

namespace {
QString two_digits(int n)
{
    // Width 2 padded with '0': 7 gives "07", while a number over 99 keeps all its digits.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString day_text(const QDate& d)
{
    // The year is padded to four digits, so 987 gives "0987".
    return two_digits(d.day()) + QLatin1Char('/') + two_digits(d.month()) + QLatin1Char('/')
           + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
}

QString time_text(const QTime& t)
{
    return two_digits(t.hour()) + QLatin1Char(':') + two_digits(t.minute());
}
} // namespace

QString report_date_minimal(const QDateTime& when)
{
    return day_text(when.date()) + QLatin1Char(' ') + time_text(when.time());
}

QString report_date_layout(const QDateTime& when)
{
    // This differs from the minimal form only by " a " between the day and the time.
    return day_text(when.date()) + QStringLiteral(" a ") + time_text(when.time());
}

QString report_day_stamp(const QDate& day)
{
    // Year, month and day have no separators, so the stamps sort by date when sorted as text.
    return QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0')) + two_digits(day.month())
           + two_digits(day.day());
}

QString file_name_safe(const QString& text)
{
    QString out = text;
    // Works one UTF-16 unit at a time. Surrogate units are never below 0x20 nor in the list, so
    // characters outside the Basic Multilingual Plane pass unchanged.
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return out;
}

QString profile_report_file_name(const QString& profile_name, const QDate& day)
{
    return QStringLiteral("Clavora_") + file_name_safe(profile_name) + QLatin1Char('_') + report_day_stamp(day)
           + QStringLiteral(".pdf");
}

QList<std::pair<QString, QString>> report_summary(const GlobalStats& stats)
{
    return {
        {_("Sessions"), QString::number(stats.sessions)},
        {_("Meilleur CPM"), QString::number(stats.best_cpm)},
        {_("Précision moy."), format_fixed(stats.avg_accuracy, 1) + QStringLiteral(" %")},
        {_("Temps total"), format_duration_short(stats.total_seconds)},
    };
}

int char_count(const QString& text)
{
    return static_cast<int>(text.toUcs4().size());
}

QString first_chars(const QString& text, int count)
{
    const QList<uint> ucs = text.toUcs4();
    // A text no longer than count comes back as is. Otherwise the first count code points are
    // rebuilt, so "été" cut to 2 gives "ét".
    if (ucs.size() <= count)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs.constData()), count);
}

QString pad_right(const QString& text, int width)
{
    const int missing = width - char_count(text);
    // A text already width characters or longer comes back untouched and is never cut.
    return missing > 0 ? text + QString(missing, QLatin1Char(' ')) : text;
}

QString pad_left(const QString& text, int width)
{
    const int missing = width - char_count(text);
    return missing > 0 ? QString(missing, QLatin1Char(' ')) + text : text;
}

} // namespace clavora
