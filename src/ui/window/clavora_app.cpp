#include "ui/window/clavora_app.h"

#include "core/keystats/key_store.h"
#include "ui/window/desktop_keyboard.h"

#include "core/exchange/backups.h"
#include "core/store/config.h"
#include "core/store/database.h"
#include "core/i18n.h"
#include "core/lessons/lessons.h"
#include "core/store/profile_names.h"
#include "core/text_format.h"
#include "ui/animations/animation_window.h"
#include "ui/common/database_action.h"
#include "ui/common/flat_button.h"
#include "ui/pages/home_page.h"
#include "ui/window/page_preparer.h"
#include "ui/window/quiet_prompts.h"
#include "ui/window/page_registry.h"
#include "ui/common/prompts.h"
#include "ui/common/shell_widgets.h"
#include "ui/common/symbol_fonts.h"
#include "ui/common/toolkit_translations.h"
#include "ui/window/sidebar.h"
#include "ui/window/keyboard_routes.h"
#include "ui/common/focus_ring.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFontInfo>
#include "ui/common/high_contrast.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedLayout>

#include <algorithm>
#include <cstdio>

#ifdef CLAVORA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace clavora {

StartupError::StartupError(const QString& reason, const QString& path, bool passing)
    : std::runtime_error(reason.toStdString()), reason(reason), path(path), passing(passing)
{
}

ClavoraApp::ClavoraApp(Prompts* prompts, const Clock* clock)
{
    this->prompts = prompts;
    this->clock = clock;
    _set_window_class();
    _open_stores();
    setWindowTitle(QString::fromLatin1(APP_NAME));
    _maximize();
    colors = interface_colors(config_mgr);
    paint_background(this, color(QStringLiteral("bg")));
    apply_font_settings();

    _startup_prompt.setSingleShot(true);
    _startup_prompt.setInterval(100);
    connect(&_startup_prompt, &QTimer::timeout, this, &ClavoraApp::_ask_profile_on_startup);
    read_desktop_keyboard();
    build_ui();
    // The window manager's close request arrives as closeEvent, which runs on_close.
}

ClavoraApp::~ClavoraApp()
{
    // The pages reach the stores while they are torn down; they go first.
    delete takeCentralWidget();
}

void ClavoraApp::_open_stores()
{
    try {
        _config = std::make_unique<Config>();
    } catch (const ConfigError& e) {
        throw StartupError(e.message(), e.path());
    }
    config_mgr = _config.get();
    set_language(_config->get(keys::language));
    install_toolkit_translations(_config->get(keys::language));
    try {
        _db = std::make_unique<Database>(_config->data_dir, *clock);
    } catch (const DatabaseError& e) {
        throw StartupError(e.reason(), e.path(), e.kind() == DatabaseError::Kind::Locked);
    }
    db = _db.get();
    _daily_backup();
    _keystats = open_key_store(_config->data_dir, *clock);
    keystats = _keystats.get();
    if (keystats)
        _db->on_profile_erased = [this](int user_id) { erase_key_figures(keystats, user_id); };
    _lessons = std::make_unique<LessonManager>(_config->lessons_dir);
    lesson_mgr = _lessons.get();
}

void ClavoraApp::_daily_backup()
{
    // One copy a day of what the learners achieved, seven kept: a damaged disk or a hasty
    // "Vider la base de données" costs at most a day. A failure only costs the copy.
    try {
        daily_backup(_db->db_path(), _config->data_dir, clock->local_now());
    } catch (const BackupError& e) {
        std::printf("[backup] %s\n", e.reason().toUtf8().constData());
        std::fflush(stdout);
    }
}

// The platform differences of the window live in these two functions.
void ClavoraApp::_set_window_class()
{
    // X11 takes the resource class from the application name; Wayland's app id and the
    // desktop entry come from the desktop file name.
    QCoreApplication::setApplicationName(QString::fromLatin1(APP_NAME));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(VERSION));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DESKTOP_ID));
}

void ClavoraApp::_maximize()
{
    // One request serves Windows, macOS and X11 alike; it takes effect when the window is
    // shown. Without a window manager to honour it (a bare X server) the window still covers
    // the screen, and un-maximising does not shrink it to its minimum size.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(windowState() | Qt::WindowMaximized);
}

void ClavoraApp::apply_font_settings()
{
    current_font = config_mgr->get(keys::font_family);
    current_font_size = usable_font_size(config_mgr->get(keys::font_size));
    // The monospace stand-ins, and the fonts that draw the symbols and colour emoji.
    register_font_substitutions(current_font);
}

void ClavoraApp::build_ui()
{
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    sidebar = new Sidebar(content, this, QString::fromLatin1(VERSION), [this](const QString& key) { show_page(key); });
    nav_buttons = sidebar->nav_buttons;
    keyboard_label = sidebar->keyboard_label;
    profile_label = sidebar->profile_label;
    row->addWidget(sidebar);

    main_area = new QWidget(content);
    paint_background(main_area, color(QStringLiteral("bg")));
    _stack = new QStackedLayout(main_area);
    row->addWidget(main_area, 1);
    setCentralWidget(content);
    // The mode outlives a rebuild; the new sidebar follows it.
    sidebar->setVisible(!fullscreen());

    pages.clear();
    current_page.reset();
    // Home is on display at once; every other page is built the first time it is shown or
    // reached, so the window does not wait for pages the learner may never open.
    home_page = build_home_page();
    pages.insert(QStringLiteral("home"), home_page);
    _stack->addWidget(home_page);
    pages.on_built = [this](const QString&, QWidget* page) { _stack->addWidget(page); };
    QWidget* area = main_area;
    pages.insert_lazy(QStringLiteral("lessons"), [this, area] { return build_lessons_page(area, this); });
    pages.insert_lazy(QStringLiteral("free"), [this, area] { return build_free_page(area, this); });
    pages.insert_lazy(QStringLiteral("stats"), [this, area] { return build_stats_page(area, this); });
    pages.insert_lazy(QStringLiteral("settings"), [this, area] { return build_settings_page(area, this); });
    pages.insert_lazy(QStringLiteral("profiles"), [this, area] { return build_profiles_page(area, this); });
    pages.insert_lazy(QStringLiteral("cascade"), [this, area] { return build_cascade_page(area, this); });
    delete _preparer;
    _preparer = nullptr;
    if (_prepare_ahead)
        _make_preparer();

    if (!_routes) {
        _routes = new KeyboardRoutes(this, {.show_nav_page = [this](int place) {
                                                 if (place >= 0 && place < int(std::size(NAV_ENTRIES)))
                                                     show_page(QString::fromUtf8(NAV_ENTRIES[place].key));
                                             },
                                             .fullscreen = [this] { return fullscreen(); },
                                             .toggle_fullscreen = [this] { toggle_fullscreen_practice(); },
                                             .current_page = [this] { return _stack ? _stack->currentWidget() : nullptr; }});
        _focus_ring = new FocusRing(this, color(QStringLiteral("accent2")), true);
    }
    show_page(QStringLiteral("home"));
    _startup_prompt.start();
}

HomePage* ClavoraApp::build_home_page()
{
    return new HomePage(main_area, this);
}

void ClavoraApp::show_page(const QString& key)
{
    QWidget* page = pages.value(key);
    if (!page)
        return;
    // Full-screen practice mode hides the sidebar: whatever page comes next must not be a dead
    // end, so the mode ends first (while the page that turned it on is still the one on display,
    // which gives the lessons page its list back).
    if (fullscreen())
        toggle_fullscreen_practice();
    sidebar->highlight(key);
    // A page put into the registry after the build joins the page area here.
    if (_stack->indexOf(page) < 0)
        _stack->addWidget(page);
    _stack->setCurrentWidget(page);
    current_page = key;
    _refresh_page(key);
}

void ClavoraApp::_refresh_page(const QString& key)
{
    if (!refreshes_when_shown(key))
        return;
    if (key == QLatin1String("home")) {
        refresh_home();
        return;
    }
    if (auto* hooks = dynamic_cast<PageHooks*>(pages.value(key)))
        hooks->refresh();
}

QString ClavoraApp::format_duration(double seconds) const
{
    return clavora::format_duration(seconds);
}

void ClavoraApp::set_active_profile(int uid, const QString& uname)
{
    db->set_current_user(uid, uname);
    profile_label->setText(QStringLiteral("👤 ") + profile_display_name(uid, uname));
    if (current_page)
        _refresh_page(*current_page);
}

void ClavoraApp::change_profile()
{
    if (const std::optional<ProfileChoice> choice = prompts->choose_profile(this, this, true))
        set_active_profile(choice->first, choice->second);
}

void ClavoraApp::prepare_pages_ahead(bool on)
{
    _prepare_ahead = on;
    if (!on) {
        delete _preparer;
        _preparer = nullptr;
    } else if (!_preparer && main_area) {
        _make_preparer();
        if (!_startup_prompt.isActive())
            _preparer->start();
    }
}

void ClavoraApp::_make_preparer()
{
    _preparer = new PagePreparer(&pages, main_area, PAGE_KEYS, main_area);
    _preparer->fill = [this](const QString& key, QWidget*) { _refresh_page(key); };
    // Last, what the reward overlay draws first.
    _preparer->on_done = [this] { AnimationWindow::prepare_captions(current_font); };
    _preparer->quietly = [this](const std::function<void()>& work) {
        QuietPrompts quiet;
        Prompts* const own = prompts;
        prompts = &quiet;
        const auto restore = qScopeGuard([&] { prompts = own; });
        work();
        return !quiet.spoke;
    };
}

bool ClavoraApp::pages_prepared()
{
    if (_preparer)
        return _preparer->done();
    return std::all_of(PAGE_KEYS.begin(), PAGE_KEYS.end(), [this](const QString& key) { return pages.is_built(key); });
}

void ClavoraApp::_ask_profile_on_startup()
{
    // The pages are prepared once the learner has the window and the profile in hand.
    const auto prepare = qScopeGuard([this] {
        if (_preparer)
            _preparer->start();
    });
    qsizetype profiles = 0;
    if (!run_database_action(this, *prompts, [&] { profiles = db->get_users().size(); }))
        return;
    if (profiles <= 1)
        return;
    // After a quit from the chooser the window is on its way out and there is no choice.
    if (const std::optional<ProfileChoice> choice = prompts->choose_profile(this, this, false))
        set_active_profile(choice->first, choice->second);
}

void ClavoraApp::toggle_fullscreen_practice()
{
    _fullscreen = !fullscreen();
    sidebar->setVisible(!*_fullscreen);
    if (current_page == QStringLiteral("lessons"))
        set_lessons_panel_hidden(pages.value(QStringLiteral("lessons")), *_fullscreen);
    // Pages not built yet read the mode when they are.
    for (QWidget* page : pages.built_pages())
        if (auto* hooks = dynamic_cast<PageHooks*>(page))
            hooks->fullscreen_changed();
}

void ClavoraApp::refresh_home()
{
    if (home_page)
        home_page->refresh();
}

void ClavoraApp::reload_ui()
{
    const std::optional<QString> shown = current_page;
    // A keyboard user who changed the language from its drop-down finds the focus back on it.
    const QWidget* focused = QApplication::focusWidget();
    const QString focused_name = focused && focused->window() == this ? focused->objectName() : QString();
    // The settings page asks for the rebuild from its own handler: the old content may only
    // go once that handler has returned.
    if (QWidget* old = takeCentralWidget()) {
        old->hide();
        old->deleteLater();
    }
    sidebar = nullptr;
    home_page = nullptr;
    build_ui();
    if (shown && *shown != QLatin1String("home"))
        show_page(*shown);
    if (!focused_name.isEmpty()) {
        // The new content is shown from the event loop; the focus can only go to it then.
        QPointer<QWidget> content = centralWidget();
        QTimer::singleShot(0, this, [content, focused_name] {
            if (!content)
                return;
            if (auto* again = content->findChild<QWidget*>(focused_name); again && again->isVisible())
                again->setFocus(Qt::OtherFocusReason);
        });
    }
}

void ClavoraApp::show_keyboard_layout(const QString& layout_name)
{
    keyboard_label->setText(QStringLiteral("⌨ ") + layout_name);
}

void ClavoraApp::on_close()
{
    try {
        config_mgr->save();
    } catch (const ConfigError& e) {
        // Every setting was written when it changed; closing goes on.
        _show_error(e.message());
    }
    destroy_window();
}

void ClavoraApp::closeEvent(QCloseEvent* event)
{
    event->accept();
    on_close();
}

void ClavoraApp::destroy_window()
{
    // Nothing more is prepared for a window on its way out (a quit from the start-up chooser).
    prepare_pages_ahead(false);
    hide();
    deleteLater();
}

void ClavoraApp::launch_animation(QWidget* parent, const QString& anim_name, const std::optional<QString>& custom_dir)
{
    clavora::launch_animation(parent, this, anim_name, custom_dir);
}

void ClavoraApp::_show_error(const QString& text)
{
    prompts->error(this, _("Erreur"), text);
}

namespace {

// The family a font of that name is drawn in.
QString resolved_family(const QFont& font)
{
    return QFontInfo(font).family();
}

// The platform difference of looking a family up lives here. Asking Qt which family a font of
// that name is drawn in loads the font (the colour emoji's is large) and took a fifth of the
// processor time of a start; fontconfig answers from its cache.
bool family_installed(const QString& family)
{
#ifdef CLAVORA_HAVE_FONTCONFIG
    const QByteArray name = family.toUtf8();
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcObjectSet* wanted = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* found = FcFontList(nullptr, pattern, wanted);
    const bool installed = found && found->nfont > 0;
    if (found)
        FcFontSetDestroy(found);
    FcObjectSetDestroy(wanted);
    FcPatternDestroy(pattern);
    return installed;
#else
    return resolved_family(QFont(family)).compare(family, Qt::CaseInsensitive) == 0;
#endif
}

} // namespace

void register_font_substitutions(const QString& interface_family)
{
    static const char* const MISSING_ELSEWHERE[] = {"Consolas", "Courier New", "Lucida Console",
                                                    "Monaco", "Menlo", "Ubuntu Mono"};
    static const char* const INSTALLED_HERE[] = {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono",
                                                 "Noto Mono"};
    const QString emoji = QString::fromLatin1(COLOUR_EMOJI_FAMILY);
    // Only the few families named here are looked up: asking for the list of every installed
    // family costs a noticeable part of start-up. Symbols the text face lacks come from DejaVu
    // Sans first (so they keep the label's colour), then the colour emoji, then the symbol fonts.
    QStringList emoji_fallback;
    for (const QString& family : symbol_fallback_families())
        if (family_installed(family))
            emoji_fallback << family;

    // A family that is installed is matched before its substitutes, so these hold whether or
    // not it is there; matching never goes past an installed stand-in, so one is enough.
    QString monospace;
    for (const char* name : INSTALLED_HERE) {
        if (family_installed(QLatin1String(name))) {
            monospace = QLatin1String(name);
            break;
        }
    }
    // Without a list of its own, a colour emoji is looked for through the system's whole
    // fallback list, one font after another, again for every size on screen; behind the
    // family that draws the text, the emoji family is found at once. It never comes first:
    // its blanks are very wide.
    QStringList found_first;
    if (!monospace.isEmpty()) {
        const QStringList stand_in = QStringList{monospace} + emoji_fallback;
        for (const char* name : MISSING_ELSEWHERE)
            QFont::insertSubstitutions(QLatin1String(name), stand_in);
        QFont::insertSubstitutions(monospace, emoji_fallback);
        for (const char* name : MISSING_ELSEWHERE)
            found_first << QLatin1String(name);
        found_first << monospace;
    }
    if (emoji_fallback.isEmpty())
        return;
    if (!found_first.contains(interface_family, Qt::CaseInsensitive) && family_installed(interface_family))
        QFont::insertSubstitutions(interface_family, emoji_fallback);
    // The toolkit's default family is often a name that only stands for another one.
    const QString default_family = QFont().family();
    const QString drawn_in = resolved_family(QFont());
    if (drawn_in.compare(default_family, Qt::CaseInsensitive) == 0)
        QFont::insertSubstitutions(default_family, emoji_fallback);
    else if (drawn_in.compare(emoji, Qt::CaseInsensitive) != 0)
        QFont::insertSubstitutions(default_family, QStringList{drawn_in} + emoji_fallback);
}

Startup start_clavora(Prompts& prompts, const Clock& clock)
{
    Startup startup;
    for (;;) {
        try {
            startup.app = std::make_unique<ClavoraApp>(&prompts, &clock);
            startup.app->prepare_pages_ahead(true);
            return startup;
        } catch (const StartupError& e) {
            const QString title = _("Clavora ne peut pas démarrer");
            const QString text = fill(_("{reason}\n\nEmplacement : {path}"),
                                      {{QStringLiteral("reason"), e.reason},
                                       {QStringLiteral("path"), QDir::toNativeSeparators(e.path)}});
            // Another program holding the file will usually let go: the learner may wait for it
            // instead of starting Clavora again.
            if (e.passing && prompts.ask_retry(nullptr, title, text))
                continue;
            if (!e.passing)
                prompts.error(nullptr, title, text);
            startup.exit_code = 1;
            return startup;
        }
    }
}

} // namespace clavora
