#pragma once

#include "ui/common/app_context.h"

#include <QList>
#include <QMap>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace clavora {

class FlatButton;
struct RecentSession;

// The first page: a greeting, four figures of the active profile, two ways into practice and
// the profile's last five sessions. The figures are read again at each refresh.
class HomePage : public QWidget, public PageHooks {
    Q_OBJECT
public:
    HomePage(QWidget* parent, AppContext* app);

    // Fills the cards and rebuilds the recent-sessions table from the database.
    void refresh() override;

    QMap<QString, QLabel*> home_stat_widgets;  // sessions_count, best_wpm, avg_accuracy, total_time
    QWidget* recent_frame = nullptr;
    FlatButton* lessons_button = nullptr;
    FlatButton* free_button = nullptr;
    FlatButton* drill_button = nullptr;  // the targeted drill, on the lessons page

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _build_card(QWidget* parent, const QString& key, const QString& icon, const QString& caption);
    QWidget* _build_row(const QString& name, const QStringList& cells, const QFont& font, const QColor& fg,
                        const QColor& bg, int pady);
    void _clear_recent();
    void _fill_recent(const QList<RecentSession>& sessions);

    AppContext* _app;
    QVBoxLayout* _recent_box = nullptr;
    QWidget* _buttons_holder = nullptr;
    bool _painted = false;
};

} // namespace clavora
