#pragma once

#include "core/animations/gif_timeline.h"

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace clavora {

// Reads a GIF file for the reward overlay on the GUI thread, a frame at a time, so the window
// never waits on more than one frame's reading: the first frame is read and scaled at once, the
// others one per turn of the event loop. Frames are kept scaled to fit an overlay of `overlay` size
// (reduced with Lanczos, never enlarged; 80 ms for a frame without a duration) and within the
// limits of GifTimeline. The file is read as a stream: its frames are never counted beforehand.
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
    void _read_next();
    bool _read_frame(QImage& frame, int& duration);
    QImage _scaled(const QImage& frame);
    void _fail(const QString& error);

    QImageReader _reader;
    QSize _overlay;
    Timeline _timeline{MAX_GIF_FRAMES, 0};
    QTimer _timer;
    QString _error;
    int _first_duration = 0;
};

// Whether this build can read GIF files at all.
bool gif_supported();

} // namespace clavora
