#pragma once

#include "core/keystats/key_heat.h"
#include "core/keystats/key_store.h"
#include "ui/common/app_context.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;

namespace clavora {

class FlatButton;
class VirtualKey;
class VirtualKeyboard;

// What the heatmap colours keys by.
enum class HeatMode { errors, time };

// The colour of a heat from 0 (good) to 1 (poor): success green, warning amber, error red.
QColor heat_color(const AppContext* app, double heat);

// One key's figures as a line: "12.5 % d'erreurs, temps médian 310 ms, 48 frappes".
QString key_figures_text(int count, int misses, const std::optional<int>& median_ms);
// A key or sequence as the lists show it: a space as "␣".
QString unit_shown(const QString& unit);

// The fastest and slowest median among the keys of `board` that have one, for the time scale.
std::pair<int, int> time_range(const DrawnKeyboard& board, const QHash<QString, KeyStore::Figures>& by_unit);

// The on-screen keyboard of a layout with every key coloured by its figures: its error rate
// or its median time. Each key says its figures in its tooltip and its accessible name.
class KeyHeatmap : public QWidget {
    Q_OBJECT
public:
    KeyHeatmap(QWidget* parent, AppContext* app, const QString& layout_name);

    void set_figures(const QList<KeyStore::Figures>& keys);
    void set_mode(HeatMode mode);
    HeatMode mode() const { return _mode; }
    VirtualKeyboard* keyboard() const { return _keyboard; }
    // The legend's two ends, as shown.
    QString legend_low() const;
    QString legend_high() const;

private:
    void _work_out();
    void _paint_keys();

    AppContext* _app;
    VirtualKeyboard* _keyboard = nullptr;
    QWidget* _legend = nullptr;
    QLabel* _low = nullptr;
    QLabel* _high = nullptr;
    HeatMode _mode = HeatMode::errors;
    QHash<QString, KeyStore::Figures> _by_unit;
    QHash<const VirtualKey*, std::optional<KeyHeat>> _heats;  // worked out once per set of figures
    std::pair<int, int> _times{0, 0};
};

} // namespace clavora
