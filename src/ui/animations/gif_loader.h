#pragma once

#include "core/animations/gif_timeline.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace clavora {

class FrameBuffers;

// Reads a GIF file for the reward overlay on a thread of its own, from the first frame on, so
// the window never waits on decoding or scaling (a full-HD frame takes longer than a frame of
// the screen). Frames come scaled to fit an overlay of `overlay` size (reduced with Lanczos,
// never enlarged; 80 ms for a frame without a duration), in play order, within the memory
// limits of GifTimeline: a small file is read once, a large one again at each loop, a few
// frames ahead of the one on show. The file is read as a stream: its frames are never counted
// beforehand.
class GifLoader {
public:
    using Timeline = GifTimeline<QImage>;
    using Frame = Timeline::Slot;

    // Starts reading at once; without an overlay size yet, frames wait for `set_overlay` to be
    // scaled (the first one is decoded meanwhile).
    explicit GifLoader(const QString& path, QSize overlay = QSize(), std::int64_t budget = GIF_HELD_BYTES,
                       std::int64_t horizon_ms = INT64_MAX);
    // Stops the reading; a frame being decoded or scaled is given up within a few rows.
    ~GifLoader();
    GifLoader(const GifLoader&) = delete;
    GifLoader& operator=(const GifLoader&) = delete;

    void set_overlay(QSize overlay);

    // Called on the thread that made the loader: a frame became ready, the reading ended, or it
    // failed (see `error()`).
    std::function<void()> on_change;

    // Whether the next frame can be taken, and that frame.
    bool ready() const;
    Frame take();
    // Not empty when reading or scaling failed; nothing more comes then.
    QString error() const;
    // Reading has ended: the whole file is held, the horizon is reached, it failed or stopped.
    bool done() const;
    // The whole file is held and its loops replay from memory.
    bool whole() const;
    // Times the file was read to its end.
    int passes() const;
    // Bytes of scaled frames held (see GifTimeline::held).
    std::int64_t held_bytes() const;
    // Play time of the frames read so far, the file's first frame left out.
    std::int64_t read_ms() const;

    // Stops reading and reporting; frames already read may still be taken.
    void stop();

private:
    void _work();
    void _post();
    bool _wait_for_room();
    QSize _wait_for_overlay();
    void _fail(const QString& error);

    const QString _path;
    std::shared_ptr<FrameBuffers> _buffers;

    mutable std::mutex _mutex;  // guards what follows, shared with the reading thread
    std::condition_variable _wake;
    Timeline _timeline;
    QSize _overlay;
    QString _error;
    std::atomic<bool> _cancel = false;

    QObject _receiver;  // reports reach the loader's thread through it, and die with it
    std::thread _thread;
};

} // namespace clavora
