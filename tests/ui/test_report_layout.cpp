/*
 * Tests `build_report_document` by giving it fabricated session inputs and, optionally, chart PNG
 * paths, then reading the returned `QTextDocument` back. The helpers flatten the root frame into
 * labels, list its tables in document order and read character formats from blocks and cells. The
 * tests check item order, cell texts, table and cell formats, padding ratios and heading styles.
 * In every document built here, `tables()` yields the top rule, the summary, the history and the
 * bottom rule in that order, so the tests index the summary as 1 and the history as 2.
 */
#include "ui/pages/report_layout.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

using namespace clavora;

namespace {

// Session i gets cpm 100+i, accuracy 90.25 + i%8 and duration 30+7i seconds; e.g. i = 50 gives cpm
// 150, accuracy 92.25 and 380 s, which the history shows as "150", "92.2 %" and "6m".
ReportInputs inputs(int sessions, const QString& name = QStringLiteral("Zoé"))
{
    ReportInputs in;
    in.name = name;
    in.when = QDateTime(QDate(2026, 3, 14), QTime(9, 26));
    // The summary figures are fixed whatever the session count: 3725 s is 62 min 5 s, shown as "1h
    // 2m", and 93.25 is shown as "93.2 %".
    in.stats = {sessions, 250, 93.25, 3725};
    for (int i = 1; i <= sessions; ++i) {
        ChartSession s;
        // The day field is 1 + i/30 and the minute field is i, both zero-padded to two digits: i =
        // 21 gives day 01, minute 21, and i = 50 gives day 02, minute 50, so later sessions sort
        // later as text.
        s.date = QStringLiteral("2026-03-%1 10:%2").arg(1 + i / 30, 2, 10, QLatin1Char('0')).arg(i, 2, 10, QLatin1Char('0'));
        s.lesson_name = QStringLiteral("Leçon %1 : une rangée très longue").arg(i, 2, 10, QLatin1Char('0'));
        s.cpm = 100 + i;
        s.accuracy = 90.25 + i % 8;
        s.duration_seconds = 30 + 7 * i;
        in.sessions << s;
    }
    return in;
}

// The document's items from top to bottom: paragraph texts, "image:<name>", "rule" for a
// one-cell bar and "table RxC" for a table.
QStringList items(const QTextDocument& doc)
{
    QStringList out;
    // Only the root frame's direct children are visited, so a table adds one label and the text in
    // its cells is never listed.
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            auto* table = qobject_cast<QTextTable*>(frame);
            if (!table)
                out << "frame";
            else if (table->rows() == 1 && table->columns() == 1)
                out << "rule";
            else
                out << QStringLiteral("table %1x%2").arg(table->rows()).arg(table->columns());
            // A frame has no block of its own here, so reading `currentBlock` is skipped.
            continue;
        }
        const QTextBlock block = it.currentBlock();
        bool image = false;
        // A block holding images adds only their names, one per image fragment, so the placeholder
        // characters of inline images never appear as text.
        for (auto f = block.begin(); !f.atEnd(); ++f)
            if (f.fragment().charFormat().isImageFormat()) {
                out << "image:" + f.fragment().charFormat().toImageFormat().name();
                image = true;
            }
        // Empty blocks used as spacing are dropped, so the expected lists do not depend on blank
        // lines between items.
        if (!image && !block.text().isEmpty())
            out << block.text();
    }
    return out;
}

// `childFrames` lists only the root's direct children, in document order; frames that are not
// tables are skipped.
QList<QTextTable*> tables(const QTextDocument& doc)
{
    QList<QTextTable*> out;
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(frame))
            out << t;
    return out;
}

QTextCharFormat first_chars_of(const QTextTableCell& cell)
{
    // Reads the format of the first fragment of the cell's first block, which is where a cell's
    // text style shows.
    return cell.firstCursorPosition().block().begin().fragment().charFormat();
}

QTextCharFormat chars_of(const QTextBlock& block, int fragment = 0)
{
    auto it = block.begin();
    // The iterator is advanced `fragment` times without checks, so the caller must know the block
    // has that many fragments.
    for (int i = 0; i < fragment; ++i)
        ++it;
    return it.fragment().charFormat();
}

QTextBlock block_with(const QTextDocument& doc, const QString& text)
{
    // `doc.begin()` runs through every block, including those inside table cells, and returns the
    // first exact match or an invalid block.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text() == text)
            return b;
    return {};
}

struct Charts {
    // Declared before the two paths so that it exists when their initialisers call `filePath`; its
    // files last as long as the object.
    QTemporaryDir dir;
    QString speed = dir.filePath("speed.png");
    QString accuracy = dir.filePath("accuracy.png");
    Charts()
    {
        // One small solid picture saved under both names is enough, since the tests only look at
        // the image names in the document.
        QImage picture(50, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        picture.save(speed);
        picture.save(accuracy);
    }
};

} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT
private slots:
    // The `charts` column counts the chart paths passed: 1 passes the speed chart only, 2 passes
    // both. The history table has one header row plus at most 30 sessions: 50 sessions give 31x5,
    // 5 give 6x5, 1 gives 2x5. With no session, neither the charts heading nor the history
    // appears. The date line is the name, two spaces, a dash and two spaces, then the date;
    // without a name it is the date alone.
    void items_follow_each_other_in_report_order_data()
    {
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("charts");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("expected");
        const QString title = "Clavora — Rapport de progression";
        const QString closing = "Généré par Clavora — logiciel libre d'apprentissage de la frappe";
        QTest::newRow("50 sessions, both charts")
            << 50 << 2 << "Zoé"
            << QStringList{title, "Zoé  —  14/03/2026 a 09:26", "rule", "Résumé global", "table 2x4",
                           "Graphiques de progression", "image:clavora-chart:speed", "image:clavora-chart:accuracy",
                           "Historique des sessions", "table 31x5", "rule", closing};
        QTest::newRow("speed chart only, no name")
            << 5 << 1 << ""
            << QStringList{title, "14/03/2026 a 09:26", "rule", "Résumé global", "table 2x4",
                           "Graphiques de progression", "image:clavora-chart:speed", "Historique des sessions",
                           "table 6x5", "rule", closing};
        // One session: the charts heading stays, with nothing under it.
        QTest::newRow("one session, no chart")
            << 1 << 0 << "Zoé"
            << QStringList{title, "Zoé  —  14/03/2026 a 09:26", "rule", "Résumé global", "table 2x4",
                           "Graphiques de progression", "Historique des sessions", "table 2x5", "rule", closing};
        QTest::newRow("no session")
            << 0 << 0 << "Zoé"
            << QStringList{title, "Zoé  —  14/03/2026 a 09:26", "rule", "Résumé global", "table 2x4", "rule", closing};
    }
    void items_follow_each_other_in_report_order()
    {
        QFETCH(int, sessions);
        QFETCH(int, charts);
        QFETCH(QString, name);
        QFETCH(QStringList, expected);
        Charts files;
        // `std::optional(files.speed)` deduces `std::optional<QString>`, so both branches of the
        // conditional have the same type.
        const auto doc = build_report_document(inputs(sessions, name),
                                               charts >= 1 ? std::optional(files.speed) : std::nullopt,
                                               charts >= 2 ? std::optional(files.accuracy) : std::nullopt);
        QCOMPARE(items(*doc), expected);
        QCOMPARE(doc->pageSize().toSize(), QSize(595, 842));
    }

    void summary_and_history_cells()
    {
        const auto doc = build_report_document(inputs(50), std::nullopt, std::nullopt);
        const QList<QTextTable*> t = tables(*doc);
        QCOMPARE(t.size(), 4);  // rule, summary, history, rule
        QTextTable* summary = t[1];
        QTextTable* history = t[2];
        // Takes the text of each cell's first block across row r.
        const auto row = [](QTextTable* table, int r) {
            QStringList out;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                out << cell.firstCursorPosition().block().text();
            }
            return out;
        };
        QCOMPARE(row(summary, 0), (QStringList{"Sessions", "Meilleur CPM", "Précision moy.", "Temps total"}));
        QCOMPARE(row(summary, 1), (QStringList{"50", "250", "93.2 %", "1h 2m"}));
        QCOMPARE(row(history, 0), (QStringList{"Date", "Leçon", "CPM", "Précision", "Durée"}));
        // Newest first; lesson names cut to 26 characters.
        QCOMPARE(row(history, 1), (QStringList{"2026-03-02 10:50", "Leçon 50 : une rangée très", "150", "92.2 %", "6m"}));
        // Row 30 is the 30th newest session, i = 21, so the history holds sessions 50 down to 21.
        QCOMPARE(row(history, 30).first(), QString("2026-03-01 10:21"));
    }

    void tables_have_their_looks_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("header_text");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("first_centred");
        QTest::addColumn<QList<double>>("widths_cm");
        // `first_centred` is the first column whose body cells are centred: every summary column
        // is centred, while the history leaves its first two columns alone.
        QTest::newRow("summary") << 1 << QColor("#22c55e") << 11.0 << 0 << QList<double>{4, 4, 4, 4};
        QTest::newRow("history") << 2 << QColor("#53d8fb") << 9.0 << 2 << QList<double>{3.5, 5.5, 2, 2.5, 2};
    }
    void tables_have_their_looks()
    {
        QFETCH(int, index);
        QFETCH(QColor, header_text);
        QFETCH(double, size);
        QFETCH(int, first_centred);
        QFETCH(QList<double>, widths_cm);
        const auto doc = build_report_document(inputs(3), std::nullopt, std::nullopt);
        QTextTable* table = tables(*doc).at(index);
        const QTextTableFormat format = table->format();
        QCOMPARE(format.borderBrush().color(), QColor("#cccccc"));
        QVERIFY(format.borderCollapse());
        const QList<QTextLength> widths = format.columnWidthConstraints();
        QCOMPARE(widths.size(), widths_cm.size());
        for (int c = 0; c < widths.size(); ++c)  // in proportion to their centimetres
            QCOMPARE(widths[c].rawValue() / widths[0].rawValue(), widths_cm[c] / widths_cm[0]);
        // The border is compared with the first column's width in points (cm × 72 / 2.54), so a
        // 0.5-point border passes whatever unit the builder scales by.
        QCOMPARE(format.border() / widths[0].rawValue(), 0.5 / (widths_cm[0] * 72 / 2.54));

        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell head = table->cellAt(0, c);
            QCOMPARE(head.format().background().color(), QColor("#1a1a2e"));
            QCOMPARE(first_chars_of(head).foreground().color(), header_text);
            QCOMPARE(first_chars_of(head).fontWeight(), int(QFont::Bold));
            QCOMPARE(first_chars_of(head).fontFamilies().toStringList(), QStringList{"Helvetica"});
            QCOMPARE(first_chars_of(head).fontPointSize(), size);
            for (int r = 1; r < table->rows(); ++r) {
                const QTextTableCell cell = table->cellAt(r, c);
                // Body rows alternate, starting tinted on row 1, the first row after the header.
                QCOMPARE(cell.format().background().color(), r % 2 ? QColor("#f2f6fc") : QColor(Qt::white));
                QCOMPARE(first_chars_of(cell).fontPointSize(), size);
                QCOMPARE(first_chars_of(cell).fontWeight(), int(QFont::Normal));
                const Qt::Alignment align = cell.firstCursorPosition().blockFormat().alignment();
                // Compared as a bool because the alignment may carry vertical flags as well.
                QCOMPARE(bool(align & Qt::AlignHCenter), c >= first_centred);
            }
        }
    }

    void cell_padding_is_7_and_5_points()
    {
        const auto doc = build_report_document(inputs(3), std::nullopt, std::nullopt);
        const QTextTableCellFormat summary = tables(*doc)[1]->cellAt(1, 0).format().toTableCellFormat();
        const QTextTableCellFormat history = tables(*doc)[2]->cellAt(1, 0).format().toTableCellFormat();
        // Only the ratio of top paddings is fixed, so the check holds whatever base unit the
        // builder uses.
        QCOMPARE(summary.topPadding() / history.topPadding(), 7.0 / 5.0);
        QCOMPARE(summary.bottomPadding(), summary.topPadding());
        QCOMPARE(history.bottomPadding(), history.topPadding());
    }

    void heading_and_date_styles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("with a name") << "Zoé";
        QTest::newRow("without") << "";
    }
    void heading_and_date_styles()
    {
        QFETCH(QString, name);
        const auto doc = build_report_document(inputs(2, name), std::nullopt, std::nullopt);
        // The title must be the document's very first block, with the date line directly after it.
        const QTextBlock title = doc->begin();
        QCOMPARE(title.blockFormat().headingLevel(), 1);
        QCOMPARE(chars_of(title).foreground().color(), QColor("#22c55e"));
        QCOMPARE(chars_of(title).fontPointSize(), 22.0);

        const QTextBlock date = title.next();
        if (name.isEmpty()) {
            QCOMPARE(date.text(), QString("14/03/2026 a 09:26"));
            QCOMPARE(chars_of(date).foreground().color(), QColor("#8892a4"));
            QCOMPARE(chars_of(date).fontPointSize(), 9.0);
        } else {
            // With a name, the line has at least two fragments: the name in bold at 10 pt, then
            // the rest in normal weight.
            QCOMPARE(chars_of(date, 0).fontWeight(), int(QFont::Bold));
            QCOMPARE(chars_of(date, 0).fontPointSize(), 10.0);
            QCOMPARE(chars_of(date, 1).fontWeight(), int(QFont::Normal));
        }

        for (const char* heading : {"Résumé global", "Graphiques de progression", "Historique des sessions"}) {
            // `fromUtf8` is needed because the accented headings are plain byte literals.
            const QTextBlock b = block_with(*doc, QString::fromUtf8(heading));
            QVERIFY2(b.isValid(), heading);
            QCOMPARE(b.blockFormat().headingLevel(), 2);
            QCOMPARE(chars_of(b).foreground().color(), QColor("#0f3460"));
            QCOMPARE(chars_of(b).fontPointSize(), 14.0);
        }
        // The closing line must be the document's last block.
        const QTextBlock closing = doc->lastBlock();
        QCOMPARE(chars_of(closing).foreground().color(), QColor("#8892a4"));
        QCOMPARE(chars_of(closing).fontPointSize(), 9.0);

        const QList<QTextTable*> t = tables(*doc);
        // The first and last tables are the one-cell rules; each is told apart by its background
        // colour, and the top rule's cell has twice the top padding of the bottom one.
        QCOMPARE(t.front()->format().background().color(), QColor("#22c55e"));
        QCOMPARE(t.back()->format().background().color(), QColor("#8892a4"));
        QCOMPARE(t.front()->cellAt(0, 0).format().toTableCellFormat().topPadding()
                     / t.back()->cellAt(0, 0).format().toTableCellFormat().topPadding(),
                 2.0);
    }
};

QTEST_MAIN(TestReportLayout)
#include "test_report_layout.moc"
