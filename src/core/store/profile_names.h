#pragma once

#include "core/store/database.h"

#include <QList>
#include <QString>

namespace clavora {

// The id and the stored name of the profile that always exists. The name stays French in the
// database, so every program reading it finds the same text; it is translated where shown.
inline constexpr int DEFAULT_PROFILE_ID = 1;
inline constexpr const char* DEFAULT_PROFILE_STORED_NAME = "Défaut";

// The name a learner sees for a profile: the stored name, except the default profile under its
// stored name, which reads in the interface language.
QString profile_display_name(int id, const QString& stored_name);

// Whether a new profile name would clash with an existing one: two names clash when their
// lower-case forms are equal (Unicode lower-casing, so "ÉLODIE" clashes with "élodie"). The
// default profile's shown name counts too, so no second "Default" appears beside it in English.
// `name` is compared as given; callers trim it first.
bool profile_name_taken(const QList<UserRow>& profiles, const QString& name);

} // namespace clavora
