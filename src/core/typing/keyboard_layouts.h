#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace clavora {

// One key of a layout. The label is what the key shows and what a click on it types; the
// shift label is shown instead while the on-screen caps state is on (empty: the label in
// upper case).
struct LayoutKey {
    QString label;
    QString shift_label;

    bool operator==(const LayoutKey&) const = default;
};

using LayoutRow = QList<LayoutKey>;

// Five rows from top to bottom: number row, upper letter row, home row, lower letter row,
// bottom row.
struct KeyboardLayout {
    QList<LayoutRow> rows;
};

// The two keys carrying the home-row marker.
struct HomeKeys {
    QString first;
    QString second;
};

// A constant table that keeps the order it was written in (the settings page lists layouts in
// that order).
template <typename Value>
class OrderedTable {
public:
    using Entry = std::pair<QString, Value>;

    OrderedTable(std::initializer_list<Entry> entries) : _entries(entries) {}

    // The entry under `name`, or nothing.
    const Value* find(const QString& name) const
    {
        for (const auto& [key, value] : _entries)
            if (key == name)
                return &value;
        return nullptr;
    }
    bool contains(const QString& name) const { return find(name) != nullptr; }
    QStringList names() const
    {
        QStringList out;
        for (const auto& entry : _entries)
            out << entry.first;
        return out;
    }
    qsizetype size() const { return _entries.size(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    QList<Entry> _entries;
};

// Special labels of the layouts.
inline const QString KEY_BACKSPACE = QStringLiteral("⌫");
inline const QString KEY_TAB = QStringLiteral("⇥");
inline const QString KEY_RETURN = QStringLiteral("⏎");
inline const QString KEY_CAPS = QStringLiteral("⇪");
inline const QString KEY_SHIFT_ARROW = QStringLiteral("⇧");  // known as a wide key, used by no layout
inline const QString KEY_SHIFT = QStringLiteral("Maj");
inline const QString KEY_CTRL = QStringLiteral("Ctrl");
inline const QString KEY_ALT = QStringLiteral("Alt");
inline const QString KEY_ALTGR = QStringLiteral("AltGr");
inline const QString KEY_SPACE = QStringLiteral("  Espace  ");

// The five layouts, in the order the settings page offers them: AZERTY, QWERTY, BÉPO, DVORAK,
// COLEMAK. Names are shown as they are, untranslated.
extern const OrderedTable<KeyboardLayout> LAYOUTS;

// The home-row marker keys of each layout.
extern const OrderedTable<HomeKeys> HOME_KEYS;

// The layout under `name`, or AZERTY's when the name is unknown (a hand-edited setting).
const KeyboardLayout& layout_or_default(const QString& name);

// The home keys of `name`, or f and j when the name is unknown.
HomeKeys home_keys_or_default(const QString& name);

// What a key shows while the caps state is on: its shift label, or its label in upper case.
QString caps_label(const LayoutKey& key);

} // namespace clavora
