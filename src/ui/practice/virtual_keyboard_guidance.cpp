// The guidance layer of the on-screen keyboard: marks over the keys, apart from their states.
#include "ui/practice/virtual_keyboard.h"

#include "core/typing/key_guidance.h"
#include "ui/common/app_context.h"

namespace clavora {

VirtualKey* VirtualKeyboard::_key_labelled(const QString& label) const
{
    if (label.isEmpty())
        return nullptr;
    // The map's key is accepted only when the key's own label is exactly the one asked for.
    // Otherwise a walk over all keys returns the first match in building order.
    if (VirtualKey* key = key_labels.value(label, nullptr); key && key->layout_key().label == label)
        return key;
    // "Maj", "AltGr" and the space bar: a short walk.
    for (VirtualKey* key : _all_keys)
        if (key->layout_key().label == label)
            return key;
    return nullptr;
}

void VirtualKeyboard::show_guidance(const QStringList& labels, const QString& badge_key, const QString& badge)
{
    QList<VirtualKey*> wanted;
    for (const QString& label : labels)
        if (VirtualKey* key = _key_labelled(label); key && !wanted.contains(key))
            wanted << key;
    VirtualKey* badged = badge.isEmpty() ? nullptr : _key_labelled(badge_key);
    // When Shift is asked for and there are two of them, the Shift in the list is swapped for the
    // one on the other hand. The hand is that of the main key: the badged key, else the first
    // label other than Shift and AltGr, else the next key.
    if (labels.contains(KEY_SHIFT)) {
        // A keyboard with a Shift on each side: the one of the other hand, as the hint says.
        QList<VirtualKey*> shifts;
        for (VirtualKey* key : std::as_const(_all_keys))
            if (key->layout_key().label == KEY_SHIFT)
                shifts << key;
        QString main_key = badged ? badged->layout_key().label : QString();
        for (const QString& label : labels)
            if (main_key.isEmpty() && label != KEY_SHIFT && label != KEY_ALTGR)
                main_key = label;
        if (main_key.isEmpty() && _next_key)
            if (const VirtualKey* next = key_labels.value(*_next_key, nullptr))
                main_key = next->layout_key().label;
        if (shifts.size() == 2 && !main_key.isEmpty()) {
            const bool left = KeyGuidance::for_layout(layout_name).left_hand(main_key);
            wanted.replace(wanted.indexOf(shifts.first()), left ? shifts.last() : shifts.first());
        }
    }
    // When the marks and the badge are unchanged, nothing is touched.
    if (wanted == _guided && badged == _badged && (!badged || badged->guide_badge() == badge))
        return;

    // Old marks are cleared before new ones are set, so a key that is in both lists ends up
    // marked.
    for (VirtualKey* key : std::as_const(_guided))
        key->set_guide(QColor(), false);
    if (_badged)
        _badged->set_guide(QColor(), false);
    const QColor colour = _color("warning");
    for (VirtualKey* key : std::as_const(wanted))
        key->set_guide(colour, true, key == badged ? badge : QString());
    // A badged key outside the labels gets its badge without the guide ring.
    if (badged && !wanted.contains(badged))
        badged->set_guide(colour, false, badge);
    _guided = wanted;
    _badged = badged;
}

QStringList VirtualKeyboard::guided_keys() const
{
    QStringList out;
    for (const VirtualKey* key : _all_keys)
        if (key->guided())
            out << key->layout_key().label;
    return out;
}

} // namespace clavora
