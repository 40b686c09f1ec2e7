/*
 * Builds and refreshes the statistics page: a title above a scroll area whose content holds the
 * profile row, an optional keyboard layout filter, four summary cards, speed and accuracy charts,
 * key figures and a table of the latest sessions. refresh reads sessions and global figures from
 * the database and, when a key store is present, the user's layouts and key figures. It then
 * either rebuilds the content or, when the page's Shape (user, layouts, filter, heat layout, font,
 * colours) has not changed, hands the new figures to the widgets kept from the last build through
 * _update. The layout filter belongs to the user who chose it and is dropped once another user is
 * current. While shown, the page takes the wheel events of its whole window to scroll its column
 * notch by notch.
 */
#include "ui/pages/stats_view.h"

#include "core/i18n.h"
#include "core/keyboard/layout_setting.h"
#include "core/keystats/key_store.h"
#include "core/stats/chart_geometry.h"
#include "core/stats/chart_summary.h"
#include "core/stats/session_table.h"
#include "core/store/database.h"
#include "core/store/profile_names.h"
#include "core/text_format.h"
#include "ui/common/accessible_roles.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "ui/common/prompts.h"
#include "ui/common/shell_widgets.h"
#include "ui/pages/report_export.h"
#include "ui/pages/stats_widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <cstdio>
#include <string_view>

namespace clavora {

namespace {

// The table shows at most the last twenty of the sessions read.
constexpr int TABLE_ROWS = 20;
// One wheel notch in angleDelta units, which count eighths of a degree: 120 is a notch of 15
// degrees.
constexpr int WHEEL_NOTCH = 120;

// One decimal place followed by a percent sign, with no space.
QString percent(double value)
{
    return format_fixed(value, 1) + QStringLiteral("%");
}

// Looks the name up in the application's colour map and converts that string with rgb; an unknown
// name hands rgb an empty string.
Color palette_color(const AppContext* app, const QString& name)
{
    return rgb(app->colors.value(name).toStdString());
}

// The two charts: the figure each draws, its colour and its fixed range.
struct ChartSpec {
    QString value_key;
    QString color;
    std::optional<double> lower;
    std::optional<double> upper;
};
// Speed has no fixed range; accuracy is drawn between 50 and 100.
const ChartSpec SPEED_CHART{QStringLiteral("cpm"), QStringLiteral("accent"), std::nullopt, std::nullopt};
const ChartSpec ACCURACY_CHART{QStringLiteral("accuracy"), QStringLiteral("success"), 50.0, 100.0};

// The order of the four cards: _build_summary and _update both match values to cards by this
// index.
QStringList card_values(const GlobalStats& stats)
{
    return {QString::number(stats.sessions), QString::number(stats.best_cpm), percent(stats.avg_accuracy),
            format_duration_short(stats.total_seconds)};
}

// Read out as a summary of its points: a screen reader cannot see the line.
QString chart_description(const ChartData& data, const QString& value_key)
{
    // Accuracy is summarised with one decimal and a percent unit, speed with no decimal and no
    // unit.
    const bool accuracy = value_key == QLatin1String("accuracy");
    return chart_summary(data.values, data.dates, accuracy ? 1 : 0, accuracy ? QStringLiteral(" %") : QString());
}

QList<ChartSession> table_sessions(const QList<ChartSession>& sessions)
{
    // Keeps the last TABLE_ROWS entries: of 50 sessions, indices 30 to 49; fewer than 20 are all
    // kept.
    return sessions.mid(std::max<qsizetype>(0, sessions.size() - TABLE_ROWS));
}

} // namespace

StatsView::StatsView(QWidget* parent, AppContext* app) : QWidget(parent), _app(app)
{
    paint_background(this, app->color(QStringLiteral("bg")));
    _build();
}

StatsView::~StatsView() = default;

// Builds the parts that last: the title, the scroll area and its inner scroll_frame. The content
// that changes is inserted by refresh above the stretch added here.
void StatsView::_build()
{
    const QColor bg = _app->color(QStringLiteral("bg"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    title = make_label(this, QStringLiteral("📊  ") + _("Statistiques"),
                       shell_font(_app->current_font, 22, true), _app->color(QStringLiteral("text")), bg);
    title->setObjectName(QStringLiteral("stats_title"));
    column->addWidget(padded(this, title, 40, 20, 0, 5));

    canvas = new QScrollArea(this);
    canvas->setObjectName(QStringLiteral("stats_canvas"));
    canvas->setFrameShape(QFrame::NoFrame);
    // The scroll area takes no keyboard focus.
    canvas->setFocusPolicy(Qt::NoFocus);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An ever-present bar keeps the viewport's width steady while the content grows past its
    // height.
    canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The content takes the viewport's width, so the charts use what the screen offers, and
    // its own height, which the vertical scroll bar covers.
    canvas->setWidgetResizable(true);
    canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paint_background(canvas->viewport(), bg);
    column->addWidget(canvas, 1);

    scroll_frame = new QWidget;
    scroll_frame->setObjectName(QStringLiteral("scroll_frame"));
    paint_background(scroll_frame, bg);
    _frame_box = new QVBoxLayout(scroll_frame);
    _frame_box->setContentsMargins(0, 0, 0, 0);
    _frame_box->setSpacing(0);
    // Spare height stays below the content.
    _frame_box->addStretch(1);
    canvas->setWidget(scroll_frame);
}

// Drops the content and every pointer into it, so neither _update nor refresh reaches a deleted
// widget; resetting _shape makes the next refresh build anew.
void StatsView::_clear()
{
    // The content may hold the button whose click led here: it goes once that click is over.
    if (_content) {
        _frame_box->removeWidget(_content);
        _content->hide();
        _content->deleteLater();
        _content = nullptr;
    }
    // Each of these points into the content that is going away.
    layout_combo = nullptr;
    heatmap = nullptr;
    _shape.reset();
    _profile_name = nullptr;
    _card_values.clear();
    _charts.clear();
    _weak_lists = nullptr;
    _table = nullptr;
}

void StatsView::set_layout_filter(const std::optional<QString>& layout)
{
    _layout_filter = layout;
    // Records whose filter this is, so refresh keeps it only while the same user is current.
    _filter_user = _app->db->current_user_id();
    refresh();
}

void StatsView::refresh()
{
    const int user = _app->db->current_user_id();
    // Another profile is current: its layouts are not the ones the filter was chosen from.
    if (user != _filter_user) {
        _layout_filter.reset();
        _filter_user = user;
    }
    QList<ChartSession> sessions;
    GlobalStats stats;
    QStringList layouts;
    QList<KeyStore::Figures> keys;
    QList<KeyStore::Figures> sequences;
    try {
        // The 50 latest sessions; the global figures are read only when there are sessions, and
        // stay default-constructed otherwise.
        sessions = _app->db->get_sessions_for_chart(50);
        if (!sessions.isEmpty())
            stats = _app->db->get_global_stats();
    } catch (const DatabaseError& e) {
        // A locked or damaged file must not take the program down with it.
        _clear();
        _app->prompts->error(window(), _("Erreur"), e.reason());
        return;
    }
    // With no key store, layouts stay empty and the page shows the session figures alone.
    if (KeyStore* store = _app->keystats) {
        try {
            layouts = store->layouts_of(user);
            // A filter on a layout the user no longer has falls back to all layouts.
            if (_layout_filter && !layouts.contains(*_layout_filter))
                _layout_filter.reset();
            if (_layout_filter) {
                // Sessions stored before their layout was recorded count under every layout only.
                KeyStore::LayoutHistory history = store->layout_history(_app->db->db_path(), user, *_layout_filter, 50);
                sessions = std::move(history.sessions);
                stats = history.stats;
            }
            // A user with no recorded layout has no key figures to read.
            if (!layouts.isEmpty()) {
                keys = store->keys(user, _layout_filter);
                sequences = store->weakest_sequences(user, _layout_filter);
            }
        } catch (const std::exception& e) {
            // The key figures are a bonus: without them the page shows what it always showed.
            std::printf("[keystats] statistics without key figures: %s\n", e.what());
            std::fflush(stdout);
            // Empty layouts hide the filter row and the key sections.
            layouts.clear();
            _layout_filter.reset();
        }
    }

    const bool empty = sessions.isEmpty() && layouts.isEmpty();
    // Everything that decides which sections exist and how they are drawn. The heat map shows the
    // filtered layout, else the configured one; it is empty when there are no layouts.
    Shape shape{.user = user,
                .layouts = layouts,
                .filter = _layout_filter,
                .heat_layout = layouts.isEmpty() ? QString() : _layout_filter.value_or(chosen_layout(_app->config_mgr).name),
                .font = _app->current_font,
                .colors = _app->colors};
    // Building the content anew costs several frames on a long history; the same sections only
    // take the new figures.
    if (_content && !empty && _shape == shape) {
        // The kept widgets are those of the last full build; _update only changes what they show.
        _update(sessions, stats, keys, sequences);
        return;
    }
    _clear();

    const QColor bg = _app->color(QStringLiteral("bg"));
    _content = new QWidget(scroll_frame);
    _content->setObjectName(QStringLiteral("stats_content"));
    paint_background(_content, bg);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // At index 0, above the stretch added in _build, which keeps spare height below.
    _frame_box->insertWidget(0, _content);

    // The message alone; _shape stays reset, so the next refresh builds again.
    if (sessions.isEmpty() && layouts.isEmpty()) {
        auto* empty = make_label(_content,
                                 _("Aucune donnée de progression pour l'instant.\n"
                                                  "Complétez des leçons pour voir vos graphiques !"),
                                 shell_font(_app->current_font, 13), _app->color(QStringLiteral("text_dim")), bg);
        empty->setObjectName(QStringLiteral("empty_message"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(padded(_content, empty, 0, 60, 0, 60));
        _content->show();
        return;
    }

    column->addWidget(_build_profile_row(_content));
    if (!layouts.isEmpty())
        column->addWidget(_build_filter_row(_content, layouts));
    column->addWidget(_build_summary(_content, stats));
    // Speed goes first and accuracy second: _update matches _charts index 0 to SPEED_CHART and
    // index 1 to ACCURACY_CHART.
    _build_chart(column, sessions, QStringLiteral("⚡ ") + _("Vitesse (CPM) au fil des sessions"),
                 SPEED_CHART.value_key, SPEED_CHART.color, SPEED_CHART.lower, SPEED_CHART.upper);
    _build_chart(column, sessions, QStringLiteral("🎯 ") + _("Précision (%) au fil des sessions"),
                 ACCURACY_CHART.value_key, ACCURACY_CHART.color, ACCURACY_CHART.lower, ACCURACY_CHART.upper);
    if (!layouts.isEmpty())
        _build_keys(column, keys, sequences);
    _build_table(column, table_sessions(sessions));
    // Set only after a full build, so only such a build can be reused by _update.
    _shape = std::move(shape);

    // A fixed 30-pixel space below the table.
    auto* closing = new QWidget(_content);
    closing->setFixedHeight(30);
    column->addWidget(closing);
    _content->show();
}

// With the same shape the same widgets exist: labels, chart data and heat map figures are set in
// place, while the weak lists are built again and swapped into their slot.
void StatsView::_update(const QList<ChartSession>& sessions, const GlobalStats& stats,
                        const QList<KeyStore::Figures>& keys, const QList<KeyStore::Figures>& sequences)
{
    _profile_name->setText(_profile_text());
    const QStringList values = card_values(stats);
    for (qsizetype i = 0; i < _card_values.size(); ++i)
        _card_values[i]->setText(values.value(i));
    for (qsizetype i = 0; i < _charts.size(); ++i) {
        const ChartSpec& chart = i == 0 ? SPEED_CHART : ACCURACY_CHART;
        ChartData data = _chart_data(sessions, chart.value_key, chart.color, chart.lower, chart.upper);
        _charts[i]->setAccessibleDescription(chart_description(data, chart.value_key));
        _charts[i]->set_data(std::move(data));
    }
    if (heatmap)
        heatmap->set_figures(keys);
    if (_weak_lists) {
        QWidget* fresh = _build_weak_lists(keys, sequences);
        // The search goes into nested layouts too; the layout item that held the old lists comes
        // back and is deleted, and the old lists go once their events are over.
        delete _content->layout()->replaceWidget(_weak_lists, fresh);
        _weak_lists->hide();
        _weak_lists->deleteLater();
        _weak_lists = fresh;
    }
    // The table takes the last TABLE_ROWS sessions, as on a full build.
    _fill_table(_table, table_sessions(sessions));
}

QString StatsView::_profile_text() const
{
    return QStringLiteral("👤  ") + profile_display_name(_app->db->current_user_id(), _app->db->current_user_name());
}

QWidget* StatsView::_build_profile_row(QWidget* parent)
{
    const QString& family = _app->current_font;
    const QColor bg = _app->color(QStringLiteral("bg"));
    const QColor surface2 = _app->color(QStringLiteral("surface2"));
    const QColor text = _app->color(QStringLiteral("text"));

    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("profile_row"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(40, 0, 40, 5);
    box->setSpacing(0);

    // Kept in _profile_name so _update can set the name without rebuilding.
    auto* name = make_label(row, _profile_text(), shell_font(family, 12, true), _app->color(QStringLiteral("accent2")), bg);
    name->setObjectName(QStringLiteral("profile_name"));
    _profile_name = name;
    box->addWidget(name);
    box->addSpacing(12);

    auto* change = new FlatButton(row, {.text = _("Changer de profil"),
                                        .command = [this] { _change_profile(); },
                                        .bg = surface2,
                                        .fg = text,
                                        .font = shell_font(family, 10),
                                        .padx = 10,
                                        .pady = 4});
    change->setObjectName(QStringLiteral("change_profile"));
    box->addWidget(change);
    box->addSpacing(16);

    auto* pdf = new FlatButton(row, {.text = QStringLiteral("📄  ") + _("Exporter en PDF"),
                                     .command = [this] { _export_pdf(); },
                                     .bg = surface2,
                                     .fg = text,
                                     .font = shell_font(family, 11),
                                     .padx = 14,
                                     .pady = 6});
    pdf->setObjectName(QStringLiteral("export_pdf"));
    box->addWidget(pdf);
    box->addStretch(1);
    return row;
}

// The first entry carries no data and stands for all layouts; each other entry carries its
// layout's stored name.
QWidget* StatsView::_build_filter_row(QWidget* parent, const QStringList& layouts)
{
    const QColor bg = _app->color(QStringLiteral("bg"));
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("filter_row"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(40, 5, 40, 0);
    box->setSpacing(8);
    auto* symbol = make_label(row, QStringLiteral("⌨"), shell_font(QString(), 14), _app->color(QStringLiteral("text")), bg);
    mark_decorative(symbol);
    box->addWidget(symbol);
    layout_combo = new QComboBox(row);
    layout_combo->setObjectName(QStringLiteral("layout_filter"));
    layout_combo->setFont(shell_font(_app->current_font, 10));
    layout_combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The page's own colours rather than the desktop's light field.
    layout_combo->setStyleSheet(QStringLiteral("QComboBox { background: %1; color: %2; border: none; padding: 3px 8px; }"
                                               " QComboBox QAbstractItemView { background: %1; color: %2;"
                                               " selection-background-color: %3; }")
                                    .arg(_app->colors.value(QStringLiteral("surface2")), _app->colors.value(QStringLiteral("text")),
                                         _app->colors.value(QStringLiteral("accent"))));
    layout_combo->addItem(_("Toutes les dispositions"));
    const QString language = layout_names_language();
    for (const QString& layout : layouts)
        layout_combo->addItem(layout_display_name(layout, language), layout);
    // findData gives -1 for a layout the list lacks; std::max turns that into index 0, all
    // layouts.
    if (_layout_filter)
        layout_combo->setCurrentIndex(std::max(0, layout_combo->findData(*_layout_filter)));
    // activated follows only the learner's choice, not the setCurrentIndex above, so building the
    // row causes no refresh of its own.
    connect(layout_combo, &QComboBox::activated, this, [this](int index) {
        const QVariant data = layout_combo->itemData(index);
        // The first entry's invalid data clears the filter; any other entry's data becomes the
        // filter.
        set_layout_filter(data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt);
    });
    box->addWidget(layout_combo);
    box->addStretch(1);
    return row;
}

QWidget* StatsView::_build_summary(QWidget* parent, const GlobalStats& stats)
{
    const QString& family = _app->current_font;
    const QColor surface = _app->color(QStringLiteral("surface"));
    const QStringList values = card_values(stats);
    const struct {
        QString caption;
        QString value;
        QString symbol;
    } cards[] = {
        {_("Sessions totales"), values[0], QStringLiteral("🎯")},
        {_("Meilleur CPM"), values[1], QStringLiteral("⚡")},
        {_("Précision moyenne"), values[2], QStringLiteral("✅")},
        {_("Temps total"), values[3], QStringLiteral("⏱")},
    };

    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("summary"));
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(40, 15, 40, 15);
    box->setSpacing(8);
    QList<QLabel*> symbols;
    for (const auto& c : cards) {
        auto* card = new QFrame(row);
        card->setObjectName(QStringLiteral("card"));
        paint_background(card, surface);
        auto* stack = new QVBoxLayout(card);
        stack->setContentsMargins(20, 10, 20, 10);
        stack->setSpacing(0);
        auto* symbol = make_label(card, c.symbol, shell_font(QString(), 20), _app->color(QStringLiteral("text")), surface);
        auto* value = make_label(card, c.value, shell_font(family, 22, true), _app->color(QStringLiteral("accent")), surface);
        value->setObjectName(QStringLiteral("card_value"));
        // Kept in card order, the order _update writes the values in.
        _card_values << value;
        auto* caption = make_label(card, c.caption, shell_font(family, 9), _app->color(QStringLiteral("text_dim")), surface);
        caption->setObjectName(QStringLiteral("card_caption"));
        for (QLabel* label : {symbol, value, caption}) {
            label->setAlignment(Qt::AlignCenter);
            stack->addWidget(label);
        }
        symbols << symbol;
        mark_decorative(symbol);
        box->addWidget(card, 1);
    }
    // The symbols come from whichever font has them, each with its own line height; one
    // height for all keeps the four values on one line.
    int symbol_height = 0;
    // Four symbols of heights 24, 24, 27 and 24 all take 27.
    for (const QLabel* symbol : symbols)
        symbol_height = std::max(symbol_height, symbol->sizeHint().height());
    for (QLabel* symbol : symbols)
        symbol->setFixedHeight(symbol_height);
    return row;
}

QWidget* StatsView::_section_title(QWidget* parent, const QString& text)
{
    auto* label = make_label(parent, text, shell_font(_app->current_font, 13, true), _app->color(QStringLiteral("text")),
                             _app->color(QStringLiteral("bg")));
    label->setObjectName(QStringLiteral("section_title"));
    return padded(parent, label, 40, 15, 0, 3);
}

// Adds a section title and one chart. The chart's description is a spoken summary of its points,
// since a screen reader cannot see the line.
void StatsView::_build_chart(QVBoxLayout* column, const QList<ChartSession>& sessions, const QString& title_text,
                             const QString& value_key, const QString& color, std::optional<double> lower,
                             std::optional<double> upper)
{
    column->addWidget(_section_title(_content, title_text));

    ChartData data = _chart_data(sessions, value_key, color, lower, upper);
    const QString summary = chart_description(data, value_key);
    auto* chart = new SessionChartWidget(std::move(data));
    chart->setObjectName(value_key + QStringLiteral("_chart"));
    set_accessible_role(chart, QAccessible::Chart);
    // Drops the leading symbol: "⚡ Vitesse (CPM)…" becomes "Vitesse (CPM)…". With no space,
    // indexOf gives -1 and the whole text is kept.
    chart->setAccessibleName(title_text.mid(title_text.indexOf(QLatin1Char(' ')) + 1).trimmed());
    chart->setAccessibleDescription(summary);
    chart->set_background(_app->color(QStringLiteral("surface")));
    _charts << chart;
    column->addWidget(padded(_content, chart, 40, 5, 40, 5));
}

ChartData StatsView::_chart_data(const QList<ChartSession>& sessions, const QString& value_key, const QString& color,
                                 std::optional<double> lower, std::optional<double> upper) const
{
    ChartData data;
    data.values = session_values(sessions, value_key);
    // One date per session, in the order of the values.
    data.dates.reserve(static_cast<std::size_t>(sessions.size()));
    for (const ChartSession& s : sessions)
        data.dates.push_back(s.date);
    data.lower = lower;
    data.upper = upper;
    data.color = palette_color(_app, color);
    data.text_dim = palette_color(_app, QStringLiteral("text_dim"));
    data.warning = palette_color(_app, QStringLiteral("warning"));
    data.font_family = _app->current_font;
    return data;
}

void StatsView::_build_table(QVBoxLayout* column, const QList<ChartSession>& sessions)
{
    column->addWidget(_section_title(_content, QStringLiteral("📋  ") + _("Dernières sessions")));
    // Made empty and filled by _fill_table, which _update calls again with new sessions.
    _table = new SessionTableWidget({});
    _table->setObjectName(QStringLiteral("sessions_table"));
    _table->setAccessibleName(_("Dernières sessions"));
    _table->set_background(_app->color(QStringLiteral("surface")));
    _fill_table(_table, sessions);
    auto* holder = padded(_content, _table, 40, 5, 40, 5);
    // Left-aligned at its fixed size rather than spread across the page.
    holder->layout()->setAlignment(_table, Qt::AlignLeft);
    column->addWidget(holder);
}

void StatsView::_fill_table(SessionTableWidget* table, const QList<ChartSession>& sessions)
{
    const QString& family = _app->current_font;

    // One painted picture rather than a label per cell: the table is most of what a refresh
    // builds, and a hundred and fifty widgets cost several milliseconds.
    SessionTableStyle style;
    style.header_font = {family, 10, true, false};
    style.cell_font = {family, 10, false, false};
    style.header_background = palette_color(_app, QStringLiteral("surface2"));
    style.header_color = palette_color(_app, QStringLiteral("accent2"));
    style.cell_color = palette_color(_app, QStringLiteral("text"));
    style.row_backgrounds[0] = palette_color(_app, QStringLiteral("surface"));
    style.row_backgrounds[1] = palette_color(_app, QStringLiteral("surface2"));
    const QStringList header{_("Date"),      _("Leçon"),   _("CPM"),
                             _("Précision"), _("Erreurs"), _("Durée")};
    // Two fonts measure some hundred and thirty texts: keep their metrics at hand.
    const QFontMetricsF header_metrics(to_qfont(style.header_font));
    const QFontMetricsF cell_metrics(to_qfont(style.cell_font));
    // Bold picks the header's metrics: of the two fonts above, only the header's is bold.
    const TextWidth measure = [&](const QString& text, const FontStyle& font) {
        return (font.bold ? header_metrics : cell_metrics).horizontalAdvance(text);
    };
    style.header_line_height = header_metrics.height();
    style.cell_line_height = cell_metrics.height();
    // The laid-out table gives the size, the tips and the list of drawing steps used below.
    SessionTable laid_out = build_session_table(header, sessions, style, measure);

    table->set_tips(std::move(laid_out.tips));
    table->cells.header = header;
    table->cells.rows.clear();
    // The readable rows run in the reverse order of `sessions`, its last entry first.
    for (auto it = sessions.crbegin(); it != sessions.crend(); ++it)
        table->cells.rows.append(session_table_cells(*it));
    // Rounded up so the laid-out table is never cut short by a pixel.
    table->setFixedSize(static_cast<int>(std::ceil(laid_out.width)), static_cast<int>(std::ceil(laid_out.height)));
    table->set_list(std::move(laid_out.list));
}

void StatsView::_change_profile()
{
    const std::optional<ProfileChoice> choice = _app->prompts->choose_profile(this, _app, true);
    // A cancelled choice leaves everything as it was.
    if (!choice)
        return;
    // The application switches the database, names the profile in the sidebar and refreshes
    // the page on display, which is this one.
    _app->set_active_profile(choice->first, choice->second);
}

void StatsView::_export_pdf()
{
    export_pdf_dialog(this, _app);
}

void StatsView::_generate_pdf(const QString& path, const QString& name)
{
    generate_pdf(_app, path, name);
}

QString StatsView::_fmt_dur(double seconds)
{
    return format_duration_short(seconds);
}

QString StatsView::_hex_alpha(const QString& color, double opacity)
{
    return hex_alpha(color, opacity);
}

// The filter is installed only while the page is shown, and hideEvent removes it.
void StatsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The wheel scrolls this page wherever the pointer is over the window, sidebar included.
    qApp->installEventFilter(this);
}

void StatsView::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    // A part of a notch left over must not add to the next scroll on another visit.
    _wheel_rest = 0;
    QWidget::hideEvent(event);
}

// Takes only vertical wheel events aimed at a widget of this page's window while the page is
// visible; returning true keeps the target from scrolling as well.
bool StatsView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto* wheel = static_cast<QWheelEvent*>(event);
    if (!widget || widget->window() != window() || !isVisible() || wheel->angleDelta().y() == 0)
        return QWidget::eventFilter(watched, event);
    _scroll_notches(wheel->angleDelta().y());
    return true;
}

// Three events of 40 make 120, one notch. A delta of -130 gives -1 notch, the quotient rounding
// toward zero, and keeps -10. With a viewport 600 high the unit is 60, so one notch up lowers the
// bar's value by 60.
void StatsView::_scroll_notches(int delta)
{
    // Whole notches scroll one unit each, away from the learner scrolling up. Finer wheels and
    // touch pads send parts of a notch; they add up instead of being dropped.
    _wheel_rest += delta;
    const int notches = _wheel_rest / WHEEL_NOTCH;
    _wheel_rest -= notches * WHEEL_NOTCH;
    if (notches == 0)
        return;
    QScrollBar* bar = canvas->verticalScrollBar();
    // At least one pixel, so a very low viewport still scrolls.
    const int unit = std::max(1, canvas->viewport()->height() / 10);
    bar->setValue(bar->value() - notches * unit);
}

} // namespace clavora
