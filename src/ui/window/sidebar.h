#pragma once

#include <QFrame>
#include <QMap>
#include <QString>

#include <functional>

class QLabel;

namespace clavora {

class AppContext;
class FlatButton;
class LogoBlock;

// One navigation entry of the sidebar.
struct NavEntry {
    const char* icon;
    const char* label;  // French source text, translated when the entry is built
    const char* key;    // page key
};

// The six entries, top to bottom.
extern const NavEntry NAV_ENTRIES[6];

// The left column of the main window: name and version, the navigation entries and, at the
// bottom, the organisation logo, the active profile and the keyboard layout.
class Sidebar : public QFrame {
    Q_OBJECT
public:
    static constexpr int WIDTH = 220;

    // `navigate` is called with the page key of the entry clicked.
    Sidebar(QWidget* parent, AppContext* app, const QString& version,
            std::function<void(const QString&)> navigate);

    // Shows `key`'s entry in the selected colours and every other in the plain ones; a key
    // without an entry (cascade) leaves them all plain.
    void highlight(const QString& key);

    QMap<QString, FlatButton*> nav_buttons;
    QLabel* keyboard_label = nullptr;
    QLabel* profile_label = nullptr;
    LogoBlock* logo_block = nullptr;

private:
    AppContext* _app;
};

} // namespace clavora
