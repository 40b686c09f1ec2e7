#pragma once

#include "core/clock.h"
#include "ui/common/app_context.h"

#include <QMainWindow>
#include <QMap>
#include <QTimer>

#include <memory>
#include <stdexcept>

class QLabel;
class QStackedLayout;

namespace clavora {

class Config;
class Database;
class FlatButton;
class FocusRing;
class HomePage;
class KeyboardRoutes;
class KeyStore;
class LessonManager;
class PagePreparer;
class Sidebar;

inline constexpr const char* APP_NAME = "Clavora";
// Names the installed desktop entry, icon and metadata; Wayland matches the window to it.
inline constexpr const char* DESKTOP_ID = "org.clavora.Clavora";
inline constexpr const char* VERSION = "1.0.0";

// The program could not start: the application folder or the progress database is unusable.
// `reason` is the translated text for the learner, `path` the folder or file concerned;
// `passing` when waiting may be enough (another program holds the database).
class StartupError : public std::runtime_error {
public:
    StartupError(const QString& reason, const QString& path, bool passing = false);
    QString reason;
    QString path;
    bool passing = false;
};

// The main window and the hub every page reaches shared state through: it owns the
// configuration store, the progress database and the lesson manager for the whole run, lays
// out the sidebar and the page area, and switches between the seven pages.
class ClavoraApp : public QMainWindow, public AppContext {
    Q_OBJECT
public:
    // The start-up sequence: stores, language, database, lessons, window, content. Throws
    // StartupError when the application folder or the database cannot be used. `prompts` and
    // `clock` must outlive the window.
    explicit ClavoraApp(Prompts* prompts, const Clock* clock = &system_clock());
    ~ClavoraApp() override;

    void apply_font_settings();
    // The home page, built inside the page area.
    HomePage* build_home_page();
    // Builds the sidebar, the page area and the page registry (home at once, every other page
    // on first use), shows home and arms the profile prompt.
    void build_ui();
    // The page registered under `key` goes on display, highlighted in the sidebar, refreshed
    // when it is one of the pages with figures.
    void show_page(const QString& key) override;
    QString format_duration(double seconds) const;
    void set_active_profile(int uid, const QString& uname) override;
    // Opens the profile chooser (cancelling allowed) and activates the profile chosen.
    void change_profile();
    void toggle_fullscreen_practice() override;
    void refresh_home() override;
    // Rebuilds the whole window content, after a change of interface language.
    void reload_ui() override;
    void show_keyboard_layout(const QString& layout_name) override;
    // Writes the configuration and ends the program (the window manager's close request).
    void on_close();

    QWidget* window_widget() override { return this; }
    void destroy_window() override;
    void launch_animation(QWidget* parent, const QString& anim_name,
                          const std::optional<QString>& custom_dir) override;

    // The one-shot timer behind the start-up profile prompt (armed by each build_ui).
    const QTimer& startup_prompt_timer() const { return _startup_prompt; }
    // Once the start-up prompt is over, the pages not opened yet are built in the background of
    // the event loop (again after each rebuild of the content), so that opening one only shows
    // it. The program's start-up turns it on; a window built alone does without.
    void prepare_pages_ahead(bool on);
    // Every page has been built (and, when they are prepared ahead, filled and drawn).
    bool pages_prepared();

    Sidebar* sidebar = nullptr;
    QWidget* main_area = nullptr;
    HomePage* home_page = nullptr;
    QMap<QString, FlatButton*> nav_buttons;
    QLabel* keyboard_label = nullptr;
    QLabel* profile_label = nullptr;
    FocusRing* focus_ring() const { return _focus_ring; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _open_stores();
    void _daily_backup();
    void _set_window_class();
    void _maximize();
    void _refresh_page(const QString& key);
    void _make_preparer();
    void _ask_profile_on_startup();
    void _show_error(const QString& text);

    std::unique_ptr<Config> _config;
    std::unique_ptr<Database> _db;
    std::unique_ptr<KeyStore> _keystats;
    std::unique_ptr<LessonManager> _lessons;
    QStackedLayout* _stack = nullptr;
    QTimer _startup_prompt;
    PagePreparer* _preparer = nullptr;  // the content's; null unless pages are prepared ahead
    bool _prepare_ahead = false;
    // Made once for the window; they outlive a rebuild of its content.
    KeyboardRoutes* _routes = nullptr;
    FocusRing* _focus_ring = nullptr;
};

// Makes the common monospace families of other systems ("Consolas", "Courier New"...) show in
// an installed monospace family, and puts the colour emoji family right behind the families
// the interface is drawn in (`interface_family` and the toolkit's default); the names stored in
// the configuration stay as they are.
void register_font_substitutions(const QString& interface_family);

// The outcome of starting the program: the window, or the exit status after the learner was
// told why it cannot start.
struct Startup {
    std::unique_ptr<ClavoraApp> app;
    int exit_code = 0;
};

// Creates the main window; a start-up failure is shown through `prompts` instead of ending the
// program uncaught. A database held by another program may be tried again ("Réessayer").
Startup start_clavora(Prompts& prompts, const Clock& clock = system_clock());

} // namespace clavora
