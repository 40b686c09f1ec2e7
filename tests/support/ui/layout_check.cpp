/*
 * Finds what a learner would see cut off or cramped in a window. layout_problems walks every
 * visible child that is not a window of its own. cutting_ancestor looks for an ancestor that fails
 * to hold the widget, and text_problem compares the widget's text to its room by widget kind.
 * layout_problems_at resizes and shows the window and lets layouts settle first, then adds a line
 * when the window did not take the size asked for. describe names widgets in every message.
 */
#include "layout_check.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWidget>

namespace clavora::test {

namespace {

QString rect_text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString size_text(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QRect rect_in(const QWidget* w, const QWidget* window)
{
    // The window is given the origin itself, and every other widget is mapped into the window's
    // coordinates.
    return QRect(w == window ? QPoint(0, 0) : w->mapTo(window, QPoint(0, 0)), w->size());
}

// The viewport of a scroll area: what lies in it may scroll out of sight on purpose.
bool is_scrolling_viewport(const QWidget* w)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
    return area && area->viewport() == w;
}

// The first ancestor (up to the window) that does not hold all of `w`, or none.
const QWidget* cutting_ancestor(const QWidget* w, const QWidget* window)
{
    const QRect mine = rect_in(w, window);
    // Walks outward from the parent. A button at 10,10 100x30 inside a frame at 0,0 80x50 returns
    // the frame. Meeting a scroll viewport ends the search with none, since its content may lie
    // outside on purpose.
    for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
        if (is_scrolling_viewport(a))
            return nullptr;
        if (!rect_in(a, window).contains(mine))
            return a;
        if (a == window)
            return nullptr;
    }
    return nullptr;
}

QString line_edit_problem(const QLineEdit* edit)
{
    // Empty or nearly zero-width fields have no text to cut.
    if (edit->text().isEmpty() || edit->width() <= 4)
        return {};
    // The room is the contents width minus the text margins, the frame on both sides and 4 px.
    // With contents 200 and a 1 px frame that is 194, so text 210 px wide is reported.
    int room = edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right();
    if (edit->hasFrame())
        room -= 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    // QLineEdit keeps two pixels free on either side of its text.
    room -= 4;
    const int need = edit->fontMetrics().horizontalAdvance(edit->text());
    if (need > room)
        return QStringLiteral("text needs %1 px, field has %2 px").arg(need).arg(room);
    if (edit->fontMetrics().height() > edit->contentsRect().height())
        return QStringLiteral("text is %1 px high, field %2 px").arg(edit->fontMetrics().height()).arg(edit->contentsRect().height());
    return {};
}

QString combo_problem(const QComboBox* combo)
{
    if (combo->currentText().isEmpty())
        return {};
    // The style is asked for the edit field with an option set up like the combo, so the arrow and
    // frame are left out of the room.
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    opt.currentText = combo->currentText();
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    const int need = combo->fontMetrics().horizontalAdvance(combo->currentText());
    if (need > field.width())
        return QStringLiteral("text needs %1 px, field has %2 px").arg(need).arg(field.width());
    return {};
}

QString text_problem(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() && label->pixmap().isNull())
            return {};
        // A wrapping label can always fit its width, so only the height its lines need at the
        // current width is compared.
        if (label->wordWrap()) {
            const int need = label->heightForWidth(label->width());
            if (need > label->height())
                return QStringLiteral("wrapped text needs %1 px of height, label has %2 px").arg(need).arg(label->height());
            return {};
        }
        // For one-line labels and buttons, the size hint in either direction exceeding the widget
        // counts as cut.
        const QSize need = label->sizeHint();
        if (need.width() > label->width() || need.height() > label->height())
            return QStringLiteral("text needs %1, label is %2").arg(size_text(need), size_text(label->size()));
        return {};
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        const QSize need = button->sizeHint();
        if (need.width() > button->width() || need.height() > button->height())
            return QStringLiteral("text needs %1, button is %2").arg(size_text(need), size_text(button->size()));
        return {};
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return line_edit_problem(edit);
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo_problem(combo);
    return {};
}

} // namespace

QString describe(const QWidget* widget)
{
    // Class name, then "#name" when set, then up to 40 characters of text.
    QString out = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        out += QLatin1Char('#') + widget->objectName();
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text = button->text();
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        text = edit->text();
    else if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        text = combo->currentText();
    if (text.isEmpty()) {
        // A frame is best recognised by the first text inside it (a flat button, a card...).
        if (const auto* inner = widget->findChild<QLabel*>(); inner && !inner->text().isEmpty())
            text = QStringLiteral("holding ") + inner->text();
    }
    if (!text.isEmpty())
        out += QStringLiteral(" \"") + text.left(40) + QLatin1Char('"');
    return out;
}

QStringList layout_problems(QWidget* window)
{
    QStringList problems;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        // Dialogs and pop-ups are windows of their own, checked on their own.
        if (!w->isVisible() || w->isWindow())
            continue;
        // A widget of no size shows nothing, and so cannot show anything cut.
        if (const QWidget* cutter = w->size().isEmpty() ? nullptr : cutting_ancestor(w, window)) {
            problems << QStringLiteral("%1 at %2 sticks out of %3 at %4")
                            .arg(describe(w), rect_text(rect_in(w, window)), describe(cutter),
                                 rect_text(rect_in(cutter, window)));
        }
        if (const QString text = text_problem(w); !text.isEmpty())
            problems << describe(w) + QStringLiteral(": ") + text;
    }
    return problems;
}

QStringList layout_problems_at(QWidget* window, const QSize& size)
{
    // Resizing before showing means the first layout already happens at the asked size.
    window->resize(size);
    if (!window->isVisible()) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return {QStringLiteral("the window was never shown")};
    }
    // Layouts settle over a few rounds of posted events (a keyboard that rescales asks for a new
    // layout of its holder, which resizes it again).
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    QStringList problems;
    // The minimum size hint is reported because a minimum above the asked size is one reason a
    // resize falls short.
    if (window->size() != size) {
        problems << QStringLiteral("the window is %1, not the %2 asked for (its minimum is %3)")
                        .arg(size_text(window->size()), size_text(size), size_text(window->minimumSizeHint()));
    }
    return problems + layout_problems(window);
}

} // namespace clavora::test
