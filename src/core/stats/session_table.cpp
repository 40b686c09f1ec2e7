/*
 * Lays out the statistics page's session table as a display list. Sessions become six text cells
 * each, newest first. Each column width is measured with the caller's text_width over the heading
 * and every cell. add_row then stacks the header and the session rows down the picture, growing
 * table.height, and a tip rectangle keeps the whole name of each lesson name that was shortened.
 */
#include "core/stats/session_table.h"

#include "core/text_format.h"

#include <algorithm>
#include <array>

namespace clavora {

namespace {

constexpr std::array<int, 6> COLUMN_CHARS = {15, 25, 8, 10, 8, 10};
constexpr int LESSON_CHARS = 22;
constexpr qsizetype LESSON_COLUMN = 1;
constexpr double CELL_PADX = 5;
constexpr double HEADER_PADY = 5;
constexpr double CELL_PADY = 3;

// A name longer than the column shows it was cut; the whole name is the cell's tip.
QString shortened(const QString& text, int count)
{
    // With 22 allowed, a 30-code-point name keeps 21 code points plus the ellipsis, 22 in all.
    const QList<uint> points = text.toUcs4();
    if (points.size() <= count)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), count - 1) + QStringLiteral("…");
}

} // namespace

QStringList session_table_cells(const ChartSession& session)
{
    return {session.date, shortened(session.lesson_name, LESSON_CHARS), QString::number(session.cpm),
            format_fixed(session.accuracy, 1) + QStringLiteral("%"), QString::number(session.errors),
            format_duration_short(session.duration_seconds)};
}

SessionTable build_session_table(const QStringList& header, const QList<ChartSession>& sessions,
                                 const SessionTableStyle& style, const TextWidth& text_width)
{
    QList<QStringList> rows;
    QStringList names;
    rows.reserve(sessions.size());
    // Walking from the end reverses the oldest-first input. names holds each row's full lesson
    // name in the same order, for the tip test below.
    for (qsizetype i = sessions.size() - 1; i >= 0; --i) {
        rows.append(session_table_cells(sessions[i]));
        names.append(sessions[i].lesson_name);
    }

    // A date has 16 characters and a translated heading may be longer than the French one:
    // no column cuts what it shows.
    std::array<double, 6> widths{};
    // The width of "0" in the cell font is the unit for each column's character share: with 7 px
    // digits the lesson column starts at 175 px.
    const double zero = text_width(QStringLiteral("0"), style.cell_font);
    for (std::size_t c = 0; c < widths.size(); ++c) {
        const auto column = static_cast<qsizetype>(c);
        // value() gives an empty string for a missing heading or cell, so a short list measures as
        // empty instead of being read out of range.
        double width = std::max(COLUMN_CHARS[c] * zero, text_width(header.value(column), style.header_font));
        for (const QStringList& row : rows)
            width = std::max(width, text_width(row.value(column), style.cell_font));
        widths[c] = width + 2 * CELL_PADX;
    }

    SessionTable table;
    // The total width must be known before any row, because each row's background spans the whole
    // table.
    for (double w : widths)
        table.width += w;

    const auto add_row = [&](const QStringList& cells, const QString& tag, const FontStyle& font, double line_height,
                             double pady, Color background, Color color) {
        // Each row starts where the previous one ended, so rows must be added in display order.
        // The text is anchored at its left middle, 5 px inside its column.
        const double top = table.height;
        const double height = line_height + 2 * pady;
        Item& back = table.list.rectangle({0, top}, {table.width, top + height}, background);
        back.tags = {tag, QStringLiteral("background")};
        double x = 0;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            Item& text = table.list.text({x + CELL_PADX, top + height / 2}, cells.value(static_cast<qsizetype>(c)),
                                         font, color, Anchor::W);
            text.tags = {tag, QStringLiteral("cell")};
            x += widths[c];
        }
        table.height += height;
    };

    // The header goes first, so session rows start below it.
    add_row(header, QStringLiteral("header"), style.header_font, style.header_line_height, HEADER_PADY,
            style.header_background, style.header_color);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const double top = table.height;
        // Row tags count from 0 below the header, and backgrounds alternate starting with the
        // first colour.
        add_row(rows[i], QStringLiteral("row%1").arg(i), style.cell_font, style.cell_line_height, CELL_PADY,
                style.row_backgrounds[i % 2], style.cell_color);
        // A cell that differs from the full name was shortened. Its tip spans from the end of the
        // date column to the end of the lesson column, over the row's full padded height.
        if (rows[i].value(LESSON_COLUMN) != names[i])
            table.tips.push_back({widths[0], top, widths[0] + widths[1], table.height, names[i]});
    }
    return table;
}

} // namespace clavora
