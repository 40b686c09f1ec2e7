/*
 * Points the context's prompts and clock at the TestApp's own fakes. Each request a widget makes
 * is then appended to a list or counted, so tests can read back what was asked and in what order.
 */
#include "test_app.h"

namespace clavora::test {

TestApp::TestApp()
{
    colors = default_colors();
    prompts = &fake_prompts;
    clock = &fake_clock;
}

TestApp::~TestApp() = default;

void TestApp::show_page(const QString& key)
{
    shown_pages << key;
    current_page = key;
}

void TestApp::set_active_profile(int uid, const QString& uname)
{
    activated_profiles.append({uid, uname});
}

void TestApp::toggle_fullscreen_practice()
{
    ++fullscreen_toggles;
    // The new state is the negation of what fullscreen() gives now, so two toggles return to the
    // start.
    _fullscreen = !fullscreen();
}

void TestApp::launch_animation(QWidget* parent, const QString& anim_name, const std::optional<QString>& custom_dir)
{
    animations.append({parent, anim_name, custom_dir});
}

} // namespace clavora::test
