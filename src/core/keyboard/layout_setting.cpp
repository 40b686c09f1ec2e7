/*
 * Turns the layout settings into the layout the program draws and guides with, and gives layouts
 * the names people see. chosen_layout reads xkb_layout and xkb_variant, builds a "layout(variant)"
 * name and keeps it only when both LayoutId::parse and keyboard_source accept it; otherwise it
 * falls back to AZERTY with a translated message. layout_display_name looks a parsed name up
 * through layout_description, in the language that layout_names_language picks.
 */
#include "core/keyboard/layout_setting.h"

#include "core/i18n.h"
#include "core/keyboard/keyboard_source.h"
#include "core/keyboard/layout_id.h"
#include "core/keyboard/layout_registry.h"

namespace clavora {

LayoutChoice chosen_layout(const Config* config)
{
    // With a null config every key reads its default value, so the result is that of untouched
    // settings.
    const auto read = [config](const auto& key) { return config ? config->get(key) : key.default_value(); };
    const QString layout = read(keys::xkb_layout).trimmed();
    // No desktop layout is set, so the built-in keyboard_layout setting is used as it stands, with
    // no problem line.
    if (layout.isEmpty())
        return {read(keys::keyboard_layout), QString()};
    const QString variant = read(keys::xkb_variant).trimmed();
    // Layout "de" with variant "nodeadkeys" gives "de(nodeadkeys)"; an empty variant leaves "de".
    const QString name = variant.isEmpty() ? layout : layout + u'(' + variant + u')';
    QString error;
    // The text keyboard_source puts in `error` is not passed on; the settings page gets only the
    // fixed line naming the layout.
    if (LayoutId::parse(name) && keyboard_source(name, &error))
        return {name, QString()};
    return {QStringLiteral("AZERTY"),
            fill(_("La disposition « {name} » n'est pas disponible sur ce poste : clavier AZERTY utilisé."),
                 {{QStringLiteral("name"), name}})};
}

QString layout_names_language()
{
    const QString code = current_language();
    // A language in this list is used as is; any other code goes through toolkit_language.
    static const QStringList own = {QStringLiteral("fr"), QStringLiteral("en"), QStringLiteral("it"), QStringLiteral("es"),
                                    QStringLiteral("de"), QStringLiteral("nl")};
    return own.contains(code) ? code : toolkit_language(code);
}

QString layout_display_name(const QString& name, const QString& language)
{
    // Built-in names are shown unchanged, without asking the registry.
    if (is_builtin_layout(name))
        return name;
    if (const std::optional<LayoutId> id = LayoutId::parse(name)) {
        if (const std::optional<QString> description = layout_description(*id, language))
            return *description;
    }
    return name;
}

} // namespace clavora
