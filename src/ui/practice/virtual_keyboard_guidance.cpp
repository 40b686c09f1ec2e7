// The guidance layer of the on-screen keyboard: marks over the keys, apart from their states.
#include "ui/practice/virtual_keyboard.h"

#include "ui/common/app_context.h"

namespace clavora {

VirtualKey* VirtualKeyboard::_key_labelled(const QString& label) const
{
    if (label.isEmpty())
        return nullptr;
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
    if (wanted == _guided && badged == _badged && (!badged || badged->guide_badge() == badge))
        return;

    for (VirtualKey* key : std::as_const(_guided))
        key->set_guide(QColor(), false);
    if (_badged)
        _badged->set_guide(QColor(), false);
    const QColor colour = _color("warning");
    for (VirtualKey* key : std::as_const(wanted))
        key->set_guide(colour, true, key == badged ? badge : QString());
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
