/*
 * Writes the optional settings into the fresh home folder before building the program, so they are
 * in place at start. It then shows and activates the window, fails the whole run if that never
 * happens, and waits 150 ms.
 */
#include "shown_program.h"

#include <QTest>

namespace clavora::test {

ShownProgram::ShownProgram(QSize size, const QByteArray& settings)
{
    if (!settings.isEmpty() && !write_file(home.app_dir() + QStringLiteral("/config.json"), settings))
        qFatal("the settings could not be written");
    app = std::make_unique<ClavoraApp>(&prompts, &clock);
    app->resize(size);
    app->show();
    app->activateWindow();
    if (!QTest::qWaitForWindowActive(app.get()))
        qFatal("the window never became active");
    QTest::qWait(150);
}

} // namespace clavora::test
