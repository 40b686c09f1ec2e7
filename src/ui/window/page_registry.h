#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace clavora {

class AppContext;
class ClavoraApp;

// The page keys in the order of the registry. `cascade` has no sidebar entry.
extern const QStringList PAGE_KEYS;

// Pages whose figures are re-read each time they are shown and when the active profile
// changes while they are on display.
bool refreshes_when_shown(const QString& key);

// One builder per page other than home, each with the page area as parent.
QWidget* build_lessons_page(QWidget* parent, AppContext* app);   // LessonSelector
QWidget* build_free_page(QWidget* parent, AppContext* app);      // PracticeFrame, mode "free"
QWidget* build_stats_page(QWidget* parent, AppContext* app);     // StatsView
QWidget* build_settings_page(QWidget* parent, ClavoraApp* app);  // the settings page
QWidget* build_profiles_page(QWidget* parent, AppContext* app);  // ProfilesPage
QWidget* build_cascade_page(QWidget* parent, AppContext* app);   // CascadeGame

// Hides or shows the lessons page's list panel (full-screen practice mode).
void set_lessons_panel_hidden(QWidget* lessons_page, bool hide);

} // namespace clavora
