#include "ui/common/text_pictures.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

#include <cmath>

namespace clavora {

namespace {

// The callers measure a handful of icons in a handful of fonts; the bound only guards against a
// caller that would pass arbitrary text.
constexpr qsizetype MAX_EXTENTS = 4096;
// Pictures kept: every emoji of every page, and the lesson names on show, many times over. Past
// it they are all let go and drawn again as they are asked for.
constexpr qint64 MAX_PICTURE_BYTES = qint64(16) << 20;

// Looked up at every paint of every label with an emoji: compared as they are, not through a
// string made of the font's description (which took more than the drawing it saved).
struct TextKey {
    QString text;
    QFont font;
    bool operator==(const TextKey& other) const { return text == other.text && font == other.font; }
};
size_t qHash(const TextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font);
}

struct PictureKey {
    TextKey text;
    QRgb colour = 0;
    qreal dpr = 1;
    bool operator==(const PictureKey& other) const
    {
        return text == other.text && colour == other.colour && dpr == other.dpr;
    }
};
size_t qHash(const PictureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.colour, key.dpr);
}

struct Extent {
    QSize size;
    int baseline = 0;  // from the top of the picture
    qreal advance = 0;
};

const Extent& extent_of(const QString& text, const QFont& font)
{
    static QHash<TextKey, Extent> extents;
    const TextKey key{text, font};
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
    static QHash<PictureKey, QPixmap> pictures;
    static qint64 held = 0;
    const PictureKey key{{text, font}, color.rgba(), dpr};
    if (const auto found = pictures.constFind(key); found != pictures.cend())
        return *found;
    QPixmap picture;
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
    const qint64 bytes = qint64(picture.width()) * picture.height() * 4;
    if (held + bytes > MAX_PICTURE_BYTES) {
        pictures.clear();
        held = 0;
    }
    pictures.insert(key, picture);
    held += bytes;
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
