#include "ui/animations/gif_loader.h"

#include "core/animations/animation_catalogue.h"
#include "ui/common/logo_image.h"

#include <QImageReader>
#include <QMetaObject>
#include <QCoreApplication>
#include <QThreadPool>

namespace clavora {

bool gif_supported()
{
    return QImageReader::supportedImageFormats().contains("gif");
}

GifFrames decode_gif(const QString& path, QSize overlay, const std::atomic<bool>* cancelled,
                     const std::function<void(QImage, int)>& on_frame)
{
    GifFrames out;
    QImageReader reader(path, "gif");
    const int count = std::max(0, reader.imageCount());
    for (int i = 0; count == 0 || i < count; ++i) {
        if (cancelled && cancelled->load())
            return {};
        QImage frame;
        if (!reader.read(&frame)) {
            // The end of a file whose frame count was unknown, or a damaged frame.
            if (count == 0 && i > 0 && reader.error() == QImageReader::UnknownError)
                break;
            out = {};
            out.error = reader.errorString();
            return out;
        }
        const int delay = reader.nextImageDelay();
        QImage scaled;
        try {
            const QImage rgba = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const auto [w, h] = gif_display_size(rgba.width(), rgba.height(), overlay.width(), overlay.height());
            scaled = QSize(w, h) == rgba.size() ? rgba : scale_lanczos(rgba, QSize(w, h));
        } catch (const std::exception& e) {
            out = {};
            out.error = QString::fromUtf8(e.what());
            return out;
        }
        if (on_frame) {
            on_frame(std::move(scaled), delay > 0 ? delay : 80);
        } else {
            out.images << std::move(scaled);
            out.durations << (delay > 0 ? delay : 80);
        }
        if (count == 0 && !reader.canRead())
            break;
    }
    return out;
}

GifLoader::GifLoader(const QString& path, QSize overlay, Frame frame, Done done)
    : cancelled_(std::make_shared<std::atomic<bool>>(false))
{
    // Results travel through the application object, which outlives every overlay; the flag,
    // set and read on the GUI thread, tells whether the overlay still wants them.
    QObject* target = QCoreApplication::instance();
    auto cancelled = cancelled_;
    QThreadPool::globalInstance()->start([=] {
        auto hand_over = [&](QImage image, int duration) {
            if (cancelled->load())
                return;
            QMetaObject::invokeMethod(target, [=, image = std::move(image)]() mutable {
                if (!cancelled->load())
                    frame(std::move(image), duration);
            }, Qt::QueuedConnection);
        };
        const GifFrames result = decode_gif(path, overlay, cancelled.get(), hand_over);
        if (cancelled->load())
            return;
        QMetaObject::invokeMethod(target, [=, error = result.error] {
            if (!cancelled->load())
                done(error);
        }, Qt::QueuedConnection);
    });
}

GifLoader::~GifLoader()
{
    cancelled_->store(true);
}

} // namespace clavora
