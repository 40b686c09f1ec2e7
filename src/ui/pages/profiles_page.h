#pragma once

#include "core/store/database.h"
#include "ui/common/app_context.h"

#include <QFrame>
#include <QList>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;

namespace clavora {

class FlatButton;

// The page where learner profiles are listed, activated, created, exported, erased and deleted.
// Work done for a profile that is not the active one switches the database's current profile
// only for that work and always puts it back.
class ProfilesPage : public QFrame, public PageHooks {
    Q_OBJECT
public:
    ProfilesPage(QWidget* parent, AppContext* app);

    // Re-reads the profiles, selects the active one and fills the information panel.
    void refresh() override;

    // The profiles as the last refresh read them; row i of the list shows entry i.
    const QList<UserRow>& users() const { return _users; }

    AppContext* app;
    QListWidget* listbox = nullptr;
    QLabel* lbl_name = nullptr;
    QLabel* lbl_stats = nullptr;
    QLineEdit* new_name_var = nullptr;
    FlatButton* activate_button = nullptr;
    FlatButton* export_button = nullptr;
    FlatButton* export_progress_button = nullptr;
    FlatButton* import_progress_button = nullptr;
    FlatButton* clear_button = nullptr;
    FlatButton* delete_button = nullptr;
    FlatButton* create_button = nullptr;

private:
    void _build();
    QWidget* _build_list_panel(QWidget* parent);
    QWidget* _build_right_panel(QWidget* parent);

    void _on_select();
    void _update_delete_button();
    std::optional<UserRow> _get_selected();
    void _activate();
    void _export_pdf();
    void _export_pdf_for_user(const UserRow& user);
    void _export_progress();
    void _import_progress();
    // The number of sessions of `user`; none when the database could not be read (already told).
    std::optional<int> _session_count(const UserRow& user);
    // Offers the report before a profile's data goes, with a translated title and question
    // (filled in here); false when the learner cancelled.
    bool _offer_export(const UserRow& user, int sessions, const QString& title, const QString& question);
    void _clear_data();
    void _delete();
    void _create();

    QList<UserRow> _users;
};

} // namespace clavora
