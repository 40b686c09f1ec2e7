#include "ui/practice/steady_box.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace clavora {

SteadyBox::SteadyBox(QWidget* parent, QLabel* label, QStringList samples)
    : QWidget(parent), _label(label), _samples(std::move(samples))
{
    _label->setParent(this);
    _label->move(0, 0);
    setSizePolicy(_label->sizePolicy());
    _label->installEventFilter(this);
    _measure();
    follow_label();
}

bool SteadyBox::event(QEvent* event)
{
    // The label's own requests for a new layout stop here: the box has no layout.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)
        _measure();
    return QWidget::event(event);
}

bool SteadyBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _label && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        follow_label();
    return QWidget::eventFilter(watched, event);
}

void SteadyBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _label->setGeometry(rect());
}

void SteadyBox::_measure()
{
    const QFontMetrics metrics(_label->font());
    if (_label->font() != _measured_font) {
        // What the label asks for around its text (margins, indent, frame) counts for the
        // samples too. Measured again only with another font: shaping text at every key is
        // what this box saves.
        _measured_font = _label->font();
        QSize hint = _label->sizeHint();
        QSize min_hint = _label->minimumSizeHint();
        const int around = std::max(0, hint.width() - metrics.horizontalAdvance(_label->text()));
        int widest = 0;
        for (const QString& sample : std::as_const(_samples))
            widest = std::max(widest, metrics.horizontalAdvance(sample) + around);
        // The samples only make the width asked for: on a narrow screen the box gets less, and
        // its least grows with the texts shown.
        hint.setWidth(std::max(hint.width(), widest));
        _around = around;
        _set_hints(hint, min_hint);
    } else if (metrics.horizontalAdvance(_label->text()) + _around > _min_hint.width()) {
        // A text wider than any before: the room grows with it, once.
        _set_hints(_label->sizeHint().expandedTo(_hint), _label->minimumSizeHint().expandedTo(_min_hint));
    }
    follow_label();
}

void SteadyBox::_set_hints(const QSize& hint, const QSize& min_hint)
{
    if (hint == _hint && min_hint == _min_hint)
        return;
    _hint = hint;
    _min_hint = min_hint;
    updateGeometry();
}

void SteadyBox::follow_label()
{
    if (_label->sizePolicy() != sizePolicy())
        setSizePolicy(_label->sizePolicy());
    // A hidden label that keeps its room keeps it through the box.
    const bool shown = _label->isVisibleTo(this) || _label->sizePolicy().retainSizeWhenHidden();
    const bool showing = parentWidget() ? isVisibleTo(parentWidget()) : !isHidden();
    if (shown != showing)
        setVisible(shown);
}

} // namespace clavora
