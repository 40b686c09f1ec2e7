#pragma once

#include "core/exchange/backups.h"

#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;

namespace clavora {

class AppContext;
class FlatButton;

// The settings page's list of automatic backups (date and size, newest first) with the button
// that puts the chosen one back after a confirmation.
class BackupSection : public QWidget {
    Q_OBJECT
public:
    BackupSection(QWidget* parent, AppContext* app);

    // Reads the backups folder again.
    void refresh();
    // "Rétablir cette sauvegarde": asks, keeps the current data as a backup, puts the chosen one
    // back and shows its data everywhere.
    void restore_selected();

    const QList<BackupEntry>& entries() const { return _entries; }

    QListWidget* list = nullptr;
    FlatButton* restore_button = nullptr;

private:
    AppContext* app;
    QList<BackupEntry> _entries;
};

// "1,4 Mio", "320 Kio": a size for the learner's eyes.
QString backup_size_text(qint64 bytes);

} // namespace clavora
