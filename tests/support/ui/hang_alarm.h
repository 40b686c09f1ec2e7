#pragma once

#include <QObject>
#include <QTimer>

namespace clavora::test {

// Ends the test program with a message when what runs during the alarm's life never returns: a
// nested event loop that lost its way out would otherwise hold the whole suite until its time
// limit. A minute is far beyond what any of these waits take, however loaded the machine.
class HangAlarm {
public:
    explicit HangAlarm(const char* what, int seconds = 60)
    {
        _timer.setSingleShot(true);
        QObject::connect(&_timer, &QTimer::timeout, [what] { qFatal("still waiting after a minute: %s", what); });
        _timer.start(seconds * 1000);
    }

private:
    QTimer _timer;
};

} // namespace clavora::test
