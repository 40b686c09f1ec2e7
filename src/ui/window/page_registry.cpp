/*
 * Lists the page keys and builds each page other than home as a new widget, handing the given
 * parent to its constructor. The settings page alone receives the ClavoraApp instead of the
 * AppContext. The lessons panel helper acts only on a LessonSelector.
 */
#include "ui/window/page_registry.h"

#include "ui/cascade/cascade_game.h"
#include "ui/common/app_context.h"
#include "ui/window/clavora_app.h"
#include "ui/pages/lesson_selector.h"
#include "ui/pages/profiles_page.h"
#include "ui/pages/stats_view.h"
#include "ui/pages/settings_page.h"
#include "ui/practice/practice_frame.h"
#include "ui/common/shell_widgets.h"

#include <QFrame>

namespace clavora {

const QStringList PAGE_KEYS = {
    QStringLiteral("home"),     QStringLiteral("lessons"),  QStringLiteral("free"),
    QStringLiteral("stats"),    QStringLiteral("settings"), QStringLiteral("profiles"),
    QStringLiteral("cascade"),
};

bool refreshes_when_shown(const QString& key)
{
    // free, settings and cascade are not re-read on showing, and any key outside these four,
    // misspelled ones included, gives false.
    return key == QLatin1String("home") || key == QLatin1String("lessons")
        || key == QLatin1String("stats") || key == QLatin1String("profiles");
}

QWidget* build_lessons_page(QWidget* parent, AppContext* app)
{
    return new LessonSelector(parent, app);
}

QWidget* build_free_page(QWidget* parent, AppContext* app)
{
    return new PracticeFrame(parent, app, QStringLiteral("free"));
}

QWidget* build_stats_page(QWidget* parent, AppContext* app)
{
    return new StatsView(parent, app);
}

QWidget* build_settings_page(QWidget* parent, ClavoraApp* app)
{
    return new SettingsPage(parent, app);
}

QWidget* build_profiles_page(QWidget* parent, AppContext* app)
{
    return new ProfilesPage(parent, app);
}

QWidget* build_cascade_page(QWidget* parent, AppContext* app)
{
    return new CascadeGame(parent, app);
}

void set_lessons_panel_hidden(QWidget* lessons_page, bool hide)
{
    // qobject_cast yields null for any other widget or a null pointer, so the call then does
    // nothing.
    if (auto* selector = qobject_cast<LessonSelector*>(lessons_page))
        selector->toggle_panel(hide);
}

} // namespace clavora
