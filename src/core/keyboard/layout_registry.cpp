/*
 * Lists the desktop's keyboard layouts and finds the one the desktop uses. read_registry_layouts
 * parses a data folder's evdev registry with libxkbregistry, translates descriptions through
 * xkeyboard-config's message catalogue, and sorts variants under their layout. Lists are cached
 * per data folder and language in a map guarded by one mutex. prepare_registry_layouts starts a
 * reading on a thread pool, and registry_layouts waits for such a reading before it reads on its
 * own thread. desktop_layout takes the first layout from the rules-names property when one was
 * set, and otherwise from the default keyboard file.
 */
#include "core/keyboard/layout_registry.h"

#include "core/file_read.h"
#include "core/i18n.h"
#include "core/keyboard/keymap.h"

#include <QCollator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThreadPool>

#include <xkbcommon/xkbregistry.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace clavora {

namespace {

struct RegistryDeleter {
    void operator()(rxkb_context* c) const { rxkb_context_unref(c); }
};

// Replaced by set_default_keyboard_path. rules_names stays empty until set_desktop_rules_names
// gives it a value; after that desktop_layout tries it first.
QString default_keyboard_path = QStringLiteral("/etc/default/keyboard");
std::optional<QByteArray> rules_names;

// xkeyboard-config's catalogue for a language: translated descriptions, or none.
std::shared_ptr<Catalogue> xkb_catalogue(const QString& language)
{
    // The first folder holding a catalogue file for the language wins. A catalogue that throws
    // while loading gives no translation, and the next folder is not tried.
    for (const QString& dir : {QStringLiteral("/usr/share/locale"), QStringLiteral("/usr/local/share/locale")}) {
        const QString path = dir + u'/' + language + QStringLiteral("/LC_MESSAGES/xkeyboard-config.mo");
        if (!QFileInfo(path).isFile())
            continue;
        try {
            return std::make_shared<Catalogue>(QStringList{path});
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

QList<RegistryLayout> read_registry_layouts(const QString& data_dir, const QString& language)
{
    QList<RegistryLayout> out;
    // Only data_dir is searched, since the default include paths are turned off.
    std::unique_ptr<rxkb_context, RegistryDeleter> ctx(rxkb_context_new(RXKB_CONTEXT_NO_DEFAULT_INCLUDES));
    if (!ctx)
        return out;
    rxkb_context_set_log_level(ctx.get(), RXKB_LOG_LEVEL_CRITICAL);
    // A folder that cannot be added, or an evdev registry that does not parse, gives an empty
    // list. The callers below cache that list like any other.
    if (!rxkb_context_include_path_append(ctx.get(), data_dir.toLocal8Bit().constData())
        || !rxkb_context_parse(ctx.get(), "evdev"))
        return out;

    const std::shared_ptr<Catalogue> catalogue = xkb_catalogue(language);
    // A null description becomes an empty string. Without a catalogue the untranslated text is
    // kept.
    const auto text = [&](const char* s) {
        const QString source = QString::fromUtf8(s ? s : "");
        return catalogue ? catalogue->translate(source) : source;
    };
    // Variants follow their layout: the layout's own description sorts them together.
    QList<std::pair<QString, RegistryLayout>> keyed;
    QMap<QString, QString> layout_descriptions;
    // A first pass collects each plain layout's translated description, so that the second pass
    // can key every variant by its parent's description.
    for (rxkb_layout* l = rxkb_layout_first(ctx.get()); l; l = rxkb_layout_next(l)) {
        if (!rxkb_layout_get_variant(l))
            layout_descriptions.insert(QString::fromUtf8(rxkb_layout_get_name(l)), text(rxkb_layout_get_description(l)));
    }
    for (rxkb_layout* l = rxkb_layout_first(ctx.get()); l; l = rxkb_layout_next(l)) {
        RegistryLayout entry;
        entry.id.layout = QString::fromUtf8(rxkb_layout_get_name(l));
        entry.id.variant = QString::fromUtf8(rxkb_layout_get_variant(l) ? rxkb_layout_get_variant(l) : "");
        // Entries whose written name LayoutId::parse rejects are left out, so every listed id
        // round-trips through parse.
        if (!LayoutId::parse(entry.id.name()))
            continue;
        entry.description = text(rxkb_layout_get_description(l));
        // A variant whose layout has no plain entry falls back to its own description as its sort
        // key.
        keyed << std::pair{layout_descriptions.value(entry.id.layout, entry.description), entry};
    }
    QCollator collator{QLocale(language)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Entries are ordered by the parent description in the language's collation, ignoring case.
    // Equal descriptions fall back to the layout name, then put the plain layout before its
    // variants, then order variants by their own description.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        if (const int c = collator.compare(a.first, b.first))
            return c < 0;
        if (a.second.id.layout != b.second.id.layout)
            return a.second.id.layout < b.second.id.layout;
        if (a.second.id.variant.isEmpty() != b.second.id.variant.isEmpty())
            return a.second.id.variant.isEmpty();
        return collator.compare(a.second.description, b.second.description) < 0;
    });
    for (const auto& [key, entry] : keyed)
        out << entry;
    return out;
}

namespace {

// The lists read so far, by data folder and language. A std::map keeps the lists where they
// are while others are added, so the references handed out stay good; the lock is held only
// to look up and to add, never while a list is read.
std::mutex lists_mutex;
std::map<QString, QList<RegistryLayout>>& read_lists()
{
    static std::map<QString, QList<RegistryLayout>> lists;
    return lists;
}

std::condition_variable list_stored;
// Keys a pool worker has claimed but not yet stored. registry_layouts waits on list_stored while
// its key is in this set.
std::set<QString> lists_in_reading;  // by a worker

const QList<RegistryLayout>* find_list_locked(const QString& key)
{
    const auto it = read_lists().find(key);
    return it == read_lists().end() ? nullptr : &it->second;
}

const QList<RegistryLayout>* find_list(const QString& key)
{
    const std::lock_guard lock(lists_mutex);
    return find_list_locked(key);
}

// Keeps the first list stored under `key`: a list read twice at once is the same list.
const QList<RegistryLayout>& store_list(const QString& key, QList<RegistryLayout> list)
{
    const std::lock_guard lock(lists_mutex);
    // try_emplace leaves an existing list untouched, so a second reader of the same key gets the
    // list stored first. Dropping the key and notifying then wakes every waiter.
    const QList<RegistryLayout>& kept = read_lists().try_emplace(key, std::move(list)).first->second;
    lists_in_reading.erase(key);
    list_stored.notify_all();
    return kept;
}

QString list_key(const QString& data_dir, const QString& language)
{
    // Joins folder and language with a newline, so one cache entry stands for each pair.
    return data_dir + u'\n' + language;
}

QString first_of_list(const QString& list)
{
    // Keeps only the first comma-separated entry, trimmed: "de, us" gives "de".
    return list.section(u',', 0, 0).trimmed();
}

std::optional<LayoutId> make_id(const QString& layouts, const QString& variants)
{
    const QString layout = first_of_list(layouts);
    const QString variant = first_of_list(variants);
    // A missing layout gives none. A missing variant gives a plain layout id, and parse then
    // rejects anything malformed.
    if (layout.isEmpty())
        return std::nullopt;
    return LayoutId::parse(variant.isEmpty() ? layout : layout + u'(' + variant + u')');
}

} // namespace

const QList<RegistryLayout>& registry_layouts(const QString& language)
{
    const QString dir = xkb_data_dir();
    const QString key = list_key(dir, language);
    {
        std::unique_lock lock(lists_mutex);
        // A worker already reading the list is nearer the end than a reading started here.
        list_stored.wait(lock, [&] { return !lists_in_reading.contains(key); });
        if (const QList<RegistryLayout>* list = find_list_locked(key))
            return *list;
    }
    // The key was neither stored nor claimed, so this thread reads the list without holding the
    // lock. A worker started meanwhile may read it too; store_list keeps whichever list is stored
    // first.
    return store_list(key, read_registry_layouts(dir, language));
}

bool registry_layouts_kept(const QString& language)
{
    return find_list(list_key(xkb_data_dir(), language)) != nullptr;
}

void prepare_registry_layouts(const QString& language, QThreadPool& pool)
{
    const QString dir = xkb_data_dir();
    const QString key = list_key(dir, language);
    {
        const std::lock_guard lock(lists_mutex);
        // Returns when the list is already kept or a worker has claimed it. The insert both tests
        // and claims the key in one step under the lock.
        if (find_list_locked(key) || !lists_in_reading.insert(key).second)
            return;
    }
    // The task captures its own copies of dir, language and key, so a later change of the data
    // folder does not alter what it reads or where it stores.
    pool.start([dir, language, key] { store_list(key, read_registry_layouts(dir, language)); });
}

std::optional<QString> layout_description(const LayoutId& id, const QString& language)
{
    // Gets or waits for the full list and scans it from the start; the result is none when the id
    // is not listed.
    for (const RegistryLayout& l : registry_layouts(language))
        if (l.id == id)
            return l.description;
    return std::nullopt;
}

std::optional<LayoutId> layout_from_rules_names(const QByteArray& property)
{
    // The property's fields are NUL-separated. The third is the layout list and the fourth, when
    // present, the variant list; fewer than three fields give none.
    const QList<QByteArray> parts = property.split('\0');
    if (parts.size() < 3)
        return std::nullopt;
    return make_id(QString::fromUtf8(parts[2]), parts.size() > 3 ? QString::fromUtf8(parts[3]) : QString());
}

std::optional<LayoutId> layout_from_default_keyboard(const QByteArray& file)
{
    // Matches XKBLAYOUT or XKBVARIANT assignments with optional spaces. The lazy capture leaves
    // trailing spaces outside the value.
    static const QRegularExpression assignment(QStringLiteral("^\\s*(XKBLAYOUT|XKBVARIANT)\\s*=\\s*(.*?)\\s*$"));
    QString layouts;
    QString variants;
    // A later assignment to the same name replaces an earlier one.
    for (const QByteArray& raw : file.split('\n')) {
        const QRegularExpressionMatch m = assignment.match(QString::fromUtf8(raw));
        if (!m.hasMatch())
            continue;
        QString value = m.captured(2);
        // One pair of matching single or double quotes is stripped, so "de" becomes de. A value
        // whose quotes do not match is kept as written.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        (m.captured(1) == QLatin1String("XKBLAYOUT") ? layouts : variants) = value;
    }
    return make_id(layouts, variants);
}

void set_desktop_rules_names(const QByteArray& property)
{
    rules_names = property;
}

void set_default_keyboard_path(const QString& path)
{
    default_keyboard_path = path;
}

std::optional<LayoutId> desktop_layout()
{
    // The rules-names property is used when set and it names a layout. When it is unset or yields
    // none, the default keyboard file is read instead.
    if (rules_names) {
        if (auto id = layout_from_rules_names(*rules_names))
            return id;
    }
    const FileRead read = read_regular_file(default_keyboard_path, 64 * 1024);
    // A failed read of the file gives none, with no other source tried.
    if (!read.ok())
        return std::nullopt;
    return layout_from_default_keyboard(read.bytes);
}

} // namespace clavora
