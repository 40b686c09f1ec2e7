#include "ui/common/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace clavora {

namespace {

double channel(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

// The colour a widget shows behind its content: its own background where it fills one, or the
// first one found going up.
QColor background_of(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return Qt::black;
}

// Widgets drawn as a whole by a parent that takes the focus for them.
bool inside_a_proxy(const QWidget* w)
{
    return w->focusProxy() != nullptr;
}

} // namespace

double contrast_ratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ring_color_against(const QColor& preferred, const QColor& against)
{
    for (const QColor& c : {preferred, QColor(Qt::white), QColor(Qt::black)}) {
        if (contrast_ratio(c, against) >= 3.0)
            return c;
    }
    return contrast_ratio(Qt::white, against) >= contrast_ratio(Qt::black, against) ? QColor(Qt::white)
                                                                                    : QColor(Qt::black);
}

FocusRing::FocusRing(QWidget* window, const QColor& preferred, bool dialogs_too)
    : QWidget(window)
    , _preferred(preferred)
    , _by_keyboard(_last_press_was_key)
    , _hands_out(dialogs_too)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // Drawn, not read: a screen reader announces the focused control itself.
    setAccessibleName(QString());
    setObjectName(QStringLiteral("focus_ring"));
    hide();
    connect(qApp, &QApplication::focusChanged, this, &FocusRing::_on_focus_changed);
    qApp->installEventFilter(this);
    if (QWidget* focused = QApplication::focusWidget(); focused && focused->window() == window)
        _on_focus_changed(nullptr, focused);
}

FocusRing* FocusRing::of(const QWidget* window)
{
    return window ? window->findChild<FocusRing*>(QStringLiteral("focus_ring"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void FocusRing::set_preferred(const QColor& color)
{
    _preferred = color;
    _follow();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        _by_keyboard = false;
        _last_press_was_key = false;
        break;
    case QEvent::KeyPress:
        _last_press_was_key = true;
        if (!_by_keyboard) {
            _by_keyboard = true;
            _follow();
        }
        break;
    case QEvent::Show:
        // Each other window (not menus, pop-ups, tool windows) gets exactly one ring.
        if (_hands_out && watched != window() && watched->isWidgetType()) {
            auto* other = static_cast<QWidget*>(watched);
            const Qt::WindowType type = other->windowType();
            if (other->isWindow() && (type == Qt::Window || type == Qt::Dialog) && !of(other))
                new FocusRing(other, _preferred);
        }
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Hide:
        // The focused widget or one of its parents moved (a page scrolled, a splitter).
        if (_target && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == _target || w->isAncestorOf(_target))
                _follow();
        }
        break;
    default:
        break;
    }
    return false;
}

void FocusRing::_on_focus_changed(QWidget*, QWidget* now)
{
    _target = (now && now->window() == window()) ? now : nullptr;
    _follow();
}

void FocusRing::_follow()
{
    QWidget* t = _target;
    // The practice text's input is a hidden field: what the learner sees focused is the text.
    const bool drawn = t && t->isVisible() && _by_keyboard && !inside_a_proxy(t)
                    && t->width() > 2 * WIDTH && t->height() > 2 * WIDTH
                    && !t->property("clavora_own_focus_look").toBool();
    if (!drawn) {
        hide();
        return;
    }
    _inside = background_of(t);
    _around = background_of(t->parentWidget());
    _color = ring_color_against(_preferred, _around);
    // One colour for the whole ring when it stands out on both sides.
    _inner = contrast_ratio(_color, _inside) >= 3.0 ? _color : ring_color_against(_preferred, _inside);
    const QPoint origin = t->mapTo(window(), QPoint(0, 0));
    // Just outside the widget, and inside the window.
    QRect r(origin, t->size());
    r.adjust(-WIDTH, -WIDTH, WIDTH, WIDTH);
    r = r.intersected(window()->rect());
    setGeometry(r);
    raise();
    show();
    update();
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const qreal half = BAND / 2.0;
    p.setPen(QPen(_color, BAND));
    p.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 4, 4);
    p.setPen(QPen(_inner, BAND));
    p.drawRoundedRect(QRectF(rect()).adjusted(BAND + half, BAND + half, -BAND - half, -BAND - half), 3, 3);
}

} // namespace clavora
