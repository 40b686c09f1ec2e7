/*
 * Checks that render_display_list paints a DisplayList of rectangles, ovals, arcs, lines, texts
 * and named images into an image of the given size over a background colour. Each test builds a
 * list, renders it and reads pixel colours at chosen points. ink_box measures the extent of
 * everything drawn, to check text anchors and that a missing image leaves no mark. Drawing order
 * is checked too: later items cover earlier ones, and raise_tag moves tagged items above the rest.
 */
#include "ui/common/display_list_painter.h"

#include <QtTest>

using namespace clavora;

namespace {

QColor at(const QImage& img, int x, int y)
{
    return img.pixelColor(x, y);
}

// Bounding box of the pixels that differ from the background.
QRect ink_box(const QImage& img, const QColor& background)
{
    // Unites a 1x1 rectangle for each pixel that differs from the background, giving an empty
    // QRect when none differ. A 10x10 square drawn at 50,50 gives QRect(50, 50, 10, 10).
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) != background)
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

} // namespace

class TestDisplayListPainter : public QObject {
    Q_OBJECT
private slots:
    void shapes_land_where_their_coordinates_say()
    {
        DisplayList list;
        // Corners at (10,10) and (30,20): the point (20,15) lies inside and (35,15) lies right of
        // it.
        list.rectangle({10, 10}, {30, 20}, rgb("#ff0000"));
        list.oval({40, 40}, {60, 60}, rgb("#00ff00"));
        // An upper half disc: its lower half stays background.
        list.arc({70, 70}, {90, 90}, 0, 180, ArcStyle::Pieslice, rgb("#0000ff"));
        const QImage img = render_display_list(list, {100, 100}, Qt::black);
        QCOMPARE(at(img, 20, 15), QColor("#ff0000"));
        QCOMPARE(at(img, 35, 15), QColor(Qt::black));
        QCOMPARE(at(img, 50, 50), QColor("#00ff00"));
        // (41,41) lies about 12.7 pixels from the centre (50,50), outside the radius of 10.
        QCOMPARE(at(img, 41, 41), QColor(Qt::black));  // the oval's corner stays empty
        // The arc's centre is (80,80): (80,75) lies in the upper half, and (80,85) in the lower
        // half, which stays empty.
        QCOMPARE(at(img, 80, 75), QColor("#0000ff"));
        QCOMPARE(at(img, 80, 85), QColor(Qt::black));
    }

    void later_items_cover_earlier_ones_and_raise_changes_that()
    {
        DisplayList list;
        // Both squares cover the same area, so the colour at (10,10) tells which one was painted
        // last.
        list.rectangle({0, 0}, {20, 20}, rgb("#ff0000")).tags = {"under"};
        list.rectangle({0, 0}, {20, 20}, rgb("#00ff00")).tags = {"over"};
        QCOMPARE(at(render_display_list(list, {20, 20}, Qt::black), 10, 10), QColor("#00ff00"));
        list.raise_tag("under");
        QCOMPARE(at(render_display_list(list, {20, 20}, Qt::black), 10, 10), QColor("#ff0000"));
    }

    void dashed_line_leaves_gaps_in_pixels()
    {
        DisplayList list;
        // At y 5.5 a 1-pixel line covers exactly row 5. With dashes and gaps of 4, x 2 falls in
        // the first dash (0–4), x 6 in the gap (4–8) and x 10 in the second dash (8–12).
        list.line({{0, 5.5}, {40, 5.5}}, rgb("#ffffff"), 1, {4, 4});
        const QImage img = render_display_list(list, {40, 10}, Qt::black);
        QVERIFY(at(img, 2, 5).lightness() > 200);   // first dash
        QVERIFY(at(img, 6, 5).lightness() < 50);    // first gap
        QVERIFY(at(img, 10, 5).lightness() > 200);  // second dash
    }

    void text_anchor_places_the_text_box()
    {
        const FontStyle font{QString(), 12, true, false};
        const QColor bg(Qt::black);
        DisplayList west, east;
        west.text({50, 30}, "Mm", font, rgb("#ffffff"), Anchor::W);
        east.text({50, 30}, "Mm", font, rgb("#ffffff"), Anchor::E);
        const QRect w = ink_box(render_display_list(west, {100, 60}, bg), bg);
        const QRect e = ink_box(render_display_list(east, {100, 60}, bg), bg);
        QVERIFY(!w.isEmpty() && !e.isEmpty());
        // Anchor W puts the text's left edge at the point's x of 50, and E puts its right edge
        // there. The ranges leave a few pixels of slack for the glyphs' side bearings.
        QVERIFY2(w.left() >= 49 && w.left() <= 53, qPrintable(QString::number(w.left())));
        QVERIFY2(e.right() <= 51 && e.right() >= 46, qPrintable(QString::number(e.right())));
        QVERIFY(w.top() < 30 && w.bottom() > 30);  // vertically centred on the point
        QVERIFY(qt_text_width()("Mm", font) > 10);
    }

    void images_are_anchored_and_missing_ones_skipped()
    {
        QImage red(10, 10, QImage::Format_ARGB32_Premultiplied);
        red.fill(Qt::red);
        DisplayList list;
        // Anchor NW places the image's top-left corner at (50,50), so it covers 50 to 59 on both
        // axes.
        list.image({50, 50}, "red", Anchor::NW);
        list.image({10, 10}, "absent");
        const QImage img = render_display_list(list, {100, 100}, Qt::black, {{"red", red}});
        QCOMPARE(at(img, 55, 55), QColor(Qt::red));
        QCOMPARE(at(img, 45, 45), QColor(Qt::black));
        // The ink box equals the red square exactly, which shows that the "absent" image, missing
        // from the map, drew nothing.
        QCOMPARE(ink_box(img, Qt::black), QRect(50, 50, 10, 10));
    }
};

QTEST_MAIN(TestDisplayListPainter)
#include "test_display_list_painter.moc"
