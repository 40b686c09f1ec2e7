/*
 * Finds, loads or draws the cloud picture. cloud_search_folders lists the candidate folders, and
 * load_cloud_source walks them in that order. It keeps the first file that is small enough and
 * decodes, and records a note for each file it passes over. generate_cloud paints a replacement
 * from ellipses in marker colours, recolours them pixel by pixel and blurs the result once with
 * the local smooth helper. Both give ARGB32 images, and a null image means nothing could be had.
 */
#include "ui/cascade/cloud_image.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <array>

namespace clavora {

QStringList cloud_search_folders()
{
    const QString exe_dir = QCoreApplication::applicationDirPath();
    // The same folder can appear twice, for instance when the command's folder is the
    // executable's; the loader simply checks it again.
    QStringList folders{
        QDir::cleanPath(exe_dir + QStringLiteral("/../share/clavora")),
        exe_dir,
        QStringLiteral(CLAVORA_SOURCE_DIR),
    };
    const QString argv0 = QCoreApplication::arguments().value(0);
    if (!argv0.isEmpty())
        folders << QFileInfo(argv0).absolutePath();
    folders << QDir::currentPath();
    return folders;
}

CloudSource load_cloud_source(const QStringList& folders)
{
    CloudSource source;
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QLatin1String(CLOUD_FILE_NAME));
        // A folder without the file is skipped silently; only files that exist but are refused
        // leave a diagnostic.
        if (!QFileInfo(path).isFile())
            continue;
        QImageReader reader(path);
        // The size comes from the header before any decoding, so an oversized picture is never
        // decoded in full.
        const QSize size = reader.size();
        if (size.width() > CLOUD_FILE_MAX_SIDE || size.height() > CLOUD_FILE_MAX_SIDE) {
            source.diagnostics << QStringLiteral("[cloud] %1 is too large (%2 x %3), passed over")
                                      .arg(path).arg(size.width()).arg(size.height());
            continue;
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            source.diagnostics << QStringLiteral("[cloud] cannot load %1: %2").arg(path, reader.errorString());
            continue;
        }
        source.image = image.convertToFormat(QImage::Format_ARGB32);
        source.path = path;
        return source;
    }
    return source;
}

namespace {

// A 3 x 3 smoothing kernel (centre 5, neighbours 1) applied to each channel on its own; edge
// pixels use the neighbours they have.
QImage smooth(const QImage& in)
{
    QImage out(in.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const int w = in.width(), h = in.height();
    for (int y = 0; y < h; ++y) {
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            std::array<int, 4> sum{};
            int weight = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h)
                    continue;
                const auto* src = reinterpret_cast<const QRgb*>(in.constScanLine(yy));
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= w)
                        continue;
                    // The centre weighs 5 and each present neighbour 1, so an interior pixel
                    // divides by 13, an edge pixel by 10 and a corner pixel by 8; the weight is
                    // never zero because the centre is always counted.
                    const int k = (dx == 0 && dy == 0) ? 5 : 1;
                    const QRgb p = src[xx];
                    sum[0] += k * qRed(p);
                    sum[1] += k * qGreen(p);
                    sum[2] += k * qBlue(p);
                    sum[3] += k * qAlpha(p);
                    weight += k;
                }
            }
            // Adding half the weight rounds to nearest: a red of 200 surrounded by black
            // neighbours gives (1000 + 6) / 13 = 77.
            dst[x] = qRgba((sum[0] + weight / 2) / weight, (sum[1] + weight / 2) / weight,
                           (sum[2] + weight / 2) / weight, (sum[3] + weight / 2) / weight);
        }
    }
    return out;
}

} // namespace

QImage generate_cloud(int width, int height)
{
    struct Ellipse {
        int dx, dy, rx, ry;
    };
    static constexpr Ellipse ELLIPSES[] = {
        {0, 12, 95, 38}, {-72, 14, 38, 30}, {72, 14, 38, 30},
        {-40, -8, 50, 42}, {0, -18, 56, 48}, {42, -6, 46, 40},
    };
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        // The shapes are drawn in opaque marker colours and given their real colours afterwards:
        // painting a translucent colour directly would round its channels.
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        // These are integer halves, so with the default 320 x 160 the ellipses are placed around
        // (160, 80).
        const QPointF centre(width / 2, height / 2);
        // The grown red pass goes first and the true-size green pass paints over it, leaving red
        // only in a 3-pixel band around the union of the ellipses.
        for (const auto& [marker, grow] : {std::pair{QColor(Qt::red), 3}, std::pair{QColor(Qt::green), 0}}) {
            p.setBrush(marker);
            for (const Ellipse& e : ELLIPSES)
                p.drawEllipse(centre + QPointF(e.dx, e.dy), e.rx + grow, e.ry + grow);
        }
    }
    const QRgb border = qRgba(90, 138, 176, 255);
    const QRgb fill = qRgba(232, 242, 252, 245);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (line[x] == qRgb(255, 0, 0))
                line[x] = border;
            else if (line[x] == qRgb(0, 255, 0))
                line[x] = fill;
        }
    }
    // The blur blends rim, fill and transparent background, softening the hard steps left by
    // drawing without antialiasing.
    return smooth(image);
}

} // namespace clavora
