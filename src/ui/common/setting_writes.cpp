#include "ui/common/setting_writes.h"

#include "core/i18n.h"
#include "ui/common/prompts.h"

namespace clavora {

bool SettingWrites::report()
{
    if (_failure.isEmpty())
        return true;
    _app->prompts->warning(_parent, _(QStringLiteral("Réglage non enregistré")),
                           fill(_(QStringLiteral("Impossible d'écrire le fichier de configuration : {reason}")),
                                {{QStringLiteral("reason"), _failure}}));
    _failure.clear();
    return false;
}

} // namespace clavora
