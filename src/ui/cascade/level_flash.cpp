/*
 * Plays a level-up flash in its own frameless, always-on-top window that never takes focus. start
 * shows the window and draws the first frame. Each frame then arms a single-shot 33 ms timer for
 * the next, so the spacing is counted from the end of the previous frame. Closing the window
 * deletes it.
 */
#include "ui/cascade/level_flash.h"

#include "ui/common/accessible_roles.h"

#include "ui/common/display_list_painter.h"

#include <QTimer>

namespace clavora {

LevelFlashWindow::LevelFlashWindow(QString icon, QString caption, const LevelFlashLook& look,
                                   const QColor& bg, std::function<bool()> game_running, bool still)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus),
      _icon(std::move(icon)), _caption(std::move(caption)), _look(look),
      _running(std::move(game_running)), _still(still)
{
    setAttribute(Qt::WA_DeleteOnClose);
    set_accessible_role(this, QAccessible::Dialog);
    setWindowTitle(_caption);
    // The player keeps typing into the game while the flash plays.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(LEVEL_FLASH_W, LEVEL_FLASH_H);
    // Platforms without window opacity simply show it opaque.
    setWindowOpacity(0.92);
    canvas = new DisplayListWidget(this);
    canvas->setGeometry(0, 0, LEVEL_FLASH_W, LEVEL_FLASH_H);
    canvas->set_background(bg);
    _timer = new QTimer(this);
    _timer->setSingleShot(true);
    _timer->setInterval(33);
    connect(_timer, &QTimer::timeout, this, &LevelFlashWindow::_next_frame);
}

void LevelFlashWindow::start()
{
    show();
    _next_frame();
}

void LevelFlashWindow::_next_frame()
{
    // This is checked before drawing, so the window closes at the first tick after the game stops
    // or after the last frame has been shown.
    if (!_running() || _t >= LEVEL_FLASH_FRAMES) {
        close();
        return;
    }
    // A still flash paints its one picture on the first tick and afterwards only counts ticks, so
    // it stays up as long as an animated one.
    if (!_still || _t == 0) {
        DisplayList list;
        draw_level_flash(list, _still ? STILL_FRAME : _t, _icon, _caption, _look);
        canvas->set_list(std::move(list));
    }
    ++_t;
    _timer->start();
}

} // namespace clavora
