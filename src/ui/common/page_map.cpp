/*
 * Keeps one slot per key in _pages, null until the page exists, and for lazy keys a builder in
 * _builders. operator[] builds a missing page on first request, with _building against re-entry;
 * insert drops any builder so a page given as it is never gets replaced.
 */
#include "ui/common/page_map.h"

#include <QWidget>

namespace clavora {

void PageMap::discard(const QString& key)
{
    QWidget* page = _pages.value(key);
    // Without a builder nothing could rebuild the page, so it stays; the slot goes back to null,
    // keeping the key registered.
    if (!page || !_builders.contains(key))
        return;
    _pages.insert(key, nullptr);
    page->hide();
    page->deleteLater();
}

void PageMap::insert(const QString& key, QWidget* page)
{
    _builders.remove(key);
    _pages.insert(key, page);
}

void PageMap::insert_lazy(const QString& key, Builder build)
{
    _pages.insert(key, nullptr);
    _builders.insert(key, std::move(build));
}

QWidget* PageMap::value(const QString& key)
{
    // Checking first keeps _pages[key] from adding a null slot for an unknown key.
    return contains(key) ? (*this)[key] : nullptr;
}

QWidget*& PageMap::operator[](const QString& key)
{
    // A nested request for a page being built gets its still-null slot.
    if (!_pages.value(key) && !_building.contains(key)) {
        // A page that asks for itself while it is built never builds twice.
        if (const Builder build = _builders.value(key)) {
            _building.insert(key);
            QWidget* page = build();
            _building.remove(key);
            _pages.insert(key, page);
            if (on_built)
                on_built(key, page);
        }
    }
    return _pages[key];
}

QWidget* PageMap::built(const QString& key) const
{
    return _pages.value(key);
}

QList<QWidget*> PageMap::built_pages() const
{
    QList<QWidget*> out;
    for (QWidget* page : _pages)
        if (page)
            out << page;
    return out;
}

void PageMap::clear()
{
    _pages.clear();
    _builders.clear();
    _building.clear();
}

} // namespace clavora
