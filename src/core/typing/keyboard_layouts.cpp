/*
 * Builds the five on-screen keyboard layouts as rows of LayoutKey values using three small
 * helpers, and records each layout's home-row marker keys. It also looks up both tables by name,
 * with AZERTY and f/j as the fallbacks. LAYOUTS and HOME_KEYS are namespace-scope constants, and
 * their entry names have to match for the two look-ups to agree on a layout.
 */
#include "core/typing/keyboard_layouts.h"

namespace clavora {

namespace {

// A key with its own shift label.
LayoutKey k(const char* label, const char* shift)
{
    // The labels are decoded as UTF-8 because many of them ("é", "²", "⌫", "«") take several bytes
    // in the source.
    return {QString::fromUtf8(label), QString::fromUtf8(shift)};
}

// A letter: its shift label is its capital.
LayoutKey l(const char* letter)
{
    const QString s = QString::fromUtf8(letter);
    // The capital comes from QString::toUpper, so accented letters work too: "é" gets "É" and "ç"
    // gets "Ç".
    return {s, s.toUpper()};
}

// A special key, "²", or a blank key: no shift label.
LayoutKey s(const char* label)
{
    // With an empty shift label, caps_label falls back to the upper-cased label, so "Ctrl" shows
    // "CTRL" while caps is on and "²" stays "²".
    return {QString::fromUtf8(label), QString()};
}

// Row 5 is the same in every layout.
LayoutRow bottom_row()
{
    // The two s("") entries are keys with an empty label and an empty shift label.
    return {s("Ctrl"), s(""), s("Alt"), s("  Espace  "), s("AltGr"), s(""), s("Ctrl")};
}

// The number row of QWERTY and COLEMAK, whose right end differs from DVORAK's.
LayoutRow us_number_row(LayoutKey eleventh, LayoutKey twelfth)
{
    // The caller supplies the two keys between "0" and backspace, which differ between the layouts
    // that share this row.
    return {k("`", "~"), k("1", "!"), k("2", "@"), k("3", "#"), k("4", "$"), k("5", "%"),
            k("6", "^"), k("7", "&"), k("8", "*"), k("9", "("), k("0", ")"), eleventh, twelfth,
            s("⌫")};
}

KeyboardLayout azerty()
{
    // On the AZERTY number row the digits are the shift labels, so with caps on "&" shows "1" and
    // "é" shows "2".
    return {{
        {s("²"), k("&", "1"), k("é", "2"), k("\"", "3"), k("'", "4"), k("(", "5"), k("-", "6"),
         k("è", "7"), k("_", "8"), k("ç", "9"), k("à", "0"), k(")", "°"), k("=", "+"), s("⌫")},
        {s("⇥"), l("a"), l("z"), l("e"), l("r"), l("t"), l("y"), l("u"), l("i"), l("o"), l("p"),
         k("^", "¨"), k("$", "£"), s("⏎")},
        {s("⇪"), l("q"), l("s"), l("d"), l("f"), l("g"), l("h"), l("j"), l("k"), l("l"), l("m"),
         k("ù", "%"), k("*", "µ")},
        {s("Maj"), k("<", ">"), l("w"), l("x"), l("c"), l("v"), l("b"), l("n"), k(",", "?"),
         k(";", "."), k(":", "/"), k("!", "§")},
        bottom_row(),
    }};
}

KeyboardLayout qwerty()
{
    return {{
        us_number_row(k("-", "_"), k("=", "+")),
        {s("⇥"), l("q"), l("w"), l("e"), l("r"), l("t"), l("y"), l("u"), l("i"), l("o"), l("p"),
         k("[", "{"), k("]", "}"), k("\\", "|")},
        {s("⇪"), l("a"), l("s"), l("d"), l("f"), l("g"), l("h"), l("j"), l("k"), l("l"),
         k(";", ":"), k("'", "\""), s("⏎")},
        {s("Maj"), l("z"), l("x"), l("c"), l("v"), l("b"), l("n"), l("m"), k(",", "<"),
         k(".", ">"), k("/", "?")},
        bottom_row(),
    }};
}

KeyboardLayout bepo()
{
    // BÉPO puts the digits on the shift labels of its number row, as AZERTY does, and gives the
    // accented letters their own keys through l(), so their capitals are upper-cased.
    return {{
        {k("$", "#"), k("\"", "1"), k("«", "2"), k("»", "3"), k("(", "4"), k(")", "5"),
         k("@", "6"), k("+", "7"), k("-", "8"), k("/", "9"), k("*", "0"), k("=", "°"),
         k("%", "…"), s("⌫")},
        {s("⇥"), l("b"), l("é"), l("p"), l("o"), l("è"), k("^", "!"), l("v"), l("d"), l("l"),
         l("j"), l("z"), l("w"), s("⏎")},
        {s("⇪"), l("a"), l("u"), l("i"), l("e"), k(",", ";"), l("c"), l("t"), l("s"), l("r"),
         l("n"), l("m"), l("ç")},
        {s("Maj"), l("ê"), l("à"), l("y"), l("x"), k(":", "."), l("k"), k("'", "?"), l("q"),
         l("g"), l("h"), l("f")},
        bottom_row(),
    }};
}

KeyboardLayout dvorak()
{
    return {{
        us_number_row(k("[", "{"), k("]", "}")),
        {s("⇥"), k("'", "\""), k(",", "<"), k(".", ">"), l("p"), l("y"), l("f"), l("g"), l("c"),
         l("r"), l("l"), k("/", "?"), k("=", "+"), k("\\", "|")},
        {s("⇪"), l("a"), l("o"), l("e"), l("u"), l("i"), l("d"), l("h"), l("t"), l("n"), l("s"),
         k("-", "_"), s("⏎")},
        {s("Maj"), k(";", ":"), l("q"), l("j"), l("k"), l("x"), l("b"), l("m"), l("w"), l("v"),
         l("z")},
        bottom_row(),
    }};
}

KeyboardLayout colemak()
{
    return {{
        us_number_row(k("-", "_"), k("=", "+")),
        {s("⇥"), l("q"), l("w"), l("f"), l("p"), l("g"), l("j"), l("l"), l("u"), l("y"),
         k(";", ":"), k("[", "{"), k("]", "}"), k("\\", "|")},
        {s("⇪"), l("a"), l("r"), l("s"), l("t"), l("d"), l("h"), l("n"), l("e"), l("i"), l("o"),
         k("'", "\""), s("⏎")},
        {s("Maj"), l("z"), l("x"), l("c"), l("v"), l("b"), l("k"), l("m"), k(",", "<"),
         k(".", ">"), k("/", "?")},
        bottom_row(),
    }};
}

} // namespace

// The order of the entries is the order names() returns. find compares names exactly and
// case-sensitively, so "azerty" is not found and falls back to the default.
const OrderedTable<KeyboardLayout> LAYOUTS{
    {QStringLiteral("AZERTY"), azerty()},
    {QStringLiteral("QWERTY"), qwerty()},
    {QStringLiteral("BÉPO"), bepo()},
    {QStringLiteral("DVORAK"), dvorak()},
    {QStringLiteral("COLEMAK"), colemak()},
};

// The home keys are given as the lower-case labels used in the layout rows, so they match l() keys
// by label.
const OrderedTable<HomeKeys> HOME_KEYS{
    {QStringLiteral("AZERTY"), {QStringLiteral("f"), QStringLiteral("j")}},
    {QStringLiteral("QWERTY"), {QStringLiteral("f"), QStringLiteral("j")}},
    {QStringLiteral("BÉPO"), {QStringLiteral("i"), QStringLiteral("e")}},
    {QStringLiteral("DVORAK"), {QStringLiteral("u"), QStringLiteral("h")}},
    {QStringLiteral("COLEMAK"), {QStringLiteral("t"), QStringLiteral("n")}},
};

const KeyboardLayout& layout_or_default(const QString& name)
{
    if (const auto* found = LAYOUTS.find(name))
        return *found;
    // The fallback dereferences find's result without a check, so an "AZERTY" entry has to remain
    // in LAYOUTS.
    return *LAYOUTS.find(QStringLiteral("AZERTY"));
}

HomeKeys home_keys_or_default(const QString& name)
{
    if (const auto* found = HOME_KEYS.find(name))
        return *found;
    // The fallback is written out here rather than taken from HOME_KEYS, so it does not depend on
    // the table's contents.
    return {QStringLiteral("f"), QStringLiteral("j")};
}

QString caps_label(const LayoutKey& key)
{
    // For l("a") this returns the stored "A". For a key built with s(), it returns the label
    // upper-cased.
    return key.shift_label.isEmpty() ? key.label.toUpper() : key.shift_label;
}

} // namespace clavora
