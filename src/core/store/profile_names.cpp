#include "core/store/profile_names.h"

#include <algorithm>

namespace clavora {

bool profile_name_taken(const QList<UserRow>& profiles, const QString& name)
{
    const QString folded = name.toLower();
    return std::any_of(profiles.cbegin(), profiles.cend(),
                       [&](const UserRow& user) { return user.name.toLower() == folded; });
}

} // namespace clavora
