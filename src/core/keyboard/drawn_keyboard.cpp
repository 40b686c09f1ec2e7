/*
 * Builds the on-screen keyboard model in two ways. drawn_builtin copies a built-in layout table's
 * rows into DrawnKeyboard rows, with fixed indents and label-based widths. drawn_from_keymap lays
 * a fixed grid of Linux key codes over five rows, fills each key's labels from a compiled Keymap,
 * and marks dead keys and home keys. The grid adapts to three facts read from the keymap: whether
 * the layout is ANSI or ISO, and whether the keys at CODE_YEN and CODE_RO type anything. text_of
 * turns each keysym into its keycap text, showing a dead key by its accent.
 */
#include "core/keyboard/drawn_keyboard.h"

#include "core/keyboard/keymap.h"

#include <QHash>
#include <QSet>

#include <array>

namespace clavora {

namespace {

// Indents of the built-in layouts' rows, in pixels at full size.
constexpr std::array<int, 5> BUILTIN_ROW_OFFSETS = {0, 28, 42, 56, 14};

// Linux key codes of the main block.
constexpr int CODE_GRAVE = 41, CODE_1 = 2, CODE_BACKSPACE = 14, CODE_TAB = 15, CODE_Q = 16, CODE_ENTER = 28,
              CODE_LEFTCTRL = 29, CODE_A = 30, CODE_LEFTSHIFT = 42, CODE_BACKSLASH = 43, CODE_Z = 44,
              CODE_RIGHTSHIFT = 54, CODE_LEFTALT = 56, CODE_SPACE = 57, CODE_CAPSLOCK = 58, CODE_102ND = 86,
              CODE_RO = 89, CODE_RIGHTCTRL = 97, CODE_RIGHTALT = 100, CODE_YEN = 124, CODE_LEFTMETA = 125,
              CODE_RIGHTMETA = 126, CODE_F = 33, CODE_J = 36;

// A grid position before labelling: a key code and a width in half-key units. A negative code
// marks the lower part of the ISO Enter, which has no keysym of its own.
struct Slot {
    int code;
    double units;
};

// The accents as printed on keycaps, by the combining mark their dead key puts.
const QHash<char32_t, char32_t> SPACING_ACCENTS = {
    {0x0300, U'`'}, {0x0301, U'´'}, {0x0302, U'^'}, {0x0303, U'~'}, {0x0304, U'¯'}, {0x0306, U'˘'},
    {0x0307, U'˙'}, {0x0308, U'¨'}, {0x030A, U'°'}, {0x030B, U'˝'}, {0x030C, U'ˇ'}, {0x0327, U'¸'},
    {0x0328, U'˛'}, {0x0313, U'᾿'}, {0x0314, U'῾'}, {0x0342, U'῀'}, {0x0345, U'ͺ'},
};

// Gives the text a keycap shows. A dead key becomes its spacing accent from SPACING_ACCENTS, or
// else its combining mark after a dotted circle. Any other keysym becomes its character, or an
// empty string when keysym_char gives 0.
QString text_of(std::uint32_t sym)
{
    if (is_dead_keysym(sym)) {
        const char32_t mark = dead_mark(sym);
        if (const auto it = SPACING_ACCENTS.constFind(mark); it != SPACING_ACCENTS.cend())
            return QString::fromUcs4(&*it, 1);
        // The mark on a dotted circle, as dictionaries show a lone accent.
        const char32_t chars[] = {0x25CC, mark};
        // When dead_mark found no mark it returns the dotted circle itself, so only that one
        // character is shown rather than the circle twice.
        return QString::fromUcs4(chars, mark == 0x25CC ? 1 : 2);
    }
    const char32_t c = keysym_char(sym);
    return c ? QString::fromUcs4(&c, 1) : QString();
}

} // namespace

int builtin_key_units(const QString& label)
{
    if (label == KEY_SPACE)
        return 14;
    static const QStringList wide = {KEY_BACKSPACE, KEY_TAB, KEY_CAPS, KEY_RETURN, KEY_SHIFT_ARROW,
                                     KEY_SHIFT, KEY_CTRL, KEY_ALT, KEY_ALTGR};
    // Any label outside the space bar and this list, an empty one included, gets the standard
    // width of 2.
    return wide.contains(label) ? 3 : 2;
}

DrawnKeyboard drawn_builtin(const QString& name)
{
    const KeyboardLayout& layout = layout_or_default(name);
    const HomeKeys home = home_keys_or_default(name);
    DrawnKeyboard out;
    out.name = LAYOUTS.contains(name) ? name : QStringLiteral("AZERTY");
    for (qsizetype r = 0; r < layout.rows.size(); ++r) {
        DrawnRow row;
        // The index is clamped to the array's last entry, so a sixth or later row reuses the last
        // indent instead of reading past the array.
        row.offset = BUILTIN_ROW_OFFSETS[std::min<std::size_t>(r, BUILTIN_ROW_OFFSETS.size() - 1)];
        for (const LayoutKey& lk : layout.rows[r]) {
            DrawnKey key;
            key.label = lk.label;
            key.shift_label = lk.shift_label;
            key.units = builtin_key_units(lk.label);
            const QString lower = lk.label.toLower();
            // The label is lower-cased before comparing, so an upper-case label still matches. An
            // empty label never counts as a home key.
            key.home = !lk.label.isEmpty() && (lower == home.first || lower == home.second);
            row.keys << key;
        }
        out.rows << row;
    }
    return out;
}

bool ansi_layout(const QString& layout)
{
    static const QSet<QString> ansi = {QStringLiteral("us"), QStringLiteral("cn"), QStringLiteral("tw"),
                                       QStringLiteral("kr"), QStringLiteral("th"), QStringLiteral("ph")};
    return ansi.contains(layout);
}

DrawnKeyboard drawn_from_keymap(const Keymap& keymap)
{
    // Any layout outside the ANSI set, an unknown one included, is drawn as ISO.
    const bool iso = !ansi_layout(keymap.id().layout);
    const auto has = [&](int code) { return keymap.sym(code, Modifier::none) || keymap.sym(code, Modifier::shift); };
    // A Japanese or Brazilian keyboard has one more key in the number row or the bottom row.
    const bool yen = has(CODE_YEN);
    const bool ro = has(CODE_RO);

    QList<QList<Slot>> rows(5);
    rows[0] << Slot{CODE_GRAVE, 2};
    // Codes 2 to 13 run without a gap from 1 to the key left of Backspace.
    for (int c = CODE_1; c < CODE_BACKSPACE; ++c)
        rows[0] << Slot{c, 2};
    if (yen)
        rows[0] << Slot{CODE_YEN, 2};
    // Every row of this grid sums to 30 units in each case. Here that gives 13 keys of 2 plus a
    // Backspace of 4, or 14 keys of 2 plus a Backspace of 2 when the yen key is present.
    rows[0] << Slot{CODE_BACKSPACE, yen ? 2.0 : 4.0};

    rows[1] << Slot{CODE_TAB, 3};
    for (int c = CODE_Q; c < CODE_ENTER; ++c)
        rows[1] << Slot{c, 2};
    // On ISO the upper part of Enter ends the Q row. On ANSI that place holds the backslash key,
    // and Enter moves to the home row.
    rows[1] << Slot{iso ? CODE_ENTER : CODE_BACKSLASH, 3};

    rows[2] << Slot{CODE_CAPSLOCK, 3.5};
    for (int c = CODE_A; c < CODE_GRAVE; ++c)
        rows[2] << Slot{c, 2};
    if (iso)
        rows[2] << Slot{CODE_BACKSLASH, 2} << Slot{-CODE_ENTER, 2.5};
    else
        rows[2] << Slot{CODE_ENTER, 4.5};

    rows[3] << Slot{CODE_LEFTSHIFT, iso ? 2.5 : 4.5};
    if (iso)
        rows[3] << Slot{CODE_102ND, 2};
    for (int c = CODE_Z; c < CODE_RIGHTSHIFT; ++c)
        rows[3] << Slot{c, 2};
    if (ro)
        rows[3] << Slot{CODE_RO, 2};
    // With the extra key present, right Shift shrinks from 5.5 to 3.5 units. ISO gives 2.5 + 2 +
    // 20 + 2 + 3.5 = 30.
    rows[3] << Slot{CODE_RIGHTSHIFT, ro ? 3.5 : 5.5};

    rows[4] << Slot{CODE_LEFTCTRL, 3} << Slot{CODE_LEFTMETA, 2} << Slot{CODE_LEFTALT, 3} << Slot{CODE_SPACE, 14}
            << Slot{CODE_RIGHTALT, 3} << Slot{CODE_RIGHTMETA, 2} << Slot{CODE_RIGHTCTRL, 3};

    // These keys get a fixed name instead of what they type. The right Alt is named AltGr only
    // when the keymap gives it a third level, and both Meta keys get empty labels.
    const QHash<int, QString> special = {
        {CODE_BACKSPACE, KEY_BACKSPACE}, {CODE_TAB, KEY_TAB}, {CODE_ENTER, KEY_RETURN},
        {CODE_CAPSLOCK, KEY_CAPS}, {CODE_LEFTSHIFT, KEY_SHIFT}, {CODE_RIGHTSHIFT, KEY_SHIFT},
        {CODE_LEFTCTRL, KEY_CTRL}, {CODE_RIGHTCTRL, KEY_CTRL}, {CODE_LEFTALT, KEY_ALT},
        {CODE_RIGHTALT, keymap.has_altgr() ? KEY_ALTGR : KEY_ALT}, {CODE_SPACE, KEY_SPACE},
        {CODE_LEFTMETA, QString()}, {CODE_RIGHTMETA, QString()},
    };

    DrawnKeyboard out;
    out.name = keymap.id().name();
    // Lower-case forms of every label given so far. The set is shared across all rows, so
    // uniqueness holds for the whole board.
    QSet<QString> used;
    for (const QList<Slot>& row_slots : std::as_const(rows)) {
        DrawnRow row;
        for (const Slot& slot : row_slots) {
            DrawnKey key;
            key.units = slot.units;
            if (slot.code < 0) {
                // The tail keeps the positive Enter code, but gets no label and no home mark, and
                // takes no entry in used.
                key.code = -slot.code;
                key.enter_tail = true;
                row.keys << key;
                continue;
            }
            key.code = slot.code;
            key.home = slot.code == CODE_F || slot.code == CODE_J;
            if (const auto it = special.constFind(slot.code); it != special.cend()) {
                key.label = *it;
                row.keys << key;
                continue;
            }
            const std::uint32_t s1 = keymap.sym(slot.code, Modifier::none);
            const std::uint32_t s2 = keymap.sym(slot.code, Modifier::shift);
            const std::uint32_t s3 = keymap.sym(slot.code, Modifier::altgr);
            QString label = text_of(s1);
            key.dead = is_dead_keysym(s1);
            // A key that types nothing alone takes its Shift character as its label, and its dead
            // flag then follows the Shift level.
            if (label.isEmpty()) {
                label = text_of(s2);
                key.dead = is_dead_keysym(s2);
            }
            const QString shifted = text_of(s2);
            if (!label.isEmpty()) {
                // Keys are found by their label, so two keys never share one: a second key with
                // the same character gets an invisible mark that tells them apart.
                while (used.contains(label.toLower()))
                    label += QChar(0x2060);
                used.insert(label.toLower());
            }
            key.label = label;
            // shift_label stays empty when Shift types exactly the label's text. A label that
            // gained invisible marks never equals shifted, so such a key keeps its Shift text.
            if (shifted != label)
                key.shift_label = shifted;
            const QString third = text_of(s3);
            // The AltGr text is compared with text_of(s1), not with label, so invisible marks
            // added above cannot make a repeated plain character look different.
            if (third != text_of(s1) && third != shifted)
                key.altgr_label = third;
            row.keys << key;
        }
        out.rows << row;
    }
    return out;
}

} // namespace clavora
