#include "ui/common/text_pictures.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QTextLayout>

#include <algorithm>

#include <cmath>

namespace clavora {

namespace {

// The callers measure a handful of icons in a handful of fonts; the bound only guards against a
// caller that would pass arbitrary text.
constexpr qsizetype MAX_EXTENTS = 4096;

QString key_of(const QString& text, const QFont& font)
{
    return font.key() + QChar(0x1f) + text;
}

struct Extent {
    QSize size;
    int baseline = 0;  // from the top of the picture
    qreal advance = 0;
};

const Extent& extent_of(const QString& text, const QFont& font)
{
    static QHash<QString, Extent> extents;
    const QString key = key_of(text, font);
    if (const auto found = extents.constFind(key); found != extents.cend())
        return *found;
    if (extents.size() >= MAX_EXTENTS)
        extents.clear();
    // A line laid out as a label would: its height counts the taller fallback font an emoji
    // comes from, which the metrics of `font` alone do not.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const QFontMetrics fm(font);
    const int height = std::max(fm.height(), int(std::ceil(line.height())));
    // The picture draws the line centred in its height, as a label does.
    const int baseline = int(std::lround((height - line.height()) / 2 + line.ascent()));
    return *extents.insert(
        key, Extent{QSize(int(std::ceil(line.horizontalAdvance())), height), baseline, line.horizontalAdvance()});
}

} // namespace

QSize text_extent(const QString& text, const QFont& font)
{
    return extent_of(text, font).size;
}

int text_baseline(const QString& text, const QFont& font)
{
    return extent_of(text, font).baseline;
}

qreal text_advance(const QString& text, const QFont& font)
{
    return extent_of(text, font).advance;
}

QPixmap text_picture(const QString& text, const QFont& font, const QColor& color, qreal dpr)
{
    const QString key = QStringLiteral("clavora-text:%1:%2:%3").arg(color.rgba()).arg(dpr).arg(key_of(text, font));
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    const QSize extent = text_extent(text, font);
    picture = QPixmap(QSize(int(std::ceil(extent.width() * dpr)), int(std::ceil(extent.height() * dpr))).expandedTo({1, 1}));
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRect(QPoint(0, 0), extent), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    QPixmapCache::insert(key, picture);
    return picture;
}

bool has_emoji(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x1F000 && c <= 0x1FAFF)  // pictographs, emoticons, transport, flags' letters
            return true;
        if ((c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) || c == 0xFE0F || c == 0x20E3
            || (c >= 0x2300 && c <= 0x23FF))  // symbols, dingbats, arrows, emoji selector, keycap
            return true;
    }
    return false;
}

} // namespace clavora
