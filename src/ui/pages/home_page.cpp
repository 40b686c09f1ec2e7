/*
 * Builds the home page: a greeting, four stat cards, a wrapping row of three start buttons and a
 * table of the latest sessions. The constructor only lays out widgets, with the cards showing "—".
 * refresh reads global stats and the five most recent sessions from the database, then fills the
 * cards through home_stat_widgets and the table through _fill_recent. resizeEvent shrinks the
 * button row's vertical padding when the row wraps. The first paintEvent queues a one-time preload
 * for the settings page.
 */
#include "ui/common/accessible_roles.h"
#include "ui/pages/home_page.h"

#include "core/store/database.h"
#include "core/i18n.h"
#include "core/text_format.h"
#include "ui/common/database_action.h"
#include "ui/common/flat_button.h"
#include "ui/common/flow_layout.h"
#include "ui/common/shell_widgets.h"
#include "ui/pages/settings_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace clavora {

namespace {

// The drill is typed in the lessons page's practice widget: that page builds and starts it.
void start_drill_on_lessons_page(AppContext* app)
{
    // The lessons page is shown first. If it does not implement PageHooks, showing it is all that
    // happens.
    app->show_page(QStringLiteral("lessons"));
    if (auto* page = dynamic_cast<PageHooks*>(app->pages.value(QStringLiteral("lessons"))))
        page->start_drill();
}

} // namespace

namespace {

// Column widths of the recent-sessions table, in average characters of the font.
constexpr int COLUMN_CHARS[5] = {22, 27, 10, 12, 10};

QString percent(double value)
{
    // One decimal and a percent sign, as format_fixed writes it.
    return format_fixed(value, 1) + QStringLiteral("%");
}

} // namespace

HomePage::HomePage(QWidget* parent, AppContext* app) : QWidget(parent), _app(app)
{
    const QString& family = app->current_font;
    const QColor bg = app->color(QStringLiteral("bg"));
    const QColor text = app->color(QStringLiteral("text"));
    const QColor text_dim = app->color(QStringLiteral("text_dim"));
    // Every label below is given the same background colour, so the page reads as one surface.
    paint_background(this, bg);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* greeting = new QWidget(this);
    auto* greeting_box = new QVBoxLayout(greeting);
    greeting_box->setContentsMargins(40, 40, 40, 40);
    greeting_box->setSpacing(0);
    auto* title = make_label(greeting, _("Bienvenue sur Clavora"), shell_font(family, 28, true), text, bg);
    // Some languages greet at twice the French length: the greeting wraps on a small window
    // instead of making the window wider.
    title->setWordWrap(true);
    greeting_box->addWidget(title);
    auto* subtitle = make_label(greeting, _("Apprenez à taper plus vite, avec précision et confiance."),
                                shell_font(family, 13), text_dim, bg);
    subtitle->setContentsMargins(0, 5, 0, 5);
    subtitle->setWordWrap(true);
    greeting_box->addWidget(subtitle);
    column->addWidget(greeting);

    auto* cards = new QHBoxLayout;
    cards->setContentsMargins(40, 10, 40, 10);
    cards->setSpacing(0);
    // Each key must match the one refresh uses to find the card's value label. The key best_wpm
    // holds the best CPM figure.
    cards->addWidget(_build_card(this, QStringLiteral("sessions_count"), QStringLiteral("🎯"), _("Sessions")));
    cards->addWidget(_build_card(this, QStringLiteral("best_wpm"), QStringLiteral("⚡"), _("Meilleur CPM")));
    cards->addWidget(_build_card(this, QStringLiteral("avg_accuracy"), QStringLiteral("🎯"), _("Précision moy.")));
    cards->addWidget(_build_card(this, QStringLiteral("total_time"), QStringLiteral("⏱"), _("Temps total")));
    cards->addStretch(1);
    column->addLayout(cards);

    lessons_button = new FlatButton(this, {.text = _("▶  Commencer les leçons"),
                                           .command = [app] { app->show_page(QStringLiteral("lessons")); },
                                           .bg = app->color(QStringLiteral("accent")),
                                           .fg = QColor(Qt::white),
                                           .activebackground = QColor(QStringLiteral("#c73652")),
                                           .font = shell_font(family, 13, true),
                                           .padx = 20,
                                           .pady = 12});
    free_button = new FlatButton(this, {.text = _("⌨  Pratique libre"),
                                        .command = [app] { app->show_page(QStringLiteral("free")); },
                                        .bg = app->color(QStringLiteral("surface2")),
                                        .fg = text,
                                        .activebackground = app->color(QStringLiteral("surface")),
                                        .font = shell_font(family, 13),
                                        .padx = 20,
                                        .pady = 12});
    drill_button = new FlatButton(this, {.text = QStringLiteral("🎯  ") + _("Exercice ciblé"),
                                         .command = [app] { start_drill_on_lessons_page(app); },
                                         .bg = app->color(QStringLiteral("surface2")),
                                         .fg = text,
                                         .activebackground = app->color(QStringLiteral("surface")),
                                         .font = shell_font(family, 12),
                                         .padx = 14,
                                         .pady = 13});
    drill_button->setToolTip(_("Un exercice de mots sur vos touches les plus faibles"));
    drill_button->setAccessibleName(_("Exercice ciblé"));
    // Three buttons side by side are wider than a small screen leaves the page in some
    // languages: the row wraps there instead of widening the window.
    _buttons_holder = new QWidget(this);
    auto* buttons = new FlowLayout(_buttons_holder, 10, 10);
    // resizeEvent resets these margins with the same left and right values (35 and 40), changing
    // only top and bottom, so the two places must stay in step.
    buttons->setContentsMargins(35, 20, 40, 20);
    buttons->addWidget(lessons_button);
    buttons->addWidget(free_button);
    buttons->addWidget(drill_button);
    column->addWidget(_buttons_holder);

    auto* recent_title = make_label(this, _("Dernières sessions"), shell_font(family, 14, true), text, bg);
    recent_title->setContentsMargins(40, 20, 40, 5);
    column->addWidget(recent_title);

    // recent_frame holds only the rows that _fill_recent creates; _clear_recent deletes its direct
    // children.
    recent_frame = new QWidget(this);
    _recent_box = new QVBoxLayout(recent_frame);
    _recent_box->setContentsMargins(0, 0, 0, 0);
    _recent_box->setSpacing(2);
    auto* recent_pad = new QVBoxLayout;
    recent_pad->setContentsMargins(40, 0, 40, 0);
    recent_pad->addWidget(recent_frame);
    column->addLayout(recent_pad);
    // The final stretch keeps all content at the top when the window is taller than the page.
    column->addStretch(1);
}

void HomePage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // _painted makes the preload run only on the page's first paint.
    if (_painted)
        return;
    _painted = true;
    // Once the learner sees the first page, the idle second core reads what the settings page
    // would otherwise read on its first opening.
    QTimer::singleShot(0, this, [this] { SettingsPage::prepare_lists(this); });
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A wrapped button row takes the room of its outer paddings, so the page keeps its height.
    QLayout* row = _buttons_holder->layout();
    const QMargins m = row->contentsMargins();
    int line = 0;
    for (const QWidget* b : {static_cast<QWidget*>(lessons_button), static_cast<QWidget*>(free_button),
                             static_cast<QWidget*>(drill_button)})
        line = std::max(line, b->sizeHint().height());
    // If the height for this width, minus the current vertical margins, exceeds one line, the row
    // has wrapped. For example, with 44-pixel buttons and margins of 20, a height of 84 leaves 44
    // (one line), while 138 leaves 98 (wrapped).
    const bool wrapped = row->heightForWidth(width()) - m.top() - m.bottom() > line;
    const int pady = wrapped ? 8 : 20;
    // Margins are set only when they change, so a resize does not trigger a needless relayout.
    if (row->contentsMargins().top() != pady)
        row->setContentsMargins(35, pady, 40, pady);
}

QWidget* HomePage::_build_card(QWidget* parent, const QString& key, const QString& icon, const QString& caption)
{
    const QString& family = _app->current_font;
    const QColor surface = _app->color(QStringLiteral("surface"));
    auto* holder = new QWidget(parent);
    auto* holder_box = new QVBoxLayout(holder);
    holder_box->setContentsMargins(8, 5, 8, 5);

    auto* card = new QFrame(holder);
    paint_background(card, surface);
    auto* box = new QVBoxLayout(card);
    box->setContentsMargins(20, 15, 20, 15);
    box->setSpacing(0);
    // The icon uses shell_font with no family rather than the app's font.
    auto* icon_label = make_label(card, icon, shell_font(QString(), 22), _app->color(QStringLiteral("text")), surface);
    mark_decorative(icon_label);
    auto* value = make_label(card, QStringLiteral("—"), shell_font(family, 20, true), _app->color(QStringLiteral("accent")), surface);
    auto* caption_label = make_label(card, caption, shell_font(family, 10), _app->color(QStringLiteral("text_dim")), surface);
    for (QLabel* label : {icon_label, value, caption_label}) {
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(label);
    }
    holder_box->addWidget(card);
    // Only the value label is registered; refresh writes its text, and "—" stands until then.
    home_stat_widgets.insert(key, value);
    return holder;
}

void HomePage::refresh()
{
    GlobalStats stats;
    QList<RecentSession> sessions;
    // Both reads run in one database action; read is false when that action failed.
    const bool read = run_database_action(window(), *_app->prompts, [&] {
        stats = _app->db->get_global_stats();
        sessions = _app->db->get_recent_sessions(5);
    });
    if (!read) {
        // Figures from before (perhaps of another profile) must not pass for the current ones.
        for (QLabel* value : std::as_const(home_stat_widgets))
            value->setText(QStringLiteral("—"));
        _clear_recent();
        return;
    }
    // Filled only after a successful read, so every card shows figures from the same read.
    home_stat_widgets[QStringLiteral("sessions_count")]->setText(QString::number(stats.sessions));
    home_stat_widgets[QStringLiteral("best_wpm")]->setText(QString::number(stats.best_cpm));
    home_stat_widgets[QStringLiteral("avg_accuracy")]->setText(percent(stats.avg_accuracy));
    home_stat_widgets[QStringLiteral("total_time")]->setText(format_duration(stats.total_seconds));
    _fill_recent(sessions);
}

QWidget* HomePage::_build_row(const QString& name, const QStringList& cells, const QFont& font,
                              const QColor& fg, const QColor& bg, int pady)
{
    auto* row = new QFrame(recent_frame);
    row->setObjectName(name);
    paint_background(row, bg);
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // Each column's width comes from the font's average character width, plus 10 pixels for the
    // 5-pixel side margins. With a 7-pixel average, the date column is 22 × 7 + 10 = 164 pixels.
    const int char_width = QFontMetrics(font).averageCharWidth();
    for (int i = 0; i < cells.size(); ++i) {
        auto* cell = make_label(row, cells[i], font, fg, bg);
        // cells may hold at most five entries, one per COLUMN_CHARS column. The header and the
        // data rows share these widths, so their columns line up.
        cell->setFixedWidth(COLUMN_CHARS[i] * char_width + 10);
        cell->setContentsMargins(5, pady, 5, pady);
        box->addWidget(cell);
    }
    // The stretch keeps the fixed-width columns packed to the left.
    box->addStretch(1);
    return row;
}

void HomePage::_clear_recent()
{
    // Only labels live in here, never the widget whose handler called us: deleting at once is safe
    // and leaves no stale row behind for whoever looks next.
    qDeleteAll(recent_frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void HomePage::_fill_recent(const QList<RecentSession>& sessions)
{
    // Old rows are deleted first, so repeated refreshes replace the table instead of adding to it.
    _clear_recent();
    const QString& family = _app->current_font;
    // With no sessions, a single message takes the place of the header and rows.
    if (sessions.isEmpty()) {
        auto* line = make_label(recent_frame, _("Aucune session pour l'instant. Lancez votre première leçon !"),
                                shell_font(family, 11), _app->color(QStringLiteral("text_dim")),
                                _app->color(QStringLiteral("bg")));
        line->setObjectName(QStringLiteral("recent_empty"));
        _recent_box->addWidget(line);
        return;
    }
    // The header uses bold dim text on the page background with no vertical padding. Data rows use
    // 4 pixels of padding on the surface colour.
    _recent_box->addWidget(_build_row(QStringLiteral("recent_header"), {_("Date"), _("Leçon"), _("CPM"),
                                       _("Précision"), _("Durée")},
                                      shell_font(family, 10, true), _app->color(QStringLiteral("text_dim")),
                                      _app->color(QStringLiteral("bg")), 0));
    for (const RecentSession& s : sessions) {
        // Cell order follows the header: date, lesson, CPM, accuracy, duration.
        _recent_box->addWidget(_build_row(QStringLiteral("recent_row"), {s.date, s.lesson_name, QString::number(s.cpm), percent(s.accuracy),
                                           format_duration(s.duration_seconds)},
                                          shell_font(family, 10), _app->color(QStringLiteral("text")),
                                          _app->color(QStringLiteral("surface")), 4));
    }
}

} // namespace clavora
