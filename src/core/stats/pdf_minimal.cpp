/*
 * Writes a one-page PDF report by hand. place_pictures stacks the chart pictures, and
 * place_history derives where the session history starts and how many rows fit below them. The
 * three line builders then give the heading, history and picture content streams. Object numbers
 * follow push order: 1 catalog, 2 pages, 3 page, 4 heading, 5 history, 6 font, 7 onward pictures,
 * then the picture stream. The page lists its contents as heading, pictures, then history, and
 * each object's byte offset is recorded for the cross-reference table.
 */
#include "core/stats/pdf_minimal.h"

#include "core/i18n.h"
#include "core/text_format.h"

#include <algorithm>

namespace clavora {

// Backslashes go first, because the backslashes added before parentheses would otherwise be
// doubled again: "a(b\" becomes "a\(b\\".
QString pdf_escape(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('('), QStringLiteral("\\("));
    out.replace(QLatin1Char(')'), QStringLiteral("\\)"));
    return out;
}

QByteArray pdf_latin1(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // Going by code points, a character outside the Basic Multilingual Plane gives one "?" rather
    // than two. Characters below 256, such as é, keep their single byte value.
    for (char32_t c : text.toUcs4())
        out.append(c < 256 ? static_cast<char>(c) : '?');
    return out;
}

namespace {

// "(" + escaped text + ")", the PDF string operand.
QString str(const QString& text)
{
    return QLatin1Char('(') + pdf_escape(text) + QLatin1Char(')');
}

QString num(long long n)
{
    return QString::number(n);
}

// Replaced in the closing line, since pdf_latin1 would turn it into "?".
const QString EM_DASH = QStringLiteral("\u2014");

} // namespace

std::vector<PicturePlacement> place_pictures(const std::vector<JpegPicture>& pictures)
{
    std::vector<PicturePlacement> out;
    // Each picture fills the 515 pt between the margins and keeps its aspect ratio. An 800 x 400
    // picture gets 515 * 400 / 800 = 257 pt, its bottom lands at 635 - 257 = 378, and the next one
    // starts 14 pt lower at 364. The 64-bit product keeps the multiplication from overflowing int,
    // and a zero width gives height 0.
    const int width = PDF_PAGE_WIDTH - 2 * PDF_MARGIN;
    int top = PDF_PICTURES_TOP;
    for (const JpegPicture& p : pictures) {
        const int height = p.width > 0 ? static_cast<int>(static_cast<long long>(width) * p.height / p.width) : 0;
        const int bottom = top - height;
        out.push_back({bottom, width, height});
        top = bottom - 14;
    }
    return out;
}

HistoryPlacement place_history(const std::vector<PicturePlacement>& pictures)
{
    HistoryPlacement h;
    if (pictures.empty())
        return h;
    // The block title (12 pt) needs its own height above its baseline plus a little air, so
    // the block starts 20 points under the lowest picture.
    h.start = std::min(h.start, pictures.back().bottom - 20);
    // Title, headers and hyphen line take 33 points down to the first row; the closing line
    // sits 10 under the last row and must stay above the bottom margin.
    const int fit = (h.start - 33 - 10 - PDF_MARGIN) / 10 + 1;
    // A bottom of 378 gives start 358 and fit (358 - 83) / 10 + 1 = 28, which is capped to 22
    // rows. A negative fit becomes 0.
    h.rows = std::clamp(fit, 0, PDF_HISTORY_ROWS);
    return h;
}

QStringList minimal_heading_lines(const ReportInputs& in)
{
    // Text starts at the left margin, 52 pt below the page top. Each T* moves down by the current
    // leading: 18 after the title and 13 after that.
    QStringList lines{
        QStringLiteral("BT"),
        QStringLiteral("/F1 15 Tf"),
        num(PDF_MARGIN) + QLatin1Char(' ') + num(PDF_PAGE_HEIGHT - 52) + QStringLiteral(" Td"),
        QStringLiteral("18 TL"),
        str(QStringLiteral("Clavora -- ") + _("Rapport de progression")) + QStringLiteral(" Tj T*"),
        QStringLiteral("/F1 10 Tf"),
        QStringLiteral("13 TL"),
    };
    // An empty name leaves out its line instead of printing an empty one.
    if (!in.name.isEmpty())
        lines << str(in.name) + QStringLiteral(" Tj T*");
    lines << str(_("Date") + QStringLiteral(" : ") + report_date_minimal(in.when))
                 + QStringLiteral(" Tj T*");
    // The empty entry joins as a blank line in the stream and draws nothing.
    lines << QString();
    lines << QStringLiteral("/F1 12 Tf");
    lines << str(_("Résumé global")) + QStringLiteral(" Tj T*");
    lines << QStringLiteral("/F1 10 Tf");
    lines << QStringLiteral("13 TL");

    const auto summary = report_summary(in.stats);
    // Labels are padded to the longest label in code points, so each " : " comes after the same
    // number of characters.
    int label_width = 0;
    for (const auto& [label, value] : summary)
        label_width = std::max(label_width, char_count(label));
    for (const auto& [label, value] : summary)
        lines << str(QStringLiteral("  ") + pad_right(label, label_width) + QStringLiteral(" : ") + value)
                     + QStringLiteral(" Tj T*");
    lines << QStringLiteral("ET");
    return lines;
}

namespace {
// A history line: two leading blanks, the columns one blank apart, cut to 90 characters
// before it is escaped (so an escape is never cut in half).
QString history_line(const QStringList& cells)
{
    return str(first_chars(QStringLiteral("  ") + cells.join(QLatin1Char(' ')), 90)) + QStringLiteral(" Tj T*");
}
} // namespace

QStringList minimal_history_lines(const ReportInputs& in, const HistoryPlacement& where)
{
    // After the 12 pt title the leading is 13, then 10 for the 8 pt rows. Title, heading row and
    // hyphen line thus take 13 + 10 + 10 = 33 points, the step place_history counts with.
    QStringList lines{
        QStringLiteral("BT"),
        QStringLiteral("/F1 12 Tf"),
        num(PDF_MARGIN) + QLatin1Char(' ') + num(where.start) + QStringLiteral(" Td"),
        QStringLiteral("13 TL"),
        str(_("Historique des sessions")) + QStringLiteral(" Tj T*"),
        QStringLiteral("/F1 8 Tf"),
        QStringLiteral("10 TL"),
        history_line({pad_right(_("Date"), 18), pad_right(_("Leçon"), 22),
                      pad_left(QStringLiteral("CPM"), 5), pad_left(_("Précision"), 10),
                      pad_left(_("Durée"), 8)}),
        str(QStringLiteral("  ") + QString(68, QLatin1Char('-'))) + QStringLiteral(" Tj T*"),
    };
    const auto total = static_cast<int>(in.sessions.size());
    const int shown = std::min(total, where.rows);
    // Sessions are stored oldest first, so walking back from the end prints the newest first. With
    // 30 sessions and 22 rows, the indexes run 29 down to 8.
    for (int i = total - 1; i >= total - shown; --i) {
        const ChartSession& s = in.sessions[i];
        // Accuracy is 9 wide plus "%" to match the 10-wide heading. The lesson name is cut to 20
        // and padded to 22.
        lines << history_line({pad_right(first_chars(s.date, 18), 18), pad_right(first_chars(s.lesson_name, 20), 22),
                               pad_left(QString::number(s.cpm), 5),
                               pad_left(format_fixed(s.accuracy, 1), 9) + QLatin1Char('%'),
                               pad_left(format_duration_short(s.duration_seconds), 8)});
    }
    QString closing = _("Généré par Clavora — logiciel libre d'apprentissage de la frappe");
    closing.replace(EM_DASH, QStringLiteral("--"));
    // The closing line ends with Tj and no T*, as nothing follows it.
    lines << str(closing) + QStringLiteral(" Tj");
    lines << QStringLiteral("ET");
    return lines;
}

QStringList minimal_picture_lines(const std::vector<PicturePlacement>& placed)
{
    QStringList lines;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const PicturePlacement& p = placed[i];
        // The cm matrix scales the unit image square to the picture's size and moves it to the
        // left margin and its bottom edge. q/Q keep that matrix from reaching the next picture,
        // and /Im7 onward matches the names given in the page resources.
        lines << QStringLiteral("q %1 0 0 %2 %3 %4 cm /Im%5 Do Q")
                     .arg(num(p.width), num(p.height), num(PDF_MARGIN), num(p.bottom), num(7 + static_cast<long long>(i)));
    }
    return lines;
}

namespace {

QByteArray stream_object(const QByteArray& data)
{
    // Length is the data's byte count, not counting the newline added before endstream.
    return "<</Length " + QByteArray::number(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

QByteArray stream_of(const QStringList& lines)
{
    // Lines are joined and only then converted to Latin-1 bytes, so Length counts bytes rather
    // than characters.
    return pdf_latin1(lines.join(QLatin1Char('\n')));
}

} // namespace

QByteArray build_minimal_pdf(const ReportInputs& in, const std::vector<JpegPicture>& pictures)
{
    const std::vector<PicturePlacement> placed = place_pictures(pictures);
    // The picture stream follows the last picture object: with 2 pictures the images are 7 and 8
    // and the stream is 9.
    const int picture_stream = 7 + static_cast<int>(pictures.size());

    QByteArray xobjects;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const QByteArray n = QByteArray::number(7 + static_cast<int>(i));
        // Entries are space-separated, e.g. "/Im7 7 0 R /Im8 8 0 R".
        if (!xobjects.isEmpty())
            xobjects += ' ';
        xobjects += "/Im" + n + ' ' + n + " 0 R";
    }

    std::vector<QByteArray> objects;
    objects.push_back("<</Type/Catalog/Pages 2 0 R>>");
    objects.push_back("<</Type/Pages/Kids[3 0 R]/Count 1>>");
    objects.push_back("<</Type/Page/Parent 2 0 R/MediaBox[0 0 " + QByteArray::number(PDF_PAGE_WIDTH) + ' '
                      + QByteArray::number(PDF_PAGE_HEIGHT) + "]/Contents [4 0 R "
                      + QByteArray::number(picture_stream) + " 0 R 5 0 R]/Resources<</Font<</F1 6 0 R>>/XObject<<"
                      + xobjects + ">>>>>>");
    objects.push_back(stream_object(stream_of(minimal_heading_lines(in))));
    objects.push_back(stream_object(stream_of(minimal_history_lines(in, place_history(placed)))));
    // The font lands sixth, matching /F1 6 0 R in the page resources, so the push order must not
    // change.
    objects.push_back("<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>");
    // The JPEG bytes go in unchanged, and DCTDecode tells the reader how to decode them.
    for (const JpegPicture& p : pictures) {
        objects.push_back("<</Type/XObject/Subtype/Image/Width " + QByteArray::number(p.width) + "/Height "
                          + QByteArray::number(p.height)
                          + "/ColorSpace/DeviceRGB/BitsPerComponent 8/Filter/DCTDecode/Length "
                          + QByteArray::number(p.jpeg.size()) + ">>\nstream\n" + p.jpeg + "\nendstream");
    }
    objects.push_back(stream_object(stream_of(minimal_picture_lines(placed))));

    QByteArray out = "%PDF-1.4\n";
    std::vector<qsizetype> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Each offset is taken before its object is appended, so it points at that object's "n 0
        // obj" line.
        offsets.push_back(out.size());
        out += QByteArray::number(static_cast<int>(i) + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    const QByteArray size = QByteArray::number(static_cast<int>(objects.size()) + 1);
    // Size counts the objects plus entry 0, the head of the free list with generation 65535.
    out += "xref\n0 " + size + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<</Size " + size + "/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace clavora
