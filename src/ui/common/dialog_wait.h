#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>

namespace clavora {

// Waits in a nested event loop until the dialog emits its `closed` signal (at once when it
// already has) or is destroyed. False when the dialog was destroyed: its result is gone with
// it, and the caller must not touch it again.
template <class Dialog>
bool wait_until_closed(Dialog* dialog, bool already_closed)
{
    if (already_closed)
        return true;
    QPointer<Dialog> alive(dialog);
    QEventLoop loop;
    QObject::connect(dialog, &Dialog::closed, &loop, &QEventLoop::quit);
    // A parent window closed under the dialog deletes it without any `closed`.
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    return !alive.isNull();
}

} // namespace clavora
