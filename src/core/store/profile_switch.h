#pragma once

#include "core/store/database.h"

#include <QString>

namespace clavora {

// Makes another profile current for the lifetime of the guard and puts the previous pair back
// when it ends, on every path out of the scope (a thrown error included). Work done for a
// profile that is not the learner's own (a report, erasing its data) runs inside one.
class ProfileSwitch {
public:
    ProfileSwitch(Database& db, int user_id, const QString& name)
        : db_(db), previous_id_(db.current_user_id()), previous_name_(db.current_user_name())
    {
        db_.set_current_user(user_id, name);
    }
    ~ProfileSwitch() { db_.set_current_user(previous_id_, previous_name_); }

    ProfileSwitch(const ProfileSwitch&) = delete;
    ProfileSwitch& operator=(const ProfileSwitch&) = delete;

private:
    Database& db_;
    int previous_id_;
    QString previous_name_;
};

} // namespace clavora
