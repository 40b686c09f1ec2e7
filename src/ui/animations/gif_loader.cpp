#include "ui/animations/gif_loader.h"

#include "core/animations/animation_catalogue.h"
#include "ui/animations/lanczos_scaler.h"

#include <QFile>
#include <QImageReader>
#include <QIODevice>

#include <cstdlib>

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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

// Once the first frame is out, the reading yields to the window's own thread when the processor
// is short: a late frame stays on screen a little longer, a late paint would freeze the window.
void yield_to_the_window()
{
#if defined(__linux__)
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 5);
#endif
}

} // namespace

// Frames at display size all have one size: their buffers are used again, rather than given
// back and asked for anew at each frame, which costs a page fault every 4 KB of a new one and
// leaves the freed ones scattered over the heap (the process then holds more than it uses).
class FrameBuffers : public std::enable_shared_from_this<FrameBuffers> {
public:
    ~FrameBuffers()
    {
        for (uchar* data : _spare)
            std::free(data);
    }

    QImage make(QSize size)
    {
        const qsizetype bytes_per_line = qsizetype(size.width()) * 4;
        const qsizetype bytes = bytes_per_line * size.height();
        uchar* data = nullptr;
        {
            const std::lock_guard lock(_mutex);
            if (bytes != _bytes) {
                for (uchar* spare : _spare)
                    std::free(spare);
                _spare.clear();
                _bytes = bytes;
            }
            if (!_spare.empty()) {
                data = _spare.back();
                _spare.pop_back();
            }
        }
        if (!data)
            data = static_cast<uchar*>(std::malloc(std::size_t(bytes)));
        if (!data)
            return {};
        auto* back = new Returned{shared_from_this(), data, bytes};
        return QImage(data, size.width(), size.height(), bytes_per_line, QImage::Format_ARGB32_Premultiplied,
                      &FrameBuffers::_release, back);
    }

private:
    // Spare buffers kept: frames are let go of one at a time, as the next one shows.
    static constexpr std::size_t MAX_SPARE = 2;

    struct Returned {
        std::shared_ptr<FrameBuffers> pool;  // outlives the loader while a frame is on show
        uchar* data;
        qsizetype bytes;
    };

    static void _release(void* info)
    {
        auto* returned = static_cast<Returned*>(info);
        returned->pool->_give_back(returned->data, returned->bytes);
        delete returned;
    }

    void _give_back(uchar* data, qsizetype bytes)
    {
        {
            const std::lock_guard lock(_mutex);
            if (bytes == _bytes && _spare.size() < MAX_SPARE) {
                _spare.push_back(data);
                return;
            }
        }
        std::free(data);
    }

    std::mutex _mutex;
    std::vector<uchar*> _spare;
    qsizetype _bytes = 0;
};

bool gif_supported()
{
    return QImageReader::supportedImageFormats().contains("gif");
}

GifLoader::GifLoader(const QString& path, QSize overlay, std::int64_t budget, std::int64_t horizon_ms)
    : _path(path), _buffers(std::make_shared<FrameBuffers>()), _timeline(budget, horizon_ms), _overlay(overlay)
{
    _thread = std::thread([this] { _work(); });
}

GifLoader::~GifLoader()
{
    stop();
    if (_thread.joinable())
        _thread.join();
}

void GifLoader::set_overlay(QSize overlay)
{
    {
        const std::lock_guard lock(_mutex);
        _overlay = overlay;
    }
    _wake.notify_one();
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

QSize GifLoader::_wait_for_overlay()
{
    std::unique_lock lock(_mutex);
    _wake.wait(lock, [this] { return _cancel || !_overlay.isEmpty(); });
    return _cancel ? QSize() : _overlay;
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
            const QSize overlay = _wait_for_overlay();
            if (overlay.isEmpty())
                return;
            const auto [w, h] = gif_display_size(decoded.width(), decoded.height(), overlay.width(), overlay.height());
            QImage shown;
            if (QSize(w, h) == decoded.size()) {
                shown = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            } else {
                shown = _buffers->make(QSize(w, h));
                // The first frame is awaited with the caption alone on screen: both cores scale it.
                if (!shown.isNull() && !lanczos_scale(decoded, shown, first_pass && index == 0 ? 2 : 1, &_cancel))
                    shown = QImage();
            }
            // The reader draws the next frame over this one: let go of it, so that it does so in
            // place instead of copying a full frame.
            decoded = QImage();
            if (_cancel)
                return;
            if (shown.isNull()) {
                _fail(QStringLiteral("cannot scale a frame to %1 x %2").arg(w).arg(h));
                return;
            }
            {
                const std::lock_guard lock(_mutex);
                const std::int64_t bytes = shown.sizeInBytes();
                _timeline.add(std::move(shown), delay > 0 ? delay : DEFAULT_FRAME_MS, bytes);
            }
            _post();
            if (first_pass && index == 0)
                yield_to_the_window();
        }
        if (_cancel)
            return;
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
