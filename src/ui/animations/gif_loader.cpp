#include "ui/animations/gif_loader.h"

#include "core/animations/animation_catalogue.h"
#include "ui/animations/lanczos_scaler.h"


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
    QImage frame;
    int duration = 0;
    QString error;
    if (!_read_frame(_reader, frame, duration, error)) {
        _fail(error);
        return;
    }
    QImage first = _scaled(frame, _overlay, error);
    if (!error.isEmpty()) {
        _fail(error);
        return;
    }
    _timeline = Timeline(gif_frame_budget(first.sizeInBytes()));
    _timeline.keep(std::move(first), duration);
    _first_duration = duration;
}

GifLoader::~GifLoader()
{
    stop();
    {
        const std::lock_guard lock(_mutex);
        _quit = true;
    }
    _wake.notify_one();
    if (_thread.joinable())
        _thread.join();
}

void GifLoader::read_on(std::int64_t horizon_ms)
{
    if (!_error.isEmpty() || _timeline.kept().empty())
        return;
    _timeline.set_horizon(horizon_ms);
    if (!_timeline.complete())
        _request_next();
}

void GifLoader::stop()
{
    _stopped = true;
    on_progress = nullptr;
    on_error = nullptr;
}

bool GifLoader::_read_frame(QImageReader& reader, QImage& frame, int& duration, QString& error)
{
    // Asking for the number of frames would read the whole file first: a long one is read as a
    // stream instead, and ends where no further frame can be read.
    if (!reader.read(&frame)) {
        error = reader.errorString();
        if (error.isEmpty())
            error = QStringLiteral("?");
        return false;
    }
    const int delay = reader.nextImageDelay();
    duration = delay > 0 ? delay : DEFAULT_FRAME_MS;
    return true;
}

QImage GifLoader::_scaled(const QImage& frame, QSize overlay, QString& error)
{
    const auto [w, h] = gif_display_size(frame.width(), frame.height(), overlay.width(), overlay.height());
    QImage shown = QSize(w, h) == frame.size() ? frame.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                               : lanczos_scaled(frame, QSize(w, h));
    if (shown.isNull())
        error = QStringLiteral("cannot scale a frame of %1 x %2").arg(frame.width()).arg(frame.height());
    return shown;
}

void GifLoader::_fail(const QString& error)
{
    _error = error.isEmpty() ? QStringLiteral("?") : error;
    _timeline = Timeline(MAX_GIF_FRAMES);
    if (on_error)
        on_error();
}

void GifLoader::_request_next()
{
    if (_in_flight || _stopped || _timeline.complete() || !_error.isEmpty())
        return;
    // Whether the frame is kept is decided here, where the time line lives; the thread only
    // reads and scales.
    const bool want = _timeline.wants();
    _in_flight = true;
    {
        const std::lock_guard lock(_mutex);
        _asked = true;
        _want = want;
    }
    if (!_thread.joinable())
        _thread = std::thread([this] { _work(); });
    else
        _wake.notify_one();
}

void GifLoader::_work()
{
    for (;;) {
        bool want = false;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _asked || _quit; });
            if (_quit)
                return;
            _asked = false;
            want = _want;
        }
        Read read;
        if (!_reader.canRead()) {
            read.end = true;
        } else if (_read_frame(_reader, read.frame, read.duration, read.error) && want) {
            read.frame = _scaled(read.frame, _overlay, read.error);
        } else if (read.error.isEmpty()) {
            read.frame = QImage();  // passed: only its time counts
        }
        // Delivered on the GUI thread, unless the loader is gone by then (with its receiver).
        QMetaObject::invokeMethod(
            &_receiver, [this, read = std::move(read)]() mutable { _take(std::move(read)); }, Qt::QueuedConnection);
    }
}

void GifLoader::_take(Read read)
{
    _in_flight = false;
    if (_timeline.complete() || !_error.isEmpty())
        return;
    if (!read.error.isEmpty()) {
        _fail(read.error);
        return;
    }
    if (read.end)
        _timeline.finish();
    else if (!read.frame.isNull())
        _timeline.keep(std::move(read.frame), read.duration);
    else
        _timeline.pass(read.duration);
    if (!_timeline.complete())
        _request_next();
    if (on_progress)
        on_progress();
}

} // namespace clavora
