#include "ui/window/page_preparer.h"

#include <QLayout>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace clavora {

PagePreparer::PagePreparer(PageMap* pages, QWidget* area, QStringList order, QObject* parent)
    : QObject(parent), _pages(pages), _area(area), _order(std::move(order))
{
    _step.setSingleShot(true);
    _step.setInterval(0);
    connect(&_step, &QTimer::timeout, this, &PagePreparer::_prepare_next);
}

void PagePreparer::start()
{
    _step.start();
}

void PagePreparer::stop()
{
    _step.stop();
}

bool PagePreparer::done() const
{
    return _finished;
}

// One piece of work per turn of the event loop: build a page, fill it, draw it; then the next.
void PagePreparer::_prepare_next()
{
    if (_pending) {
        const QString key = *_pending;
        QWidget* page = _pages->built(key);
        if (!page) {
            _pending.reset();
        } else if (!_filled) {
            _filled = true;
            if (fill && !_quietly(key, [&] { fill(key, page); }))
                return;
        } else {
            if (!_quietly(key, [&] { _prime(page); }))
                return;
            _pending.reset();
            _step.start();
            if (on_prepared)
                on_prepared(key);
            return;
        }
        _step.start();
        return;
    }
    const auto next = std::find_if(_order.begin(), _order.end(), [this](const QString& key) {
        return _pages->contains(key) && !_pages->is_built(key);
    });
    if (next == _order.end()) {
        if (on_done)
            on_done();
        _finished = true;
        return;
    }
    // Built now; a page the learner opens meanwhile is filled and drawn by its showing, which
    // the two steps left repeat at no cost worth counting.
    const QString key = *next;
    if (!_quietly(key, [&] { _pages->value(key); }))
        return;
    if (_pages->is_built(key)) {
        _pending = key;
        _filled = false;
    }
    _step.start();
}

// A page that wanted to tell the learner something while it was prepared (a database in
// trouble) is dropped, to be built when the learner opens it and say it then; the preparation
// ends there.
bool PagePreparer::_quietly(const QString& key, const std::function<void()>& work)
{
    if (!quietly) {
        work();
        return true;
    }
    if (quietly(work))
        return true;
    _pending.reset();
    _pages->discard(key);
    _step.stop();
    return false;
}

// What showing the page would do first, done while it is hidden: style, layout at the size it
// will have, and one drawing, which fills the font and picture caches its text needs.
void PagePreparer::_prime(QWidget* page) const
{
    const QSize size = _area ? _area->size() : page->size();
    if (!size.isValid() || size.isEmpty())
        return;
    page->ensurePolished();
    page->setGeometry(QRect(QPoint(0, 0), size));
    if (QLayout* layout = page->layout())
        layout->activate();
    // In bands, so that what stays is the caches and not a picture of the whole page.
    constexpr int BAND = 64;
    QPixmap band(size.width(), BAND);
    for (int y = 0; y < size.height(); y += BAND)
        page->render(&band, QPoint(), QRegion(0, y, size.width(), BAND));
}

} // namespace clavora
