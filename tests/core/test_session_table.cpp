/*
 * Tests how session_table_cells formats one session and how build_session_table lays out a header
 * plus one row per session. The tests use a fake text measure, so every pixel position is an exact
 * number. Formatting cases cover lesson names cut to 21 characters plus an ellipsis, accuracy with
 * one decimal, and durations shown in seconds, minutes or hours. Layout cases cover newest-first
 * rows on alternating backgrounds, tooltips for shortened names, column widths and the header-only
 * table left when there are no sessions.
 */
#include "core/stats/session_table.h"

#include <QTest>

using namespace clavora;

namespace {

// Every character 7 px wide in the cell font and 8 px in the header font.
double fake_width(const QString& text, const FontStyle& font)
{
    // Counting UCS-4 code points rather than UTF-16 units makes an emoji one character. The bold
    // header font gives "Précision" 9 × 8 = 72 px.
    return static_cast<double>(text.toUcs4().size()) * (font.bold ? 8 : 7);
}

SessionTableStyle style()
{
    SessionTableStyle s;
    s.header_font = {QStringLiteral("Mono"), 10, true, false};
    s.cell_font = {QStringLiteral("Mono"), 10, false, false};
    s.header_line_height = 16;
    s.cell_line_height = 14;
    // The second row colour equals the header background, so the background test checks the
    // colours in draw order.
    s.header_background = rgb("#0f3460");
    s.header_color = rgb("#53d8fb");
    s.cell_color = rgb("#eaeaea");
    s.row_backgrounds[0] = rgb("#16213e");
    s.row_backgrounds[1] = rgb("#0f3460");
    return s;
}

const QStringList HEADER{"Date", "Leçon", "CPM", "Précision", "Erreurs", "Durée"};

ChartSession session(const QString& date, const QString& lesson, int cpm, double accuracy, int errors = 3,
                     double seconds = 60.0)
{
    // The next field after cpm is passed cpm / 5, so 212 becomes 42.
    return {date, cpm, cpm / 5, accuracy, lesson, seconds, errors};
}

} // namespace

class TestSessionTable : public QObject {
    Q_OBJECT
private slots:
    void cells_show_what_a_session_holds_data()
    {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<int>("errors");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QStringList>("shown");  // lesson, accuracy, errors, duration
        QTest::newRow("short name") << "Rangée de base" << 93.4 << 3 << 61.5
                                    << QStringList{"Rangée de base", "93.4%", "3", "1m"};
        // The trailing space makes this name exactly 22 characters, which stay whole, while 26
        // characters become the first 21 plus an ellipsis. A duration of 59.9 s shows as 59s, so
        // partial seconds are dropped.
        QTest::newRow("exactly 22 characters stay whole") << "Une leçon au nom très " << 100.0 << 0 << 59.9
                                                          << QStringList{"Une leçon au nom très ", "100.0%", "0", "59s"};
        // 3725 s is 1 h 2 min 5 s, and only hours and minutes are shown.
        QTest::newRow("longer: 21 and an ellipsis") << "Une leçon au nom très long" << 100.0 << 0 << 3725.0
                                                    << QStringList{"Une leçon au nom très…", "100.0%", "0", "1h 2m"};
        QTest::newRow("emoji count as one character") << QStringLiteral("🎹").repeated(24) << 0.0 << 140 << 0.0
                                                      << QStringList{QStringLiteral("🎹").repeated(21) + "…", "0.0%",
                                                                     "140", "0s"};
        // 91.25 is exactly representable in binary, so this is a true tie, and it rounds down to
        // the even digit 2.
        QTest::newRow("one decimal, ties to even") << "x" << 91.25 << 12 << 3600.0
                                                   << QStringList{"x", "91.2%", "12", "1h 0m"};
    }
    void cells_show_what_a_session_holds()
    {
        QFETCH(QString, lesson);
        QFETCH(double, accuracy);
        QFETCH(int, errors);
        QFETCH(double, seconds);
        QFETCH(QStringList, shown);
        // Date and CPM pass through unchanged; 212 is shown as is.
        QCOMPARE(session_table_cells(session("2026-03-14 09:26", lesson, 212, accuracy, errors, seconds)),
                 (QStringList{"2026-03-14 09:26", shown[0], "212", shown[1], shown[2], shown[3]}));
    }

    void a_shortened_name_is_kept_whole_for_its_cell()
    {
        const QString long_name = QStringLiteral("Une leçon au nom très long 🎹");
        const QList<ChartSession> oldest_first{session("2026-03-14 09:26", long_name, 100, 90.0),
                                               session("2026-03-14 09:27", "Court", 110, 91.0),
                                               session("2026-03-14 09:28", long_name + "!", 120, 92.0)};
        const SessionTable table = build_session_table(HEADER, oldest_first, style(), fake_width);
        // Rows newest first: the third session on row 0, the first on row 2; "Court" needs none.
        QCOMPARE(table.tips.size(), std::size_t(2));
        QCOMPARE(table.tips[0].text, long_name + "!");
        QCOMPARE(table.tips[1].text, long_name);
        for (std::size_t k = 0; k < 2; ++k) {
            // Tip 0 belongs to row 0 and tip 1 to row 2, following the newest-first row order.
            const auto row = table.list.with_tag(QStringLiteral("row%1").arg(k == 0 ? 0 : 2));
            // Within a row's tagged items, index 0 is the background and index 2 is the second
            // column's text, the lesson.
            const Item* back = row[0];
            const Item* lesson = row[2];
            QCOMPARE(table.tips[k].top, back->points[0].y);
            QCOMPARE(table.tips[k].bottom, back->points[1].y);
            // The cell's text starts 5 px inside the tip's area, which is the lesson column.
            QCOMPARE(table.tips[k].left + 5, lesson->points[0].x);
            // The tip spans past the end of the shortened text but stays inside the table's right
            // edge.
            QVERIFY(table.tips[k].right > lesson->points[0].x + fake_width(lesson->text, lesson->font));
            QVERIFY(table.tips[k].right <= table.width);
        }
    }

    void rows_come_newest_first_on_alternating_backgrounds()
    {
        const QList<ChartSession> oldest_first{session("2026-03-14 09:26", "Un", 100, 90.0),
                                               session("2026-03-14 09:27", "Deux", 110, 91.0),
                                               session("2026-03-14 09:28", "Trois", 120, 92.0)};
        const SessionTable table = build_session_table(HEADER, oldest_first, style(), fake_width);

        QStringList order;
        for (const Item* cell : table.list.with_tag("cell"))
            if (cell->text.startsWith(QLatin1String("2026")) || cell->text == QLatin1String("Date"))
                order << cell->tags.front() + QLatin1Char('=') + cell->text;
        QCOMPARE(order, (QStringList{"header=Date", "row0=2026-03-14 09:28", "row1=2026-03-14 09:27",
                                     "row2=2026-03-14 09:26"}));

        const auto backgrounds = table.list.with_tag("background");
        QCOMPARE(backgrounds.size(), std::size_t(4));
        // The list starts with the header background, then rows 0 to 2. Row 0 takes
        // row_backgrounds[0], so the row colours alternate starting from #16213e.
        QCOMPARE(backgrounds[0]->fill, std::optional(rgb("#0f3460")));
        QCOMPARE(backgrounds[1]->fill, std::optional(rgb("#16213e")));
        QCOMPARE(backgrounds[2]->fill, std::optional(rgb("#0f3460")));
        QCOMPARE(backgrounds[3]->fill, std::optional(rgb("#16213e")));
        // Every header text is filled with header_color.
        for (const Item* cell : table.list.with_tag("header"))
            if (cell->has_tag("cell"))
                QCOMPARE(cell->fill, std::optional(rgb("#53d8fb")));
    }

    void columns_fit_their_share_of_characters_and_every_text_in_them()
    {
        // "0" is 7 px: shares of 15, 25, 8, 10, 8, 10 characters are 105, 175, 56, 70, 56, 70 px.
        // The 16-character date (112) and the bold 9-character "Précision" (72) need more.
        const QList<ChartSession> sessions{session("2026-03-14 09:26", "Un", 100, 90.0)};
        const SessionTable table = build_session_table(HEADER, sessions, style(), fake_width);
        // Each column is the larger of its character share and its widest text, plus 10 px. The
        // texts sit at x + 5, so the padding is 5 px on each side.
        const double widths[] = {112 + 10, 175 + 10, 56 + 10, 72 + 10, 56 + 10, 70 + 10};

        const auto header = table.list.with_tag("header");
        const auto row = table.list.with_tag("row0");
        double x = 0;
        for (int c = 0; c < 6; ++c) {
            // header[0] and row[0] are the backgrounds; the texts follow in column order.
            QCOMPARE(header[c + 1]->points.front().x, x + 5);
            QCOMPARE(row[c + 1]->points.front().x, x + 5);
            QCOMPARE(row[c + 1]->anchor, Anchor::W);
            x += widths[c];
        }
        QCOMPARE(table.width, x);

        // Header: a 16 px line with 5 px above and below; session rows: 14 px with 3 and 3.
        QCOMPARE(header[1]->points.front().y, 13.0);
        // The header band is 5 + 16 + 5 = 26 px, with its text centred at 13. The first row starts
        // at 26, and its text centre is 26 + 3 + 7 = 36, giving a row bottom of 46.
        QCOMPARE(row[1]->points.front().y, 26 + 10.0);
        QCOMPARE(header[0]->points, (std::vector<Point>{{0, 0}, {x, 26}}));
        QCOMPARE(row[0]->points, (std::vector<Point>{{0, 26}, {x, 46}}));
        QCOMPARE(table.height, 46.0);
    }

    void no_sessions_leave_the_header_alone()
    {
        // An empty session list still yields the header band and all six header texts, with no
        // rows.
        const SessionTable table = build_session_table(HEADER, {}, style(), fake_width);
        QStringList texts;
        for (const Item* cell : table.list.with_tag("cell"))
            texts << cell->text;
        QCOMPARE(texts, HEADER);
        QCOMPARE(table.height, 26.0);
    }
};

QTEST_GUILESS_MAIN(TestSessionTable)
#include "test_session_table.moc"
