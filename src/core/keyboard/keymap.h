#pragma once

#include "core/keyboard/layout_id.h"
#include "core/typing/key_guidance.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct xkb_keymap;
struct xkb_compose_table;
struct xkb_compose_state;

namespace clavora {

// Where the keyboard descriptions (rules, symbols, evdev.xml) are read from: the desktop's own
// (xkb-data), unless a test points elsewhere. An empty path goes back to the desktop's.
void set_xkb_data_dir(const QString& dir);
QString xkb_data_dir();

// A keysym as the text it types: the character, or 0 for a keysym that types none (a modifier,
// a dead key, Return and the other control keys).
char32_t keysym_char(std::uint32_t sym);
// True for the dead keys (dead_acute, dead_circumflex, ...).
bool is_dead_keysym(std::uint32_t sym);
// The combining mark a dead key puts on the next letter (U+0301 for dead_acute); U+25CC (the
// dotted circle) for a dead key without one (dead_greek, dead_currency).
char32_t dead_mark(std::uint32_t sym);

// One desktop keymap, compiled from its names (rules "evdev", model "pc105"), with what each key
// gives under the four modifier combinations a learner uses.
class Keymap {
public:
    // The keymap of `id`, or none with `error` telling why (an unknown layout or variant, a
    // missing keyboard description).
    static std::shared_ptr<const Keymap> compile(const LayoutId& id, QString* error = nullptr);
    ~Keymap();
    Keymap(const Keymap&) = delete;
    Keymap& operator=(const Keymap&) = delete;

    const LayoutId& id() const { return _id; }
    // The keysym that `evdev_code` (a Linux key code, KEY_A = 30) gives with `mod`; 0 for none.
    std::uint32_t sym(int evdev_code, Modifier mod) const;
    // True when the layout has a third level on the right Alt key.
    bool has_altgr() const { return _has_altgr; }
    // The compiled keymap, for tests that press keys through libxkbcommon's own state.
    xkb_keymap* raw() const { return _keymap; }

private:
    Keymap() = default;

    LayoutId _id;
    xkb_keymap* _keymap = nullptr;
    bool _has_altgr = false;
    QHash<int, std::array<std::uint32_t, 4>> _syms;
};

// The dead-key sequences of a locale's compose table (Compose files of libX11, as the desktop's
// input handling reads them).
class ComposeTable {
public:
    // The table the desktop uses for this process: the locale of LC_ALL, LC_CTYPE or LANG when
    // it has one, else en_US.UTF-8's. Loaded once.
    static const ComposeTable& for_desktop();
    // The table of `locale` ("en_US.UTF-8"), loaded once per locale; an empty table when the
    // locale has none.
    static const ComposeTable& for_locale(const QString& locale);
    ~ComposeTable();
    ComposeTable(const ComposeTable&) = delete;
    ComposeTable& operator=(const ComposeTable&) = delete;

    const QString& locale() const { return _locale; }
    bool empty() const { return _table == nullptr; }
    // What `dead` followed by `base` types, or none when the table has no such sequence.
    std::optional<std::u32string> compose(std::uint32_t dead, std::uint32_t base) const;

private:
    explicit ComposeTable(const QString& locale);

    QString _locale;
    xkb_compose_table* _table = nullptr;
    // One state serves every look-up: reset, fed two keysyms, read.
    xkb_compose_state* _state = nullptr;
};

} // namespace clavora
