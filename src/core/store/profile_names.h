#pragma once

#include "core/store/database.h"

#include <QList>
#include <QString>

namespace clavora {

// Whether a new profile name would clash with an existing one: two names clash when their
// lower-case forms are equal (Unicode lower-casing, so "ÉLODIE" clashes with "élodie").
// `name` is compared as given; callers trim it first.
bool profile_name_taken(const QList<UserRow>& profiles, const QString& name);

} // namespace clavora
