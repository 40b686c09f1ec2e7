#pragma once

#include "core/keystats/key_store.h"
#include "ui/common/app_context.h"
#include "ui/pages/key_heatmap.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace clavora {

struct ChartSession;
struct GlobalStats;

// The statistics page: the current profile's summary cards, a speed and an accuracy chart of
// its latest sessions and a table of the newest ones, with ways to change profile and to export
// the progress report. The constructor builds only the title and the scrolling frame; every
// refresh rebuilds the content from the database.
class StatsView : public QWidget, public PageHooks {
    Q_OBJECT
public:
    StatsView(QWidget* parent, AppContext* app);
    ~StatsView() override;

    // Rebuilds the whole content for the current profile.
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
    void _build();
    void _clear();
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
};

} // namespace clavora
