#pragma once

#include "core/canvas/display_list.h"
#include "core/store/database.h"

#include <QList>
#include <QStringList>

#include <vector>

namespace clavora {

// Fonts, colours and line heights of the statistics page's table of sessions.
struct SessionTableStyle {
    FontStyle header_font;
    FontStyle cell_font;
    double header_line_height = 0;  // height of one line of text in each font, in pixels
    double cell_line_height = 0;
    Color header_background;
    Color header_color;
    Color cell_color;
    Color row_backgrounds[2];  // alternating, the first row on the first one
};

// A lesson name the table had to shorten: where its cell lies and the whole name.
struct SessionTableTip {
    double left = 0, top = 0, right = 0, bottom = 0;
    QString text;
};

// The table as one picture: a header row, then one row per session, newest first.
struct SessionTable {
    DisplayList list;
    double width = 0;
    double height = 0;
    std::vector<SessionTableTip> tips;  // top to bottom
};

// The six cells a session shows: the whole date, the lesson name in at most 22 characters (code
// points; a longer one keeps 21 and ends in "…"), the cpm, the accuracy with one decimal and
// "%", the errors and the short duration ("2m").
QStringList session_table_cells(const ChartSession& session);

// Lays the table out. `header` holds the six (translated) headings; `sessions` come oldest first.
// A column is as wide as its share of characters (15, 25, 8, 10, 8, 10 times the width of "0")
// and never narrower than any text in it, plus 5 px on each side. Rows are a line high plus
// 5 px above and below for the header and 3 px for the sessions.
// Items are tagged "header" or "row<i>" (i from 0, newest first), and "background" or "cell".
SessionTable build_session_table(const QStringList& header, const QList<ChartSession>& sessions,
                                 const SessionTableStyle& style, const TextWidth& text_width);

} // namespace clavora
