#include "ui/common/setting_writes.h"

#include "core/i18n.h"
#include "ui/common/prompts.h"

namespace clavora {

bool SettingWrites::report()
{
    if (_failure.isEmpty())
        return true;
    // The store's message already says which file and why, in one sentence.
    _app->prompts->warning(_parent, _("Réglage non enregistré"), _failure);
    _failure.clear();
    return false;
}

} // namespace clavora
