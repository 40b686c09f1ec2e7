#include "ui/window/clavora_app.h"
#include "ui/common/prompts.h"

#include <QApplication>
#include <QIcon>
#include <QPointer>

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    clavora::QtPrompts prompts;
    clavora::Startup startup = clavora::start_clavora(prompts);
    if (!startup.app)
        return startup.exit_code;

    // The window ends the program by destroying itself: after closing, or when the learner
    // quits from the start-up profile chooser.
    QPointer<clavora::ClavoraApp> window = startup.app.release();
    QObject::connect(window.data(), &QObject::destroyed, &qt, &QCoreApplication::quit);
    window->show();
    const int status = qt.exec();
    delete window.data();
    return status;
}
