#pragma once

#include "ui/common/page_map.h"

#include <QColor>
#include <QMap>
#include <QString>

#include <optional>

class QWidget;

namespace clavora {

class Config;
class Database;
class KeyStore;
class LessonManager;
class Prompts;
class Clock;

// What a page can be asked to do besides being shown. Pages derive from their Qt frame and this.
class PageHooks {
public:
    virtual ~PageHooks() = default;
    // Re-read what the page shows (figures, lists) from the stores.
    virtual void refresh() {}
    // The keyboard layout setting changed.
    virtual void update_layout(const QString& layout_name) { (void)layout_name; }
    // Full-screen practice mode went on or off (read it from the application); a page with a
    // full-screen button restyles it.
    virtual void fullscreen_changed() {}
    // The practice widget the page shows or embeds, if any (a PracticeFrame).
    virtual QWidget* practice_widget() { return nullptr; }
    // A page that offers the targeted drill builds a fresh one and starts it.
    virtual void start_drill() {}
};

// The interface every page and dialog reaches shared state through. The main window implements
// it; tests may implement it with real stores on a temporary home folder.
class AppContext {
public:
    virtual ~AppContext() = default;

    // Shared services, owned by the implementation for the whole run.
    Config* config_mgr = nullptr;
    Database* db = nullptr;
    KeyStore* keystats = nullptr;  // the key figures; none when their file cannot be had
    LessonManager* lesson_mgr = nullptr;
    Prompts* prompts = nullptr;
    const Clock* clock = nullptr;

    QMap<QString, QString> colors;  // palette: name -> "#rrggbb"
    QString current_font = QStringLiteral("Consolas");
    int current_font_size = 14;

    PageMap pages;                        // page registry
    std::optional<QString> current_page;  // none while the window content is being built
    std::optional<bool> _fullscreen;      // absent until the first toggle; absent reads as false

    QColor color(const QString& name) const { return QColor(colors.value(name)); }
    bool fullscreen() const { return _fullscreen.value_or(false); }

    // The main window: parent of dialogs and overlays.
    virtual QWidget* window_widget() = 0;
    virtual void show_page(const QString& key) = 0;
    virtual void set_active_profile(int uid, const QString& uname) = 0;
    virtual void toggle_fullscreen_practice() = 0;
    virtual void refresh_home() = 0;
    // Rebuilds the whole window content (after a change of interface language); the page on
    // display before is shown again.
    virtual void reload_ui() = 0;
    // The sidebar's keyboard label shows this layout name.
    virtual void show_keyboard_layout(const QString& layout_name) = 0;
    // Ends the program without the main window's closing step (the profile chooser's "quit").
    // The main window overrides it; a stand-in window is only closed.
    virtual void destroy_window();
    // The reward overlay over the main window (parent is the widget that asked).
    virtual void launch_animation(QWidget* parent, const QString& anim_name,
                                  const std::optional<QString>& custom_dir) = 0;

    // The palette every widget is drawn with.
    static QMap<QString, QString> default_colors();
};

} // namespace clavora
