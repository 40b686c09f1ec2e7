/*
 * Builds small reports with build_minimal_pdf and reads the PDF back without a PDF library.
 * stream_of cuts a content stream out by the length its dictionary declares, and follow replays
 * the text operators to find the baseline of each string. The heading and summary are checked in
 * object 4 and the session history in object 5. The picture placements are checked in the last
 * content object and the image objects, then the cross-reference offsets and the trailer. session,
 * inputs and picture give inputs whose every field is fixed by their arguments, so expected rows
 * and heights can be written out by hand.
 */
#include "core/stats/pdf_minimal.h"

#include <QRegularExpression>
#include <QtTest>

using namespace clavora;

namespace {

// One text drawn by a content stream: its baseline height and the string, unescaped.
struct Shown {
    // Baseline height cut to whole points: the last Td's offset plus one leading step down for
    // each T* before the string.
    int y;
    QString text;
    // Defaulted equality lets QCOMPARE compare a whole Shown at once.
    friend bool operator==(const Shown&, const Shown&) = default;
};

// Reads a PDF string operand "(...)" starting at `i`, undoing the escapes, bytes as Latin-1.
QString read_string(const QByteArray& line, qsizetype& i)
{
    // Expects `i` on the opening parenthesis and leaves it just past the closing one.
    QString out;
    ++i;  // "("
    // A backslash is dropped and the byte after it is taken as it is, which undoes \(, \) and \\.
    // The loop ends at the first parenthesis not escaped this way.
    while (i < line.size() && line[i] != ')') {
        if (line[i] == '\\')
            ++i;
        // The uchar cast keeps bytes above 127 positive, so 0xE9 becomes é as in Latin-1.
        out += QChar(static_cast<uchar>(line[i]));
        ++i;
    }
    ++i;  // ")"
    return out;
}

// Follows the text operators of a stream the way a viewer does (Td, TL, Tj, T*) and lists
// where each string lands. Anything else is ignored.
QList<Shown> follow(const QByteArray& stream)
{
    QList<Shown> out;
    // Starts at 0 because the stream's first Td gives an absolute start: "40 790 Td" puts the
    // first string at 790.
    double y = 0;
    double leading = 0;
    for (const QByteArray& line : stream.split('\n')) {
        if (line.startsWith('(')) {
            qsizetype i = 0;
            const QString text = read_string(line, i);
            // The string is recorded at the current height before any move. With "18 TL" and "Tj
            // T*" the next string lands 18 lower: 790, then 772.
            out.append({static_cast<int>(y), text});
            // Only a string ended by T* moves down; the closing line ends with a bare Tj and moves
            // nothing.
            if (line.mid(i).trimmed() == "Tj T*")
                y -= leading;
            continue;
        }
        // Splits on single spaces, so "/F1 15 Tf" also has three words and is told apart only by
        // its last one. The x offset of Td is ignored.
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[2] == "Td")
            y += words[1].toDouble();
        else if (words.size() == 2 && words[1] == "TL")
            leading = words[0].toDouble();
    }
    return out;
}

// The bytes of stream object `number`, taken by the length its dictionary declares.
QByteArray stream_of(const QByteArray& pdf, int number)
{
    // The newline put in front when searching keeps "7 0 obj" from matching inside "17 0 obj".
    const QByteArray head = QByteArray::number(number) + " 0 obj\n<<";
    const qsizetype at = pdf.indexOf("\n" + head);
    // A missing object gives an empty array, as a stream of length 0 does.
    if (at < 0)
        return {};
    // /Length must be the dictionary's last key, right before >> and the stream keyword.
    const QRegularExpression length(QStringLiteral("/Length (\\d+)>>\nstream\n"));
    // Only the 400 bytes from the object's start are searched, and they must hold the whole
    // dictionary.
    const auto m = length.match(QString::fromLatin1(pdf.mid(at, 400)));
    if (!m.hasMatch())
        return {};
    // Latin-1 maps each byte to one character, so the match's character offset is also a byte
    // offset into pdf.
    const qsizetype start = at + m.capturedEnd();
    const qsizetype n = m.captured(1).toLongLong();
    // A wrong length yields this text instead of bytes, so the comparison that uses it fails with
    // a readable value.
    if (pdf.mid(start + n, 10) != "\nendstream")
        return QByteArrayLiteral("<length does not end at endstream>");
    return pdf.mid(start, n);
}

ChartSession session(int i, const QString& lesson = QStringLiteral("Rangée de base"))
{
    ChartSession s;
    s.date = QStringLiteral("2026-03-%1 10:%2").arg(1 + i / 30, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
    s.lesson_name = lesson;
    s.cpm = 100 + i;
    s.wpm = 20 + i / 5;
    s.accuracy = 90.25 + (i % 8);
    s.duration_seconds = 30 + 7 * i;
    return s;
}

// Sessions are numbered 1 to `sessions` and appended oldest first; the history prints them newest
// first.
ReportInputs inputs(int sessions, const QString& name = QStringLiteral("Léa"))
{
    ReportInputs in;
    in.name = name;
    in.when = QDateTime(QDate(2026, 3, 4), QTime(9, 5));
    // The four figures appear in the summary as session count, best CPM, mean accuracy and total
    // time. 3725 s prints as "1h 2m" and 93.25 as "93.2 %".
    in.stats = {sessions, 100 + sessions, 93.25, 3725};
    for (int i = 1; i <= sessions; ++i)
        in.sessions << session(i);
    return in;
}

JpegPicture picture(int w = 480, int h = 180)
{
    // 27 bytes that are no real image. The PDF must embed them unchanged, with /Length 27 and the
    // given width and height.
    return {QByteArray("\xff\xd8 not really a picture \xff\xd9", 27), w, h};
}

std::vector<JpegPicture> pictures(int count)
{
    return std::vector<JpegPicture>(static_cast<std::size_t>(count), picture());
}

} // namespace

class TestPdfMinimal : public QObject {
    Q_OBJECT
private slots:
    void heading_and_summary_fall_at_their_heights_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("heights");
        // With a name, its line comes second and every later line drops one step of 13.
        QTest::newRow("with a name") << "Léa" << QList<int>{790, 772, 759, 746, 733, 720, 707, 694};
        QTest::newRow("without a name") << "" << QList<int>{790, 772, 759, 746, 733, 720, 707};
    }
    // The title has a leading of 18 and the lines after it 13, so heights go 790, 772, then down
    // by 13.
    void heading_and_summary_fall_at_their_heights()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, heights);
        const QByteArray pdf = build_minimal_pdf(inputs(3, name), {});
        const QList<Shown> shown = follow(stream_of(pdf, 4));
        QStringList texts{"Clavora -- Rapport de progression"};
        if (!name.isEmpty())
            texts << name;
        // The summary values come from inputs(3): 3 sessions, best CPM 100 + 3, and the fixed
        // accuracy and time.
        texts << "Date : 04/03/2026 09:05" << "Résumé global"
              << "  Sessions       : 3" << "  Meilleur CPM   : 103" << "  Précision moy. : 93.2 %"
              << "  Temps total    : 1h 2m";
        QCOMPARE(shown.size(), heights.size());
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i].y, heights[i]);
            QCOMPARE(shown[i].text, texts[i]);
        }
        // follow ignores Tf, so the font size, start point and first leading are checked on the
        // raw bytes.
        QVERIFY(stream_of(pdf, 4).startsWith("BT\n/F1 15 Tf\n40 790 Td\n18 TL\n"));
        QVERIFY(stream_of(pdf, 4).endsWith("\nET"));
    }

    void history_without_pictures_closes_at_197_after_22_rows()
    {
        const QByteArray pdf = build_minimal_pdf(inputs(50), {});
        const QList<Shown> shown = follow(stream_of(pdf, 5));
        // Only 22 of the 50 rows fit. The stream holds the title, the column headings, the rule,
        // 22 rows and the closing line.
        QCOMPARE(shown.size(), 3 + 22 + 1);
        QCOMPARE(shown[0], (Shown{450, "Historique des sessions"}));
        // The title's leading of 13 gives 437. The 8-point lines then use a leading of 10, so the
        // rule is at 427 and the rows run from 417 to 417 - 21 × 10 = 207.
        QCOMPARE(shown[1].y, 437);
        QCOMPARE(shown[1].text,
                 "  Date               Leçon                    CPM  Précision    Durée");
        QCOMPARE(shown[2], (Shown{427, "  " + QString(68, '-')}));
        // Newest first: sessions 50 down to 29.
        QCOMPARE(shown[3].y, 417);
        QCOMPARE(shown[3].text, "  2026-03-02 10:50   Rangée de base           150      92.2%       6m");
        QCOMPARE(shown[24].y, 207);
        // Row 22 is session 50 - 21 = 29, whose cpm is 129.
        QVERIFY(shown[24].text.contains(" 129 "));
        QCOMPARE(shown[25], (Shown{197, "Généré par Clavora -- logiciel libre d'apprentissage de la frappe"}));
        // The closing line ends with a bare Tj, so no T* follows the last string.
        QVERIFY(stream_of(pdf, 5).endsWith(") Tj\nET"));
    }

    void a_profile_without_sessions_has_headers_and_closing_line_only()
    {
        const QByteArray pdf = build_minimal_pdf(inputs(0, QString()), {});
        // Accented letters are single WinAnsi bytes, such as 0xE9 for é. The literals are split
        // after \xe9 because a following hex digit such as c would extend the escape.
        QCOMPARE(stream_of(pdf, 5),
                 QByteArray("BT\n/F1 12 Tf\n40 450 Td\n13 TL\n(Historique des sessions) Tj T*\n/F1 8 Tf\n10 TL\n"
                            "(  Date               Le\xe7on                    CPM  Pr\xe9" "cision    Dur\xe9" "e) Tj T*\n"
                            "(  --------------------------------------------------------------------) Tj T*\n"
                            "(G\xe9n\xe9r\xe9 par Clavora -- logiciel libre d'apprentissage de la frappe) Tj\nET"));
        // With no sessions the summary still shows a best CPM of 100, since inputs sets it to 100
        // + count. An empty line separates the date from the summary title.
        QCOMPARE(stream_of(pdf, 4),
                 QByteArray("BT\n/F1 15 Tf\n40 790 Td\n18 TL\n(Clavora -- Rapport de progression) Tj T*\n"
                            "/F1 10 Tf\n13 TL\n(Date : 04/03/2026 09:05) Tj T*\n\n/F1 12 Tf\n"
                            "(R\xe9sum\xe9 global) Tj T*\n/F1 10 Tf\n13 TL\n"
                            "(  Sessions       : 0) Tj T*\n(  Meilleur CPM   : 100) Tj T*\n"
                            "(  Pr\xe9" "cision moy. : 93.2 %) Tj T*\n(  Temps total    : 1h 2m) Tj T*\nET"));
        // Without pictures, object 7 is the empty picture stream. stream_of also returns empty for
        // a missing object, so the next check looks for the object itself.
        QCOMPARE(stream_of(pdf, 7), QByteArray());
        QVERIFY(pdf.contains("\n7 0 obj\n<</Length 0>>\nstream\n\nendstream\nendobj\n"));
    }

    void names_are_escaped_and_reduced_to_latin1_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("line");
        // Backslash and both parentheses each get a backslash in front; é stays one Latin-1 byte.
        QTest::newRow("parentheses and backslash") << R"(Zo\é (2))" << QByteArray("(Zo\\\\\xe9 \\(2\\)) Tj T*");
        QTest::newRow("Greek, one ? per letter") << "Ωμέγα" << QByteArray("(?????" ") Tj T*");
        // The emoji is two UTF-16 units in the QString but gives a single '?'.
        QTest::newRow("emoji is one character") << "Ana 😀" << QByteArray("(Ana ?) Tj T*");
        // The literal is split after \xf8 so that b is not taken as another hex digit; ÿ is 0xFF.
        QTest::newRow("Latin-1 kept") << "Ærøskøbing ÿ" << QByteArray("(\xc6r\xf8sk\xf8" "bing \xff) Tj T*");
    }
    void names_are_escaped_and_reduced_to_latin1()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, line);
        const QByteArray stream = stream_of(build_minimal_pdf(inputs(1, name), {}), 4);
        // Once the heading stream is split on newlines, index 7 is the line that shows the name.
        QCOMPARE(stream.split('\n').at(7), line);
    }

    void rows_are_cut_to_90_characters_before_escaping()
    {
        ReportInputs in = inputs(0);
        // Twenty parentheses, each of which becomes two bytes once escaped.
        ChartSession s = session(1, QString(20, '('));
        s.accuracy = 1e30;  // 33 characters: the line grows past 90
        in.sessions << s;
        const QList<Shown> shown = follow(stream_of(build_minimal_pdf(in, {}), 5));
        const QString row = shown.at(3).text;
        // follow undoes the escapes. 90 characters with all 20 parentheses present means the cut
        // was made on the text before escaping and split no escape.
        QCOMPARE(row.size(), 90);
        QCOMPARE(row.count('('), 20);
        QVERIFY(row.startsWith("  2026-03-01 10:01   (((((((((((((((((((("));
    }

    void lesson_names_and_dates_are_cut_to_their_columns()
    {
        ReportInputs in = inputs(0);
        // 30 characters, of which the lesson column keeps the first 20.
        ChartSession s = session(1, QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
        s.date = "2026-03-01 10:01:59 and more";
        s.cpm = 1234567;  // longer than its column: pushes the rest to the right
        in.sessions << s;
        const QList<Shown> shown = follow(stream_of(build_minimal_pdf(in, {}), 5));
        // The date is cut to 18 characters. The overlong cpm pushes the accuracy and duration
        // right. Session 1 gives 91.2% and 30 + 7 = 37 s.
        QCOMPARE(shown.at(3).text, "  2026-03-01 10:01:5 ABCDEFGHIJKLMNOPQRST   1234567      91.2%      37s");
    }

    void objects_xref_and_trailer_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QByteArray>("xobjects");
        QTest::addColumn<QByteArray>("picture_stream");
        // Content streams are listed as heading, pictures, history. The picture stream's number
        // comes after the image objects: 7 + count.
        QTest::newRow("no picture") << 0 << QByteArray("[4 0 R 7 0 R 5 0 R]") << QByteArray("") << QByteArray("");
        // 515 is the page width 595 less 40 on each side. 193 is 515 × 180 / 480 = 193.125 cut to
        // whole points. The first picture's bottom is 635 - 193 = 442.
        QTest::newRow("one picture") << 1 << QByteArray("[4 0 R 8 0 R 5 0 R]") << QByteArray("/Im7 7 0 R")
                                     << QByteArray("q 515 0 0 193 40 442 cm /Im7 Do Q");
        QTest::newRow("two pictures") << 2 << QByteArray("[4 0 R 9 0 R 5 0 R]")
                                      << QByteArray("/Im7 7 0 R /Im8 8 0 R")
                                      << QByteArray("q 515 0 0 193 40 442 cm /Im7 Do Q\n"
                                                    "q 515 0 0 193 40 235 cm /Im8 Do Q");
    }
    void objects_xref_and_trailer()
    {
        QFETCH(int, pictures);
        QFETCH(QByteArray, contents);
        QFETCH(QByteArray, xobjects);
        QFETCH(QByteArray, picture_stream);
        const QByteArray pdf = build_minimal_pdf(inputs(5), ::pictures(pictures));
        // Objects 1 to 7 + pictures, plus the free entry 0 of the cross-reference table.
        const int size = 8 + pictures;

        QVERIFY(pdf.startsWith("%PDF-1.4\n1 0 obj\n"));
        QVERIFY(pdf.contains("\n1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n"));
        QVERIFY(pdf.contains("\n2 0 obj\n<</Type/Pages/Kids[3 0 R]/Count 1>>\nendobj\n"));
        QVERIFY(pdf.contains("\n3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 595 842]/Contents " + contents
                             + "/Resources<</Font<</F1 6 0 R>>/XObject<<" + xobjects + ">>>>>>\nendobj\n"));
        QVERIFY(pdf.contains(
            "\n6 0 obj\n<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>\nendobj\n"));
        QCOMPARE(stream_of(pdf, size - 1), picture_stream);
        for (int i = 0; i < pictures; ++i) {
            const JpegPicture p = picture();
            QVERIFY(pdf.contains("\n" + QByteArray::number(7 + i)
                                 + " 0 obj\n<</Type/XObject/Subtype/Image/Width 480/Height 180/ColorSpace/DeviceRGB"
                                   "/BitsPerComponent 8/Filter/DCTDecode/Length 27>>\nstream\n"
                                 + p.jpeg + "\nendstream\nendobj\n"));
        }
        // No object exists past the last counted one.
        QVERIFY(!pdf.contains(QByteArray::number(size) + " 0 obj"));

        // Cross-reference table: every entry 20 bytes and pointing at its object.
        const qsizetype xref = pdf.lastIndexOf("\nxref\n") + 1;
        const QByteArray tail = pdf.mid(xref);
        // The xref header gives first object 0 and the entry count, followed by the free entry for
        // object 0.
        const QByteArray expected_head = "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
        QVERIFY(tail.startsWith(expected_head));
        qsizetype entry = xref + expected_head.size();
        // Each entry is exactly 20 bytes: a 10-digit offset, a space, a 5-digit generation, a
        // space, n, a space and a newline.
        for (int n = 1; n < size; ++n, entry += 20) {
            const QByteArray line = pdf.mid(entry, 20);
            QVERIFY2(line.endsWith(" 00000 n \n"), line.constData());
            const qsizetype offset = line.left(10).toLongLong();
            // Each entry's offset must land on the start of the object with that entry's number.
            QVERIFY(pdf.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\n"));
        }
        // The trailer follows the last entry directly, and startxref gives the offset of the xref
        // keyword found above.
        QCOMPARE(pdf.mid(entry), "trailer\n<</Size " + QByteArray::number(size) + "/Root 1 0 R>>\nstartxref\n"
                                     + QByteArray::number(xref) + "\n%%EOF\n");
    }

    void pictures_push_the_history_below_them_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("rows");
        // Without pictures the history starts at 450. One picture (bottom 442) pushes it to 422;
        // two pictures (bottom 235) push it to 215, which leaves room for only 14 rows.
        QTest::newRow("none") << 0 << 450 << 22;
        QTest::newRow("speed only") << 1 << 422 << 22;
        QTest::newRow("both") << 2 << 215 << 14;
    }
    void pictures_push_the_history_below_them()
    {
        QFETCH(int, pictures);
        QFETCH(int, start);
        QFETCH(int, rows);
        const std::vector<PicturePlacement> placed = place_pictures(::pictures(pictures));
        const QList<Shown> shown = follow(stream_of(build_minimal_pdf(inputs(50), ::pictures(pictures)), 5));
        QCOMPARE(shown.front().y, start);
        QCOMPARE(shown.size(), 3 + rows + 1);
        // The block title's letters reach about 9 points above its baseline; the closing line
        // stays above the bottom margin.
        if (!placed.empty())
            QVERIFY(shown.front().y + 9 < placed.back().bottom);
        QVERIFY(shown.back().y >= PDF_MARGIN);
    }

    void pictures_keep_their_proportions()
    {
        // The first height is 515 × 200 / 500 = 206. The second picture is 193 high and starts 14
        // below the first: 429 - 14 - 193 = 222.
        const auto placed = place_pictures({picture(500, 200), picture(480, 180)});
        QCOMPARE(placed.at(0).height, 206);
        QCOMPARE(placed.at(0).bottom, 635 - 206);
        QCOMPARE(placed.at(1).bottom, 635 - 206 - 14 - 193);
    }
};


QTEST_GUILESS_MAIN(TestPdfMinimal)
#include "test_pdf_minimal.moc"
