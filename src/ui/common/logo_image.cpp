/*
 * Turns the logo file into the image the sidebar shows, with a fallback. load_logo_picture reads
 * the file, converts it to ARGB32, scales it with Lanczos-3 to LOGO_WIDTH at proportional height
 * and lays it on an opaque background; when any step throws, one diagnostic line is kept and the
 * file is read again for the every-n-th-pixel reduction. read_image and scale_lanczos turn
 * failures into LogoError so each way needs one catch.
 */
#include "ui/common/logo_image.h"

#include "ui/common/lanczos_scaler.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

namespace clavora {

namespace {

QImage read_image(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull())
        throw LogoError(reader.errorString().toStdString());
    return image;
}

QString diagnostic(const char* way, const std::exception& e)
{
    return QStringLiteral("[Velmor logo %1] %2").arg(QLatin1String(way), QString::fromUtf8(e.what()));
}

} // namespace

QSize logo_size(QSize source, int width)
{
    // A degenerate source still gives a usable size, one row high.
    if (source.width() <= 0 || source.height() <= 0)
        return {width, 1};
    // Done in long long so height times width cannot overflow int; a 2800x700 source at width 140
    // gives 700*140/2800 = 35, a 2800x10 one gives 0, raised to 1.
    const long long h = static_cast<long long>(source.height()) * width / source.width();
    return {width, static_cast<int>(std::max<long long>(h, 1))};
}

QImage scale_lanczos(const QImage& source, QSize size)
{
    if (source.isNull() || size.isEmpty())
        throw LogoError("empty image");
    QImage scaled = lanczos_scaled(source, size);
    if (scaled.isNull())
        throw LogoError("cannot allocate the scaled image");
    return scaled;
}

QImage composite_over(const QImage& image, const QColor& background)
{
    // RGB32 has no alpha, so filling first and drawing over leaves every pixel opaque; transparent
    // parts take the background colour.
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(background);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

QImage keep_every_nth_pixel(const QImage& image, int width)
{
    // Below twice the width n would be 1, so the image is returned as read, possibly wider than
    // `width`.
    if (image.width() < 2 * width)
        return image;
    // For a 1000-wide image and width 140, n is 7 and the output is (1000+6)/7 = 143 wide.
    const int n = image.width() / width;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out((src.width() + n - 1) / n, (src.height() + n - 1) / n, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        // Rounding the output size up keeps y*n and x*n inside the source: the last index used is
        // at most w-1.
        const auto* in_line = reinterpret_cast<const QRgb*>(src.constScanLine(y * n));
        auto* out_line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            out_line[x] = in_line[x * n];
    }
    return out;
}

std::optional<QString> find_logo_file(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(QLatin1String(LOGO_FILE_NAME));
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

LogoPicture load_logo_picture(const QString& path, const QColor& background)
{
    LogoPicture picture;
    try {
        const QImage rgba = read_image(path).convertToFormat(QImage::Format_ARGB32);
        picture.image = composite_over(scale_lanczos(rgba, logo_size(rgba.size())), background);
        // Set only after every step succeeded, so a throw leaves way at None.
        picture.way = LogoPicture::Way::Lanczos;
        return picture;
    } catch (const std::exception& e) {
        picture.diagnostics << diagnostic("Lanczos", e);
    }
    try {
        // Read afresh because rgba lived only in the first try block; a failure here leaves way at
        // None.
        picture.image = keep_every_nth_pixel(read_image(path));
        picture.way = LogoPicture::Way::EveryNth;
    } catch (const std::exception& e) {
        picture.diagnostics << diagnostic("every-nth", e);
    }
    return picture;
}

} // namespace clavora
