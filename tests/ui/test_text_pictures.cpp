#include "ui/common/text_pictures.h"

#include <QFontMetrics>
#include <QImage>
#include <QTest>

using namespace clavora;

namespace {

QFont font_of(int points)
{
    return QFont(QStringLiteral("DejaVu Sans"), points);
}

// Pixels that are not transparent.
int inked(const QPixmap& picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// The colour of the most opaque pixel.
QColor ink_colour(const QPixmap& picture)
{
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    QRgb best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > qAlpha(best))
                best = image.pixel(x, y);
    return QColor::fromRgb(qRed(best), qGreen(best), qBlue(best));
}

} // namespace

class TestTextPictures : public QObject {
    Q_OBJECT

private slots:
    // Asked again with the same text, font, colour and ratio, the picture is the one drawn the
    // first time; a change of any of them draws another.
    void one_picture_per_text_font_colour_and_ratio_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("other text") << QStringLiteral("▶") << 11 << QColor(Qt::white) << 1.0;
        QTest::newRow("larger font") << QStringLiteral("○") << 22 << QColor(Qt::white) << 1.0;
        QTest::newRow("other colour") << QStringLiteral("○") << 11 << QColor(Qt::red) << 1.0;
        QTest::newRow("double ratio") << QStringLiteral("○") << 11 << QColor(Qt::white) << 2.0;
    }
    void one_picture_per_text_font_colour_and_ratio()
    {
        QFETCH(QString, text);
        QFETCH(int, points);
        QFETCH(QColor, colour);
        QFETCH(qreal, dpr);
        const QPixmap base = text_picture(QStringLiteral("○"), font_of(11), Qt::white, 1.0);
        const QPixmap again = text_picture(QStringLiteral("○"), font_of(11), Qt::white, 1.0);
        QCOMPARE(again.cacheKey(), base.cacheKey());

        const QPixmap other = text_picture(text, font_of(points), colour, dpr);
        QVERIFY(other.cacheKey() != base.cacheKey());
        QCOMPARE(other.devicePixelRatio(), dpr);
        QCOMPARE(text_picture(text, font_of(points), colour, dpr).cacheKey(), other.cacheKey());
        QVERIFY(inked(other) > 0);
        // The picture covers the text's measure at its ratio, in device pixels.
        const QSize extent = text_extent(text, font_of(points));
        QVERIFY(other.width() >= qRound(extent.width() * dpr));
        QVERIFY(other.height() >= qRound(extent.height() * dpr));
        QCOMPARE(other.deviceIndependentSize().toSize(), extent);
    }

    void picture_is_drawn_in_the_colour_asked()
    {
        QCOMPARE(ink_colour(text_picture(QStringLiteral("○"), font_of(20), QColor(Qt::red), 1.0)), QColor(Qt::red));
        QCOMPARE(ink_colour(text_picture(QStringLiteral("○"), font_of(20), QColor(Qt::blue), 1.0)), QColor(Qt::blue));
    }

    // A larger font and a double ratio give larger pictures; the measure follows the font.
    void sizes_follow_font_and_ratio()
    {
        const QSize small = text_extent(QStringLiteral("✅"), font_of(11));
        const QSize large = text_extent(QStringLiteral("✅"), font_of(22));
        QVERIFY(small.width() > 0 && small.height() > 0);
        QVERIFY(large.width() > small.width());
        QVERIFY(large.height() > small.height());
        // At least a line of the font, whatever fallback font draws the emoji.
        QVERIFY(small.height() >= QFontMetrics(font_of(11)).height());
        const QPixmap one = text_picture(QStringLiteral("✅"), font_of(11), Qt::white, 1.0);
        const QPixmap two = text_picture(QStringLiteral("✅"), font_of(11), Qt::white, 2.0);
        QCOMPARE(two.width(), 2 * one.width());
        QCOMPARE(two.height(), 2 * one.height());
        QVERIFY(inked(two) > 2 * inked(one));
    }
};

QTEST_MAIN(TestTextPictures)
#include "test_text_pictures.moc"
