/*
 * Builds the end-of-exercise panel and its key tone. Each call to show_result deletes the previous
 * content widget and rebuilds it: a graded title, five figure cells in a centred flow layout, and
 * two or three buttons. The result is then read out to assistive technology as one sentence. The
 * public label and button lists, and the two layout pointers, point into that content and are
 * replaced on every rebuild. The compact flag outlives rebuilds: _apply_paddings runs at the end
 * of each rebuild and again whenever set_compact changes it.
 */
#include "ui/practice/result_panel.h"

#include "core/i18n.h"
#include "core/text_format.h"
#include "core/typing/typing_engine.h"
#include "ui/common/app_context.h"
#include "ui/common/accessible_roles.h"
#include "ui/common/flat_button.h"
#include "ui/common/flow_layout.h"
#include "ui/practice/practice_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace clavora {

// On Windows, Beep takes a frequency in hertz and a duration in milliseconds: 880 Hz for 30 ms on
// a right key, 220 Hz for 80 ms on a wrong one.
void play_key_tone(bool correct)
{
#ifdef Q_OS_WIN
    // Beep blocks until the tone has ended; a failure is of no consequence.
    (void)::Beep(correct ? 880 : 220, correct ? 30 : 80);
#else
    (void)correct;
#endif
}

using namespace look;

namespace {

// A label as a screen reader should say it: without its pictograms ("⚡ CPM" is "CPM").
QString spoken(const QString& shown)
{
    // Symbol characters, non-spacing marks and the two listed code points are dropped.
    // simplified() then trims the text and collapses the gap left behind into single spaces.
    QList<uint> kept;
    for (const uint c : shown.toUcs4()) {
        const QChar::Category cat = QChar::category(char32_t(c));
        if (cat == QChar::Symbol_Other || cat == QChar::Mark_NonSpacing || c == 0xfe0f || c == 0x200d)
            continue;
        kept << c;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size()).simplified();
}

} // namespace

ResultPanel::ResultPanel(QWidget* parent, AppContext* app) : QFrame(parent), _app(app)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, app->color(QStringLiteral("surface")));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    set_accessible_role(this, QAccessible::AlertMessage);
}

// The thresholds are inclusive and tested from the top: 97 gives the trophy grade, 95 gives "Très
// bien !", 79.9 gives "Continuez !". The text stays untranslated here; the caller translates it
// with _().
std::pair<QString, QString> ResultPanel::grade(double accuracy)
{
    if (accuracy >= 97)
        return {QStringLiteral("🏆 "), N_("Excellent !")};
    if (accuracy >= 92)
        return {QStringLiteral("✅ "), N_("Très bien !")};
    if (accuracy >= 80)
        return {QStringLiteral("👍 "), N_("Bien !")};
    return {QStringLiteral("💪 "), N_("Continuez !")};
}

void ResultPanel::show_result(int cpm, int wpm, double accuracy, double elapsed, int errors, bool with_lesson)
{
    // Deleted at once, not later: the panel must never hold two results, not even for a moment.
    delete _content;
    // Deleting _content also deleted every label and button these lists point to, so they are
    // emptied before anything reads them.
    caption_labels.clear();
    value_labels.clear();
    buttons.clear();

    const QColor surface = _app->color(QStringLiteral("surface"));
    const QColor surface2 = _app->color(QStringLiteral("surface2"));
    const QColor accent = _app->color(QStringLiteral("accent"));
    _content = new QWidget(this);
    // The constructor gave the panel an empty QVBoxLayout; each result's content is the only
    // widget added to it.
    layout()->addWidget(_content);
    auto* col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    const auto [symbol, source] = grade(accuracy);
    title_lbl = make_label(_content, fill(_("Terminé !  {grade}"), {{QStringLiteral("grade"), symbol + _(source)}}),
                           ui_font(_app, 16, true), accent, surface);
    title_lbl->setAlignment(Qt::AlignCenter);
    title_lbl->setContentsMargins(0, 10, 0, 10);
    col->addWidget(title_lbl);

    // The cells and the buttons stay centred, and go on to a second line on a narrow screen.
    auto* cells_holder = new QWidget(_content);
    // This layout and the button row below are owned by widgets inside _content. Their pointers
    // are kept only so _apply_paddings can reach them until the next rebuild.
    auto* cells = new FlowLayout(cells_holder, 8, 8, true);
    cells->setContentsMargins(0, 5, 0, 5);
    _cells = cells;
    // The same colours as the metrics bar just showed for the same figures: a poor result must
    // not turn green once it is final.
    const QColor quality = _app->color(TypingEngine::accuracy_color_key(accuracy));
    const std::tuple<QString, QString, QColor> figures[] = {
        {QStringLiteral("⚡ ") + _("CPM"), QString::number(cpm), accent},
        {QStringLiteral("📝 ") + _("MPM"), QString::number(wpm), accent},
        {QStringLiteral("🎯 ") + _("Précision"), format_fixed(accuracy, 1) + QLatin1Char('%'), quality},
        {QStringLiteral("❌ ") + _("Erreurs"), QString::number(errors), quality},
        {QStringLiteral("⏱ ") + _("Durée"), format_duration(elapsed), accent},
    };
    for (const auto& [caption, value, color] : figures) {
        auto* cell = new QFrame(cells_holder);
        cell->setAutoFillBackground(true);
        QPalette pal = cell->palette();
        pal.setColor(QPalette::Window, surface2);
        cell->setPalette(pal);
        auto* inner = new QVBoxLayout(cell);
        inner->setContentsMargins(12, 6, 12, 6);
        inner->setSpacing(0);
        auto* cap = make_label(cell, caption, ui_font(_app, 9), _app->color(QStringLiteral("text_dim")), surface2);
        auto* val = make_label(cell, value, ui_font(_app, 15, true), color, surface2);
        cap->setAlignment(Qt::AlignCenter);
        val->setAlignment(Qt::AlignCenter);
        inner->addWidget(cap);
        inner->addWidget(val);
        cells->addWidget(cell);
        // Captions and values are appended in the same order, so index i of both lists belongs to
        // one cell.
        caption_labels << cap;
        value_labels << val;
    }
    col->addWidget(cells_holder);

    auto* buttons_holder = new QWidget(_content);
    auto* row = new FlowLayout(buttons_holder, 5, 5, true);
    row->setContentsMargins(0, 10, 0, 10);
    _buttons_row = row;
    auto button = [&](const QString& text, const QColor& fg, const QColor& bg, std::function<void()> command) {
        auto* b = new FlatButton(buttons_holder, {.text = text, .command = std::move(command), .bg = bg, .fg = fg,
                                            .font = ui_font(_app, 11), .padx = 15, .pady = 6});
        row->addWidget(b);
        buttons << b;
    };
    // on_restart is checked at click time, so it may be set or changed after the panel is built.
    button(QStringLiteral("↺  ") + _("Recommencer"), QColor(Qt::white), accent, [this] {
        if (on_restart)
            on_restart();
    });
    button(QStringLiteral("📊  ") + _("Voir les stats"), _app->color(QStringLiteral("text")), surface2,
           [this] { _app->show_page(QStringLiteral("stats")); });
    if (with_lesson)
        button(QStringLiteral("📚  ") + _("Autres leçons"), _app->color(QStringLiteral("text")), surface2,
               [this] { _app->show_page(QStringLiteral("lessons")); });
    col->addWidget(buttons_holder);
    // The margins set above are the non-compact values; this call replaces them when compact mode
    // is on.
    _apply_paddings();
    show();

    // Read out once, the title and the figures, as one sentence a screen reader can say.
    QStringList said;
    // The sentence reads, for example, "Terminé ! Bien ! CPM : 250, MPM : 50, …". The title
    // already ends in "!", so no period is added after it.
    for (int i = 0; i < caption_labels.size() && i < value_labels.size(); ++i)
        said << spoken(caption_labels[i]->text()) + QStringLiteral(" : ") + value_labels[i]->text();
    QString title = spoken(title_lbl->text());
    // The isEmpty check is needed because back() on an empty string is not allowed.
    if (!title.isEmpty() && !title.back().isPunct())
        title += QLatin1Char('.');
    const QString sentence = title + QLatin1Char(' ') + said.join(QStringLiteral(", ")) + QLatin1Char('.');
    announce(this, sentence);
    emit announced(sentence);
}

void ResultPanel::set_compact(bool on)
{
    // The flag is stored so that later calls to show_result apply it as well.
    _compact = on;
    _apply_paddings();
}

void ResultPanel::_apply_paddings()
{
    // Before the first result, title_lbl and the layout pointers are still null.
    if (!_content)
        return;
    const bool on = _compact;
    title_lbl->setContentsMargins(0, on ? 3 : 10, 0, on ? 3 : 10);
    _cells->setContentsMargins(0, on ? 2 : 5, 0, on ? 2 : 5);
    for (QLabel* cap : std::as_const(caption_labels))
        cap->parentWidget()->layout()->setContentsMargins(on ? 6 : 12, on ? 2 : 6, on ? 6 : 12, on ? 2 : 6);
    _buttons_row->setContentsMargins(0, on ? 4 : 10, 0, on ? 4 : 10);
    for (FlatButton* b : std::as_const(buttons))
        b->label->setContentsMargins(15, on ? 3 : 6, 15, on ? 3 : 6);
}

} // namespace clavora
