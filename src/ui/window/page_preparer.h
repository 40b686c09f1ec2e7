#pragma once

#include "ui/common/page_map.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class QWidget;

namespace clavora {

// Builds the pages the learner has not opened yet while the program waits for them, one page
// per turn of the event loop, so that opening a page later only shows it. Each page is built,
// laid out at the size of the page area and drawn once off screen: its styles, layouts, fonts
// and glyph pictures are ready when it is shown. Between two pages the event loop runs, so a
// key or click that comes meanwhile waits for one page at most; a page the learner opens first
// is built then, as without preparation.
class PagePreparer : public QObject {
    Q_OBJECT
public:
    // `pages` and `area` (the widget the pages fill) must outlive the preparer or its stop.
    PagePreparer(PageMap* pages, QWidget* area, QStringList order, QObject* parent = nullptr);

    // Prepares the pages of `order` not built yet, starting at the next turn of the event loop.
    void start();
    // Prepares no further page.
    void stop();
    bool running() const { return _step.isActive(); }
    // The preparation is over: every page of `order` has been built (by the preparer or by
    // someone opening it), the last one the preparer built filled and drawn, and `on_done` told.
    bool done() const;

    // Puts into a newly built page what showing it would (its figures), before it is drawn.
    std::function<void(const QString& key, QWidget* page)> fill;
    // Runs one piece of the preparation; false when the piece tried to show the learner a message
    // or ask a question (which must not have reached the screen).
    std::function<bool(const std::function<void()>& work)> quietly;
    // Told after each page the preparer built, and once when none is left (still within the
    // preparation's last piece of work).
    std::function<void(const QString& key)> on_prepared;
    std::function<void()> on_done;

private:
    void _prepare_next();
    void _prime(QWidget* page) const;
    bool _quietly(const QString& key, const std::function<void()>& work);

    PageMap* _pages;
    QWidget* _area;
    QStringList _order;
    QTimer _step;
    std::optional<QString> _pending;  // built, not yet filled or drawn
    bool _filled = false;
    bool _finished = false;
};

} // namespace clavora
