#pragma once

#include <QEventLoop>
#include <QPointer>

namespace clavora {

// Waits in a nested event loop until the dialog emits its `closed` signal (at once when it
// already has). False when the dialog was destroyed while waiting: its result is gone with it.
template <class Dialog>
bool wait_until_closed(Dialog* dialog, bool already_closed)
{
    if (already_closed)
        return true;
    QEventLoop loop;
    QObject::connect(dialog, &Dialog::closed, &loop, &QEventLoop::quit);
    QPointer<Dialog> alive(dialog);
    loop.exec();
    return !alive.isNull();
}

} // namespace clavora
