#include "ui/animations/gif_loader.h"

#include "core/animations/animation_catalogue.h"
#include "ui/animations/lanczos_scaler.h"

#include <QFile>
#include <QImageReader>
#include <QIODevice>

namespace clavora {

namespace {

// What a frame without a duration of its own lasts.
constexpr int DEFAULT_FRAME_MS = 80;

// The GIF file as the image reader sees it, which stops giving bytes once the reading is
// cancelled: the decoder then gives up within one of its small reads instead of finishing a
// large frame while the overlay waits to close.
class CancellableFile : public QIODevice {
public:
    CancellableFile(const QString& path, const std::atomic<bool>& cancel) : _file(path), _cancel(cancel) {}

    bool open_file()
    {
        return _file.open(QIODevice::ReadOnly) && QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    QString file_error() const { return _file.errorString(); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return _file.size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && _file.seek(pos); }

protected:
    qint64 readData(char* data, qint64 max) override { return _cancel ? -1 : _file.read(data, max); }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile _file;
    const std::atomic<bool>& _cancel;
};

QImage display_frame(const QImage& frame, QSize overlay, int threads, const std::atomic<bool>& cancel)
{
    const auto [w, h] = gif_display_size(frame.width(), frame.height(), overlay.width(), overlay.height());
    if (QSize(w, h) == frame.size())
        return frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return lanczos_scaled(frame, QSize(w, h), threads, &cancel);
}

} // namespace

bool gif_supported()
{
    return QImageReader::supportedImageFormats().contains("gif");
}

GifLoader::GifLoader(const QString& path, QSize overlay, std::int64_t budget, std::int64_t horizon_ms)
    : _path(path), _overlay(overlay), _timeline(budget, horizon_ms)
{
    _thread = std::thread([this] { _work(); });
}

GifLoader::~GifLoader()
{
    stop();
    if (_thread.joinable())
        _thread.join();
}

bool GifLoader::ready() const
{
    const std::lock_guard lock(_mutex);
    return _timeline.ready();
}

GifLoader::Frame GifLoader::take()
{
    Frame frame;
    {
        const std::lock_guard lock(_mutex);
        frame = _timeline.take();
    }
    _wake.notify_one();
    return frame;
}

QString GifLoader::error() const
{
    const std::lock_guard lock(_mutex);
    return _error;
}

bool GifLoader::done() const
{
    const std::lock_guard lock(_mutex);
    return _timeline.done();
}

bool GifLoader::whole() const
{
    const std::lock_guard lock(_mutex);
    return _timeline.whole();
}

int GifLoader::passes() const
{
    const std::lock_guard lock(_mutex);
    return _timeline.passes();
}

std::int64_t GifLoader::held_bytes() const
{
    const std::lock_guard lock(_mutex);
    return _timeline.held();
}

std::int64_t GifLoader::read_ms() const
{
    const std::lock_guard lock(_mutex);
    return _timeline.read_ms();
}

void GifLoader::stop()
{
    on_change = nullptr;
    {
        const std::lock_guard lock(_mutex);
        _cancel = true;
        _timeline.stop();
    }
    _wake.notify_one();
}

void GifLoader::_post()
{
    // Delivered on the loader's thread, unless the loader is gone by then (with its receiver).
    QMetaObject::invokeMethod(
        &_receiver,
        [this] {
            // A copy: the report may stop the loader, which lets go of `on_change`.
            if (const std::function<void()> report = on_change)
                report();
        },
        Qt::QueuedConnection);
}

void GifLoader::_fail(const QString& error)
{
    {
        const std::lock_guard lock(_mutex);
        _error = error.isEmpty() ? QStringLiteral("?") : error;
        _timeline.stop();
    }
    _post();
}

bool GifLoader::_wait_for_room()
{
    std::unique_lock lock(_mutex);
    _wake.wait(lock, [this] { return _cancel || _timeline.done() || _timeline.has_room(); });
    return !_cancel && !_timeline.done();
}

void GifLoader::_work()
{
    CancellableFile file(_path, _cancel);
    if (!file.open_file()) {
        _fail(file.file_error());
        return;
    }
    for (bool first_pass = true;; first_pass = false) {
        if (!file.seek(0)) {
            _fail(file.file_error());
            return;
        }
        QImageReader reader(&file, "gif");
        for (int index = 0;; ++index) {
            if (!_wait_for_room())
                return;
            // Asking for the number of frames would read the whole file first: the file ends
            // where no further frame can be read.
            if (index > 0 && !reader.canRead())
                break;
            QImage decoded;
            if (!reader.read(&decoded)) {
                if (!_cancel)
                    _fail(reader.errorString());
                return;
            }
            const int delay = reader.nextImageDelay();
            // The first frame is awaited with the caption alone on screen: both cores scale it.
            QImage shown = display_frame(decoded, _overlay, first_pass && index == 0 ? 2 : 1, _cancel);
            // The reader draws the next frame over this one: let go of it, so that it does so in
            // place instead of copying a full frame.
            decoded = QImage();
            if (_cancel)
                return;
            if (shown.isNull()) {
                _fail(QStringLiteral("cannot scale a frame to %1 x %2").arg(_overlay.width()).arg(_overlay.height()));
                return;
            }
            {
                const std::lock_guard lock(_mutex);
                const std::int64_t bytes = shown.sizeInBytes();
                _timeline.add(std::move(shown), delay > 0 ? delay : DEFAULT_FRAME_MS, bytes);
            }
            _post();
        }
        bool again = false;
        {
            const std::lock_guard lock(_mutex);
            again = _timeline.end_pass();
        }
        _post();
        if (!again)
            return;
    }
}

} // namespace clavora
