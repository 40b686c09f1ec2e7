#pragma once

#include "core/keyboard/layout_id.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class QThreadPool;

namespace clavora {

// A layout or variant as the desktop's registry lists it, with its name for people.
struct RegistryLayout {
    LayoutId id;
    QString description;  // "Allemand (sans touches mortes)" in a French interface
};

// Every layout and variant of the registry (xkeyboard-config's evdev rules), each layout before
// its variants, in the order of their descriptions; the descriptions in `language` ("de") where
// xkeyboard-config's own catalogue has them, in English otherwise. Read once per language; empty
// when there is no registry.
// Safe from any thread; waits for a preparation of the same list under way.
const QList<RegistryLayout>& registry_layouts(const QString& language);
// Reads the list of registry_layouts for `language` on a thread of `pool`, so that the first
// page showing it finds it ready; the calling thread does not wait for it.
void prepare_registry_layouts(const QString& language, QThreadPool& pool);
// Whether the list for `language` is read and kept already.
bool registry_layouts_kept(const QString& language);
// The same list read afresh from the registry in `data_dir`, with no list kept.
QList<RegistryLayout> read_registry_layouts(const QString& data_dir, const QString& language);

// The description of `id` in `language`, or none when the registry does not list it.
std::optional<QString> layout_description(const LayoutId& id, const QString& language);

// The first layout of the server's _XKB_RULES_NAMES property (rules, model, layouts, variants
// and options, each ended by a zero byte; several layouts separated by commas).
std::optional<LayoutId> layout_from_rules_names(const QByteArray& property);
// The first layout of a system keyboard configuration (/etc/default/keyboard: XKBLAYOUT and
// XKBVARIANT, shell-quoted or not).
std::optional<LayoutId> layout_from_default_keyboard(const QByteArray& file);

// The layout the desktop uses now: the X server's names when they were handed over, else the
// system keyboard configuration; none when neither says.
std::optional<LayoutId> desktop_layout();
// The X server's _XKB_RULES_NAMES, read by the window layer where there is an X display.
void set_desktop_rules_names(const QByteArray& property);
// Where the system keyboard configuration is read (tests point elsewhere).
void set_default_keyboard_path(const QString& path);

} // namespace clavora
