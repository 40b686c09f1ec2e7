#include "ui/common/emoji_label.h"
#include "ui/common/text_pictures.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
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

// The rectangle of the pixels that differ from the label's background.
QRect ink_box(QLabel& label, const QSize& size)
{
    QPalette pal = label.palette();
    pal.setColor(QPalette::Window, QColor(0x16, 0x21, 0x3e));
    pal.setColor(QPalette::WindowText, QColor(0xea, 0xea, 0xea));
    label.setPalette(pal);
    label.setAutoFillBackground(true);
    label.resize(size);
    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = QColor(0x16, 0x21, 0x3e).rgb();
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The colour furthest from grey in the label's left half, where its symbol is.
QColor symbol_colour(QLabel& label)
{
    label.resize(label.sizeHint());
    const QImage image = label.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QColor best(Qt::black);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x) {
            const QColor c = QColor::fromRgb(image.pixel(x, y));
            if (c.hsvSaturation() * c.value() > best.hsvSaturation() * best.value())
                best = c;
        }
    return best;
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

    // A label with emoji takes the room a plain label takes and puts the same ink in the same
    // place, give or take a pixel of rounding, whatever its alignment and margins.
    void emoji_label_looks_like_a_plain_label_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("margin");
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("navigation") << QStringLiteral("  🏠  Accueil") << 12 << left << 10;
        QTest::newRow("selector in the icon") << QStringLiteral("  ⚙️  Réglages") << 12 << left << 10;
        QTest::newRow("centred profile") << QStringLiteral("👤 Défaut") << 10 << int(Qt::AlignCenter) << 2;
        QTest::newRow("large icon alone") << QStringLiteral("🎯") << 22 << int(Qt::AlignCenter) << 0;
        QTest::newRow("symbol in text colour") << QStringLiteral("⌨  Pratique libre") << 11 << left << 6;
        QTest::newRow("emoji inside and at the end") << QStringLiteral("Leçon ✨ 3 🎉") << 11 << left << 0;
        QTest::newRow("right aligned") << QStringLiteral("⏱ 12 min") << 10 << int(Qt::AlignRight | Qt::AlignVCenter) << 4;
    }
    void emoji_label_looks_like_a_plain_label()
    {
        QFETCH(QString, text);
        QFETCH(int, points);
        QFETCH(int, align);
        QFETCH(int, margin);
        EmojiLabel emoji(text);
        QLabel plain(text);
        for (QLabel* label : {static_cast<QLabel*>(&emoji), &plain}) {
            label->setFont(font_of(points));
            label->setAlignment(Qt::Alignment(align));
            label->setContentsMargins(margin, margin / 2, margin, margin / 2);
        }
        QVERIFY(emoji.draws_pieces());
        const QSize hint = emoji.sizeHint();
        QVERIFY2(std::abs(hint.width() - plain.sizeHint().width()) <= 1,
                 qPrintable(QStringLiteral("%1 against %2").arg(hint.width()).arg(plain.sizeHint().width())));
        QCOMPARE(hint.height(), plain.sizeHint().height());
        QCOMPARE(emoji.minimumSizeHint(), hint);

        // In more room than it needs, so that the alignment shows.
        const QSize room = plain.sizeHint() + QSize(40, 12);
        const QRect mine = ink_box(emoji, room);
        const QRect theirs = ink_box(plain, room);
        QVERIFY(!theirs.isEmpty());
        const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
        QVERIFY2(near(mine.left(), theirs.left()) && near(mine.right(), theirs.right()) && near(mine.top(), theirs.top())
                     && near(mine.bottom(), theirs.bottom()),
                 qPrintable(QStringLiteral("ink at %1,%2 %3x%4 against %5,%6 %7x%8")
                                .arg(mine.x()).arg(mine.y()).arg(mine.width()).arg(mine.height())
                                .arg(theirs.x()).arg(theirs.y()).arg(theirs.width()).arg(theirs.height())));
    }

    // What a single line of plain text is not is drawn by the label itself; a new text is
    // looked at again.
    void emoji_label_leaves_other_texts_to_the_label()
    {
        EmojiLabel label(QStringLiteral("Accueil"));
        QVERIFY(!label.draws_pieces());
        label.setText(QStringLiteral("🏠 Accueil"));
        QVERIFY(label.draws_pieces());
        label.setText(QStringLiteral("🏠 Accueil\nLeçons"));
        QVERIFY(!label.draws_pieces());
        label.setText(QStringLiteral("<b>🏠</b> Accueil"));
        QVERIFY(!label.draws_pieces());
        label.setTextFormat(Qt::PlainText);
        QVERIFY(label.draws_pieces());
        label.setWordWrap(true);
        QVERIFY(!label.draws_pieces());
        // Left to QLabel, it still measures as one.
        QLabel plain(QStringLiteral("<b>🏠</b> Accueil"));
        plain.setWordWrap(true);
        plain.setTextFormat(Qt::PlainText);
        QCOMPARE(label.sizeHint(), plain.sizeHint());
    }

    // A symbol drawn from a picture follows the label's colour when it changes (a button under
    // the pointer) and fades with it when the label is disabled.
    void emoji_label_symbols_follow_the_label_colour()
    {
        EmojiLabel label(QStringLiteral("⌨ AZERTY"));
        label.setFont(font_of(16));
        QVERIFY(label.draws_pieces());
        QPalette pal = label.palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::Active, QPalette::WindowText, QColor(Qt::red));
        pal.setColor(QPalette::Inactive, QPalette::WindowText, QColor(Qt::red));
        pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(Qt::blue));
        label.setPalette(pal);
        label.setAutoFillBackground(true);
        QCOMPARE(symbol_colour(label).hue(), QColor(Qt::red).hue());
        pal.setColor(QPalette::Active, QPalette::WindowText, QColor(Qt::green));
        pal.setColor(QPalette::Inactive, QPalette::WindowText, QColor(Qt::green));
        label.setPalette(pal);
        QCOMPARE(symbol_colour(label).hue(), QColor(Qt::green).hue());
        label.setEnabled(false);
        QCOMPARE(symbol_colour(label).hue(), QColor(Qt::blue).hue());
    }
};

QTEST_MAIN(TestTextPictures)
#include "test_text_pictures.moc"
