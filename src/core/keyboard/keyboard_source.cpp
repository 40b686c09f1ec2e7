#include "core/keyboard/keyboard_source.h"

#include "core/keyboard/keymap.h"
#include "core/keyboard/keymap_guidance.h"
#include "core/keyboard/layout_id.h"

#include <map>

namespace clavora {

namespace {

struct Entry {
    std::unique_ptr<KeyboardSource> source;  // none when it failed
    QString error;
};

} // namespace

const KeyboardSource* keyboard_source(const QString& name, QString* error)
{
    // Failures are kept too, so a bad name is not compiled again at every key press. The data
    // folder is part of the key: a test may point at another one.
    static std::map<QString, Entry> cache;
    const QString cache_key = xkb_data_dir() + u'\n' + name;
    auto it = cache.find(cache_key);
    if (it == cache.end()) {
        Entry entry;
        const std::optional<LayoutId> id = is_builtin_layout(name) ? std::nullopt : LayoutId::parse(name);
        if (!id) {
            entry.error = QStringLiteral("not a keyboard layout name: %1").arg(name);
        } else if (const auto keymap = Keymap::compile(*id, &entry.error)) {
            const ComposeTable& compose = ComposeTable::for_desktop();
            auto source = std::make_unique<KeyboardSource>();
            source->name = id->name();
            source->board = drawn_from_keymap(*keymap);
            source->guidance = guidance_from_keymap(*keymap, source->board, compose);
            entry.source = std::move(source);
        }
        it = cache.emplace(cache_key, std::move(entry)).first;
    }
    if (error)
        *error = it->second.error;
    return it->second.source.get();
}

DrawnKeyboard drawn_keyboard(const QString& name)
{
    if (!is_builtin_layout(name)) {
        if (const KeyboardSource* source = keyboard_source(name))
            return source->board;
    }
    return drawn_builtin(name);
}

} // namespace clavora
