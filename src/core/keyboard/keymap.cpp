/*
 * Wraps libxkbcommon for the rest of the program. One shared xkb context is rebuilt whenever the
 * data folder changes, and it serves both keymap compilation and compose-table loading.
 * Keymap::compile builds a keymap from layout and variant names. It then reads every key code from
 * 1 to LAST_KEY under up to four held-modifier states into a table, so later look-ups through sym
 * need no xkb state. ComposeTable loads each locale's sequences once and answers a
 * dead-key-plus-base query by feeding one reused compose state. The free functions turn keysyms
 * into typed characters, dead-key tests and combining marks.
 */
#include "core/keyboard/keymap.h"

#include <QHash>
#include <QMap>

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <memory>

namespace clavora {

namespace {

constexpr int EVDEV_OFFSET = 8;  // xkb key codes are evdev codes plus 8
constexpr int KEY_LEFTSHIFT = 42;
constexpr int KEY_RIGHTALT = 100;
constexpr int LAST_KEY = 140;  // the main block and its neighbours; keypads and media keys lie beyond

// Holds the folder given to set_xkb_data_dir; empty means the desktop's default. As a
// function-local static it is initialised on first use.
QString& data_dir_override()
{
    static QString dir;
    return dir;
}

struct ContextDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};

// One context for the whole run: it caches the files it has parsed. Environment names
// (XKB_DEFAULT_LAYOUT...) are ignored, so a keymap is always the one its names say.
xkb_context* context()
{
    // The context and the folder it was made for are kept together. When xkb_data_dir() returns a
    // different folder, the next call replaces the context, so a test that switches folders reads
    // the new descriptions.
    static std::unique_ptr<xkb_context, ContextDeleter> ctx;
    static QString made_for;
    const QString dir = xkb_data_dir();
    // A null context makes this condition true on every call, so a failed creation is tried again
    // next time.
    if (!ctx || made_for != dir) {
        ctx.reset(xkb_context_new(static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
        if (ctx) {
            xkb_context_set_log_level(ctx.get(), XKB_LOG_LEVEL_CRITICAL);
            // With no override the default include paths are added. With one, only the override
            // folder is searched, because NO_DEFAULT_INCLUDES left the path list empty.
            if (data_dir_override().isEmpty())
                xkb_context_include_path_append_default(ctx.get());
            else
                xkb_context_include_path_append(ctx.get(), dir.toLocal8Bit().constData());
        }
        made_for = dir;
    }
    return ctx.get();
}

struct DeadMark {
    const char* name;
    char32_t mark;
};
// Maps dead keysym names to the combining mark they put. Two names may share one mark, as
// dead_psili and dead_abovecomma do. The table is looked up by name, so a dead keysym missing from
// it falls back to the dotted circle.
const DeadMark DEAD_MARKS[] = {
    {"dead_grave", 0x0300},         {"dead_acute", 0x0301},         {"dead_circumflex", 0x0302},
    {"dead_tilde", 0x0303},         {"dead_perispomeni", 0x0342},   {"dead_macron", 0x0304},
    {"dead_breve", 0x0306},         {"dead_abovedot", 0x0307},      {"dead_diaeresis", 0x0308},
    {"dead_hook", 0x0309},          {"dead_abovering", 0x030A},     {"dead_doubleacute", 0x030B},
    {"dead_caron", 0x030C},         {"dead_doublegrave", 0x030F},   {"dead_invertedbreve", 0x0311},
    {"dead_abovecomma", 0x0313},    {"dead_psili", 0x0313},         {"dead_abovereversedcomma", 0x0314},
    {"dead_dasia", 0x0314},         {"dead_horn", 0x031B},          {"dead_belowdot", 0x0323},
    {"dead_belowdiaeresis", 0x0324}, {"dead_belowring", 0x0325},    {"dead_belowcomma", 0x0326},
    {"dead_cedilla", 0x0327},       {"dead_ogonek", 0x0328},        {"dead_belowcircumflex", 0x032D},
    {"dead_belowbreve", 0x032E},    {"dead_belowtilde", 0x0330},    {"dead_belowmacron", 0x0331},
    {"dead_stroke", 0x0335},        {"dead_iota", 0x0345},          {"dead_voiced_sound", 0x3099},
    {"dead_semivoiced_sound", 0x309A},
};

QString keysym_name(std::uint32_t sym)
{
    char buf[64];
    const int n = xkb_keysym_get_name(sym, buf, sizeof buf);
    // Only a positive result is taken as a name; any other result gives an empty string.
    return n > 0 ? QString::fromLatin1(buf) : QString();
}

} // namespace

void set_xkb_data_dir(const QString& dir)
{
    data_dir_override() = dir;
}

QString xkb_data_dir()
{
    return data_dir_override().isEmpty() ? QStringLiteral("/usr/share/X11/xkb") : data_dir_override();
}

char32_t keysym_char(std::uint32_t sym)
{
    // NoSymbol and dead keys type no character here; dead keys are described through dead_mark
    // instead.
    if (sym == XKB_KEY_NoSymbol || is_dead_keysym(sym))
        return 0;
    const char32_t c = xkb_keysym_to_utf32(sym);
    // C0 and C1 control characters and DEL count as typing nothing. So Return, Tab, Backspace and
    // Escape give 0 even though they convert to control codes, and a keysym with no character (0)
    // is caught by the first test.
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return 0;
    return c;
}

bool is_dead_keysym(std::uint32_t sym)
{
    // Every keysym from dead_grave up to the upper bound counts as dead.
    return sym >= XKB_KEY_dead_grave && sym <= 0xfe93;
}

char32_t dead_mark(std::uint32_t sym)
{
    // The name-to-mark table is built once, on the first call.
    static const QHash<QString, char32_t> marks = [] {
        QHash<QString, char32_t> out;
        for (const DeadMark& d : DEAD_MARKS)
            out.insert(QString::fromLatin1(d.name), d.mark);
        return out;
    }();
    // Names absent from DEAD_MARKS, and keysyms that have no name, get the dotted circle.
    return marks.value(keysym_name(sym), 0x25CC);
}

// ---- Keymap ----

std::shared_ptr<const Keymap> Keymap::compile(const LayoutId& id, QString* error)
{
    xkb_context* ctx = context();
    if (!ctx) {
        if (error)
            *error = QStringLiteral("no keyboard description context");
        return nullptr;
    }
    const QByteArray layout = id.layout.toUtf8();
    const QByteArray variant = id.variant.toUtf8();
    xkb_rule_names names{};
    // Rules and model are fixed and options are empty, so the keymap depends only on the layout
    // and variant names. layout and variant must outlive the call, since names only points into
    // them.
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layout.constData();
    names.variant = variant.constData();
    names.options = "";
    xkb_keymap* km = xkb_keymap_new_from_names(ctx, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!km) {
        if (error)
            *error = QStringLiteral("the keymap %1 does not compile from %2").arg(id.name(), xkb_data_dir());
        return nullptr;
    }

    // Built with new because the constructor is private, out of make_shared's reach.
    std::shared_ptr<Keymap> out(new Keymap);
    out->_id = id;
    out->_keymap = km;
    // A third level exists when the right Alt key is AltGr (ISO_Level3_Shift); plain US has
    // none and its right Alt is Alt.
    const xkb_keysym_t* ralt = nullptr;
    // Reads the first level of the right Alt key in group 0 without any state. If the key has no
    // symbols, _has_altgr stays false.
    if (xkb_keymap_key_get_syms_by_level(km, KEY_RIGHTALT + EVDEV_OFFSET, 0, 0, &ralt) > 0)
        out->_has_altgr = ralt[0] == XKB_KEY_ISO_Level3_Shift;

    // The keys are read through a state with the modifier keys held, as the learner's hands
    // hold them: the key types decide which level Shift, AltGr or both reach.
    for (int m = 0; m < 4; ++m) {
        // m is also the storage slot: slots 1 and 3 hold Shift, and slots 2 and 3 hold AltGr.
        // Keymap::sym reads a slot by casting the Modifier, so the enum's values must follow this
        // order.
        const bool shift = m == 1 || m == 3;
        const bool altgr = m >= 2;
        // Without AltGr, levels 2 and 3 are never read. For each stored key those slots keep the
        // value-initialised 0, which sym reports as no symbol.
        if (altgr && !out->_has_altgr)
            continue;
        xkb_state* state = xkb_state_new(km);
        if (!state)
            continue;
        if (shift)
            xkb_state_update_key(state, KEY_LEFTSHIFT + EVDEV_OFFSET, XKB_KEY_DOWN);
        if (altgr)
            xkb_state_update_key(state, KEY_RIGHTALT + EVDEV_OFFSET, XKB_KEY_DOWN);
        for (int code = 1; code <= LAST_KEY; ++code) {
            const xkb_keysym_t sym = xkb_state_key_get_one_sym(state, code + EVDEV_OFFSET);
            // Only codes that give a symbol at some level create an entry. A key with none is
            // absent from _syms, and sym then returns 0 for it.
            if (sym != XKB_KEY_NoSymbol)
                out->_syms[code][static_cast<std::size_t>(m)] = sym;
        }
        xkb_state_unref(state);
    }
    return out;
}

Keymap::~Keymap()
{
    xkb_keymap_unref(_keymap);
}

std::uint32_t Keymap::sym(int evdev_code, Modifier mod) const
{
    const auto it = _syms.constFind(evdev_code);
    // An unknown code gives 0, the same value as XKB_KEY_NoSymbol.
    return it == _syms.cend() ? 0 : (*it)[static_cast<std::size_t>(mod)];
}

// ---- ComposeTable ----

ComposeTable::ComposeTable(const QString& locale) : _locale(locale)
{
    // A failed context or a locale without a table leaves _table null, which empty() reports, and
    // then no state is made either.
    if (xkb_context* ctx = context())
        _table = xkb_compose_table_new_from_locale(ctx, locale.toUtf8().constData(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (_table)
        _state = xkb_compose_state_new(_table, XKB_COMPOSE_STATE_NO_FLAGS);
}

ComposeTable::~ComposeTable()
{
    xkb_compose_state_unref(_state);
    xkb_compose_table_unref(_table);
}

const ComposeTable& ComposeTable::for_locale(const QString& locale)
{
    // Tables are never freed, so the references returned stay valid for the whole run. A locale
    // without a table is cached too, as an empty table.
    static QMap<QString, std::shared_ptr<ComposeTable>> tables;
    auto it = tables.find(locale);
    if (it == tables.end())
        it = tables.insert(locale, std::shared_ptr<ComposeTable>(new ComposeTable(locale)));
    return **it;
}

const ComposeTable& ComposeTable::for_desktop()
{
    // The variables are checked in this order, and an unset or empty one is skipped. The first set
    // one decides: its table is used if it loads, otherwise en_US.UTF-8's is.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(var);
        if (!value || !*value)
            continue;
        const ComposeTable& t = for_locale(QString::fromLocal8Bit(value));
        if (!t.empty())
            return t;
        break;  // the locale in force has no table: the desktop falls back as we do
    }
    return for_locale(QStringLiteral("en_US.UTF-8"));
}

std::optional<std::u32string> ComposeTable::compose(std::uint32_t dead, std::uint32_t base) const
{
    if (!_state)
        return std::nullopt;
    xkb_compose_state* state = _state;
    // Resetting first clears whatever the previous query left, so each look-up starts from
    // nothing.
    xkb_compose_state_reset(state);
    std::optional<std::u32string> out;
    xkb_compose_state_feed(state, dead);
    // The base is fed only when the dead keysym starts a sequence. Any other keysym leaves out
    // empty.
    if (xkb_compose_state_get_status(state) == XKB_COMPOSE_COMPOSING) {
        xkb_compose_state_feed(state, base);
        if (xkb_compose_state_get_status(state) == XKB_COMPOSE_COMPOSED) {
            char buf[64];
            const int n = xkb_compose_state_get_utf8(state, buf, sizeof buf);
            // A result of no bytes leaves out empty. Otherwise the UTF-8 text is converted to code
            // points.
            if (n > 0)
                out = QString::fromUtf8(buf, n).toStdU32String();
        }
    }
    return out;
}

} // namespace clavora
