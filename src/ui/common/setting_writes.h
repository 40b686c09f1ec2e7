#pragma once

#include "core/store/config.h"
#include "ui/common/app_context.h"

#include <QString>

#include <type_traits>

class QWidget;

namespace clavora {

// Writes settings through the configuration store. A configuration file that cannot be written
// does not stop the program: the values hold for this run, and the learner is told once per
// action that they will not survive a restart.
class SettingWrites {
public:
    SettingWrites(QWidget* parent, AppContext* app) : _parent(parent), _app(app) {}

    template <typename T>
    void set(const ConfigKey<T>& key, const std::type_identity_t<T>& value)
    {
        if (!_app->config_mgr)
            return;
        try {
            _app->config_mgr->set(key, value);
        } catch (const ConfigError& e) {
            if (_failure.isEmpty())
                _failure = e.message();
        }
    }

    // Shows the first failure, if any. True when every write went through.
    bool report();

private:
    QWidget* _parent;
    AppContext* _app;
    QString _failure;
};

// One setting written at once, with the failure told to the learner.
template <typename T>
bool store_setting(QWidget* parent, AppContext* app, const ConfigKey<T>& key, const std::type_identity_t<T>& value)
{
    SettingWrites writes(parent, app);
    writes.set(key, value);
    return writes.report();
}

// The value the setting holds, or the key's default when there is no store.
template <typename T>
T read_setting(const AppContext* app, const ConfigKey<T>& key)
{
    return app->config_mgr ? app->config_mgr->get(key) : key.default_value();
}

} // namespace clavora
