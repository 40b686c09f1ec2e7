#pragma once

#include <QHash>
#include <QStringList>
#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string>

namespace clavora {

// What is held down with a key.
enum class Modifier { none, shift, altgr, altgr_shift };

// One key press: the key, named by its label on the on-screen keyboard ("a", "&", "  Espace  "),
// and the modifier held with it.
struct KeyPress {
    QString key;
    Modifier modifier = Modifier::none;

    bool operator==(const KeyPress&) const = default;
};

// The presses that type one character: the base key alone, or a dead key and then the base key.
struct KeySequence {
    std::optional<KeyPress> dead;
    KeyPress base;

    bool operator==(const KeySequence&) const = default;
};

// What one key gives at one level: a character, or a dead key that puts its accent (a combining
// mark) on the next letter.
struct KeyLevel {
    char32_t ch = 0;
    bool dead = false;
};

// One key of a layout for the guidance: its on-screen label, what it gives with no modifier,
// Shift, AltGr and AltGr with Shift, and whether the left hand types it.
struct GuidanceKey {
    QString key;
    std::array<KeyLevel, 4> levels{};
    bool left_hand = false;
};

// A character that a dead key and then another press type, as a keymap's compose table says.
struct DeadSequence {
    char32_t ch = 0;
    KeySequence presses;
};

// How every character a layout offers is typed on it, from the key definitions of the layout as
// the operating systems know it (the accents of QWERTY, DVORAK and COLEMAK come from their usual
// international variants). Built once per layout; a look-up is a hash probe.
class KeyGuidance {
public:
    // The table of a layout of the layout list or of a desktop keymap ("de(nodeadkeys)"),
    // AZERTY's for an unknown name or a keymap that cannot be had.
    static const KeyGuidance& for_layout(const QString& layout_name);

    // A table from a layout's keys, in building order (a character on two keys is shown on the
    // one met first), and the dead-key sequences it offers, in order of preference.
    KeyGuidance(const QString& name, const QString& variant, const QList<GuidanceKey>& keys,
                const QList<DeadSequence>& dead_sequences);

    const QString& layout_name() const { return _name; }
    // The system variant the table follows ("fr", "fr bepo", "us altgr-intl", ...).
    const QString& variant() const { return _variant; }

    // How to type `c`: the fewest modifiers first, a dead key only when no key has the character.
    // None when the layout cannot type it.
    const KeySequence* find(char32_t c) const
    {
        const auto it = _sequences.constFind(c);
        return it == _sequences.cend() ? nullptr : &*it;
    }
    bool can_type(char32_t c) const { return _sequences.contains(c); }

    // What a press gives, or none for a key or level the layout leaves empty.
    std::optional<KeyLevel> level(const KeyPress& press) const;
    // True for the keys of the left hand, whose capitals take the right Shift (and the other
    // way round), as touch typists are taught.
    bool left_hand(const QString& key) const { return _left_hand.value(key, false); }

private:
    KeyGuidance(const QString& name);
    void _add_single_presses(const QList<QString>& order);

    QString _name;
    QString _variant;
    QHash<QString, std::array<KeyLevel, 4>> _levels;
    QHash<char32_t, KeySequence> _sequences;
    QHash<QString, bool> _left_hand;
};

// The characters of `text` that the layout cannot type, each once, in the order they first
// appear. Line breaks are left out: the exercise turns them into spaces.
std::u32string untypable_chars(QStringView text, const KeyGuidance& layout);

// What the layout types in place of `c` ("..." for "…", "oe" for "œ", a space for a no-break
// space), or none when there is no such replacement or the layout cannot type it either.
std::optional<QString> typeable_replacement(char32_t c, const KeyGuidance& layout);

// `text` with every character the layout cannot type replaced where a replacement exists;
// characters the layout types, and those without a replacement, stay as they are.
QString replace_untypable(QStringView text, const KeyGuidance& layout);

// What the on-screen keyboard shows for the next character, beside its own next-key outline.
struct GuidanceMarks {
    // Labels of the keys to mark: the key to press now, and "Maj" or "AltGr" to hold with it.
    // The key that the next-key outline already shows (the letter of a capital) is left out.
    QStringList keys;
    // The line under the keyboard ("ê : ^ puis e"); empty when the outline says it all.
    QString hint;
    // The key that gives the character at this step, and the character, to show on it ("1" on
    // AZERTY's "&"); empty while the dead key is still to come.
    QString badge_key;
    QString badge;

    bool operator==(const GuidanceMarks&) const = default;
};

// The marks for `c`. `dead_key_down`: the learner has just pressed the dead key of a dead-key
// sequence, so the base key comes next. Nothing for a character typed by the unshifted key that
// bears it as its label.
GuidanceMarks guidance_marks(const KeyGuidance& layout, char32_t c, bool dead_key_down);

// A character as a message names it: the character itself, or a name for one that does not show
// (a no-break space, a tab), in the interface language.
QString shown_char(char32_t c);

} // namespace clavora
