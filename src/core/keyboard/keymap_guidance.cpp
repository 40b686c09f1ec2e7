#include "core/keyboard/keymap_guidance.h"

#include "core/keyboard/drawn_keyboard.h"
#include "core/keyboard/keymap.h"

#include <QSet>

namespace clavora {

namespace {

constexpr std::array<Modifier, 4> MODIFIERS = {Modifier::none, Modifier::shift, Modifier::altgr, Modifier::altgr_shift};

// The keys typed by the left hand, by Linux key code: the left half of each row as touch
// typists are taught (up to 5, T, G and B).
bool left_hand_code(int code)
{
    return (code >= 1 && code <= 6) || (code >= 15 && code <= 20) || (code >= 30 && code <= 34) || code == 41
        || code == 42 || code == 58 || code == 86 || (code >= 44 && code <= 48);
}

struct Press {
    KeyPress press;
    std::uint32_t sym;
};

} // namespace

std::shared_ptr<KeyGuidance> guidance_from_keymap(const Keymap& keymap, const DrawnKeyboard& board,
                                                  const ComposeTable& compose)
{
    QList<GuidanceKey> keys;
    // What each drawn key gives, level by level, in building order.
    QList<std::pair<QString, int>> typing_keys;
    for (const DrawnRow& row : board.rows) {
        for (const DrawnKey& key : row.keys) {
            if (key.code == 0 || key.enter_tail || key.label.isEmpty())
                continue;
            // Modifiers, Tab, Return and Backspace type no character of a text.
            static const QSet<int> not_typing = {14, 15, 28, 29, 42, 54, 56, 58, 97, 100, 125, 126};
            if (not_typing.contains(key.code))
                continue;
            GuidanceKey g;
            g.key = key.label;
            g.left_hand = left_hand_code(key.code);
            bool any = false;
            for (std::size_t m = 0; m < 4; ++m) {
                const std::uint32_t sym = keymap.sym(key.code, MODIFIERS[m]);
                if (is_dead_keysym(sym)) {
                    g.levels[m] = {dead_mark(sym), true};
                    any = true;
                } else if (const char32_t c = keysym_char(sym)) {
                    g.levels[m] = {c, false};
                    any = true;
                }
            }
            if (!any)
                continue;
            keys << g;
            typing_keys << std::pair{key.label, key.code};
        }
    }

    // Every press, the fewest modifiers first: the bases a dead key may go on, and the dead keys.
    QList<Press> bases;
    QList<Press> deads;
    for (const Modifier m : MODIFIERS) {
        for (const auto& [label, code] : std::as_const(typing_keys)) {
            const std::uint32_t sym = keymap.sym(code, m);
            if (!sym)
                continue;
            if (is_dead_keysym(sym))
                deads << Press{{label, m}, sym};
            if (is_dead_keysym(sym) || keysym_char(sym))
                bases << Press{{label, m}, sym};
        }
    }
    QList<DeadSequence> sequences;
    QSet<std::uint32_t> seen_dead;
    for (const Press& dead : std::as_const(deads)) {
        // The same accent on two keys composes the same: its first key is the one to learn.
        if (seen_dead.contains(dead.sym))
            continue;
        seen_dead.insert(dead.sym);
        for (const Press& base : std::as_const(bases)) {
            const std::optional<std::u32string> typed = compose.compose(dead.sym, base.sym);
            if (typed && typed->size() == 1)
                sequences << DeadSequence{(*typed)[0], KeySequence{dead.press, base.press}};
        }
    }
    const QString variant = keymap.id().variant.isEmpty() ? keymap.id().layout
                                                          : keymap.id().layout + u' ' + keymap.id().variant;
    return std::make_shared<KeyGuidance>(keymap.id().name(), variant, keys, sequences);
}

} // namespace clavora
