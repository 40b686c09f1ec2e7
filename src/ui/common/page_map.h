#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace clavora {

// The pages by key. A page registered with a builder is built the first time anyone asks for
// it (shown, handed a lesson, told of a new layout through `value`), so the window opens without
// building pages the learner has not visited yet; a page built late reads the settings and the
// active profile as they are then.
class PageMap {
public:
    using Builder = std::function<QWidget*()>;

    // A page that already exists.
    void insert(const QString& key, QWidget* page);
    // A page built on first use.
    void insert_lazy(const QString& key, Builder build);

    // The page under `key`, built now if it was not yet; null for a key never registered.
    QWidget* value(const QString& key);
    // As `value`, as a place to put another page under that key.
    QWidget*& operator[](const QString& key);
    // The page under `key` if it has been built, without building it.
    QWidget* built(const QString& key) const;
    bool is_built(const QString& key) const { return built(key) != nullptr; }

    bool contains(const QString& key) const { return _pages.contains(key); }
    // Every registered key, built or not, in key order.
    QStringList keys() const { return _pages.keys(); }
    qsizetype size() const { return _pages.size(); }
    bool isEmpty() const { return _pages.isEmpty(); }
    // A page built from its builder goes (deleted from the event loop); the next `value` builds
    // it again. Pages inserted as they are stay.
    void discard(const QString& key);
    // The pages built so far, in key order.
    QList<QWidget*> built_pages() const;
    void clear();

    // Told of every page built on demand, right after it was built.
    std::function<void(const QString& key, QWidget* page)> on_built;

private:
    QMap<QString, QWidget*> _pages;  // null until built
    QMap<QString, Builder> _builders;
    QSet<QString> _building;
};

} // namespace clavora
