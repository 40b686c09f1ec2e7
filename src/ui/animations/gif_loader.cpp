#include "ui/animations/gif_loader.h"

#include "core/animations/animation_catalogue.h"
#include "ui/common/logo_image.h"

#include <exception>

namespace clavora {

namespace {

// What a frame without a duration of its own lasts.
constexpr int DEFAULT_FRAME_MS = 80;

} // namespace

bool gif_supported()
{
    return QImageReader::supportedImageFormats().contains("gif");
}

GifLoader::GifLoader(const QString& path, QSize overlay) : _reader(path, "gif"), _overlay(overlay)
{
    _timer.setSingleShot(true);
    _timer.setInterval(0);
    QObject::connect(&_timer, &QTimer::timeout, [this] { _read_next(); });

    QImage frame;
    int duration = 0;
    if (!_read_frame(frame, duration))
        return;
    QImage first = _scaled(frame);
    if (!_error.isEmpty())
        return;
    _timeline = Timeline(gif_frame_budget(first.sizeInBytes()));
    _timeline.keep(std::move(first), duration);
    _first_duration = duration;
}

GifLoader::~GifLoader()
{
    stop();
}

void GifLoader::read_on(std::int64_t horizon_ms)
{
    if (!_error.isEmpty() || _timeline.kept().empty())
        return;
    _timeline.set_horizon(horizon_ms);
    if (!_timeline.complete())
        _timer.start();
}

void GifLoader::stop()
{
    _timer.stop();
    on_progress = nullptr;
    on_error = nullptr;
}

bool GifLoader::_read_frame(QImage& frame, int& duration)
{
    // Asking for the number of frames would read the whole file first: a long one is read as a
    // stream instead, and ends where no further frame can be read.
    if (!_reader.read(&frame)) {
        _fail(_reader.errorString());
        return false;
    }
    const int delay = _reader.nextImageDelay();
    duration = delay > 0 ? delay : DEFAULT_FRAME_MS;
    return true;
}

QImage GifLoader::_scaled(const QImage& frame)
{
    try {
        const QImage rgba = frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const auto [w, h] = gif_display_size(rgba.width(), rgba.height(), _overlay.width(), _overlay.height());
        return QSize(w, h) == rgba.size() ? rgba : scale_lanczos(rgba, QSize(w, h));
    } catch (const std::exception& e) {
        _fail(QString::fromUtf8(e.what()));
        return {};
    }
}

void GifLoader::_fail(const QString& error)
{
    _error = error.isEmpty() ? QStringLiteral("?") : error;
    _timeline = Timeline(MAX_GIF_FRAMES);
    _timer.stop();
    if (on_error)
        on_error();
}

void GifLoader::_read_next()
{
    if (_timeline.complete())
        return;
    if (!_reader.canRead()) {
        _timeline.finish();
    } else {
        QImage frame;
        int duration = 0;
        if (!_read_frame(frame, duration))
            return;
        if (_timeline.wants()) {
            QImage scaled = _scaled(frame);
            if (!_error.isEmpty())
                return;
            _timeline.keep(std::move(scaled), duration);
        } else {
            _timeline.pass(duration);
        }
    }
    if (!_timeline.complete())
        _timer.start();
    if (on_progress)
        on_progress();
}

} // namespace clavora
