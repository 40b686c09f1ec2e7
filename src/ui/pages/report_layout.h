#pragma once

#include "core/stats/report_data.h"
#include "ui/pages/report_keys.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QTextDocument;

namespace clavora {

// The styled report cannot be written here (no GUI application, or a build or setting that
// asks for the built-in writer); the minimal writer takes over.
class LayoutUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int LAYOUT_HISTORY_ROWS = 30;

// The styled A4 report as a flowing text document measured in points, 2 cm margins: title,
// name and date, rules, the summary table, the two chart pictures (left out when missing),
// the history table of the 30 newest sessions, the page about keys when there is one, and
// the closing line.
std::unique_ptr<QTextDocument> build_report_document(const ReportInputs& in,
                                                     const std::optional<QString>& speed_chart,
                                                     const std::optional<QString>& accuracy_chart,
                                                     const std::optional<KeyReportPage>& keys = std::nullopt);

// The document printed on A4 pages, as the bytes of a PDF file.
QByteArray print_report_pdf(QTextDocument& doc);

} // namespace clavora
