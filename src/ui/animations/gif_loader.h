#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace clavora {

// The frames of a GIF file, each already scaled for display, with its duration in ms.
struct GifFrames {
    QList<QImage> images;
    QList<int> durations;
    QString error;  // not empty when reading or scaling failed; the frames are then dropped
};

// Reads and scales every frame of a GIF file so that it fits an overlay of `overlay` size
// (reduced with Lanczos, never enlarged; 80 ms for a frame without a duration). `cancelled` is
// looked at between frames; `on_frame`, when given, receives each frame instead of the result.
GifFrames decode_gif(const QString& path, QSize overlay, const std::atomic<bool>* cancelled = nullptr,
                     const std::function<void(QImage, int)>& on_frame = {});

// Decodes on a worker thread so a long file never freezes the window, handing over each frame
// as soon as it is scaled; only scaled frames are ever kept. The callbacks run on the GUI
// thread, in order, and never once the loader is gone. `done` comes last, with the error text
// (empty when the whole file was read).
class GifLoader {
public:
    using Frame = std::function<void(QImage, int)>;
    using Done = std::function<void(QString)>;

    GifLoader(const QString& path, QSize overlay, Frame frame, Done done);
    // Stops the worker at its next frame; nothing is delivered afterwards.
    ~GifLoader();

private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

// Whether this build can read GIF files at all.
bool gif_supported();

} // namespace clavora
