#include "ui/common/page_map.h"

namespace clavora {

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
    return contains(key) ? (*this)[key] : nullptr;
}

QWidget*& PageMap::operator[](const QString& key)
{
    if (!_pages.value(key)) {
        // Taken out first: a page that asks for another page while it is built never builds twice.
        if (const Builder build = _builders.take(key)) {
            QWidget* page = build();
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
}

} // namespace clavora
