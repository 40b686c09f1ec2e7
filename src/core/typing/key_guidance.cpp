/*
 * Builds, for one keyboard layout, a map from each character it can produce to the key presses
 * that type it, and uses that map to guide the learner and to check texts. A built-in layout
 * starts from a static table of keys, each with four levels; the constructor turns the table into
 * KeyLevel arrays and records which hand each key belongs to. It then fills the character map in
 * two passes: single presses first, fewest modifiers first and in table order, then a dead key
 * followed by a letter for anything still missing. for_layout returns either a keyboard source's
 * guidance or one of five tables built once. The free functions check text against the layout,
 * build the key highlights and hint for one character, and name characters that do not show.
 */
#include "core/typing/key_guidance.h"

#include "core/i18n.h"
#include "core/keyboard/keyboard_source.h"
#include "core/keyboard/layout_id.h"
#include "core/typing/keyboard_layouts.h"

#include <initializer_list>

namespace clavora {

namespace {

// Dead keys are written as the combining mark they put on the next letter.
#define DEAD_GRAVE "\u0300"
// Every mark here lies in 0x0300–0x036F, so is_combining_mark flags the level that holds it as
// dead when the constructor reads the table.
#define DEAD_ACUTE "\u0301"
#define DEAD_CIRCUMFLEX "\u0302"
#define DEAD_TILDE "\u0303"
#define DEAD_MACRON "\u0304"
#define DEAD_BREVE "\u0306"
#define DEAD_ABOVEDOT "\u0307"
#define DEAD_DIAERESIS "\u0308"
#define DEAD_HOOK "\u0309"
#define DEAD_RING "\u030A"
#define DEAD_DOUBLEACUTE "\u030B"
#define DEAD_CARON "\u030C"
#define DEAD_HORN "\u031B"
#define DEAD_BELOWDOT "\u0323"
#define DEAD_CEDILLA "\u0327"
#define DEAD_OGONEK "\u0328"

// One key by its on-screen label, and what it gives without modifier, with Shift, with AltGr
// and with AltGr and Shift ("" for nothing).
struct KeyDef {
    // Used as the key of _levels and _left_hand, and matched against the labels of the on-screen
    // rows to decide handedness.
    const char* key;
    // Indexed in MODIFIERS order. A string that decodes to anything but exactly one code point,
    // such as "" or "...", leaves that level empty.
    std::array<const char*, 4> levels;
};

// French AZERTY ("fr"). The tilde is taken from AltGr+é: Shift+² gives it on some systems only.
const std::initializer_list<KeyDef> AZERTY_KEYS = {
    {"²", {"²", "", "¬", ""}},
    {"&", {"&", "1", "¹", "¡"}},
    {"é", {"é", "2", "~", "⅛"}},
    {"\"", {"\"", "3", "#", "£"}},
    {"'", {"'", "4", "{", "$"}},
    {"(", {"(", "5", "[", "⅜"}},
    {"-", {"-", "6", "|", "⅝"}},
    {"è", {"è", "7", "`", "⅞"}},
    {"_", {"_", "8", "\\", "™"}},
    {"ç", {"ç", "9", "^", "±"}},
    {"à", {"à", "0", "@", "°"}},
    {")", {")", "°", "]", "¿"}},
    {"=", {"=", "+", "}", DEAD_OGONEK}},
    {"a", {"a", "A", "æ", "Æ"}},
    {"z", {"z", "Z", "«", "<"}},
    {"e", {"e", "E", "€", "¢"}},
    {"r", {"r", "R", "¶", "®"}},
    {"t", {"t", "T", "ŧ", "Ŧ"}},
    {"y", {"y", "Y", "←", "¥"}},
    {"u", {"u", "U", "↓", "↑"}},
    {"i", {"i", "I", "→", "ı"}},
    {"o", {"o", "O", "ø", "Ø"}},
    {"p", {"p", "P", "þ", "Þ"}},
    {"^", {DEAD_CIRCUMFLEX, DEAD_DIAERESIS, DEAD_DIAERESIS, DEAD_RING}},
    {"$", {"$", "£", "¤", DEAD_MACRON}},
    {"q", {"q", "Q", "@", "Ω"}},
    {"s", {"s", "S", "ß", "ẞ"}},
    {"d", {"d", "D", "ð", "Ð"}},
    {"f", {"f", "F", "đ", "ª"}},
    {"g", {"g", "G", "ŋ", "Ŋ"}},
    {"h", {"h", "H", "ħ", "Ħ"}},
    {"j", {"j", "J", DEAD_HOOK, DEAD_HORN}},
    {"k", {"k", "K", "ĸ", "&"}},
    {"l", {"l", "L", "ł", "Ł"}},
    {"m", {"m", "M", "µ", "º"}},
    {"ù", {"ù", "%", DEAD_CIRCUMFLEX, DEAD_CARON}},
    {"*", {"*", "µ", DEAD_GRAVE, DEAD_BREVE}},
    {"<", {"<", ">", "|", "¦"}},
    {"w", {"w", "W", "ł", "Ł"}},
    {"x", {"x", "X", "»", ">"}},
    {"c", {"c", "C", "¢", "©"}},
    {"v", {"v", "V", "„", "‚"}},
    {"b", {"b", "B", "“", "‘"}},
    {"n", {"n", "N", "”", "’"}},
    {",", {",", "?", DEAD_ACUTE, DEAD_DOUBLEACUTE}},
    {";", {";", ".", "•", "×"}},
    {":", {":", "/", "·", "÷"}},
    {"!", {"!", "§", DEAD_BELOWDOT, DEAD_ABOVEDOT}},
    {"  Espace  ", {" ", "", "", ""}},
};

// US QWERTY with its international AltGr layer ("us altgr-intl"): the unshifted and shifted
// keys are plain US, accents come with AltGr.
const std::initializer_list<KeyDef> QWERTY_KEYS = {
    {"`", {"`", "~", DEAD_GRAVE, DEAD_TILDE}},
    {"1", {"1", "!", "¹", "¡"}},
    {"2", {"2", "@", "²", DEAD_DOUBLEACUTE}},
    {"3", {"3", "#", "³", DEAD_MACRON}},
    {"4", {"4", "$", "¤", "£"}},
    {"5", {"5", "%", "€", DEAD_CEDILLA}},
    {"6", {"6", "^", DEAD_CIRCUMFLEX, "¼"}},
    {"7", {"7", "&", DEAD_HORN, "½"}},
    {"8", {"8", "*", DEAD_OGONEK, "¾"}},
    {"9", {"9", "(", "‘", DEAD_BREVE}},
    {"0", {"0", ")", "’", DEAD_RING}},
    {"-", {"-", "_", "¥", DEAD_BELOWDOT}},
    {"=", {"=", "+", "×", "÷"}},
    {"q", {"q", "Q", "ä", "Ä"}},
    {"w", {"w", "W", "å", "Å"}},
    {"e", {"e", "E", "é", "É"}},
    {"r", {"r", "R", "ë", "Ë"}},
    {"t", {"t", "T", "þ", "Þ"}},
    {"y", {"y", "Y", "ü", "Ü"}},
    {"u", {"u", "U", "ú", "Ú"}},
    {"i", {"i", "I", "í", "Í"}},
    {"o", {"o", "O", "ó", "Ó"}},
    {"p", {"p", "P", "ö", "Ö"}},
    {"[", {"[", "{", "«", "“"}},
    {"]", {"]", "}", "»", "”"}},
    {"\\", {"\\", "|", "¬", "¦"}},
    {"a", {"a", "A", "á", "Á"}},
    {"s", {"s", "S", "ß", "§"}},
    {"d", {"d", "D", "ð", "Ð"}},
    {"f", {"f", "F", "", ""}},
    {"g", {"g", "G", "", ""}},
    {"h", {"h", "H", "", ""}},
    {"j", {"j", "J", "ï", "Ï"}},
    {"k", {"k", "K", "œ", "Œ"}},
    {"l", {"l", "L", "ø", "Ø"}},
    {";", {";", ":", "¶", "°"}},
    {"'", {"'", "\"", DEAD_ACUTE, DEAD_DIAERESIS}},
    {"z", {"z", "Z", "æ", "Æ"}},
    {"x", {"x", "X", "œ", "Œ"}},
    {"c", {"c", "C", "©", "¢"}},
    {"v", {"v", "V", "®", ""}},
    {"b", {"b", "B", "", ""}},
    {"n", {"n", "N", "ñ", "Ñ"}},
    {"m", {"m", "M", "µ", ""}},
    {",", {",", "<", "ç", "Ç"}},
    {".", {".", ">", DEAD_ABOVEDOT, DEAD_CARON}},
    {"/", {"/", "?", "¿", DEAD_HOOK}},
    {"  Espace  ", {" ", "", "", ""}},
};

// French BÉPO ("fr bepo"). The key drawn as ":" gives "." unshifted and ":" with Shift, and the
// key drawn as "%" gives "`" with Shift, as on the real keyboard.
const std::initializer_list<KeyDef> BEPO_KEYS = {
    {"$", {"$", "#", "–", "¶"}},
    {"\"", {"\"", "1", "—", "„"}},
    {"«", {"«", "2", "<", "“"}},
    {"»", {"»", "3", ">", "”"}},
    {"(", {"(", "4", "[", "≤"}},
    {")", {")", "5", "]", "≥"}},
    {"@", {"@", "6", "^", ""}},
    {"+", {"+", "7", "±", "¬"}},
    {"-", {"-", "8", "−", "¼"}},
    {"/", {"/", "9", "÷", "½"}},
    {"*", {"*", "0", "×", "¾"}},
    {"=", {"=", "°", "≠", "′"}},
    {"%", {"%", "`", "‰", "″"}},
    {"b", {"b", "B", "|", "¦"}},
    {"é", {"é", "É", DEAD_ACUTE, DEAD_DOUBLEACUTE}},
    {"p", {"p", "P", "&", "§"}},
    {"o", {"o", "O", "œ", "Œ"}},
    {"è", {"è", "È", DEAD_GRAVE, "`"}},
    {"^", {DEAD_CIRCUMFLEX, "!", "¡", ""}},
    {"v", {"v", "V", DEAD_CARON, ""}},
    {"d", {"d", "D", "ð", "Ð"}},
    {"l", {"l", "L", "", ""}},
    {"j", {"j", "J", "ĳ", "Ĳ"}},
    {"z", {"z", "Z", "ə", "Ə"}},
    {"w", {"w", "W", DEAD_BREVE, ""}},
    {"a", {"a", "A", "æ", "Æ"}},
    {"u", {"u", "U", "ù", "Ù"}},
    {"i", {"i", "I", DEAD_DIAERESIS, DEAD_ABOVEDOT}},
    {"e", {"e", "E", "€", ""}},
    {",", {",", ";", "’", DEAD_HORN}},
    {"c", {"c", "C", "©", "ſ"}},
    {"t", {"t", "T", "þ", "Þ"}},
    {"s", {"s", "S", "ß", "ẞ"}},
    {"r", {"r", "R", "®", "™"}},
    {"n", {"n", "N", DEAD_TILDE, ""}},
    {"m", {"m", "M", DEAD_MACRON, "º"}},
    {"ç", {"ç", "Ç", DEAD_CEDILLA, ""}},
    {"ê", {"ê", "Ê", "/", ""}},
    {"à", {"à", "À", "\\", ""}},
    {"y", {"y", "Y", "{", "‘"}},
    {"x", {"x", "X", "}", "’"}},
    {":", {".", ":", "…", "·"}},
    {"k", {"k", "K", "~", ""}},
    {"'", {"'", "?", "¿", DEAD_HOOK}},
    {"q", {"q", "Q", DEAD_RING, DEAD_BELOWDOT}},
    {"g", {"g", "G", "", ""}},
    {"h", {"h", "H", "†", "‡"}},
    {"f", {"f", "F", DEAD_OGONEK, "ª"}},
    {"  Espace  ", {" ", "\u00A0", "_", "\u202F"}},
};

// US Dvorak with its alternative international AltGr layer ("us dvorak-alt-intl"), which keeps
// the plain keys and puts the French letters on AltGr.
const std::initializer_list<KeyDef> DVORAK_KEYS = {
    {"`", {"`", "~", DEAD_GRAVE, DEAD_TILDE}},
    {"1", {"1", "!", "", ""}},
    {"2", {"2", "@", "", ""}},
    {"3", {"3", "#", "", ""}},
    {"4", {"4", "$", "€", ""}},
    {"5", {"5", "%", "", ""}},
    {"6", {"6", "^", DEAD_CIRCUMFLEX, DEAD_CIRCUMFLEX}},
    {"7", {"7", "&", "", ""}},
    {"8", {"8", "*", "", ""}},
    {"9", {"9", "(", DEAD_GRAVE, DEAD_BREVE}},
    {"0", {"0", ")", "", ""}},
    {"[", {"[", "{", "", ""}},
    {"]", {"]", "}", DEAD_TILDE, ""}},
    {"'", {"'", "\"", DEAD_ACUTE, DEAD_DIAERESIS}},
    {",", {",", "<", "ä", DEAD_CARON}},
    {".", {".", ">", "ê", "·"}},
    {"p", {"p", "P", "ë", DEAD_CEDILLA}},
    {"y", {"y", "Y", "ü", ""}},
    {"f", {"f", "F", "", ""}},
    {"g", {"g", "G", "", ""}},
    {"c", {"c", "C", "ç", DEAD_ABOVEDOT}},
    {"r", {"r", "R", "", ""}},
    {"l", {"l", "L", "", ""}},
    {"/", {"/", "?", "", ""}},
    {"=", {"=", "+", "", ""}},
    {"\\", {"\\", "|", "", ""}},
    {"a", {"a", "A", "à", ""}},
    {"o", {"o", "O", "ô", ""}},
    {"e", {"e", "E", "é", ""}},
    {"u", {"u", "U", "û", ""}},
    {"i", {"i", "I", "î", ""}},
    {"d", {"d", "D", "", ""}},
    {"h", {"h", "H", "", ""}},
    {"t", {"t", "T", "", ""}},
    {"n", {"n", "N", "", ""}},
    {"s", {"s", "S", "ß", "ẞ"}},
    {"-", {"-", "_", "", ""}},
    {";", {";", ":", "â", DEAD_OGONEK}},
    {"q", {"q", "Q", "ö", DEAD_OGONEK}},
    {"j", {"j", "J", "è", DEAD_DOUBLEACUTE}},
    {"k", {"k", "K", "ù", ""}},
    {"x", {"x", "X", "ï", ""}},
    {"b", {"b", "B", "", ""}},
    {"m", {"m", "M", "", ""}},
    {"w", {"w", "W", "", ""}},
    {"v", {"v", "V", "", ""}},
    {"z", {"z", "Z", "", ""}},
    {"  Espace  ", {" ", "", "", ""}},
};

// Colemak ("us colemak"), whose own AltGr layer holds the accents.
const std::initializer_list<KeyDef> COLEMAK_KEYS = {
    {"`", {"`", "~", DEAD_TILDE, "~"}},
    {"1", {"1", "!", "¡", "¹"}},
    {"2", {"2", "@", "º", "²"}},
    {"3", {"3", "#", "ª", "³"}},
    {"4", {"4", "$", "¢", "£"}},
    {"5", {"5", "%", "€", "¥"}},
    {"6", {"6", "^", "ħ", "Ħ"}},
    {"7", {"7", "&", "ð", "Ð"}},
    {"8", {"8", "*", "þ", "Þ"}},
    {"9", {"9", "(", "‘", "“"}},
    {"0", {"0", ")", "’", "”"}},
    {"-", {"-", "_", "–", "—"}},
    {"=", {"=", "+", "×", "÷"}},
    {"q", {"q", "Q", "ä", "Ä"}},
    {"w", {"w", "W", "å", "Å"}},
    {"f", {"f", "F", "ã", "Ã"}},
    {"p", {"p", "P", "ø", "Ø"}},
    {"g", {"g", "G", DEAD_OGONEK, "~"}},
    {"j", {"j", "J", "đ", "Đ"}},
    {"l", {"l", "L", "ł", "Ł"}},
    {"u", {"u", "U", "ú", "Ú"}},
    {"y", {"y", "Y", "ü", "Ü"}},
    {";", {";", ":", "ö", "Ö"}},
    {"[", {"[", "{", "«", "‹"}},
    {"]", {"]", "}", "»", "›"}},
    {"\\", {"\\", "|", "~", "~"}},
    {"a", {"a", "A", "á", "Á"}},
    {"r", {"r", "R", DEAD_GRAVE, "~"}},
    {"s", {"s", "S", "ß", "ẞ"}},
    {"t", {"t", "T", DEAD_ACUTE, DEAD_DOUBLEACUTE}},
    {"d", {"d", "D", DEAD_DIAERESIS, "~"}},
    {"h", {"h", "H", DEAD_CARON, "~"}},
    {"n", {"n", "N", "ñ", "Ñ"}},
    {"e", {"e", "E", "é", "É"}},
    {"i", {"i", "I", "í", "Í"}},
    {"o", {"o", "O", "ó", "Ó"}},
    {"'", {"'", "\"", "õ", "Õ"}},
    {"z", {"z", "Z", "æ", "Æ"}},
    {"x", {"x", "X", DEAD_CIRCUMFLEX, "~"}},
    {"c", {"c", "C", "ç", "Ç"}},
    {"v", {"v", "V", "œ", "Œ"}},
    {"b", {"b", "B", DEAD_BREVE, "~"}},
    {"k", {"k", "K", DEAD_RING, "~"}},
    {"m", {"m", "M", DEAD_MACRON, "~"}},
    {",", {",", "<", DEAD_CEDILLA, "~"}},
    {".", {".", ">", DEAD_ABOVEDOT, "~"}},
    {"/", {"/", "?", "¿", "~"}},
    {"  Espace  ", {" ", "", "", "\u00A0"}},
};

struct LayoutDef {
    // Compared exactly and case-sensitively with the name given to the constructor.
    const char* name;
    const char* variant;
    // Points to one of the namespace-scope tables above, so it stays valid for as long as the
    // program runs.
    const std::initializer_list<KeyDef>* keys;
};

// The first entry is the fallback for an unknown name, both in the constructor and in for_layout.
// The five entries must match the five tables that for_layout builds.
const std::array<LayoutDef, 5> DEFINITIONS = {{
    {"AZERTY", "fr", &AZERTY_KEYS},
    {"QWERTY", "us altgr-intl", &QWERTY_KEYS},
    {"BÉPO", "fr bepo", &BEPO_KEYS},
    {"DVORAK", "us dvorak-alt-intl", &DVORAK_KEYS},
    {"COLEMAK", "us colemak", &COLEMAK_KEYS},
}};

// Position i here is level i of KeyDef::levels. level() indexes the array by the modifier's
// integer value, so Modifier's values must run 0 to 3 in this same order.
constexpr std::array<Modifier, 4> MODIFIERS = {Modifier::none, Modifier::shift, Modifier::altgr, Modifier::altgr_shift};

bool is_combining_mark(char32_t c)
{
    // Only this block counts as dead. A level holding a spacing "~" or "`" is a plain press that
    // types that character.
    return c >= 0x0300 && c <= 0x036F;
}

// Characters offered instead of those a layout lacks, as books and web pages use them.
struct Replacement {
    char32_t from;
    // An empty string removes the character. typeable_replacement then finds nothing to check and
    // always offers "".
    const char* to;
};
// Each entry is offered only when the layout can type every character of its replacement. For
// example, "œ" becomes "oe" only where both o and e can be typed.
const Replacement REPLACEMENTS[] = {
    {U'…', "..."},  {U'—', "-"},    {U'–', "-"},    {U'‒', "-"},    {U'―', "-"},     {U'−', "-"},
    {U'‐', "-"},    {U'‑', "-"},    {U'œ', "oe"},   {U'Œ', "OE"},   {U'æ', "ae"},    {U'Æ', "AE"},
    {U'ß', "ss"},   {U'ﬁ', "fi"},   {U'ﬂ', "fl"},   {U'’', "'"},    {U'‘', "'"},     {U'‚', "'"},
    {U'‛', "'"},    {U'′', "'"},    {U'´', "'"},    {U'«', "\""},   {U'»', "\""},    {U'“', "\""},
    {U'”', "\""},   {U'„', "\""},   {U'‟', "\""},   {U'″', "\""},   {U'‹', "\""},    {U'›', "\""},
    {U'•', "-"},    {U'×', "x"},    {U'\t', " "},   {0x00A0, " "},  {0x202F, " "},   {0x2007, " "},
    {0x2000, " "},  {0x2001, " "},  {0x2002, " "},  {0x2003, " "},  {0x2004, " "},   {0x2005, " "},
    {0x2006, " "},  {0x2008, " "},  {0x2009, " "},  {0x200A, " "},  {0x3000, " "},   {0x00AD, ""},
    {0x200B, ""},   {0xFEFF, ""},
};

const QHash<char32_t, QString>& replacement_table()
{
    // Built once, on the first call, as a function-local static. If a source character appeared
    // twice, QHash::insert would keep the later replacement.
    static const QHash<char32_t, QString> table = [] {
        QHash<char32_t, QString> out;
        for (const Replacement& r : REPLACEMENTS)
            out.insert(r.from, QString::fromUtf8(r.to));
        return out;
    }();
    return table;
}

} // namespace

KeyGuidance::KeyGuidance(const QString& name) : _name(name)
{
    // An unknown name falls back to AZERTY. _name is then rewritten to the layout actually built,
    // so "azerty" in lower case becomes "AZERTY".
    const LayoutDef* def = &DEFINITIONS[0];
    for (const LayoutDef& d : DEFINITIONS)
        if (name == QString::fromUtf8(d.name))
            def = &d;
    _name = QString::fromUtf8(def->name);
    _variant = QString::fromUtf8(def->variant);

    // Keys in building order, so that of two keys giving the same character the one met first
    // (upper rows, then left to right) is the one shown.
    QList<QString> order;
    for (const KeyDef& k : *def->keys) {
        const QString key = QString::fromUtf8(k.key);
        // Value-initialised, so an empty level has ch 0, which every later check treats as
        // "nothing on this level".
        std::array<KeyLevel, 4> levels{};
        for (std::size_t i = 0; i < 4; ++i) {
            // The level is filled only when the UTF-8 text holds exactly one code point. Empty
            // levels and multi-character strings stay empty.
            const std::u32string chars = QString::fromUtf8(k.levels[i]).toStdU32String();
            if (chars.size() == 1)
                levels[i] = {chars[0], is_combining_mark(chars[0])};
        }
        _levels.insert(key, levels);
        // Table order decides ties in both passes below, so reordering a table changes which key
        // is taught.
        order << key;
    }

    // Touch typists take the Shift of the other hand: the left half of each row is left-handed.
    const KeyboardLayout& rows = layout_or_default(_name);
    // Only the first four rows get a hand. A label not found in these rows has no entry in
    // _left_hand.
    for (qsizetype r = 0; r < 4 && r < rows.rows.size(); ++r) {
        // A 12-key row 3 puts columns 0–6 (seven keys) on the left. Every other row puts columns
        // 0–5 on the left and the rest on the right.
        const qsizetype last_left = (r == 3 && rows.rows[r].size() == 12) ? 6 : 5;
        for (qsizetype c = 0; c < rows.rows[r].size(); ++c)
            _left_hand.insert(rows.rows[r][c].label, c <= last_left);
    }

    // Single presses go in first. The dead-key pass checks contains(), so a character that has its
    // own key is never taught as a dead key plus a letter.
    _add_single_presses(order);
    // Then a dead key on a letter, for what no key gives.
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Modifiers form the outer loop, so a composed character gets the dead key that needs the
    // fewest modifiers, and table order breaks the remaining ties.
    for (std::size_t m = 0; m < MODIFIERS.size(); ++m) {
        for (const QString& key : std::as_const(order)) {
            const KeyLevel& lv = _levels[key][m];
            if (!lv.ch || !lv.dead)
                continue;
            for (const QChar letter : letters) {
                // The base letter must itself come from a single press. Its press becomes the
                // second step of the sequence.
                const KeySequence* base = find(letter.unicode());
                if (!base || base->dead)
                    continue;
                // NFC composition. For example, "e" followed by U+0301 composes to the one code
                // point "é", which is recorded if still missing. A pair with no precomposed form
                // stays two code points and is skipped. Only the 52 ASCII letters are tried as
                // bases.
                const std::u32string composed =
                    (QString(letter) + QString::fromUcs4(&lv.ch, 1)).normalized(QString::NormalizationForm_C).toStdU32String();
                if (composed.size() == 1 && !_sequences.contains(composed[0]))
                    _sequences.insert(composed[0], {KeyPress{key, MODIFIERS[m]}, base->base});
            }
        }
    }
}

// Builds guidance from levels and handedness supplied as they are, with no table lookup and no
// composition. The supplied dead sequences are added after the single presses, so they only fill
// characters still missing. Of two sequences for the same character, the first one is kept.
KeyGuidance::KeyGuidance(const QString& name, const QString& variant, const QList<GuidanceKey>& keys,
                         const QList<DeadSequence>& dead_sequences)
    : _name(name), _variant(variant)
{
    QList<QString> order;
    for (const GuidanceKey& k : keys) {
        _levels.insert(k.key, k.levels);
        _left_hand.insert(k.key, k.left_hand);
        order << k.key;
    }
    _add_single_presses(order);
    for (const DeadSequence& d : dead_sequences)
        if (!_sequences.contains(d.ch))
            _sequences.insert(d.ch, d.presses);
}

// Records, for each plain non-dead character, the first press met: no dead step, then the key and
// its modifier. On AZERTY, "µ" is both Shift+* and AltGr+m. Shift comes first in MODIFIERS, so
// Shift+* wins even though m comes earlier in the table. "@" is AltGr on both "à" and "q", and "à"
// comes first in the table, so AltGr+à wins.
void KeyGuidance::_add_single_presses(const QList<QString>& order)
{
    // The fewest modifiers first.
    for (std::size_t m = 0; m < MODIFIERS.size(); ++m) {
        for (const QString& key : std::as_const(order)) {
            // Every key in order was inserted into _levels by the caller, so operator[] finds an
            // existing entry here.
            const KeyLevel& lv = _levels[key][m];
            if (lv.ch && !lv.dead && !_sequences.contains(lv.ch))
                _sequences.insert(lv.ch, {std::nullopt, {key, MODIFIERS[m]}});
        }
    }
}

const KeyGuidance& KeyGuidance::for_layout(const QString& layout_name)
{
    // A name that is not built in is looked up among the keyboard sources. If none matches, the
    // AZERTY table is returned.
    if (!is_builtin_layout(layout_name)) {
        if (const KeyboardSource* source = keyboard_source(layout_name))
            return *source->guidance;
    }
    // Built once, on the first call that reaches this line. The references returned from it stay
    // valid until the program ends.
    static const std::array<KeyGuidance, 5> tables = {
        KeyGuidance(QString::fromUtf8(DEFINITIONS[0].name)), KeyGuidance(QString::fromUtf8(DEFINITIONS[1].name)),
        KeyGuidance(QString::fromUtf8(DEFINITIONS[2].name)), KeyGuidance(QString::fromUtf8(DEFINITIONS[3].name)),
        KeyGuidance(QString::fromUtf8(DEFINITIONS[4].name)),
    };
    for (const KeyGuidance& table : tables)
        if (table._name == layout_name)
            return table;
    return tables[0];
}

std::optional<KeyLevel> KeyGuidance::level(const KeyPress& press) const
{
    // A key this layout does not have gives nullopt, as does an empty level of a key it has.
    const auto it = _levels.constFind(press.key);
    if (it == _levels.cend())
        return std::nullopt;
    const KeyLevel& lv = (*it)[static_cast<std::size_t>(press.modifier)];
    if (!lv.ch)
        return std::nullopt;
    return lv;
}

std::u32string untypable_chars(QStringView text, const KeyGuidance& layout)
{
    std::u32string out;
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n' || c == U'\r' || layout.can_type(c) || out.find(c) != std::u32string::npos)
            continue;
        out += c;
    }
    return out;
}

std::optional<QString> typeable_replacement(char32_t c, const KeyGuidance& layout)
{
    // Returns the replacement only when the layout can type all of it. A character with no table
    // entry, or whose replacement needs a missing key, gives nullopt.
    const auto& table = replacement_table();
    const auto it = table.constFind(c);
    if (it == table.cend())
        return std::nullopt;
    for (const char32_t r : it->toUcs4())
        if (!layout.can_type(r))
            return std::nullopt;
    return *it;
}

QString replace_untypable(QStringView text, const KeyGuidance& layout)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n' || c == U'\r' || layout.can_type(c)) {
            out += QString::fromUcs4(&c, 1);
            continue;
        }
        const std::optional<QString> r = typeable_replacement(c, layout);
        out += r ? *r : QString::fromUcs4(&c, 1);
    }
    return out;
}

namespace {

// The character itself, or its name when it does not show.
QString char_label(char32_t c)
{
    const QString shown = shown_char(c);
    // shown_char puts a visible character between « », and gives a name for anything else. That
    // prefix tells the two apart, so a visible character is returned bare.
    return shown.startsWith(QStringLiteral("« ")) ? QString::fromUcs4(&c, 1) : shown;
}

QString press_label(const KeyGuidance& layout, const KeyPress& press)
{
    // The space key is shown as the translated word rather than its padded table label.
    const QString key = press.key == KEY_SPACE ? _("Espace") : press.key;
    // The Shift of the other hand is named: a key on the left half is paired with the right Shift,
    // and every other key with the left one.
    const QString shift = layout.left_hand(press.key) ? _("Maj droite") : _("Maj gauche");
    QString held;
    switch (press.modifier) {
    case Modifier::none:
        return key;
    case Modifier::shift:
        held = shift;
        break;
    case Modifier::altgr:
        held = KEY_ALTGR;
        break;
    case Modifier::altgr_shift:
        // AltGr and Shift are joined first, and the result is joined with the key, giving three
        // parts.
        held = fill(_("{first} + {second}"), {{QStringLiteral("first"), KEY_ALTGR}, {QStringLiteral("second"), shift}});
        break;
    }
    return fill(_("{first} + {second}"), {{QStringLiteral("first"), held}, {QStringLiteral("second"), key}});
}

} // namespace

GuidanceMarks guidance_marks(const KeyGuidance& layout, char32_t c, bool dead_key_down)
{
    GuidanceMarks marks;
    const KeySequence* seq = layout.find(c);
    if (!seq) {
        marks.hint = fill(_("{char} : pas de touche sur ce clavier"), {{QStringLiteral("char"), char_label(c)}});
        return marks;
    }
    const QString own = QString::fromUcs4(&c, 1);
    const QString lower = own.toLower();
    // A character typed by its own labelled key with no modifier needs no guidance, and the marks
    // stay empty. A space counts too when its key is the space key.
    if (!seq->dead && seq->base.modifier == Modifier::none
        && (seq->base.key == own || (c == U' ' && seq->base.key == KEY_SPACE)))
        return marks;

    // While a dead key is still needed and not yet down, the dead key is what gets highlighted.
    // Once it is down, the base press is highlighted.
    const KeyPress& now = (seq->dead && !dead_key_down) ? *seq->dead : seq->base;
    // The key is skipped when its label is the character's own lower case. For example, "A" typed
    // with Shift on the key "a" marks only Shift, while the badge still names the key.
    if (seq->dead || now.key != lower)
        marks.keys << now.key;
    // Compares addresses to tell whether the base press was chosen above. The badge shows the
    // character only on the key that produces it.
    if (&now == &seq->base) {
        marks.badge_key = now.key;
        marks.badge = own;
    }
    if (now.modifier == Modifier::shift || now.modifier == Modifier::altgr_shift)
        marks.keys << KEY_SHIFT;
    if (now.modifier == Modifier::altgr || now.modifier == Modifier::altgr_shift)
        marks.keys << KEY_ALTGR;

    // A dead-key sequence reads as "first press puis second press". Any other sequence names its
    // single press.
    const QString keys = seq->dead ? fill(_("{first} puis {then}"), {{QStringLiteral("first"), press_label(layout, *seq->dead)},
                                                                    {QStringLiteral("then"), press_label(layout, seq->base)}})
                                   : press_label(layout, seq->base);
    marks.hint = fill(_("{char} : {keys}"), {{QStringLiteral("char"), char_label(c)}, {QStringLiteral("keys"), keys}});
    return marks;
}

QString shown_char(char32_t c)
{
    if (c == 0x00A0)
        return _("espace insécable");
    if (c == 0x202F)
        return _("espace fine insécable");
    if ((c >= 0x2000 && c <= 0x200A) || c == 0x3000)
        return _("espace spéciale");
    if (c == U'\t')
        return _("tabulation");
    if (c == 0x00AD)
        return _("trait d'union conditionnel");
    if (c == 0x200B || c == 0xFEFF)
        return _("caractère invisible");
    // Covers C0 controls, DEL and the C1 controls. Tab is named above before this range is
    // reached.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return _("caractère de contrôle");
    return QStringLiteral("« ") + QString::fromUcs4(&c, 1) + QStringLiteral(" »");
}

} // namespace clavora
