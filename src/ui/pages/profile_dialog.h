#pragma once

#include "core/store/database.h"
#include "ui/common/prompts.h"

#include <QList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;

namespace clavora {

class AppContext;
class FlatButton;

// The modal profile chooser. It never changes the current profile itself: the caller waits
// for it to close (wait) and reads `result`. Creating a profile writes it to the database at
// once, even when the dialog is then cancelled.
class ProfileDialog : public QWidget {
    Q_OBJECT
public:
    // As high as its content needs.
    static constexpr int WIDTH = 380;

    // Builds and shows the dialog, centred over the application's main window; returns at once.
    ProfileDialog(QWidget* parent, AppContext* app, bool allow_cancel = false);

    // Runs a nested event loop until the dialog has closed, then hands back `result`.
    std::optional<ProfileChoice> wait();
    bool is_closed() const { return _closed; }

    AppContext* app;
    const bool allow_cancel;
    std::optional<ProfileChoice> result;

    QComboBox* combo = nullptr;
    QLineEdit* new_entry = nullptr;
    FlatButton* create_button = nullptr;
    FlatButton* select_button = nullptr;
    FlatButton* cancel_button = nullptr;  // only when cancelling is allowed

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _build();
    void _place();
    void _select();
    void _create();
    void _cancel();
    void _on_close();
    void _finish();
    void _refresh_list(std::optional<int> show_id = std::nullopt);
    void _show_current_profile();
    bool _read_users();

    QList<UserRow> _users;
    bool _in_close_request = false;
    bool _closed = false;
    bool _list_read = false;  // the drop-down list has been filled from the database once
};

} // namespace clavora
