/*
 * Turns a Qt key event, or a single character, into the X11 key-symbol name the typing engine
 * uses. key_name tries four sources in turn: a table of non-typing keys looked up by Qt key code,
 * a catch-all name for codes in Qt's dead-key block, the character the event produced, and finally
 * the key code itself. key_name_for_char also tries its sources in turn: letters and digits stand
 * for themselves, then the ASCII symbol switch, the Latin-1 array indexed by code offset, four
 * extra named characters, and last a "U" plus hex form. The special-key table is built on first
 * use and only read after that.
 */
#include "core/typing/key_names.h"

#include <QHash>

#include <array>

namespace clavora {

namespace {

// X11 names of the printable ASCII characters 0x20..0x7e that are not letters or digits.
const char* ascii_symbol_name(char32_t c)
{
    // Only the printable ASCII symbols have a case here; letters, digits, controls and anything
    // above 0x7e give nullptr, which sends the caller on to its next source.
    switch (c) {
    case U' ': return "space";
    case U'!': return "exclam";
    case U'"': return "quotedbl";
    case U'#': return "numbersign";
    case U'$': return "dollar";
    case U'%': return "percent";
    case U'&': return "ampersand";
    case U'\'': return "apostrophe";
    case U'(': return "parenleft";
    case U')': return "parenright";
    case U'*': return "asterisk";
    case U'+': return "plus";
    case U',': return "comma";
    case U'-': return "minus";
    case U'.': return "period";
    case U'/': return "slash";
    case U':': return "colon";
    case U';': return "semicolon";
    case U'<': return "less";
    case U'=': return "equal";
    case U'>': return "greater";
    case U'?': return "question";
    case U'@': return "at";
    case U'[': return "bracketleft";
    case U'\\': return "backslash";
    case U']': return "bracketright";
    case U'^': return "asciicircum";
    case U'_': return "underscore";
    case U'`': return "grave";
    case U'{': return "braceleft";
    case U'|': return "bar";
    case U'}': return "braceright";
    case U'~': return "asciitilde";
    default: return nullptr;
    }
}

// X11 names of Latin-1 0xa0..0xff, in code order.
constexpr std::array<const char*, 96> LATIN1_NAMES = {
    "nobreakspace", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section",
    "diaeresis", "copyright", "ordfeminine", "guillemotleft", "notsign", "hyphen", "registered", "macron",
    "degree", "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered",
    "cedilla", "onesuperior", "masculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adiaeresis", "Aring", "AE", "Ccedilla",
    "Egrave", "Eacute", "Ecircumflex", "Ediaeresis", "Igrave", "Iacute", "Icircumflex", "Idiaeresis",
    "ETH", "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", "Odiaeresis", "multiply",
    "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udiaeresis", "Yacute", "THORN", "ssharp",
    "agrave", "aacute", "acircumflex", "atilde", "adiaeresis", "aring", "ae", "ccedilla",
    "egrave", "eacute", "ecircumflex", "ediaeresis", "igrave", "iacute", "icircumflex", "idiaeresis",
    "eth", "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odiaeresis", "division",
    "oslash", "ugrave", "uacute", "ucircumflex", "udiaeresis", "yacute", "thorn", "ydiaeresis",
};

// Names of the keys that do not type, from Qt's key codes.
const QHash<int, QString>& special_names()
{
    // The immediately invoked lambda fills the table once; C++ runs the initialization of a
    // function-local static only once, even when several threads call at the same time.
    static const QHash<int, QString> names = [] {
        QHash<int, QString> n{
            {Qt::Key_Escape, QStringLiteral("Escape")},
            {Qt::Key_Tab, QStringLiteral("Tab")},
            {Qt::Key_Backtab, QStringLiteral("ISO_Left_Tab")},
            {Qt::Key_Backspace, QStringLiteral("BackSpace")},
            {Qt::Key_Return, QStringLiteral("Return")},
            {Qt::Key_Enter, QStringLiteral("KP_Enter")},
            {Qt::Key_Insert, QStringLiteral("Insert")},
            {Qt::Key_Delete, QStringLiteral("Delete")},
            {Qt::Key_Pause, QStringLiteral("Pause")},
            {Qt::Key_Print, QStringLiteral("Print")},
            {Qt::Key_SysReq, QStringLiteral("Sys_Req")},
            {Qt::Key_Clear, QStringLiteral("Clear")},
            {Qt::Key_Home, QStringLiteral("Home")},
            {Qt::Key_End, QStringLiteral("End")},
            {Qt::Key_Left, QStringLiteral("Left")},
            {Qt::Key_Up, QStringLiteral("Up")},
            {Qt::Key_Right, QStringLiteral("Right")},
            {Qt::Key_Down, QStringLiteral("Down")},
            {Qt::Key_PageUp, QStringLiteral("Prior")},
            {Qt::Key_PageDown, QStringLiteral("Next")},
            {Qt::Key_Shift, QStringLiteral("Shift_L")},
            {Qt::Key_Control, QStringLiteral("Control_L")},
            {Qt::Key_Meta, QStringLiteral("Meta_L")},
            {Qt::Key_Alt, QStringLiteral("Alt_L")},
            {Qt::Key_CapsLock, QStringLiteral("Caps_Lock")},
            {Qt::Key_NumLock, QStringLiteral("Num_Lock")},
            {Qt::Key_ScrollLock, QStringLiteral("Scroll_Lock")},
            {Qt::Key_Super_L, QStringLiteral("Super_L")},
            {Qt::Key_Super_R, QStringLiteral("Super_R")},
            {Qt::Key_Menu, QStringLiteral("Menu")},
            {Qt::Key_Hyper_L, QStringLiteral("Hyper_L")},
            {Qt::Key_Hyper_R, QStringLiteral("Hyper_R")},
            {Qt::Key_Help, QStringLiteral("Help")},
            // AltGr is X11's ISO_Level3_Shift: the engine must see the "ISO_" prefix.
            {Qt::Key_AltGr, QStringLiteral("ISO_Level3_Shift")},
            {Qt::Key_Mode_switch, QStringLiteral("Mode_switch")},
            {Qt::Key_Multi_key, QStringLiteral("Multi_key")},
            {Qt::Key_Codeinput, QStringLiteral("Codeinput")},
        };
        // Qt's F1..F35 codes are consecutive, so Key_F1 + i - 1 is the code of Fi: for i = 12 this
        // is Key_F12, named "F12".
        for (int i = 1; i <= 35; ++i)
            n.insert(Qt::Key_F1 + i - 1, QStringLiteral("F%1").arg(i));
        // Dead keys are listed under their bare accent name; the "dead_" prefix is added below, so
        // Key_Dead_Circumflex becomes "dead_circumflex".
        const std::pair<Qt::Key, const char*> dead[] = {
            {Qt::Key_Dead_Grave, "grave"},
            {Qt::Key_Dead_Acute, "acute"},
            {Qt::Key_Dead_Circumflex, "circumflex"},
            {Qt::Key_Dead_Tilde, "tilde"},
            {Qt::Key_Dead_Macron, "macron"},
            {Qt::Key_Dead_Breve, "breve"},
            {Qt::Key_Dead_Abovedot, "abovedot"},
            {Qt::Key_Dead_Diaeresis, "diaeresis"},
            {Qt::Key_Dead_Abovering, "abovering"},
            {Qt::Key_Dead_Doubleacute, "doubleacute"},
            {Qt::Key_Dead_Caron, "caron"},
            {Qt::Key_Dead_Cedilla, "cedilla"},
            {Qt::Key_Dead_Ogonek, "ogonek"},
            {Qt::Key_Dead_Iota, "iota"},
            {Qt::Key_Dead_Voiced_Sound, "voiced_sound"},
            {Qt::Key_Dead_Semivoiced_Sound, "semivoiced_sound"},
            {Qt::Key_Dead_Belowdot, "belowdot"},
            {Qt::Key_Dead_Hook, "hook"},
            {Qt::Key_Dead_Horn, "horn"},
            {Qt::Key_Dead_Stroke, "stroke"},
            {Qt::Key_Dead_Abovecomma, "abovecomma"},
            {Qt::Key_Dead_Abovereversedcomma, "abovereversedcomma"},
            {Qt::Key_Dead_Doublegrave, "doublegrave"},
            {Qt::Key_Dead_Belowring, "belowring"},
            {Qt::Key_Dead_Belowmacron, "belowmacron"},
            {Qt::Key_Dead_Belowcircumflex, "belowcircumflex"},
            {Qt::Key_Dead_Belowtilde, "belowtilde"},
            {Qt::Key_Dead_Belowbreve, "belowbreve"},
            {Qt::Key_Dead_Belowdiaeresis, "belowdiaeresis"},
            {Qt::Key_Dead_Invertedbreve, "invertedbreve"},
            {Qt::Key_Dead_Belowcomma, "belowcomma"},
            {Qt::Key_Dead_Currency, "currency"},
            {Qt::Key_Dead_a, "a"},
            {Qt::Key_Dead_A, "A"},
            {Qt::Key_Dead_e, "e"},
            {Qt::Key_Dead_E, "E"},
            {Qt::Key_Dead_i, "i"},
            {Qt::Key_Dead_I, "I"},
            {Qt::Key_Dead_o, "o"},
            {Qt::Key_Dead_O, "O"},
            {Qt::Key_Dead_u, "u"},
            {Qt::Key_Dead_U, "U"},
            {Qt::Key_Dead_Small_Schwa, "small_schwa"},
            {Qt::Key_Dead_Capital_Schwa, "capital_schwa"},
            {Qt::Key_Dead_Greek, "greek"},
            {Qt::Key_Dead_Lowline, "lowline"},
            {Qt::Key_Dead_Aboveverticalline, "aboveverticalline"},
            {Qt::Key_Dead_Belowverticalline, "belowverticalline"},
            {Qt::Key_Dead_Longsolidusoverlay, "longsolidusoverlay"},
        };
        for (const auto& [key, name] : dead)
            n.insert(key, QStringLiteral("dead_") + QLatin1String(name));
        return n;
    }();
    return names;
}

} // namespace

// The checks run from the most common characters to the rarest, and any code point gets a
// non-empty name.
QString key_name_for_char(char32_t c)
{
    // ASCII letters and digits fit in one UTF-16 unit, so the cast to char16_t loses nothing.
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9'))
        return QString(QChar(static_cast<char16_t>(c)));
    if (const char* name = ascii_symbol_name(c))
        return QLatin1String(name);
    // The array index is the offset from 0xa0: "é" is 0xe9, which gives index 0x49 (73) and the
    // name "eacute".
    if (c >= 0xa0 && c <= 0xff)
        return QLatin1String(LATIN1_NAMES[c - 0xa0]);
    // These four characters lie outside Latin-1 but still have X11 names.
    switch (c) {
    case 0x0152: return QStringLiteral("OE");
    case 0x0153: return QStringLiteral("oe");
    case 0x0178: return QStringLiteral("Ydiaeresis");
    case 0x20ac: return QStringLiteral("EuroSign");
    default: break;
    }
    // Any other code point is written as at least four hex digits, and toUpper turns its letters
    // into capitals: U+263A gives "U263A" and U+1F600 gives "U1F600". A control character that
    // reaches this step, such as 0x7f, gives "U007F".
    return QStringLiteral("U%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

// The order of the steps matters. A code found in the special table wins over the event's text,
// and the text is used only when it is a single printable character.
QString key_name(int qt_key, const QString& text)
{
    const auto& special = special_names();
    // Looking up the code first means a Return that reports "\r" as its text is still named
    // "Return", not a character name.
    if (const auto it = special.constFind(qt_key); it != special.constEnd())
        return *it;
    // Dead keys that a newer Qt may add inside its dead-key block still carry the prefix.
    if (qt_key >= Qt::Key_Dead_Grave && qt_key <= 0x010012ff)
        return QStringLiteral("dead_key");
    // Converting to UTF-32 makes a character outside the BMP count as one unit, so a surrogate
    // pair still passes the size check.
    const std::u32string chars = text.toStdU32String();
    // The text is rejected when it is a C0 control (below 0x20), DEL or a C1 control (0x80..0x9f).
    // For example, Control+A with text "\x01" falls through to be named by its key code.
    if (chars.size() == 1 && chars[0] >= 0x20 && chars[0] != 0x7f && !(chars[0] >= 0x80 && chars[0] < 0xa0))
        return key_name_for_char(chars[0]);
    // Control+letter and the like: named after the key itself, as X11 does.
    if (qt_key >= 0x20 && qt_key <= 0xff) {
        // Qt's letter key codes are the upper-case ASCII codes, so lowering gives the unshifted
        // name: Key_A (0x41) becomes "a".
        return key_name_for_char(QChar::toLower(static_cast<char32_t>(qt_key)));
    }
    // A key outside the special table and outside 0x20..0xff, and without single printable text,
    // has no name.
    return QString();
}

} // namespace clavora
