#pragma once

#include "core/animations/builtin_animations.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace clavora {

class AppContext;
class DisplayListWidget;
class FlatButton;
class GifLoader;

// The reward overlay: laid over the whole main window, sidebar included, it plays one built-in
// animation or the frames of a GIF file under a caption, and closes on a click, on its close
// button or after five seconds. Every timer it arms dies with it.
class AnimationWindow : public QFrame {
    Q_OBJECT
public:
    // How long the overlay stays when nobody closes it.
    static constexpr int AUTO_CLOSE_MS = 5000;

    AnimationWindow(QWidget* parent, AppContext* app, const QString& anim_name, Random& rng);
    ~AnimationWindow() override;

    // Draws the captions off screen once, in the interface family `font_family`: the fonts and
    // the emoji at the caption's size are then ready when an overlay first shows (their first
    // drawing otherwise delays the overlay's first picture by a few frames).
    static void prepare_captions(const QString& font_family);

    AppContext* app;
    QString anim_name;
    bool running() const { return _running; }
    // With reduced motion the overlay shows one still picture under its caption: nothing moves.
    bool still() const { return _still; }
    // Steps a built-in animation takes, unseen, before its still picture is shown: it is
    // well under way by then (the fireworks burst every 30 steps).
    static constexpr int STILL_STEPS = 40;
    int W = 800, H = 600;
    DisplayListWidget* canvas = nullptr;
    FlatButton* close_button = nullptr;

    // The caption drawn at the start, and the animation playing (none for a GIF).
    QString caption() const { return _caption; }
    const BuiltinAnimation* animation() const { return _animation.get(); }
    // The GIF frame on show (none before the first is read), and its index in the file.
    QImage gif_image() const;
    int gif_index() const { return _gif_idx; }
    // The GIF's reader while it plays (none for a built-in animation, after an error, or once a
    // still picture is shown).
    const GifLoader* gif_loader() const { return _loader.get(); }

    void _close();

signals:
    // A GIF frame was put on the canvas, to stay for `duration_ms` (its own duration).
    void gif_frame_shown(int index, int duration_ms);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _dispatch(const QString& name);
    void _schedule(int delay_ms, std::function<void()> fn);
    void _take_size();
    void _builtin_step();
    void _anim_gif(const QString& path);
    void _gif_error(const QString& error);
    void _gif_step();
    void _drop_loader();
    void _show_message(const QString& text, int y, int size, const QColor& colour);

    bool _running = true;
    bool _still = false;
    QList<QPointer<QTimer>> _after_ids;
    QString _caption;
    Random& _rng;
    std::unique_ptr<BuiltinAnimation> _animation;
    std::unique_ptr<GifLoader> _loader;  // the GIF's frames, as far as they are read
    QElapsedTimer _gif_clock;             // since the GIF's playback began
    std::int64_t _gif_due = 0;            // when the frame on show ends, on that clock
    int _gif_idx = 0;
    bool _gif_shown = false;   // a frame is on the canvas
    bool _gif_waiting = false;  // the next frame is due but not read yet
};

// Resolves the key, finds the top-level window above `parent` (or above the application's own
// window) and lays a new overlay on it. The overlay lives until it closes.
void launch_animation(QWidget* parent, AppContext* app, const QString& anim_name,
                      const std::optional<QString>& custom_dir);

} // namespace clavora
