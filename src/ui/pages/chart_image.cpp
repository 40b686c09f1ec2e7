/*
 * Turns a series of session values into a PNG chart file. make_chart_image_with creates the
 * temporary file, then tries each ChartRenderer in turn until one leaves a non-empty file, logging
 * each failure through pdf_diagnostic. The detailed renderer builds a DetailedChart: a Qt Charts
 * scene with a filled area, a line with point markers, a dashed average line and rotated day
 * labels placed by hand. It renders that scene off-screen at 4/3 the asked size. The simple
 * renderer paints SimpleChart's display list at exactly the asked size. In DetailedChart's
 * constructor, the chart geometry must be set and its layout activated before _place_labels maps
 * data points to positions.
 */
#include "ui/pages/chart_image.h"

#include "core/stats/chart_picture.h"
#include "core/text_format.h"
#include "ui/common/display_list_painter.h"

#include <QApplication>
#include <QAreaSeries>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QGuiApplication>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QTemporaryFile>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <stdexcept>

namespace clavora {

void pdf_diagnostic(const QString& text)
{
    const QByteArray line = "[PDF] " + text.toUtf8() + '\n';
    // Written as a single fwrite of the whole line and flushed at once, so the line is complete
    // and appears immediately.
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
    std::fflush(stdout);
}

namespace {

// The figure is measured in points and saved at 96 dots per inch.
constexpr double PX_PER_PT = 96.0 / 72.0;
// A picture whose text sizes in points mean the same pixels as on a 96 dpi screen.
constexpr int DOTS_PER_METER_96 = 3780;

// Fixed colours, independent of the application's theme. FIGURE_BG also fills the image before the
// scene is painted on it.
const QColor FIGURE_BG(0x1a, 0x1a, 0x2e);
const QColor PLOT_BG(0x16, 0x21, 0x3e);
const QColor GRID(0x2a, 0x3a, 0x55);
const QColor LABEL(0x88, 0x92, 0xa4);
const QColor AVERAGE(0xf5, 0xa6, 0x23);

QColor chart_color(const QString& hex)
{
    // A colour that does not parse throws. make_chart_image_with catches the exception and moves
    // on to the next renderer.
    const auto c = Color::parse(hex.toStdString());
    if (!c)
        throw std::runtime_error("not a colour: " + hex.toStdString());
    return to_qcolor(*c);
}

QColor with_opacity(QColor c, double opacity)
{
    // opacity runs from 0 (transparent) to 1 (opaque); 0.18 gives the faint area fill.
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

QFont font_pt(double points, bool bold = false)
{
    QFont f;
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A tick step of 1, 2, 2.5 or 5 times a power of ten giving about five intervals.
double nice_step(double span)
{
    // The negated test also sends NaN, as well as zero and negative spans, to the step of 1.
    if (!(span > 0))
        return 1;
    // Worked numbers: a span of 37 gives raw 7.4 and power 1; 1, 2, 2.5 and 5 are too small, so
    // the step is 10. A span of 100 gives raw 20 and power 10, so the step is 20. The 1e-9
    // tolerance lets a multiple equal to raw count despite rounding.
    const double raw = span / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= raw * (1 - 1e-9))
            return m * power;
    // Reached only if rounding makes every candidate, 10 included, fall short of raw.
    return 10 * power;
}

} // namespace

DetailedChart::DetailedChart(const ChartRequest& request)
{
    // Checked before anything is built. The throw lets make_chart_image_with fall back to the
    // simple renderer, which needs only a QGuiApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("Qt Charts needs a QApplication");
    const QColor color = chart_color(request.color);
    const std::vector<double> values = chart_values(request.sessions, request.key);
    count_ = static_cast<int>(values.size());
    // An empty value list throws here, before the average would divide by zero.
    if (count_ < 1)
        throw std::runtime_error("no values");
    average_ = std::accumulate(values.begin(), values.end(), 0.0) / count_;
    // Integer arithmetic: an asked 600×300 becomes 800×400 pixels, and 100×50 becomes 133×66.
    size_ = QSize(request.width * 4 / 3, request.height * 4 / 3);

    // The scene owns the chart once it is added, and the chart takes the axes and series added to
    // it, so destroying scene_ frees them all. The raw pointers kept here are never deleted
    // separately.
    scene_ = std::make_unique<QGraphicsScene>();
    chart_ = new QChart;
    scene_->addItem(chart_);
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->setBackgroundBrush(FIGURE_BG);
    chart_->setBackgroundPen(Qt::NoPen);
    chart_->setPlotAreaBackgroundVisible(true);
    chart_->setPlotAreaBackgroundBrush(PLOT_BG);
    chart_->setPlotAreaBackgroundPen(QPen(GRID, 1));
    chart_->setTitle(request.title);
    chart_->setTitleBrush(Qt::white);
    chart_->setTitleFont(font_pt(11));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);

    // Value axis: the filled area reaches down to zero, so an automatic bottom includes it;
    // the top gets a little air above the highest point. Given bounds are kept exactly.
    const auto [lowest, highest] = std::minmax_element(values.begin(), values.end());
    // Worked numbers without given bounds: values from 20 to 50 give a bottom of 0 and a top of 50
    // + 0.05 × 50 = 52.5. Values from −10 to −3 give a bottom of −10 and a top of 0 + 0.05 × 10 =
    // 0.5.
    const double bottom = request.lower.value_or(std::min(0.0, *lowest));
    double top = request.upper ? *request.upper : std::max(*highest, 0.0) + 0.05 * (std::max(*highest, 0.0) - bottom);
    // Covers all-zero values (bottom and top both 0) and a given upper bound at or below the
    // bottom, so the axis range is never empty.
    if (top <= bottom)
        top = bottom + 1;
    value_axis_ = new QValueAxis;
    value_axis_->setRange(bottom, top);
    value_axis_->setLabelFormat(QStringLiteral("%.0f"));
    value_axis_->setTickType(QValueAxis::TicksDynamic);
    // With anchor 0, ticks and grid lines fall on whole multiples of the interval, e.g. 0, 10, 20.
    value_axis_->setTickAnchor(0);
    value_axis_->setTickInterval(nice_step(top - bottom));
    value_axis_->setMinorTickCount(0);
    value_axis_->setLabelsBrush(LABEL);
    value_axis_->setLabelsFont(font_pt(7));
    value_axis_->setLinePen(QPen(GRID, 1));

    // Day axis: grid lines at every step-th session; the rotated day labels are drawn by hand
    // below it, right-aligned on their tick, which the axis's own labels cannot do.
    const int step = std::max(1, count_ / 8);
    // A margin of 5% of the index span on each side; a single point gets ±0.5 so the range still
    // has width.
    const double xpad = count_ > 1 ? 0.05 * (count_ - 1) : 0.5;
    day_axis_ = new QValueAxis;
    day_axis_->setRange(-xpad, count_ - 1 + xpad);
    day_axis_->setTickType(QValueAxis::TicksDynamic);
    day_axis_->setTickAnchor(0);
    day_axis_->setTickInterval(step);
    day_axis_->setLabelsVisible(false);
    day_axis_->setLinePen(QPen(GRID, 1));

    QPen grid(with_opacity(GRID, 0.6), 0.6 * PX_PER_PT, Qt::DashLine);
    value_axis_->setGridLinePen(grid);
    day_axis_->setGridLinePen(grid);

    chart_->addAxis(day_axis_, Qt::AlignBottom);
    chart_->addAxis(value_axis_, Qt::AlignLeft);

    auto* upper = new QLineSeries;
    // The area series fills between the values and a zero line. Its pen is NoPen, so the visible
    // curve and the markers come from the separate line series.
    auto* zero = new QLineSeries;
    auto* line = new QLineSeries;
    for (int i = 0; i < count_; ++i) {
        upper->append(i, values[static_cast<std::size_t>(i)]);
        zero->append(i, 0);
        line->append(i, values[static_cast<std::size_t>(i)]);
    }
    auto* area = new QAreaSeries(upper, zero);
    area->setBrush(with_opacity(color, 0.18));
    area->setPen(Qt::NoPen);
    QPen line_pen(color, 2.2 * PX_PER_PT);
    line_pen.setCapStyle(Qt::RoundCap);
    line_pen.setJoinStyle(Qt::RoundJoin);
    line->setPen(line_pen);
    line->setBrush(color);
    line->setPointsVisible(true);
    // Qt Charts takes the marker size as a radius and strokes it with the line pen.
    line->setMarkerSize(4 * PX_PER_PT / 2);

    auto* average = new QLineSeries;
    average->append(-xpad, average_);
    average->append(count_ - 1 + xpad, average_);
    QPen average_pen(with_opacity(AVERAGE, 0.8), 1.2 * PX_PER_PT, Qt::DashLine);
    average->setPen(average_pen);

    // This order makes the line series series().at(1), which _place_labels uses to map positions.
    // Reordering would change which series that index names.
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{area, line, average}) {
        chart_->addSeries(s);
        s->attachAxis(day_axis_);
        s->attachAxis(value_axis_);
    }

    for (int i = 0; i < count_; i += step) {
        // Labels are parented to the chart, so they live in the scene and are freed with it. Only
        // the first ten characters of each session's date are shown.
        auto* label = new QGraphicsSimpleTextItem(request.sessions[i].date.left(10), chart_);
        label->setBrush(LABEL);
        label->setFont(font_pt(6));
        label->setRotation(-30);
        day_labels_ << label;
        day_indexes_ << i;
    }
    // The average's label is not translated.
    average_label_ = new QGraphicsSimpleTextItem(QStringLiteral("moy: ") + format_fixed(average_, 0), chart_);
    average_label_->setBrush(AVERAGE);
    average_label_->setFont(font_pt(8));
    average_label_->setZValue(1000);  // above the series, as a text over a plot

    // Room for the rotated day labels under the plot, about 0.4 font sizes elsewhere.
    double below = 0;
    for (const auto* label : day_labels_) {
        const QRectF r = label->boundingRect();
        // After a 30° turn, the label's vertical extent is w·sin 30 + h·cos 30. A label 60 wide
        // and 10 high needs 30 + 8.66 ≈ 38.7, rounded up to 39 below.
        below = std::max(below, r.width() * 0.5 + r.height() * std::cos(M_PI / 6));
    }
    // 0.4 × 7 pt × 96/72 ≈ 3.73, so each edge margin is 4 pixels.
    const int edge = static_cast<int>(std::lround(0.4 * 7 * PX_PER_PT));
    chart_->setMargins(QMargins(edge, edge, edge + 4, edge + static_cast<int>(std::ceil(below)) + 4));
    chart_->setGeometry(QRectF(QPointF(0, 0), QSizeF(size_)));
    // Activating the layout now gives plotArea and mapToPosition the final geometry that
    // _place_labels relies on.
    chart_->layout()->activate();
    _place_labels();
}

DetailedChart::~DetailedChart() = default;

void DetailedChart::_place_labels()
{
    const double sin30 = 0.5;
    const double cos30 = std::cos(M_PI / 6);
    const QRectF plot = chart_->plotArea();
    for (int k = 0; k < day_labels_.size(); ++k) {
        QGraphicsSimpleTextItem* label = day_labels_[k];
        const double x = chart_->mapToPosition(QPointF(day_indexes_[k], 0), chart_->series().at(1)).x();
        const double w = label->boundingRect().width();
        // Turned 30 degrees about its top-left corner, the text's top-right corner lands
        // at (w cos 30, -w sin 30): put that corner just under the tick.
        label->setPos(x - w * cos30 + 2, plot.bottom() + 4 + w * sin30);
    }
    // The average label sits at the last session, 2% above the average, with its bottom-right
    // corner on that point.
    const QPointF at = chart_->mapToPosition(QPointF(count_ - 1, average_ * 1.02), chart_->series().at(1));
    const QRectF r = average_label_->boundingRect();
    average_label_->setPos(at.x() - r.width(), at.y() - r.height());
}

QImage DetailedChart::render() const
{
    // Painted in premultiplied ARGB; the image is converted to RGB888 only when it is saved.
    QImage image(size_, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(DOTS_PER_METER_96);
    image.setDotsPerMeterY(DOTS_PER_METER_96);
    image.fill(FIGURE_BG);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Source and target rectangles are the same, so the scene is drawn one to one, with no
    // scaling.
    scene_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size_)), QRectF(QPointF(0, 0), QSizeF(size_)));
    painter.end();
    return image;
}

void _chart_detailed_file(const ChartRequest& request, const QString& path)
{
    const DetailedChart chart(request);
    // A failed save throws, so the next renderer gets its turn.
    if (!chart.render().convertToFormat(QImage::Format_RGB888).save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

void _chart_simple_file(const ChartRequest& request, const QString& path)
{
    // Painting text needs the fonts a GUI application loads.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("drawing text needs a GUI application");
    const auto color = Color::parse(request.color.toStdString());
    if (!color)
        throw std::runtime_error("not a colour: " + request.color.toStdString());
    const SimpleChart chart(chart_values(request.sessions, request.key), request.width, request.height, request.lower, request.upper);
    QImage picture(request.width, request.height, QImage::Format_RGB32);
    // A null image, e.g. for a zero or an impossibly large size, throws instead of painting
    // nothing.
    if (picture.isNull())
        throw std::runtime_error("cannot make a picture of that size");
    picture.fill(to_qcolor(SIMPLE_CHART_BACKGROUND));
    QPainter painter(&picture);
    // The geometry counts whole pixels, as pixel (x, y) is the square from (x, y) to
    // (x + 1, y + 1): its centre is where a one-pixel line must run to fill that row exactly.
    painter.translate(0.5, 0.5);
    paint_display_list(painter, chart.draw(request.title, *color));
    painter.end();
    if (!picture.convertToFormat(QImage::Format_RGB888).save(path, "PNG"))
        throw std::runtime_error("cannot write " + path.toStdString());
}

std::vector<ChartRenderer> default_chart_renderers()
{
    // This order is the fallback order used by make_chart_image_with.
    return {{QStringLiteral("Qt Charts"), _chart_detailed_file}, {QStringLiteral("QPainter"), _chart_simple_file}};
}

std::optional<QString> make_chart_image_with(const std::vector<ChartRenderer>& renderers, const ChartRequest& request)
{
    // With fewer than two sessions, no temporary file is ever created.
    if (request.sessions.size() < 2)
        return std::nullopt;
    QString path;
    {
        // The placeholder characters become a unique name. Auto-removal is off, so the file still
        // exists after the QTemporaryFile closes at the end of this block, and each renderer
        // writes to it by path.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/clavora_chart_XXXXXX.png"));
        file.setAutoRemove(false);
        if (!file.open()) {
            pdf_diagnostic(QStringLiteral("chart file: ") + file.errorString());
            return std::nullopt;
        }
        path = file.fileName();
    }
    for (const ChartRenderer& renderer : renderers) {
        try {
            renderer.render(request, path);
            // A renderer that returns without throwing but leaves an empty file also counts as a
            // failure. Throwing here sends that case through the same logging; the next renderer
            // then overwrites the same path.
            if (QFileInfo(path).size() > 0)
                return path;
            throw std::runtime_error("the picture file is empty");
        } catch (const std::exception& e) {
            pdf_diagnostic(renderer.name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
    // When every renderer has failed, the file is removed, so no empty file is left behind.
    QFile::remove(path);
    return std::nullopt;
}

std::optional<QString> _make_chart_image(const QList<ChartSession>& sessions, const QString& key,
                                         const QString& title, const QString& color, int width, int height,
                                         std::optional<double> lower, std::optional<double> upper)
{
    // The request is built field by field, in ChartRequest's declaration order.
    return make_chart_image_with(default_chart_renderers(),
                                 {sessions, key, title, color, width, height, lower, upper});
}

} // namespace clavora
