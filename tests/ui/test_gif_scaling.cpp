/*
 * Checks the fast Lanczos scaler against a slow reference that works in doubles and sums the whole
 * two-dimensional window for each output pixel. Every channel of every pixel must agree within one
 * level. Both get the same generated picture, which has a horizontal red ramp, two-pixel green
 * stripes, a varied blue pattern and, in formats with alpha, transparent columns over a vertical
 * alpha ramp. The reference works in premultiplied ARGB, which is also the format the scaler must
 * return. Further tests check that splitting rows among 2, 3 or 8 threads gives exactly the
 * single-thread picture, and that a null source or an empty target gives a null image.
 */
#include "ui/common/lanczos_scaler.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace clavora;

namespace {

// Lanczos-3 as the textbook gives it, in doubles, one output pixel at a time over the whole
// two-dimensional window: slow and plain, to hold the fast scaler to.
double lanczos3(double x)
{
    x = std::abs(x);
    // At zero both sines vanish and the formula becomes 0/0; its limit is 1.
    if (x < 1e-12)
        return 1;
    // The kernel is zero from a distance of 3 onward, which bounds the window the callers loop
    // over.
    if (x >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    // This is sinc(x)·sinc(x/3) written out: sin(πx)/(πx) · sin(πx/3)/(πx/3). At any nonzero whole
    // x below 3, sin(πx) is zero, so only the centre tap is 1.
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

// Weights of output pixel `i` of an axis from `source` to `target` pixels, over the source
// pixels (clamped to the edge) they fall on.
std::vector<std::pair<int, double>> weights(int i, int source, int target)
{
    // Source pixels per output pixel: 60 to 20 gives 3, and 7 to 19 gives about 0.37.
    const double scale = double(source) / target;
    // When shrinking, the kernel is widened by the scale so it low-pass filters over 3·scale
    // source pixels on each side. When enlarging, it stays at its natural width of 1.
    const double stretch = std::max(scale, 1.0);
    // The output pixel's centre in source coordinates: with scale 3, pixel 0 centres at 1.5 and
    // pixel 1 at 4.5.
    const double centre = (i + 0.5) * scale;
    std::vector<std::pair<int, double>> out;
    double sum = 0;
    // The loop runs one pixel past the support on each side, and zero weights are dropped. For
    // centre 1.5 and stretch 3, j runs from -9 to 12.
    for (int j = int(std::floor(centre - 3 * stretch)) - 1; j <= int(std::ceil(centre + 3 * stretch)) + 1; ++j) {
        const double w = lanczos3((j + 0.5 - centre) / stretch);
        if (w != 0) {
            // A tap beyond the edge reads the nearest edge pixel, so an edge pixel can appear
            // several times in the list, once per tap.
            out.emplace_back(std::clamp(j, 0, source - 1), w);
            sum += w;
        }
    }
    // The weights are normalised to sum to 1, so a flat area stays flat even after the window is
    // truncated and clamped. Some weights are negative, which is why results can overshoot.
    for (auto& [j, w] : out)
        w /= sum;
    return out;
}

// Slow reference resampler: for each output pixel it combines the row weights and column weights
// of every source pixel in the window and never rounds between axes.
QImage reference_lanczos(const QImage& source, QSize size)
{
    // Working in premultiplied form weights colour by alpha, so fully transparent pixels add no
    // colour to their neighbours.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        // An axis whose size does not change is copied pixel for pixel with weight 1 instead of
        // being filtered.
        const auto wy = size.height() == src.height() ? std::vector<std::pair<int, double>>{{y, 1.0}}
                                                      : weights(y, src.height(), size.height());
        for (int x = 0; x < size.width(); ++x) {
            const auto wx = size.width() == src.width() ? std::vector<std::pair<int, double>>{{x, 1.0}}
                                                        : weights(x, src.width(), size.width());
            double c[4] = {};
            for (const auto& [sy, vy] : wy)
                for (const auto& [sx, vx] : wx) {
                    const QRgb p = src.pixel(sx, sy);
                    c[0] += vx * vy * qRed(p);
                    c[1] += vx * vy * qGreen(p);
                    c[2] += vx * vy * qBlue(p);
                    c[3] += vx * vy * qAlpha(p);
                }
            int v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = int(std::lround(std::clamp(c[k], 0.0, 255.0)));
            // Colour is capped at alpha so that the result is a valid premultiplied pixel, in
            // which no channel exceeds alpha.
            out.setPixel(x, y, qRgba(std::min(v[0], v[3]), std::min(v[1], v[3]), std::min(v[2], v[3]), v[3]));
        }
    }
    return out;
}

// Sharp edges, fine stripes and smooth ramps: everything that makes a resampler ring or drift.
QImage test_picture(QSize size, QImage::Format format)
{
    // The picture is drawn in straight ARGB and converted to the requested format at the end, so
    // Indexed8 and premultiplied inputs go through the same conversions.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // Red ramps from 0 at the left edge to 255 at the right. std::max(1, …) keeps a
            // one-pixel-wide picture from dividing by zero.
            const int r = (x * 255) / std::max(1, size.width() - 1);
            // Green flips every two columns and on every row: at y 0, x 0–1 give 0 and x 2–3 give
            // 255.
            const int g = ((x / 2 + y) % 2) * 255;
            const int b = (x * 37 + y * 91) % 256;
            int a = 255;
            if (format != QImage::Format_RGB32)
                a = x % 7 == 3 ? 0 : (y * 255) / std::max(1, size.height() - 1);
            image.setPixel(x, y, qRgba(r, g, b, a));
        }
    return image.convertToFormat(format);
}

// Returns the largest difference in any channel of any pixel, walking a's size, so b must be at
// least as large as a.
int largest_difference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

} // namespace

class TestGifScaling : public QObject {
    Q_OBJECT
private slots:
    void matches_a_plain_lanczos_within_one_level_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<int>("format");
        const int rgb = QImage::Format_RGB32, argb = QImage::Format_ARGB32,
                  pre = QImage::Format_ARGB32_Premultiplied, indexed = QImage::Format_Indexed8;
        // A scale of about 1.1, just above 1, where the stretched kernel is barely wider than the
        // plain one.
        QTest::newRow("slightly smaller, as a full-HD frame") << QSize(97, 61) << QSize(88, 55) << rgb;
        QTest::newRow("to a third and a fifth") << QSize(60, 50) << QSize(20, 10) << rgb;
        QTest::newRow("across only") << QSize(45, 30) << QSize(16, 30) << rgb;
        QTest::newRow("down only") << QSize(30, 45) << QSize(30, 16) << rgb;
        // With scales of about 27 and 35, each output pixel's window spans the whole source, so
        // clamped taps dominate.
        QTest::newRow("much smaller than the kernel") << QSize(80, 70) << QSize(3, 2) << rgb;
        QTest::newRow("one pixel wide") << QSize(1, 40) << QSize(1, 9) << rgb;
        QTest::newRow("one pixel high") << QSize(40, 1) << QSize(7, 1) << rgb;
        QTest::newRow("to a single pixel") << QSize(9, 9) << QSize(1, 1) << rgb;
        // Scales below 1 keep stretch at 1, so this row checks interpolation rather than
        // filtering.
        QTest::newRow("enlarged") << QSize(7, 5) << QSize(19, 13) << rgb;
        QTest::newRow("transparent holes, straight alpha") << QSize(50, 40) << QSize(23, 17) << argb;
        QTest::newRow("premultiplied, half transparent") << QSize(50, 40) << QSize(31, 29) << pre;
        QTest::newRow("any other format") << QSize(33, 21) << QSize(14, 9) << indexed;
        // Both axes take the copy path in the reference.
        QTest::newRow("same size") << QSize(12, 8) << QSize(12, 8) << argb;
    }
    void matches_a_plain_lanczos_within_one_level()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, target);
        QFETCH(int, format);
        const QImage picture = test_picture(source, QImage::Format(format));
        const QImage fast = lanczos_scaled(picture, target);
        QCOMPARE(fast.size(), target);
        // The scaler returns premultiplied ARGB32 whatever format it is given, which is why
        // indexed and RGB32 inputs can be compared to the reference.
        QCOMPARE(fast.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage plain = reference_lanczos(picture, target);
        // The difference is computed a second time only to show its value in the failure message.
        QVERIFY2(largest_difference(fast, plain) <= 1, qPrintable(QString::number(largest_difference(fast, plain))));
    }

    void rows_shared_among_threads_give_the_same_picture()
    {
        const QImage picture = test_picture(QSize(300, 700), QImage::Format_ARGB32);
        // The third argument is the number of threads. One thread gives the picture the others
        // must reproduce.
        const QImage alone = lanczos_scaled(picture, QSize(270, 630), 1);
        for (int threads : {2, 3, 8})
            QCOMPARE(lanczos_scaled(picture, QSize(270, 630), threads), alone);
    }

    void nothing_to_scale_gives_no_picture()
    {
        QVERIFY(lanczos_scaled(QImage(), QSize(10, 10)).isNull());
        // A zero-width target gives a null image even from a valid source.
        QVERIFY(lanczos_scaled(test_picture(QSize(8, 8), QImage::Format_RGB32), QSize(0, 5)).isNull());
    }
};

QTEST_MAIN(TestGifScaling)
#include "test_gif_scaling.moc"
