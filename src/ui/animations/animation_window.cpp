/*
 * A congratulation overlay that covers the whole top-level window, draws a random caption on a
 * display-list canvas, then plays a built-in animation or a GIF file. It closes on the ✕ button, a
 * left click on the canvas, Escape anywhere in its window, or the auto-close timer. Animation
 * steps and the auto-close go through _schedule, whose timers _close stops and whose callbacks
 * re-check _running, so no step runs once closing has begun. GIF frames come from a GifLoader
 * whose on_change callback drives _gif_step. With reduced motion only a few built-in steps or the
 * first GIF frame are drawn.
 */
#include "ui/animations/animation_window.h"
#include "ui/common/high_contrast.h"

#include "core/animations/animation_catalogue.h"
#include "core/i18n.h"
#include "ui/animations/gif_loader.h"
#include "ui/common/app_context.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "ui/common/shell_widgets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace clavora {

namespace {

// Tags let one canvas item be replaced or removed alone: _show_message swaps the message, and a
// GIF error drops the GIF item together with its image.
const QString CAPTION_TAG = QStringLiteral("caption");
const QString GIF_TAG = QStringLiteral("gif");
const QString MESSAGE_TAG = QStringLiteral("message");

struct CaptionChoice {
    const char* icon;
    const char* text;
};
const CaptionChoice CAPTIONS[] = {
    {"🎉 ", N_("Bravo !")}, {"⭐ ", N_("Excellent !")}, {"🏆 ", N_("Félicitations !")}, {"👏 ", N_("Très bien !")},
};

constexpr int CAPTION_SIZE = 28;

// The extension must be all lower or all upper case, so "a.Gif" is not taken as a GIF, and the
// name must be an existing regular file.
bool is_gif_file(const QString& name)
{
    return (name.endsWith(QLatin1String(".gif")) || name.endsWith(QLatin1String(".GIF"))) && QFileInfo(name).isFile();
}

Color to_color(const QColor& c)
{
    return {std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()), std::uint8_t(c.alpha())};
}

} // namespace

AnimationWindow::AnimationWindow(QWidget* parent, AppContext* app_, const QString& name, Random& rng)
    : QFrame(parent), app(app_), anim_name(name), _rng(rng)
{
    // A GIF's first frame is decoded while the overlay is laid out and its caption drawn.
    if (is_gif_file(name))
        _loader = std::make_unique<GifLoader>(name, QSize(), GIF_HELD_BYTES, AUTO_CLOSE_MS);
    setObjectName(QStringLiteral("animation_window"));
    setAccessibleName(_("Animation de félicitations"));
    paint_background(this, app->color(QStringLiteral("bg")));
    if (parent) {
        setGeometry(0, 0, parent->width(), parent->height());
        // The window may still be settling (maximising): the overlay keeps covering all of it.
        parent->installEventFilter(this);
    }
    raise();
    show();
    // Lets the shown overlay take its real geometry before W and H are read; user input is held
    // back so a key cannot reach a half-built overlay.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A size of 1 or less counts as not laid out yet, e.g. an overlay and parent both at 0 wide
    // give W = 800.
    W = width() > 1 ? width() : parent && parent->width() > 1 ? parent->width() : 800;
    H = height() > 1 ? height() : parent && parent->height() > 1 ? parent->height() : 600;

    canvas = new DisplayListWidget(this);
    canvas->set_background(app->color(QStringLiteral("bg")));
    canvas->setGeometry(0, 0, W, H);
    canvas->installEventFilter(this);
    canvas->show();
    // Application-wide, so Escape reaches eventFilter whichever widget has the focus.
    qApp->installEventFilter(this);
    _take_size();

    _still = reduce_motion_on(app);
    // The same generator later drives the built-in animation.
    const CaptionChoice& pick = CAPTIONS[_rng.index(std::size(CAPTIONS))];
    _caption = QString::fromUtf8(pick.icon) + _(QString::fromUtf8(pick.text));
    canvas->list().text({double(W / 2), 50}, _caption, FontStyle{app->current_font, CAPTION_SIZE, true},
                        to_color(app->color(QStringLiteral("accent2"))))
        .tags = {CAPTION_TAG};

    QFont button_font(app->current_font);
    button_font.setPointSize(13);
    close_button = new FlatButton(canvas, {.text = QStringLiteral("✕"), .command = [this] { _close(); },
                                           .bg = app->color(QStringLiteral("surface2")),
                                           .fg = app->color(QStringLiteral("text")), .font = button_font,
                                           .cursor = Qt::PointingHandCursor, .padx = 10, .pady = 4});
    close_button->setAccessibleName(_("Fermer"));
    close_button->adjustSize();
    // Right-aligned 10 px inside the top-right corner of W.
    close_button->move(W - 10 - close_button->width(), 10);
    close_button->show();

    _dispatch(anim_name);
    // Set for every kind of animation; going through _schedule lets _close cancel it.
    _schedule(AUTO_CLOSE_MS, [this] { _close(); });
}

void AnimationWindow::prepare_captions(const QString& font_family)
{
    const QFont font = to_qfont(FontStyle{font_family, CAPTION_SIZE, true});
    const QFontMetrics fm(font);
    for (const CaptionChoice& choice : CAPTIONS) {
        const QString caption = QString::fromUtf8(choice.icon) + _(QString::fromUtf8(choice.text));
        QImage picture(fm.size(0, caption).expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(picture.rect(), Qt::AlignLeft | Qt::AlignTop, caption);
    }
}

AnimationWindow::~AnimationWindow()
{
    // _running is cleared before the loader goes, so any callback guarded by it does nothing.
    _running = false;
    _loader.reset();
}

void AnimationWindow::_take_size()
{
    // Pending resizes are applied first; a canvas not yet sized leaves the last W and H.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (canvas && canvas->width() > 1 && canvas->height() > 1) {
        W = canvas->width();
        H = canvas->height();
    }
}

void AnimationWindow::_schedule(int delay_ms, std::function<void()> fn)
{
    // Once closed nothing new is queued. The callback re-checks _running because _close may come
    // between the timeout and the call; QPointer entries read null for timers already deleted.
    if (!_running)
        return;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer, fn = std::move(fn)] {
        timer->deleteLater();
        if (_running)
            fn();
    });
    timer->start(delay_ms);
    _after_ids.append(timer);
}

void AnimationWindow::_close()
{
    // Several close triggers can arrive; only the first acts. deleteLater defers destruction
    // because _close runs inside a button command, a timer callback or the event filter.
    if (!_running)
        return;
    _running = false;
    for (const QPointer<QTimer>& timer : _after_ids)
        if (timer)
            timer->stop();
    _after_ids.clear();
    _loader.reset();
    hide();
    deleteLater();
}

bool AnimationWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Escape closes the overlay wherever the focus is in its window (the practice text keeps
    // it while the animation plays), before the window's own use of Escape.
    if (event->type() == QEvent::KeyPress && isVisible() && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == window()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        _close();
        return true;
    }
    // The overlay and canvas follow the parent's size; the resize still goes on to the parent.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
        if (canvas)
            canvas->setGeometry(rect());
        return QFrame::eventFilter(watched, event);
    }
    // Only the left button closes; other clicks pass through.
    if (watched == canvas && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        _close();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// A built-in name wins over a file path, and anything neither becomes the default built-in; the
// size is re-read first because the animation is built for W by H.
void AnimationWindow::_dispatch(const QString& name)
{
    _take_size();
    _animation = make_builtin_animation(name, W, H, _rng);
    if (_animation) {
        _builtin_step();
        return;
    }
    if (is_gif_file(name)) {
        _anim_gif(name);
        return;
    }
    _animation = make_builtin_animation(QString::fromUtf8(DEFAULT_ANIMATION), W, H, _rng);
    _builtin_step();
}

void AnimationWindow::_builtin_step()
{
    if (!_running || !_animation)
        return;
    // Up to STILL_STEPS steps at once, stopping early when step reports no more, then one repaint
    // and nothing scheduled.
    if (_still) {
        for (int i = 0; i < STILL_STEPS && _animation->step(canvas->list()); ++i) {
        }
        canvas->update();
        return;
    }
    const bool more = _animation->step(canvas->list());
    canvas->update();
    // Each step schedules the next after period_ms for as long as step reports more.
    if (more)
        _schedule(_animation->period_ms(), [this] { _builtin_step(); });
}

void AnimationWindow::_show_message(const QString& text, int y, int size, const QColor& colour)
{
    // The previous message goes first so only one is ever on the canvas.
    canvas->list().remove_tag(MESSAGE_TAG);
    canvas->list().text({double(W / 2), double(y)}, text, FontStyle{app->current_font, double(size)},
                        to_color(colour))
        .tags = {MESSAGE_TAG};
    canvas->update();
}

void AnimationWindow::_anim_gif(const QString& path)
{
    // The caption is on screen at once; the frames follow as they are read, scaled to the size
    // the overlay has now. Nothing the file holds past the overlay's life could show.
    if (!_loader)
        _loader = std::make_unique<GifLoader>(path, QSize(), GIF_HELD_BYTES, AUTO_CLOSE_MS);
    // An error wins over a frame; a frame is taken here only while _gif_step is waiting for one,
    // otherwise its pending timer takes it.
    _loader->on_change = [this] {
        if (!_loader->error().isEmpty())
            _gif_error(_loader->error());
        else if (_gif_waiting)
            _gif_step();
    };
    _gif_waiting = true;
    _loader->set_overlay(QSize(W, H));
    // A report that came while the overlay was laid out found no one to take it.
    if (!_loader->error().isEmpty())
        _gif_error(_loader->error());
}

void AnimationWindow::_drop_loader()
{
    if (!_loader)
        return;
    _loader->stop();
    // It may be the one reporting right now: it goes once that report is over.
    QTimer::singleShot(0, this, [gone = std::shared_ptr<GifLoader>(_loader.release())] {});
}

QImage AnimationWindow::gif_image() const
{
    // Empty until the first frame has been placed.
    return _gif_shown ? canvas->images().value(GIF_TAG) : QImage();
}

void AnimationWindow::_gif_error(const QString& error)
{
    // Frames read before the damage are not shown.
    _gif_waiting = false;
    // Clearing both flags stops a later report from drawing a frame.
    _gif_shown = false;
    _drop_loader();
    canvas->list().remove_tag(GIF_TAG);
    canvas->images().remove(GIF_TAG);
    _show_message(fill(_("Erreur GIF :\n{error}"), {{QStringLiteral("error"), error}}), H / 2, 11,
                  app->color(QStringLiteral("error")));
}

void AnimationWindow::_gif_step()
{
    if (!_running || !_loader)
        return;
    // Marked as waiting so on_change calls back as soon as a frame is read.
    if (!_loader->ready()) {
        _gif_waiting = true;
        return;
    }
    // True when this call came from on_change after a wait rather than from the timer.
    const bool late = _gif_waiting;
    _gif_waiting = false;
    const GifLoader::Frame frame = _loader->take();
    _gif_idx = int(frame.index);
    canvas->images().insert(GIF_TAG, frame.frame);
    const bool first = !_gif_shown;
    if (first) {
        // Placed once, 20 px below the centre; later frames only replace the image stored under
        // GIF_TAG.
        canvas->list().image({double(W / 2), double(H / 2 + 20)}, GIF_TAG).tags = {GIF_TAG};
        _gif_shown = true;
    }
    canvas->update();
    emit gif_frame_shown(_gif_idx, frame.duration_ms);
    if (first) {
        // Reduced motion keeps the first frame and stops reading.
        if (_still) {
            _drop_loader();
            return;
        }
        // The first step follows at once: on its first round the file's first frame only
        // stands until the second is read.
        _gif_clock.start();
        _gif_step();
        return;
    }
    // Frames keep to the file's time even when the timer fires a little late; a frame that
    // was read late gets its whole duration from the moment it shows.
    const std::int64_t now = _gif_clock.elapsed();
    // Deadlines add up from the previous one, so timer lateness does not build up: due at 100 ms
    // with an 80 ms frame, a call at 105 sets due 180 and waits 75; a late frame at 300 is due at
    // 380.
    _gif_due = (late ? now : _gif_due) + frame.duration_ms;
    // A deadline already past gives a zero delay.
    _schedule(int(std::max<std::int64_t>(0, _gif_due - now)), [this] { _gif_step(); });
}

void launch_animation(QWidget* parent, AppContext* app, const QString& anim_name,
                      const std::optional<QString>& custom_dir)
{
    const QString resolved = resolve_animation(anim_name, custom_dir);
    // The app's window widget is preferred, then the chain is climbed to its top-level ancestor;
    // with no widget at all nothing is shown.
    QWidget* top = app->window_widget() ? app->window_widget() : parent;
    while (top && top->parentWidget())
        top = top->parentWidget();
    if (!top)
        return;
    // Owned by its parent widget and deleted by itself through _close, so the pointer is not kept.
    new AnimationWindow(top, app, resolved, system_random());
}

} // namespace clavora
