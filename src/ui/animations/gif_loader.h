#pragma once

#include "core/animations/gif_timeline.h"

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace clavora {

// Reads a GIF file for the reward overlay. The first frame is read and scaled at once, on the
// caller's thread; the others are read and scaled on a thread of their own, one at a time, each
// handed to the GUI thread when it is ready, so the window never waits on the reading (a full-HD
// frame took longer than a frame of the screen). Frames are kept scaled to fit an overlay of
// `overlay` size (reduced with Lanczos, never enlarged; 80 ms for a frame without a duration) and
// within the limits of GifTimeline. The file is read as a stream: its frames are never counted
// beforehand.
class GifLoader {
public:
    using Timeline = GifTimeline<QImage>;

    // Opens the file and reads its first frame; `error()` tells when it could not.
    GifLoader(const QString& path, QSize overlay);
    ~GifLoader();
    GifLoader(const GifLoader&) = delete;
    GifLoader& operator=(const GifLoader&) = delete;

    // Not empty when reading or scaling failed; the frames are then dropped.
    const QString& error() const { return _error; }
    const Timeline& timeline() const { return _timeline; }
    // The duration of the file's first frame, in ms.
    int first_duration() const { return _first_duration; }

    // The time line grew, or the whole file has been read.
    std::function<void()> on_progress;
    // Reading failed past the first frame (see `error()`).
    std::function<void()> on_error;

    // Reads the rest of the file, up to `horizon_ms` on its time line.
    void read_on(std::int64_t horizon_ms);
    // Stops reading; nothing is reported afterwards.
    void stop();

private:
    // What the reading thread makes of one frame of the file.
    struct Read {
        bool end = false;
        QString error;
        QImage frame;  // scaled, when it was wanted
        int duration = 0;
    };

    void _request_next();
    void _take(Read read);
    void _work();
    static bool _read_frame(QImageReader& reader, QImage& frame, int& duration, QString& error);
    static QImage _scaled(const QImage& frame, QSize overlay, QString& error);
    void _fail(const QString& error);

    QImageReader _reader;  // the reading thread's once the first frame is read
    QSize _overlay;
    Timeline _timeline{MAX_GIF_FRAMES, 0};
    QString _error;
    int _first_duration = 0;

    // The one request in flight, if any: whether its frame is to be kept (and so scaled).
    QObject _receiver;  // results are delivered through it, and dropped with it
    std::thread _thread;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _asked = false;
    bool _want = false;
    bool _quit = false;
    bool _in_flight = false;
    bool _stopped = false;
};

// Whether this build can read GIF files at all.
bool gif_supported();

} // namespace clavora
