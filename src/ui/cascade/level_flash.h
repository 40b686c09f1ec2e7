#pragma once

#include "core/cascade/cascade_scene.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;

namespace clavora {

class DisplayListWidget;

// The borderless window that celebrates a level-up over the game page. It redraws itself every
// 33 ms and closes (and deletes itself) after its last frame, or at its next frame once the game
// has stopped. A `still` flash (the learner asked for less motion) shows one picture, the
// middle frame, for the same time.
class LevelFlashWindow : public QWidget {
    Q_OBJECT
public:
    LevelFlashWindow(QString icon, QString caption, const LevelFlashLook& look, const QColor& bg,
                     std::function<bool()> game_running, bool still = false);
    static constexpr int STILL_FRAME = LEVEL_FLASH_FRAMES / 2;

    // Shows the window and draws frame 0.
    void start();
    int frame() const { return _t; }
    DisplayListWidget* canvas = nullptr;

private:
    void _next_frame();

    QString _icon;
    QString _caption;
    LevelFlashLook _look;
    std::function<bool()> _running;
    QTimer* _timer = nullptr;
    int _t = 0;
    bool _still = false;
};

} // namespace clavora
