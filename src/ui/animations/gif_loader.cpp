#include "ui/animations/gif_loader.h"

#include "core/animations/animation_catalogue.h"
#include "core/animations/frame_memory.h"
#include "core/animations/gif_decoder.h"
#include "ui/common/lanczos_scaler.h"

#include <QFile>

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
            free_frame_memory(data);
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
                    free_frame_memory(spare);
                _spare.clear();
                _bytes = bytes;
            }
            if (!_spare.empty()) {
                data = _spare.back();
                _spare.pop_back();
            }
        }
        if (!data)
            data = static_cast<uchar*>(frame_memory(std::size_t(bytes)));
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
        free_frame_memory(data);
    }

    std::mutex _mutex;
    std::vector<uchar*> _spare;
    qsizetype _bytes = 0;
};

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
    QFile file(_path);
    if (!file.open(QIODevice::ReadOnly)) {
        _fail(file.errorString());
        return;
    }
    // Reading stops giving bytes once the overlay closes: the decoder then gives up within one
    // small read instead of finishing a large frame while the overlay waits.
    const auto source = [&](char* buffer, std::int64_t size) -> std::int64_t {
        if (_cancel)
            return -1;
        return file.read(buffer, size);
    };
    for (bool first_pass = true;; first_pass = false) {
        if (!file.seek(0)) {
            _fail(file.errorString());
            return;
        }
        GifDecoder decoder(source);
        for (int index = 0;; ++index) {
            if (!_wait_for_room())
                return;
            const GifDecoder::Step step = decoder.next();
            if (_cancel)
                return;
            if (step == GifDecoder::Step::Error) {
                _fail(file.error() != QFileDevice::NoError ? file.errorString() : decoder.error());
                return;
            }
            if (step == GifDecoder::Step::End)
                break;
            const QSize overlay = _wait_for_overlay();
            if (overlay.isEmpty())
                return;
            // The decoder's canvas, seen as a picture without a copy: it changes with the next frame,
            // and every frame is scaled or copied out of it before that.
            const QImage canvas(reinterpret_cast<const uchar*>(decoder.canvas()), decoder.width(), decoder.height(),
                                qsizetype(decoder.width()) * 4, QImage::Format_ARGB32_Premultiplied);
            const auto [w, h] = gif_display_size(canvas.width(), canvas.height(), overlay.width(), overlay.height());
            QImage shown;
            if (QSize(w, h) == canvas.size()) {
                shown = canvas.copy();
            } else {
                shown = _buffers->make(QSize(w, h));
                // The first frame is awaited with the caption alone on screen: both cores scale it.
                if (!shown.isNull() && !lanczos_scale(canvas, shown, first_pass && index == 0 ? 2 : 1, &_cancel))
                    shown = QImage();
            }
            if (_cancel)
                return;
            if (shown.isNull()) {
                _fail(QStringLiteral("cannot scale a frame to %1 x %2").arg(w).arg(h));
                return;
            }
            {
                const std::lock_guard lock(_mutex);
                const std::int64_t bytes = shown.sizeInBytes();
                const int delay = decoder.delay_ms();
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
