#pragma once

#include "core/store/database.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGraphicsScene;
class QGraphicsSimpleTextItem;

class QChart;
class QValueAxis;

namespace clavora {

// Writes "[PDF] " and the text as one line on standard output.
void pdf_diagnostic(const QString& text);

// One chart picture to draw: the sessions (oldest first), the value under `key`, a title,
// the chart colour "#rrggbb", the picture size in pixels and optional value bounds.
struct ChartRequest {
    QList<ChartSession> sessions;
    QString key;
    QString title;
    QString color;
    int width = 0;
    int height = 0;
    std::optional<double> lower;
    std::optional<double> upper;
};

// A way of drawing a chart picture into an existing file; throws on any failure.
struct ChartRenderer {
    QString name;
    std::function<void(const ChartRequest&, const QString& path)> render;
};

// The detailed chart through Qt Charts, rendered off-screen, in a picture 4/3 the asked size
// (a 96 dpi picture of a figure measured in points). Needs a QApplication.
void _chart_detailed_file(const ChartRequest& request, const QString& path);
// The chart painted by the program itself, exactly the asked size.
void _chart_simple_file(const ChartRequest& request, const QString& path);

// Qt Charts first, the program's own painting second.
std::vector<ChartRenderer> default_chart_renderers();

// Draws the chart into a new PNG file in the temporary folder and hands back its path, trying
// the renderers in order; the caller deletes the file. Nothing (and no file) with fewer than two
// sessions or when every renderer failed; each failure is written as a diagnostic line.
std::optional<QString> make_chart_image_with(const std::vector<ChartRenderer>& renderers, const ChartRequest& request);
std::optional<QString> _make_chart_image(const QList<ChartSession>& sessions, const QString& key,
                                         const QString& title, const QString& color, int width, int height,
                                         std::optional<double> lower = std::nullopt,
                                         std::optional<double> upper = std::nullopt);

// The detailed chart before it is rendered, so its axes can be looked at.
class DetailedChart {
public:
    explicit DetailedChart(const ChartRequest& request);
    ~DetailedChart();
    DetailedChart(const DetailedChart&) = delete;
    DetailedChart& operator=(const DetailedChart&) = delete;

    QSize pixel_size() const { return size_; }
    QChart* chart() const { return chart_; }
    QValueAxis* value_axis() const { return value_axis_; }
    QValueAxis* day_axis() const { return day_axis_; }
    // The day labels under the plot, in order, and their indexes.
    const QList<QGraphicsSimpleTextItem*>& day_labels() const { return day_labels_; }
    const QList<int>& day_indexes() const { return day_indexes_; }
    QGraphicsSimpleTextItem* average_label() const { return average_label_; }

    QImage render() const;

private:
    void _place_labels();

    QSize size_;
    std::unique_ptr<QGraphicsScene> scene_;
    QChart* chart_ = nullptr;
    QValueAxis* value_axis_ = nullptr;
    QValueAxis* day_axis_ = nullptr;
    QList<QGraphicsSimpleTextItem*> day_labels_;
    QList<int> day_indexes_;
    QGraphicsSimpleTextItem* average_label_ = nullptr;
    int count_ = 0;
    double average_ = 0;
};

} // namespace clavora
