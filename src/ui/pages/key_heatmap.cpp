/*
 * Colours an on-screen keyboard by per-key typing figures and keeps a two-ended legend in step.
 * set_figures indexes the figures by unit, _work_out turns them into one heat per key plus the
 * fastest and slowest medians, and _paint_keys colours every key, writes its tooltip and
 * accessible name, and sets the legend ends for the current mode. set_mode only repaints with the
 * heats from the last _work_out, so _work_out must run before _paint_keys whenever the figures
 * change.
 */
#include "ui/pages/key_heatmap.h"

#include "core/i18n.h"
#include "core/text_format.h"
#include "ui/common/shell_widgets.h"
#include "ui/practice/virtual_keyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace clavora {

namespace {

// Straight per-channel interpolation: t 0 gives a, t 1 gives b; the result is always opaque.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

QString milliseconds(int ms)
{
    return QString::number(ms) + QStringLiteral(" ms");
}

// The bar between the legend's two ends, painted with the heat colours.
class HeatBar : public QWidget {
public:
    HeatBar(QWidget* parent, const AppContext* app) : QWidget(parent), _app(app) { setFixedSize(160, 12); }

protected:
    // The stops come from heat_color itself, so the bar shows the same scale the keys are painted
    // with.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, width(), 0);
        for (double t : {0.0, 0.5, 1.0})
            g.setColorAt(t, heat_color(_app, t));
        p.fillRect(rect(), g);
    }

private:
    const AppContext* _app;
};

} // namespace

QColor heat_color(const AppContext* app, double heat)
{
    const QColor good = app->color(QStringLiteral("success"));
    const QColor middle = app->color(QStringLiteral("warning"));
    const QColor poor = app->color(QStringLiteral("error"));
    // Out-of-range heats are clamped, and each half of the scale spans two colours: heat 0.25
    // gives the halfway mix of success and warning, 0.75 the halfway mix of warning and error.
    heat = std::clamp(heat, 0.0, 1.0);
    return heat <= 0.5 ? mix(good, middle, heat * 2) : mix(middle, poor, (heat - 0.5) * 2);
}

QString key_figures_text(int count, int misses, const std::optional<int>& median_ms)
{
    // A key never struck reads 0 % rather than dividing by zero; 6 misses in 48 strokes gives
    // 12.5.
    const double rate = count > 0 ? 100.0 * misses / count : 0.0;
    QStringList parts;
    parts << fill(_("{rate} d'erreurs"), {{QStringLiteral("rate"), format_fixed(rate, 1) + QStringLiteral(" %")}});
    // The median part is left out when there is none; the count always comes last, its word chosen
    // by the plural of count.
    if (median_ms)
        parts << fill(_("temps médian {time}"), {{QStringLiteral("time"), milliseconds(*median_ms)}});
    parts << fill(_n("{count} frappe", "{count} frappes", count), {{QStringLiteral("count"), QString::number(count)}});
    return parts.join(QStringLiteral(", "));
}

QString unit_shown(const QString& unit)
{
    QString out = unit;
    // Every space is replaced, so a sequence keeps all its spaces visible.
    out.replace(QLatin1Char(' '), QStringLiteral("␣"));
    return out;
}

std::pair<int, int> time_range(const DrawnKeyboard& board, const QHash<QString, KeyStore::Figures>& by_unit)
{
    int fastest = INT_MAX;
    int slowest = INT_MIN;
    for (const DrawnRow& row : board.rows) {
        for (const DrawnKey& key : row.keys) {
            // Keys without figures, or with figures but no median time, take no part in the range.
            if (const auto heat = key_heat(key, by_unit); heat && heat->median_ms) {
                fastest = std::min(fastest, *heat->median_ms);
                slowest = std::max(slowest, *heat->median_ms);
            }
        }
    }
    // With no timed key the starting values never move, fastest stays above slowest, and the range
    // falls back to 0 to 0.
    if (fastest > slowest)
        return {0, 0};
    return {fastest, slowest};
}

KeyHeatmap::KeyHeatmap(QWidget* parent, AppContext* app, const QString& layout_name) : QWidget(parent), _app(app)
{
    const QColor bg = app->color(QStringLiteral("bg"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    _legend = new QWidget(this);
    _legend->setObjectName(QStringLiteral("heat_legend"));
    auto* legend_box = new QHBoxLayout(_legend);
    legend_box->setContentsMargins(0, 0, 0, 0);
    legend_box->setSpacing(8);
    const QFont small = shell_font(app->current_font, 9);
    _low = make_label(_legend, QString(), small, app->color(QStringLiteral("text_dim")), bg);
    _low->setObjectName(QStringLiteral("legend_low"));
    _high = make_label(_legend, QString(), small, app->color(QStringLiteral("text_dim")), bg);
    _high->setObjectName(QStringLiteral("legend_high"));
    legend_box->addWidget(_low);
    legend_box->addWidget(new HeatBar(_legend, app));
    legend_box->addWidget(_high);
    legend_box->addStretch(1);
    column->addWidget(_legend);

    auto* room = new QWidget(this);
    auto* room_box = new QHBoxLayout(room);
    room_box->setContentsMargins(0, 0, 0, 0);
    _keyboard = new VirtualKeyboard(room, app);
    _keyboard->setObjectName(QStringLiteral("heat_keyboard"));
    // The layout is rebuilt only when the keyboard does not already show the requested one.
    if (_keyboard->layout_name != layout_name)
        _keyboard->update_layout(layout_name);
    room_box->addWidget(_keyboard, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(room);
    // The keys shrink with the page, down to the smallest legible size.
    _keyboard->follow_width_of(room);
    // The figures are still empty here, so every key shows as having no data until set_figures is
    // called.
    _work_out();
    _paint_keys();
}

void KeyHeatmap::set_figures(const QList<KeyStore::Figures>& keys)
{
    _by_unit.clear();
    // QHash::insert replaces, so a unit listed twice keeps its last figures.
    for (const KeyStore::Figures& f : keys)
        _by_unit.insert(f.unit, f);
    _work_out();
    _paint_keys();
}

void KeyHeatmap::_work_out()
{
    // Rebuilt from scratch and keyed by key pointer; the time range is found as in time_range, but
    // over the keys actually on screen.
    _heats.clear();
    int fastest = INT_MAX;
    int slowest = INT_MIN;
    for (const VirtualKey* key : _keyboard->all_keys()) {
        const std::optional<KeyHeat> heat = key_heat(key->drawn_key(), _by_unit);
        _heats.insert(key, heat);
        if (heat && heat->median_ms) {
            fastest = std::min(fastest, *heat->median_ms);
            slowest = std::max(slowest, *heat->median_ms);
        }
    }
    _times = fastest > slowest ? std::pair(0, 0) : std::pair(fastest, slowest);
}

void KeyHeatmap::set_mode(HeatMode mode)
{
    // Only the colours and the legend change with the mode; the heats stay as last worked out.
    _mode = mode;
    _paint_keys();
}

QString KeyHeatmap::legend_low() const
{
    return _low->text();
}

QString KeyHeatmap::legend_high() const
{
    return _high->text();
}

void KeyHeatmap::_paint_keys()
{
    if (_mode == HeatMode::errors) {
        _low->setText(QStringLiteral("0 %"));
        // The error scale stops at ERROR_RATE_SCALE, so the high end carries a plus for the rates
        // above it.
        _high->setText(format_fixed(ERROR_RATE_SCALE * 100, 0) + QStringLiteral(" %+"));
    } else {
        // In time mode the ends are the fastest and slowest medians, or 0 ms at both ends when no
        // key is timed.
        _low->setText(milliseconds(_times.first));
        _high->setText(milliseconds(_times.second));
    }
    const QColor dark = _app->color(QStringLiteral("bg"));
    const QColor plain = _app->color(QStringLiteral("key_normal"));
    const QColor dim = _app->color(QStringLiteral("text_dim"));
    for (VirtualKey* key : _keyboard->all_keys()) {
        const DrawnKey& drawn = key->drawn_key();
        const QStringList units = key_units(drawn);
        // A key with no unit gets the plain look, and this function sets no tooltip or accessible
        // name for it.
        if (units.isEmpty()) {
            key->set_look(plain, VirtualKeyboard::RING_COLOR, dim);
            continue;
        }
        const std::optional<KeyHeat>& heat = _heats[key];
        const bool timed = heat && heat->median_ms;
        // A key with no figures, or in time mode a key with figures but no median, is drawn plain;
        // its tooltip still states what is known.
        if (!heat || (_mode == HeatMode::time && !timed)) {
            key->set_look(plain, VirtualKeyboard::RING_COLOR, dim);
            const QString text = unit_shown(units.join(QStringLiteral(" "))) + QStringLiteral(" : ")
                                 + (heat ? key_figures_text(heat->count, heat->misses, heat->median_ms)
                                         : _("Pas encore de données"));
            key->setToolTip(text);
            key->setAccessibleName(text);
            continue;
        }
        const double level = _mode == HeatMode::errors ? heat_of_error_rate(heat->error_rate())
                                                       : heat_of_time(*heat->median_ms, _times.first, _times.second);
        // Coloured keys take the page background as their text colour instead of the dim one on
        // plain keys.
        key->set_look(heat_color(_app, level), VirtualKeyboard::RING_COLOR, dark);
        const QString text = unit_shown(units.join(QStringLiteral(" "))) + QStringLiteral(" : ")
                             + key_figures_text(heat->count, heat->misses, heat->median_ms);
        key->setToolTip(text);
        key->setAccessibleName(text);
    }
}

} // namespace clavora
