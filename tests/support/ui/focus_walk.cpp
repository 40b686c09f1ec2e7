/*
 * Accessibility checks on live widgets for UI tests. check_focused_control looks at whatever has
 * the focus now: a name with words, a meaningful role and, except for a TypingInput, a visible
 * FocusRing around it whose bands contrast at least 3:1 with what they touch. tab_round presses
 * Tab again and again and runs that check at each stop; unread_symbols lists visible labels
 * showing only symbols nothing names; tab_stops lists what Tab should reach. Faults are added as
 * text to the caller's list instead of failing at once.
 */
#include "focus_walk.h"

#include "ui/common/focus_ring.h"
#include "ui/common/typing_input.h"

#include <QAccessible>
#include <QLabel>
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>

namespace clavora::test {

namespace {

QString who(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

} // namespace

void check_focused_control(QStringList* faults)
{
    QWidget* w = QApplication::focusWidget();
    if (!w) {
        *faults << QStringLiteral("nothing has the focus");
        return;
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface) {
        *faults << who(w) + QStringLiteral(": no accessible interface");
        return;
    }
    const QString name = iface->text(QAccessible::Name);
    // A name made only of symbols or spaces has no letter or digit and counts as missing, the same
    // as an empty one.
    if (!std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        *faults << who(w) + QStringLiteral(": no accessible name in words (\"%1\")").arg(name);
    const QAccessible::Role role = iface->role();
    // These roles tell a screen reader nothing of what the control is.
    if (role == QAccessible::NoRole || role == QAccessible::Client || role == QAccessible::Pane)
        *faults << who(w) + QStringLiteral(": role %1").arg(int(role));
    // A TypingInput is spared only the ring check; its name and role were checked above.
    if (qobject_cast<TypingInput*>(w))
        return;
    QWidget* window = w->window();
    FocusRing* ring = FocusRing::of(window);
    if (!ring || !ring->isVisible() || ring->target() != w) {
        *faults << who(w) + QStringLiteral(": no focus ring");
        return;
    }
    // Both rectangles in window coordinates; the widget's is clipped to the window, so a control
    // reaching past the window edge needs only its visible part surrounded.
    const QRect around(ring->mapTo(window, QPoint(0, 0)), ring->size());
    const QRect inside(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!around.contains(inside.adjusted(0, 0, -1, -1).intersected(window->rect())))
        *faults << who(w) + QStringLiteral(": ring does not surround the widget");
    // The outer band is checked against what lies around the ring, the inner band against what
    // lies inside it; each pair must reach 3:1.
    for (const auto& [band, side] : {std::pair{ring->color(), ring->around_color()},
                                     std::pair{ring->inner_color(), ring->inside_color()}})
        if (contrast_ratio(band, side) < 3.0)
            *faults << who(w) + QStringLiteral(": ring %1 on %2 is %3:1").arg(band.name(), side.name())
                                 .arg(contrast_ratio(band, side), 0, 'f', 2);
}

QStringList unread_symbols(QWidget* window)
{
    QStringList out;
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->window() != window)
            continue;
        auto has_words = [](const QString& t) {
            return std::any_of(t.begin(), t.end(), [](QChar c) { return c.isLetterOrNumber(); });
        };
        const QString text = label->text();
        // A label showing only a picture counts as a symbol; a blank label without one is skipped.
        const bool picture = text.isEmpty() && !label->pixmap().isNull();
        if (has_words(text) || (!picture && text.trimmed().isEmpty()))
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
        if (iface && (iface->state().invisible || has_words(iface->text(QAccessible::Name))))
            continue;
        // Drawn as part of a control that tells its own name (a button's caption).
        bool inside_a_leaf = false;
        // Walks up to the window; an ancestor whose accessible interface has no children is read
        // as one piece, so its own name covers the label.
        for (QWidget* up = label->parentWidget(); up && up != window && !inside_a_leaf; up = up->parentWidget()) {
            QAccessibleInterface* above = QAccessible::queryAccessibleInterface(up);
            inside_a_leaf = above && above->childCount() == 0;
        }
        if (inside_a_leaf)
            continue;
        out << who(label) + QStringLiteral(" \"") + text + QLatin1Char('"');
    }
    return out;
}

QList<QWidget*> tab_stops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A widget with a focus proxy passes its focus on, so only the proxy counts.
        if (w->window() == window && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            stops << w;
    }
    return stops;
}

QList<QWidget*> tab_round(QWidget* window, QStringList* faults, int limit)
{
    QList<QWidget*> met;
    // Reaching the starting widget again, or any widget already met, ends the round; limit ends it
    // when focus never comes back.
    QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < limit; ++i) {
        QWidget* now = QApplication::focusWidget();
        const bool typing = qobject_cast<TypingInput*>(now) != nullptr;
        // With nothing focused the key goes to the window itself; from a TypingInput Ctrl+Tab is
        // pressed instead of Tab.
        QTest::keyClick(now ? now : window, Qt::Key_Tab, typing ? Qt::ControlModifier : Qt::NoModifier);
        // Lets the focus change be handled before the new focus widget is read.
        QCoreApplication::processEvents();
        now = QApplication::focusWidget();
        if (!now || now->window() != window) {
            *faults << QStringLiteral("Tab left the window");
            break;
        }
        check_focused_control(faults);
        // The start is never added to met, so the list ends with the last stop before focus came
        // back.
        if (now == start || met.contains(now))
            break;
        met << now;
    }
    return met;
}

} // namespace clavora::test
