#include "ui/common/logo_image.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <pixman.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace clavora {

namespace {

struct PixmanImageDeleter {
    void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

PixmanImage wrap(QImage& image)
{
    return PixmanImage(pixman_image_create_bits(PIXMAN_a8r8g8b8, image.width(), image.height(),
                                                reinterpret_cast<uint32_t*>(image.bits()),
                                                static_cast<int>(image.bytesPerLine())));
}

// Shrinking widens the Lanczos window over the source (sample kernel); enlarging interpolates
// with it (reconstruction kernel). An axis left as it is gets a one-pixel box: IMPULSE on both
// kernels would leave a filter of width zero and a transparent picture.
void kernels_for(double factor, pixman_kernel_t& reconstruct, pixman_kernel_t& sample)
{
    if (factor == 1.0) {
        reconstruct = PIXMAN_KERNEL_IMPULSE;
        sample = PIXMAN_KERNEL_BOX;
    } else if (factor > 1.0) {
        reconstruct = PIXMAN_KERNEL_IMPULSE;
        sample = PIXMAN_KERNEL_LANCZOS3;
    } else {
        reconstruct = PIXMAN_KERNEL_LANCZOS3;
        sample = PIXMAN_KERNEL_IMPULSE;
    }
}

// One resampling pass; `source` is premultiplied ARGB and only one axis changes size.
QImage scale_pass(const QImage& source, QSize size)
{
    QImage src = source;  // pixman wants writable bits; this detaches only the local copy
    QImage dst(size, QImage::Format_ARGB32_Premultiplied);
    if (dst.isNull())
        throw LogoError("cannot allocate the scaled image");
    dst.fill(Qt::transparent);

    PixmanImage s = wrap(src);
    PixmanImage d = wrap(dst);
    if (!s || !d)
        throw LogoError("pixman cannot take the image");

    const double fx = double(src.width()) / size.width();
    const double fy = double(src.height()) / size.height();
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(fx), pixman_double_to_fixed(fy));
    if (!pixman_image_set_transform(s.get(), &transform))
        throw LogoError("pixman refused the scale");

    pixman_kernel_t rx, sx, ry, sy;
    kernels_for(fx, rx, sx);
    kernels_for(fy, ry, sy);
    int n_params = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n_params, pixman_double_to_fixed(fx), pixman_double_to_fixed(fy), rx, ry, sx, sy, 4, 4);
    if (!params)
        throw LogoError("pixman cannot build the Lanczos filter");
    const bool filter_ok =
        pixman_image_set_filter(s.get(), PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n_params);
    std::free(params);
    if (!filter_ok)
        throw LogoError("pixman refused the Lanczos filter");
    // Edge pixels continue outwards, so the border does not fade into transparency.
    pixman_image_set_repeat(s.get(), PIXMAN_REPEAT_PAD);

    pixman_image_composite32(PIXMAN_OP_SRC, s.get(), nullptr, d.get(), 0, 0, 0, 0, 0, 0,
                             size.width(), size.height());
    return dst;
}

// Lanczos overshoots near sharp edges; a colour channel above alpha is not a valid
// premultiplied pixel and would overflow when composited.
void clamp_premultiplied(QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const int a = qAlpha(p);
            line[x] = qRgba(std::min(qRed(p), a), std::min(qGreen(p), a), std::min(qBlue(p), a), a);
        }
    }
}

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
    if (source.width() <= 0 || source.height() <= 0)
        return {width, 1};
    const long long h = static_cast<long long>(source.height()) * width / source.width();
    return {width, static_cast<int>(std::max<long long>(h, 1))};
}

QImage scale_lanczos(const QImage& source, QSize size)
{
    if (source.isNull() || size.isEmpty())
        throw LogoError("empty image");
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.width() != size.width())
        image = scale_pass(image, {size.width(), image.height()});
    if (image.height() != size.height())
        image = scale_pass(image, size);
    clamp_premultiplied(image);
    return image;
}

QImage composite_over(const QImage& image, const QColor& background)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(background);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    return out;
}

QImage keep_every_nth_pixel(const QImage& image, int width)
{
    if (image.width() < 2 * width)
        return image;
    const int n = image.width() / width;
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out((src.width() + n - 1) / n, (src.height() + n - 1) / n, QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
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
        picture.way = LogoPicture::Way::Lanczos;
        return picture;
    } catch (const std::exception& e) {
        picture.diagnostics << diagnostic("Lanczos", e);
    }
    try {
        picture.image = keep_every_nth_pixel(read_image(path));
        picture.way = LogoPicture::Way::EveryNth;
    } catch (const std::exception& e) {
        picture.diagnostics << diagnostic("every-nth", e);
    }
    return picture;
}

} // namespace clavora
