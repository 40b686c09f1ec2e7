/*
 * Builds the progress report as a rich-text document laid out on an A4 page in points, then prints
 * that document to PDF bytes. build_report_document adds every item through one Flow, which owns
 * the document's cursor. Flow turns point lengths into the units the text formats expect and
 * carries requested spacing into the next item's top margin. print_report_pdf must receive the
 * finished document: it lays it out again on a 72-dpi PDF writer and paints it one page at a time
 * into a memory buffer.
 */
#include "ui/pages/report_layout.h"

#include "core/i18n.h"
#include "core/text_format.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QScreen>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace clavora {

namespace {

// About 28.35 points per centimetre. Each centimetre figure below passes through it and then
// through Flow::len.
constexpr double CM = 72.0 / 2.54;  // points per centimetre
constexpr double MARGIN_CM = 2;
// The text width is 17 cm, and table centring is measured against it.
constexpr double TEXT_WIDTH_CM = 21.0 - 2 * MARGIN_CM;  // A4 less the side margins
// Inside a column's width (Qt counts a fixed column width with its padding).
constexpr double CELL_SIDE_PADDING = 6;

// Fonts in a text document are sized in points, but every other length in its formats counts
// pixels at the resolution Qt assumes for the screen, scaled to the device when laid out.
double format_units_per_point()
{
    // 100 dpi is used only when Qt is not forced to 96 dpi and there is no primary screen. At 96
    // dpi each point is 1.333 format units; at 100 dpi it is about 1.389.
    int dpi = 100;
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        dpi = 96;
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = qRound(screen->logicalDotsPerInchY());
    return dpi / 72.0;
}
const QString FAMILY = QStringLiteral("Helvetica");
const QColor GREEN(0x22, 0xc5, 0x5e);
const QColor DIM(0x88, 0x92, 0xa4);
const QColor NAVY(0x0f, 0x34, 0x60);
const QColor HEADER_BG(0x1a, 0x1a, 0x2e);
const QColor ROW_TINT(0xf2, 0xf6, 0xfc);
const QColor GRID(0xcc, 0xcc, 0xcc);

QTextCharFormat text_format(double size, const QColor& color = Qt::black, bool bold = false)
{
    QTextCharFormat f;
    f.setFontFamilies({FAMILY});
    f.setFontPointSize(size);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setForeground(color);
    return f;
}

// These are the per-table choices passed to Flow::table. font_size and padding are in points.
struct TableLook {
    QColor header_text;
    double font_size;
    double padding;           // above and below each cell
    int first_centred_column;  // columns from here on are centred
};

// Writes the report's items one after another. Vertical space asked for between items is
// carried to the next one as its top margin, so no empty paragraph ever takes a line.
class Flow {
public:
    // The cursor starts in the document's first, empty block. fresh_ being true lets the first
    // item reuse that block instead of adding an empty line above it.
    explicit Flow(QTextDocument* doc) : cursor_(doc), unit_(format_units_per_point()) {}

    // A length in points as the document's formats want it.
    double len(double points) const { return points * unit_; }

    // Spacing requests add up until the next paragraph, rule or table consumes them.
    void space(double points) { pending_ += points; }

    void paragraph(QTextBlockFormat block, const QList<std::pair<QString, QTextCharFormat>>& runs)
    {
        // The block's own margins and the pending space are both given in points, so they are
        // converted once here. Because of this, heading's before and after arguments are also in
        // points.
        block.setTopMargin(len(block.topMargin() + _take_pending()));
        block.setBottomMargin(len(block.bottomMargin()));
        if (fresh_)
            cursor_.setBlockFormat(block);
        else
            cursor_.insertBlock(block);
        // The block takes its first run's character format. An image paragraph has no runs and
        // keeps the default.
        if (!runs.isEmpty())
            cursor_.setBlockCharFormat(runs.front().second);
        for (const auto& [text, format] : runs)
            cursor_.insertText(text, format);
        fresh_ = false;
    }

    void heading(const QString& text, int level, double size, const QColor& color, double before, double after,
                 bool new_page = false)
    {
        QTextBlockFormat block;
        // A heading with new_page set always starts on a new page. Its before margin still applies
        // at the top of that page.
        if (new_page)
            block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        block.setHeadingLevel(level);
        block.setTopMargin(before);
        block.setBottomMargin(after);
        paragraph(block, {{text, text_format(size, color, true)}});
    }

    void image(const QString& name, double width, double height)
    {
        QTextBlockFormat block;
        block.setAlignment(Qt::AlignHCenter);
        paragraph(block, {});
        QTextImageFormat image;
        image.setName(name);
        // The image is placed in the empty centred paragraph just opened. The width and height it
        // receives are in points.
        image.setWidth(len(width));
        image.setHeight(len(height));
        cursor_.insertImage(image);
    }

    // A full-width bar of the given thickness: a one-cell table whose only line takes no
    // room, so the cell's padding alone gives the bar its height.
    void rule(double thickness, const QColor& color, double after)
    {
        QTextTableFormat format;
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setBorder(0);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setBackground(color);
        // This is the same carried spacing, but as the table frame's top margin, because a frame
        // takes no block margins. For example, rule(2, GREEN, 10) draws a 2-point bar with 10
        // points below it.
        format.setTopMargin(len(_take_pending()));
        format.setBottomMargin(len(after));
        _before_frame();
        QTextTable* bar = cursor_.insertTable(1, 1, format);
        QTextTableCell cell = bar->cellAt(0, 0);
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        cf.setTopPadding(len(thickness));
        cf.setBottomPadding(0);
        cf.setBackground(color);
        cell.setFormat(cf);
        QTextBlockFormat none;
        // A fixed line height of 0 makes the cell's empty paragraph add nothing. Without it, the
        // bar would be a full text line tall.
        none.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cell.firstCursorPosition().setBlockFormat(none);
        _after_frame();
    }

    void table(const QList<QStringList>& rows, const QList<double>& widths_cm, const TableLook& look)
    {
        QTextTableFormat format;
        format.setBorder(len(0.5));
        format.setBorderBrush(GRID);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        // Centred by hand: Qt's own centring puts a table with collapsed borders off centre.
        double total_cm = 0;
        for (double w : widths_cm)
            total_cm += w;
        format.setAlignment(Qt::AlignLeft);
        // The total column width is centred by hand. The summary's 4 × 4 = 16 cm gets a 0.5 cm
        // left margin. The history's 15.5 cm gets 0.75 cm. A table wider than 17 cm starts at the
        // left edge.
        format.setLeftMargin(len(std::max(0.0, (TEXT_WIDTH_CM - total_cm) / 2) * CM));
        // Row 0 is the header, which Qt repeats at the top of each page the table spans.
        format.setHeaderRowCount(1);
        QList<QTextLength> widths;
        for (double w : widths_cm)
            widths << QTextLength(QTextLength::FixedLength, len(w * CM));
        format.setColumnWidthConstraints(widths);
        format.setTopMargin(len(_take_pending()));
        _before_frame();

        const auto columns = static_cast<int>(widths_cm.size());
        QTextTable* table = cursor_.insertTable(static_cast<int>(rows.size()), columns, format);
        for (int r = 0; r < rows.size(); ++r) {
            const bool header = r == 0;
            // The header uses the dark background. After it, odd rows are tinted and even rows are
            // white, so the first data row is tinted.
            const QColor background = header ? HEADER_BG : (r % 2 == 1 ? ROW_TINT : QColor(Qt::white));
            const QTextCharFormat chars = header ? text_format(look.font_size, look.header_text, true)
                                                 : text_format(look.font_size);
            for (int c = 0; c < columns; ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextTableCellFormat cf = cell.format().toTableCellFormat();
                cf.setBackground(background);
                cf.setTopPadding(len(look.padding));
                cf.setBottomPadding(len(look.padding));
                cf.setLeftPadding(len(CELL_SIDE_PADDING));
                cf.setRightPadding(len(CELL_SIDE_PADDING));
                cell.setFormat(cf);
                QTextCursor in = cell.firstCursorPosition();
                QTextBlockFormat block;
                block.setAlignment(c >= look.first_centred_column ? Qt::AlignHCenter : Qt::AlignLeft);
                // Cells never wrap: a text longer than its column runs past it, as in a printed table.
                block.setNonBreakableLines(true);
                in.setBlockFormat(block);
                // A row shorter than the column count leaves its extra cells empty. Cells beyond
                // the column count are never written.
                in.insertText(rows[r].value(c), chars);
            }
        }
        _after_frame();
    }

private:
    double _take_pending()
    {
        // Reading the pending space clears it, so one space() call lands above exactly one item.
        const double p = pending_;
        pending_ = 0;
        return p;
    }

    // A frame placed in an empty paragraph leaves that paragraph in front of it: make it take
    // no room.
    void _before_frame()
    {
        // Only a reused empty block is collapsed. After a paragraph, the frame goes in without
        // changing the previous block.
        if (!fresh_)
            return;
        QTextBlockFormat none;
        none.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cursor_.setBlockFormat(none);
    }

    void _after_frame()
    {
        // After a frame, the cursor moves to the empty block Qt keeps behind it, and the next item
        // reuses that block.
        cursor_.movePosition(QTextCursor::End);
        fresh_ = true;
    }

    QTextCursor cursor_;
    double unit_;
    double pending_ = 0;  // points
    bool fresh_ = true;
};

} // namespace

std::unique_ptr<QTextDocument> build_report_document(const ReportInputs& in,
                                                     const std::optional<QString>& speed_chart,
                                                     const std::optional<QString>& accuracy_chart,
                                                     const std::optional<KeyReportPage>& keys)
{
    auto doc = std::make_unique<QTextDocument>();
    // The document is sized in points, so a length of 1 means 1 point on the page. The 2 cm margin
    // becomes about 56.7 points before conversion.
    doc->setDefaultFont(QFont(FAMILY, 10));
    doc->setPageSize(QPageSize(QPageSize::A4).size(QPageSize::Point));
    Flow flow(doc.get());
    doc->setDocumentMargin(flow.len(MARGIN_CM * CM));

    // The dash in the title's prefix is not translated.
    flow.heading(QStringLiteral("Clavora \u2014 ") + _("Rapport de progression"), 1, 22, GREEN, 0, 6);
    const QString date = report_date_layout(in.when);
    // With a name, the line is the bold name followed by a dash and the date. Without one, the
    // line is only the date, smaller and dimmed.
    if (!in.name.isEmpty()) {
        QTextBlockFormat block;
        block.setBottomMargin(4);
        flow.paragraph(block, {{in.name, text_format(10, Qt::black, true)},
                               {QStringLiteral("  \u2014  ") + date, text_format(10)}});
    } else {
        flow.paragraph(QTextBlockFormat(), {{date, text_format(9, DIM)}});
    }
    flow.rule(2, GREEN, 10);

    flow.heading(_("Résumé global"), 2, 14, NAVY, 12, 6);
    QStringList labels;
    QStringList values;
    for (const auto& [label, value] : report_summary(in.stats)) {
        labels << label;
        values << value;
    }
    // This is a two-row table: the summary's labels form the header row and its values form the
    // row below. Only four columns exist, so a fifth pair would be dropped and fewer pairs leave
    // empty cells. first_centred_column 0 centres every cell.
    flow.table({labels, values}, {4, 4, 4, 4}, {GREEN, 11, 7, 0});
    flow.space(0.4 * CM);

    if (!in.sessions.isEmpty()) {
        flow.heading(_("Graphiques de progression"), 2, 14, NAVY, 12, 6);
        if (speed_chart) {
            // The QImage is constructed from the chart string as a file name. The image is
            // registered under the same URL that the image paragraph names.
            doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("clavora-chart:speed")),
                             QImage(*speed_chart));
            flow.image(QStringLiteral("clavora-chart:speed"), 15 * CM, 6 * CM);
            flow.space(0.3 * CM);
        }
        if (accuracy_chart) {
            doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("clavora-chart:accuracy")),
                             QImage(*accuracy_chart));
            flow.image(QStringLiteral("clavora-chart:accuracy"), 15 * CM, 6 * CM);
            flow.space(0.4 * CM);
        }

        flow.heading(_("Historique des sessions"), 2, 14, NAVY, 12, 6);
        QList<QStringList> rows{{_("Date"), _("Leçon"), QStringLiteral("CPM"),
                                 _("Précision"), _("Durée")}};
        const auto total = static_cast<int>(in.sessions.size());
        // The newest sessions come first, capped at LAYOUT_HISTORY_ROWS. With 30 sessions and a
        // cap of 20, i runs from 29 down to 10.
        for (int i = total - 1; i >= std::max(0, total - LAYOUT_HISTORY_ROWS); --i) {
            const ChartSession& s = in.sessions[i];
            // Lesson names are cut to their first 26 characters.
            rows << QStringList{s.date, first_chars(s.lesson_name, 26), QString::number(s.cpm),
                                format_fixed(s.accuracy, 1) + QStringLiteral(" %"),
                                format_duration_short(s.duration_seconds)};
        }
        // The first two columns are left-aligned; CPM, accuracy and duration are centred.
        flow.table(rows, {3.5, 5.5, 2, 2.5, 2}, {QColor(0x53, 0xd8, 0xfb), 9, 5, 2});
    }

    if (keys) {
        // A page of its own, so the keyboards are never cut by a page end.
        flow.heading(_("Carte des touches"), 2, 14, NAVY, 0, 6, true);
        // The two maps refer to the page's images rather than copying them. The page outlives this
        // loop.
        const struct {
            const QImage& picture;
            QString caption;
            QString url;
        } maps[] = {{keys->errors, _("Erreurs"), QStringLiteral("clavora-keys:errors")},
                    {keys->times, _("Temps médian"), QStringLiteral("clavora-keys:times")}};
        for (const auto& map : maps) {
            flow.paragraph(QTextBlockFormat(), {{map.caption, text_format(10, NAVY, true)}});
            doc->addResource(QTextDocument::ImageResource, QUrl(map.url), map.picture);
            const double width = 16 * CM;
            // Each map is 16 cm wide and keeps its aspect ratio. A 600 × 217 image gives about
            // 5.79 cm of height. The max guards against an empty image of width 0.
            flow.image(map.url, width, width * map.picture.height() / std::max(1, map.picture.width()));
            flow.space(0.3 * CM);
        }
        const struct {
            QString title;
            const QList<KeyStore::Figures>& figures;
        } lists[] = {{_("Touches les plus faibles"), keys->weak_keys},
                     {_("Enchaînements les plus faibles"), keys->weak_sequences}};
        for (const auto& list : lists) {
            flow.heading(list.title, 3, 12, NAVY, 8, 4);
            // An empty list still shows a dimmed line under its heading.
            if (list.figures.isEmpty())
                flow.paragraph(QTextBlockFormat(), {{_("Pas encore assez de frappes"), text_format(10, DIM)}});
            for (const KeyStore::Figures& f : list.figures)
                flow.paragraph(QTextBlockFormat(),
                               {{unit_shown(f.unit) + QStringLiteral("   "), text_format(10, Qt::black, true)},
                                {key_figures_text(f.count, f.misses, f.median_ms), text_format(10)}});
        }
    }

    // The footer ends the document with a thin dimmed rule and the credit line. The space before
    // it goes into the rule's top margin.
    flow.space(0.6 * CM);
    flow.rule(1, DIM, 0);
    flow.paragraph(QTextBlockFormat(),
                   {{_("Généré par Clavora — logiciel libre d'apprentissage de la frappe"),
                     text_format(9, DIM)}});
    return doc;
}

QByteArray print_report_pdf(QTextDocument& doc)
{
    // Without a QGuiApplication, the report fails with LayoutUnavailable instead of trying to
    // paint.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw LayoutUnavailable("the styled report needs a GUI application");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // There are no printer margins, because the document's own margin already keeps the text 2
        // cm from the edges.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // One device unit per point, the unit the document is measured in; the layout measures
        // its fonts on the writer too, so no screen resolution enters the file.
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Clavora"));
        writer.setTitle(QStringLiteral("Clavora"));
        QAbstractTextDocumentLayout* layout = doc.documentLayout();
        // The layout measures on the writer from here on. Setting the page size again afterwards
        // makes the document lay itself out anew for that device.
        layout->setPaintDevice(&writer);
        const QSizeF page = QPageSize(QPageSize::A4).size(QPageSize::Point);
        doc.setPageSize(page);
        QPainter painter;
        if (!painter.begin(&writer))
            throw LayoutUnavailable("the PDF writer cannot paint");
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            painter.save();
            // Page i is painted by shifting the document up i page heights. The clip keeps only
            // the part of the layout that belongs to that page.
            painter.translate(0, -i * page.height());
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, i * page.height(), page.width(), page.height());
            layout->draw(&painter, context);
            painter.restore();
        }
        painter.end();
        // The layout must stop referring to the writer before the writer is destroyed at the end
        // of the scope.
        layout->setPaintDevice(nullptr);
    }
    // An empty buffer is reported as LayoutUnavailable, just like a painter that would not start.
    if (buffer.data().isEmpty())
        throw LayoutUnavailable("the PDF writer produced no bytes");
    return buffer.data();
}

} // namespace clavora
