#pragma once

#include "core/stats/report_data.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace clavora {

// A chart picture already encoded as JPEG, with its size in pixels.
struct JpegPicture {
    QByteArray jpeg;
    int width = 0;
    int height = 0;
};

// Page geometry of the one-page report, in points.
inline constexpr int PDF_PAGE_WIDTH = 595;
inline constexpr int PDF_PAGE_HEIGHT = 842;
inline constexpr int PDF_MARGIN = 40;
inline constexpr int PDF_PICTURES_TOP = 635;
inline constexpr int PDF_HISTORY_ROWS = 22;

// A text as a PDF string body: backslashes doubled, then parentheses escaped; nothing else.
QString pdf_escape(const QString& text);
// Latin-1 bytes, one "?" for every character (code point) outside Latin-1.
QByteArray pdf_latin1(const QString& text);

// Where each picture lands: bottom edge and display size in points, top to bottom.
struct PicturePlacement {
    int bottom = 0;
    int width = 0;
    int height = 0;
};
std::vector<PicturePlacement> place_pictures(const std::vector<JpegPicture>& pictures);

// Where the history block starts and how many session rows it holds. Without pictures it
// starts at 450 with 22 rows; pictures push it below the lowest one, with as many rows as
// fit above the bottom margin.
struct HistoryPlacement {
    int start = 450;
    int rows = PDF_HISTORY_ROWS;
};
HistoryPlacement place_history(const std::vector<PicturePlacement>& pictures);

// The lines of the three content streams, before joining and encoding.
QStringList minimal_heading_lines(const ReportInputs& in);
QStringList minimal_history_lines(const ReportInputs& in, const HistoryPlacement& where);
QStringList minimal_picture_lines(const std::vector<PicturePlacement>& placed);

// The whole one-page PDF 1.4 file, byte for byte: catalog, page tree, page, the heading and
// history streams, the font, the pictures (objects 7 and on), the picture stream, the xref.
QByteArray build_minimal_pdf(const ReportInputs& in, const std::vector<JpegPicture>& pictures);

} // namespace clavora
