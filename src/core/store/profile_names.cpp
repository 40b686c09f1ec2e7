/*
 * Maps stored profile names to shown ones and checks new names for clashes: only the default
 * profile under its stored name is translated, and clashes compare the lower-cased stored and
 * shown names.
 */
#include "core/store/profile_names.h"

#include "core/i18n.h"
#include "core/translatable.h"

#include <algorithm>

namespace clavora {

QString profile_display_name(int id, const QString& stored_name)
{
    static const QString stored_default = QString::fromUtf8(N_("Défaut"));
    if (id == DEFAULT_PROFILE_ID && stored_name == stored_default)
        return _(stored_default);
    return stored_name;
}

bool profile_name_taken(const QList<UserRow>& profiles, const QString& name)
{
    const QString folded = name.toLower();
    return std::any_of(profiles.cbegin(), profiles.cend(), [&](const UserRow& user) {
        return user.name.toLower() == folded || profile_display_name(user.id, user.name).toLower() == folded;
    });
}

} // namespace clavora
