/*
 * Paints keyboard heatmaps and gathers the figures for the report's key page. read_key_report_page
 * reads the current profile's figures once and indexes them by unit. It then passes them to
 * key_heatmap_picture twice, once per HeatMode, with the layout chosen in the settings. The
 * picture's size is computed from the rows first, then the rows are walked again with the same
 * spacing to paint.
 */
#include "ui/pages/report_keys.h"

#include "core/keyboard/keyboard_source.h"
#include "core/keyboard/layout_setting.h"
#include "core/store/database.h"
#include "core/text_format.h"
#include "ui/common/app_context.h"
#include "ui/practice/virtual_key.h"

#include <QPainter>

#include <cstdio>

namespace clavora {

QImage key_heatmap_picture(const AppContext* app, const DrawnKeyboard& board,
                           const QHash<QString, KeyStore::Figures>& by_unit, HeatMode mode, double scale)
{
    // The on-screen keyboard's proportions: a row indent counts in its 52-pixel units.
    const double gap = scale / 8;
    // At the default scale of 24, gap is 3, key height is 43.2 and an indent unit is about 0.92
    // pixels.
    const double key_h = scale * 1.8;
    const double indent_scale = scale / 26.0;
    // The widest row sets the width. Each key adds its units times scale plus one gap after the
    // row's indent.
    double width = 0;
    for (const DrawnRow& row : board.rows) {
        double x = row.offset * indent_scale;
        for (const DrawnKey& key : row.keys)
            x += key.units * scale + gap;
        width = std::max(width, x);
    }
    const double legend_h = scale * 1.2;
    // The height matches where painting ends. With 4 rows at scale 24, 4 × 46.2 + 3 + 28.8 =
    // 216.6, which rounds up to 217. The extra gap on the width is the left margin that painting
    // starts from.
    const QSize size(static_cast<int>(std::ceil(width + gap)),
                     static_cast<int>(std::ceil(board.rows.size() * (key_h + gap) + gap + legend_h)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(app->color(QStringLiteral("bg")));

    // A single fastest and slowest time covers the whole board. Together they place each median on
    // the time scale and label the legend's ends.
    const auto [fastest, slowest] = time_range(board, by_unit);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(scale * 0.7));
    p.setFont(font);
    double y = gap;
    for (const DrawnRow& row : board.rows) {
        double x = gap + row.offset * indent_scale;
        for (const DrawnKey& key : row.keys) {
            const QRectF cap(x, y, key.units * scale - gap, key_h);
            // x advances before the tail check, so an Enter tail keeps its room in the row but is
            // never painted. Each cap is one gap narrower than its slot.
            x += key.units * scale + gap;
            if (key.enter_tail)
                continue;
            const std::optional<KeyHeat> heat = key_heat(key, by_unit);
            QColor fill = app->color(QStringLiteral("key_normal"));
            QColor ink = app->color(QStringLiteral("text_dim"));
            // In time mode, a key with figures but no median keeps the plain key colour. In error
            // mode, any key with figures is coloured. A coloured key's label uses the background
            // colour.
            if (heat && (mode == HeatMode::errors || heat->median_ms)) {
                const double level = mode == HeatMode::errors ? heat_of_error_rate(heat->error_rate())
                                                              : heat_of_time(*heat->median_ms, fastest, slowest);
                fill = heat_color(app, level);
                ink = app->color(QStringLiteral("bg"));
            }
            p.setPen(QPen(QColor(0x2a, 0x3a, 0x55), 1));
            p.setBrush(fill);
            p.drawRoundedRect(cap, scale / 6, scale / 6);
            p.setPen(ink);
            p.drawText(cap, Qt::AlignCenter, shown_key_label(key.label));
        }
        y += key_h + gap;
    }
    // The legend: the best end, the colours, the poorest end.
    const QString low = mode == HeatMode::errors ? QStringLiteral("0 %") : QString::number(fastest) + QStringLiteral(" ms");
    const QString high = mode == HeatMode::errors ? format_fixed(ERROR_RATE_SCALE * 100, 0) + QStringLiteral(" %+")
                                                  : QString::number(slowest) + QStringLiteral(" ms");
    const QRectF line(gap, y, width, legend_h);
    p.setPen(app->color(QStringLiteral("text")));
    // The colour bar starts after the low label plus half a unit. It is 8 units wide, and the high
    // label follows half a unit after it.
    const double low_w = p.fontMetrics().horizontalAdvance(low) + scale / 2;
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, low);
    QLinearGradient g(line.left() + low_w, 0, line.left() + low_w + scale * 8, 0);
    for (double t : {0.0, 0.5, 1.0})
        g.setColorAt(t, heat_color(app, t));
    p.fillRect(QRectF(line.left() + low_w, line.top() + legend_h / 4, scale * 8, legend_h / 2), g);
    p.drawText(QRectF(line.left() + low_w + scale * 8.5, line.top(), width, legend_h), Qt::AlignLeft | Qt::AlignVCenter, high);
    return image;
}

std::optional<KeyReportPage> read_key_report_page(const AppContext* app)
{
    // There is no page without the key store or the database, when the profile has no figures, or
    // when reading throws.
    if (!app->keystats || !app->db)
        return std::nullopt;
    try {
        const int user = app->db->current_user_id();
        const QList<KeyStore::Figures> keys = app->keystats->keys(user, std::nullopt);
        if (keys.isEmpty())
            return std::nullopt;
        QHash<QString, KeyStore::Figures> by_unit;
        // A repeated unit keeps the figures inserted last.
        for (const auto& f : keys)
            by_unit.insert(f.unit, f);
        const DrawnKeyboard board = drawn_keyboard(chosen_layout(app->config_mgr).name);
        KeyReportPage page;
        page.errors = key_heatmap_picture(app, board, by_unit, HeatMode::errors);
        page.times = key_heatmap_picture(app, board, by_unit, HeatMode::time);
        page.weak_keys = KeyStore::weakest_of(keys, KeyStore::MIN_KEY_COUNT);
        page.weak_sequences = app->keystats->weakest_sequences(user, std::nullopt);
        return page;
    } catch (const std::exception& e) {
        // Any std::exception is logged and flushed at once. The report then goes on without this
        // page.
        std::printf("[PDF] no key figures: %s\n", e.what());
        std::fflush(stdout);
        return std::nullopt;
    }
}

} // namespace clavora
