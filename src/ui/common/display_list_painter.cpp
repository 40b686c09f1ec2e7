/*
 * Turns a display list into Qt painting: colours, fonts, strokes and fills are converted item by
 * item, and each item kind is drawn with its matching QPainter call. Text and images are placed by
 * an anchor that decides which point of their box sits on the item's first point. The same
 * painting routine serves an offscreen image and a widget that repaints its stored list over a
 * background. The text-width function handed to core code measures with the same font conversion,
 * so its widths agree with what is painted.
 */
#include "ui/common/display_list_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace clavora {

QColor to_qcolor(const Color& c)
{
    return QColor(c.r, c.g, c.b, c.a);
}

QFont to_qfont(const FontStyle& style)
{
    QFont font;
    if (!style.family.isEmpty())
        font.setFamily(style.family);
    // A size of zero or less becomes one point, so the font always gets a positive point size.
    font.setPointSizeF(style.size > 0 ? style.size : 1.0);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

TextWidth qt_text_width()
{
    return [](const QString& text, const FontStyle& style) {
        return QFontMetricsF(to_qfont(style)).horizontalAdvance(text);
    };
}

namespace {

QPointF qpoint(const Point& p)
{
    return {p.x, p.y};
}

QRectF box(const Item& item)
{
    // Rectangles, ovals and arcs are given by two opposite corners; normalized() accepts them in
    // any order, so (10,10),(0,0) gives a 10 by 10 box at (0,0).
    if (item.points.size() < 2)
        return {};
    return QRectF(qpoint(item.points[0]), qpoint(item.points[1])).normalized();
}

// Where the top-left corner of a box of this size goes so that its `anchor` lies on `at`.
QPointF anchored_origin(QPointF at, QSizeF size, Anchor anchor)
{
    // Starts centred on both axes; each switch then moves one axis to an edge. Example: at
    // (100,50), size 40 by 20, anchor SE gives x 60, y 30.
    double x = at.x() - size.width() / 2;
    double y = at.y() - size.height() / 2;
    switch (anchor) {
    case Anchor::N: case Anchor::NE: case Anchor::NW: y = at.y(); break;
    case Anchor::S: case Anchor::SE: case Anchor::SW: y = at.y() - size.height(); break;
    default: break;
    }
    switch (anchor) {
    case Anchor::W: case Anchor::NW: case Anchor::SW: x = at.x(); break;
    case Anchor::E: case Anchor::NE: case Anchor::SE: x = at.x() - size.width(); break;
    default: break;
    }
    return {x, y};
}

QPen make_pen(const Stroke& stroke)
{
    // No colour or a width of zero or less means no outline at all, which also keeps the dash
    // division below from dividing by zero.
    if (!stroke.color || stroke.width <= 0)
        return Qt::NoPen;
    QPen pen(to_qcolor(*stroke.color));
    pen.setWidthF(stroke.width);
    pen.setCapStyle(stroke.cap == CapStyle::Round        ? Qt::RoundCap
                    : stroke.cap == CapStyle::Projecting ? Qt::SquareCap
                                                         : Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (!stroke.dash.empty()) {
        // Qt measures dashes in pen widths; ours are pixels.
        QList<qreal> pattern;
        // Example: dashes 6,3 at width 3 become 2,1. An odd count is evened out by repeating the
        // last value, since Qt takes the pattern as dash and gap pairs.
        for (double d : stroke.dash)
            pattern << d / stroke.width;
        if (pattern.size() % 2)
            pattern << pattern.back();
        pen.setDashPattern(pattern);
    }
    return pen;
}

QBrush make_brush(const std::optional<Color>& fill)
{
    return fill ? QBrush(to_qcolor(*fill)) : QBrush(Qt::NoBrush);
}

QSizeF text_size(const Item& item)
{
    const QFontMetricsF fm(to_qfont(item.font));
    const QStringList lines = item.text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    // The width is that of the widest line, and the height is the font's line height times the
    // line count, so "a\nb" is two lines tall.
    return {width, fm.height() * lines.size()};
}

void paint_text(QPainter& p, const Item& item)
{
    // The fill colour serves as the text's pen, so text with no position, no colour or no
    // characters draws nothing.
    if (item.points.empty() || !item.fill || item.text.isEmpty())
        return;
    const QFont font = to_qfont(item.font);
    const QSizeF size = text_size(item);
    p.save();
    p.setFont(font);
    p.setPen(to_qcolor(*item.fill));
    p.translate(qpoint(item.points[0]));
    // For positive degrees Qt turns clockwise on screen, so the angle is negated to turn the text
    // the other way.
    if (item.angle != 0)
        p.rotate(-item.angle);
    // The box is anchored at the origin after the translate and rotate, so the text turns about
    // the item's point and its anchor stays on it.
    const QPointF origin = anchored_origin({0, 0}, size, item.anchor);
    // Lines inside the box align to the anchor's horizontal side, so lines of different widths
    // line up on the anchored edge.
    int flags = Qt::AlignLeft;
    if (item.anchor == Anchor::N || item.anchor == Anchor::S || item.anchor == Anchor::Center)
        flags = Qt::AlignHCenter;
    else if (item.anchor == Anchor::E || item.anchor == Anchor::NE || item.anchor == Anchor::SE)
        flags = Qt::AlignRight;
    p.drawText(QRectF(origin, size), flags | Qt::AlignTop, item.text);
    p.restore();
}

} // namespace

QRectF text_item_rect(const Item& item)
{
    if (item.points.empty())
        return {};
    const QSizeF size = text_size(item);
    return QRectF(anchored_origin(qpoint(item.points[0]), size, item.anchor), size);
}

void paint_display_list(QPainter& p, const DisplayList& list, const ImageTable& images)
{
    // Saving and restoring around the loop gives the caller back its painter with the hints, pen
    // and brush it had.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const Item& item : list.items()) {
        switch (item.kind) {
        case ItemKind::Line: {
            if (item.points.size() < 2)
                break;
            p.setPen(make_pen(item.outline));
            p.setBrush(Qt::NoBrush);
            QPolygonF poly;
            for (const Point& pt : item.points)
                poly << qpoint(pt);
            p.drawPolyline(poly);
            break;
        }
        case ItemKind::Rectangle:
            p.setPen(make_pen(item.outline));
            p.setBrush(make_brush(item.fill));
            p.drawRect(box(item));
            break;
        case ItemKind::Oval:
            p.setPen(make_pen(item.outline));
            p.setBrush(make_brush(item.fill));
            p.drawEllipse(box(item));
            break;
        case ItemKind::Arc: {
            const QRectF r = box(item);
            // QPainter takes arc angles in sixteenths of a degree: a start of 90.0 becomes 1440.
            const int start = static_cast<int>(std::lround(item.start * 16));
            const int span = static_cast<int>(std::lround(item.extent * 16));
            p.setPen(make_pen(item.outline));
            // A plain arc is never filled. A pie slice closes through the centre, and any other
            // style closes with a chord.
            if (item.arc_style == ArcStyle::Arc) {
                p.setBrush(Qt::NoBrush);
                p.drawArc(r, start, span);
            } else {
                p.setBrush(make_brush(item.fill));
                if (item.arc_style == ArcStyle::Pieslice)
                    p.drawPie(r, start, span);
                else
                    p.drawChord(r, start, span);
            }
            break;
        }
        case ItemKind::Polygon: {
            if (item.points.size() < 2)
                break;
            QPolygonF poly;
            for (const Point& pt : item.points)
                poly << qpoint(pt);
            p.setPen(make_pen(item.outline));
            p.setBrush(make_brush(item.fill));
            p.drawPolygon(poly);
            break;
        }
        case ItemKind::Text:
            paint_text(p, item);
            break;
        case ItemKind::Image: {
            if (item.points.empty())
                break;
            // An image whose key is missing from the table, or whose picture is null, is skipped
            // rather than drawn blank.
            auto it = images.constFind(item.image);
            if (it == images.constEnd() || it->isNull())
                break;
            // The device-independent size places a high-density picture at its logical size, so
            // anchoring uses the size it appears at.
            const QSizeF size = it->deviceIndependentSize();
            p.drawImage(anchored_origin(qpoint(item.points[0]), size, item.anchor), *it);
            break;
        }
        }
    }
    p.restore();
}

QImage render_display_list(const DisplayList& list, QSize size, const QColor& background,
                           const ImageTable& images)
{
    // Premultiplied ARGB keeps the background's alpha, so a transparent background gives a
    // transparent picture.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    paint_display_list(painter, list, images);
    return image;
}

DisplayListWidget::DisplayListWidget(QWidget* parent)
    : QWidget(parent)
{
}

void DisplayListWidget::set_background(const QColor& color)
{
    background_ = color;
    update();
}

void DisplayListWidget::set_list(DisplayList list)
{
    // update() only schedules a repaint, so the new list shows at the next paint event.
    list_ = std::move(list);
    update();
}

void DisplayListWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An invalid colour, as a default-constructed one is, means no fill, so the widget's own
    // background stays.
    if (background_.isValid())
        painter.fillRect(rect(), background_);
    paint_display_list(painter, list_, images_);
}

} // namespace clavora
