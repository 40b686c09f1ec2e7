#pragma once

#include "fake_clock.h"
#include "fake_prompts.h"
#include "ui/common/app_context.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace clavora::test {

// An application context for testing one page or widget on its own: the palette, fake prompts,
// a fake clock, and a record of what the widget asked the application to do. Shared stores
// (configuration, database, lessons) are attached by the test when the widget needs them.
class TestApp final : public AppContext {
public:
    TestApp();
    ~TestApp() override;

    FakePrompts fake_prompts;
    FakeClock fake_clock;
    QWidget window;  // stands in for the main window

    struct Animation {
        QWidget* parent;
        QString name;
        std::optional<QString> custom_dir;
    };
    QStringList shown_pages;
    QList<std::pair<int, QString>> activated_profiles;
    QList<Animation> animations;
    int fullscreen_toggles = 0;
    int home_refreshes = 0;
    int reloads = 0;
    QStringList shown_layouts;  // what the sidebar's keyboard label was asked to show

    QWidget* window_widget() override { return &window; }
    void show_page(const QString& key) override;
    void set_active_profile(int uid, const QString& uname) override;
    void toggle_fullscreen_practice() override;
    void refresh_home() override { ++home_refreshes; }
    void reload_ui() override { ++reloads; }
    void show_keyboard_layout(const QString& layout_name) override { shown_layouts << layout_name; }
    void launch_animation(QWidget* parent, const QString& anim_name,
                          const std::optional<QString>& custom_dir) override;
};

} // namespace clavora::test
