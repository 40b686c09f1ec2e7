#pragma once

#include "core/keystats/key_store.h"
#include "ui/common/app_context.h"
#include "ui/pages/key_heatmap.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace clavora {

struct ChartData;
struct ChartSession;
struct GlobalStats;
class SessionChartWidget;
class SessionTableWidget;

// The statistics page: the current profile's summary cards, a speed and an accuracy chart of
// its latest sessions and a table of the newest ones, with ways to change profile and to export
// the progress report. The constructor builds only the title and the scrolling frame; a refresh
// reads the database and rebuilds the content, or, when the same profile shows the same sections,
// puts the new figures into the widgets already there.
class StatsView : public QWidget, public PageHooks {
    Q_OBJECT
public:
    StatsView(QWidget* parent, AppContext* app);
    ~StatsView() override;

    // Shows the current profile's figures.
    void refresh() override;

    // Short durations of this page and of the report: "59s", "2m", "1h 2m".
    static QString _fmt_dur(double seconds);
    // A "#rrggbb" colour blended at `opacity` over the cards' colour, in the same form.
    static QString _hex_alpha(const QString& color, double opacity);
    // Writes the progress report of the current profile to `path`.
    void _generate_pdf(const QString& path, const QString& name);

    QLabel* title = nullptr;
    QScrollArea* canvas = nullptr;
    QWidget* scroll_frame = nullptr;  // the content frame: the viewport's width, its content's height
    // What the last refresh built inside scroll_frame.
    QWidget* content() const { return _content; }
    // The layout the page shows, none for every layout ("Toutes les dispositions").
    const std::optional<QString>& layout_filter() const { return _layout_filter; }
    // Shows one layout's figures, or every layout's.
    void set_layout_filter(const std::optional<QString>& layout);
    void set_heat_mode(HeatMode mode);
    // Of the last refresh; null when it built none.
    QComboBox* layout_combo = nullptr;
    KeyHeatmap* heatmap = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What decides which widgets the content holds.
    struct Shape {
        int user = -1;
        QStringList layouts;
        std::optional<QString> filter;
        QString heat_layout;
        QString font;
        QMap<QString, QString> colors;
        bool operator==(const Shape&) const = default;
    };

    void _build();
    void _clear();
    void _update(const QList<ChartSession>& sessions, const GlobalStats& stats, const QList<KeyStore::Figures>& keys,
                 const QList<KeyStore::Figures>& sequences);
    QString _profile_text() const;
    ChartData _chart_data(const QList<ChartSession>& sessions, const QString& value_key, const QString& color,
                          std::optional<double> lower, std::optional<double> upper) const;
    void _fill_table(SessionTableWidget* table, const QList<ChartSession>& sessions);
    QWidget* _build_weak_lists(const QList<KeyStore::Figures>& keys, const QList<KeyStore::Figures>& sequences);
    QWidget* _build_profile_row(QWidget* parent);
    QWidget* _build_summary(QWidget* parent, const GlobalStats& stats);
    void _build_chart(QVBoxLayout* column, const QList<ChartSession>& sessions, const QString& title,
                      const QString& value_key, const QString& color, std::optional<double> lower = std::nullopt,
                      std::optional<double> upper = std::nullopt);
    void _build_table(QVBoxLayout* column, const QList<ChartSession>& sessions);
    QWidget* _build_filter_row(QWidget* parent, const QStringList& layouts);
    void _build_keys(QVBoxLayout* column, const QList<KeyStore::Figures>& keys, const QList<KeyStore::Figures>& sequences);
    QWidget* _weak_list(QWidget* parent, const QString& title, const QList<KeyStore::Figures>& figures,
                        const QString& name);
    QWidget* _section_title(QWidget* parent, const QString& text);
    void _change_profile();
    void _export_pdf();
    void _scroll_notches(int delta);

    AppContext* _app;
    QVBoxLayout* _frame_box = nullptr;
    QWidget* _content = nullptr;
    int _wheel_rest = 0;  // part of a notch not scrolled yet (fine-grained wheels and touchpads)
    std::optional<QString> _layout_filter;
    int _filter_user = -1;  // the profile the filter was chosen for
    HeatMode _heat_mode = HeatMode::errors;
    // Of the content on display, for a refresh that keeps it.
    std::optional<Shape> _shape;
    QLabel* _profile_name = nullptr;
    QList<QLabel*> _card_values;
    QList<SessionChartWidget*> _charts;  // speed, accuracy
    QWidget* _weak_lists = nullptr;
    SessionTableWidget* _table = nullptr;
};

} // namespace clavora
