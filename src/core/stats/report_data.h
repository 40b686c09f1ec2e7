#pragma once

#include "core/clock.h"
#include "core/store/database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace clavora {

// Everything a progress report shows, read once at the start of writing it.
struct ReportInputs {
    QString name;                  // the person's name; may be empty
    QDateTime when;                // local date and time of writing
    GlobalStats stats;             // of the database's current profile
    QList<ChartSession> sessions;  // its newest sessions, oldest first
};

// How many sessions a report reads: the same window as the statistics page's charts.
inline constexpr int REPORT_SESSIONS = 50;

// The current profile's summary and newest sessions, with "now" from the clock.
ReportInputs read_report_inputs(const Database& db, const QString& name, const Clock& clock);

// "14/03/2026 09:26", the minimal writer's date, and "14/03/2026 a 09:26", the styled one's.
// Built digit by digit so no locale setting can change them.
QString report_date_minimal(const QDateTime& when);
QString report_date_layout(const QDateTime& when);
// "20260314", as in the proposed file names.
QString report_day_stamp(const QDate& day);

// `text` usable inside a file name on Windows and Linux alike: path separators, the other
// characters Windows refuses (: * ? " < > |) and control characters become "_".
QString file_name_safe(const QString& text);

// The name the profiles page proposes for a profile's report: "Clavora_Léa_20260314.pdf".
QString profile_report_file_name(const QString& profile_name, const QDate& day);

// The four summary figures as (translated label, value) pairs, in report order.
QList<std::pair<QString, QString>> report_summary(const GlobalStats& stats);

// Text helpers that count characters as code points, so that a letter outside the Basic
// Multilingual Plane is one character, as the learner sees it.
int char_count(const QString& text);
QString first_chars(const QString& text, int count);
QString pad_right(const QString& text, int width);
QString pad_left(const QString& text, int width);

} // namespace clavora
