/*
 * Checks a text against a keyboard layout and lets the learner choose whether untypable characters
 * get replaced. offer_typeable_text sorts each missing character into those with a replacement and
 * those kept as they are. With only kept characters it just informs the learner; otherwise it asks
 * yes or no and, on yes, returns replace_untypable's result.
 */
#include "ui/common/typeable_text.h"

#include "core/i18n.h"
#include "core/keyboard/layout_setting.h"
#include "core/typing/key_guidance.h"
#include "ui/common/prompts.h"

#include <QStringList>

namespace clavora {

namespace {

QString shown_replacement(const QString& r)
{
    // An empty replacement means the character is dropped, so it is named in words rather than
    // shown as empty quotes.
    if (r.isEmpty())
        return _("rien");
    if (r == QLatin1String(" "))
        return _("espace");
    return QStringLiteral("« ") + r + QStringLiteral(" »");
}

} // namespace

QString offer_typeable_text(QWidget* parent, Prompts& prompts, const QString& text, const QString& layout_name)
{
    const KeyGuidance& layout = KeyGuidance::for_layout(layout_name);
    const std::u32string missing = untypable_chars(text, layout);
    if (missing.empty())
        return text;

    QStringList replaced;
    QStringList kept;
    for (const char32_t c : missing) {
        if (const std::optional<QString> r = typeable_replacement(c, layout))
            replaced << QStringLiteral("    ") + shown_char(c) + QStringLiteral("  →  ") + shown_replacement(*r);
        else
            kept << shown_char(c);
    }
    const QString title = _("Caractères absents du clavier");
    const QString shown_layout = layout_display_name(layout.layout_name(), layout_names_language());
    const QString keeps = kept.isEmpty()
                              ? QString()
                              : fill(_("Ces caractères ne se tapent pas sur le clavier {layout} et resteront dans le texte : {chars}"),
                                     {{QStringLiteral("layout"), shown_layout},
                                      {QStringLiteral("chars"), kept.join(QStringLiteral(", "))}});
    // Nothing can be replaced, so there is no choice to offer: the learner is only told, and the
    // text comes back unchanged.
    if (replaced.isEmpty()) {
        prompts.info(parent, title, keeps);
        return text;
    }
    QString message = fill(_("Ce texte contient des caractères que le clavier {layout} ne permet pas de taper. "
                             "Les remplacer ainsi ?\n\n{list}"),
                           {{QStringLiteral("layout"), shown_layout}, {QStringLiteral("list"), replaced.join(u'\n')}});
    // Characters with no replacement are added under the question, since they stay whatever the
    // answer.
    if (!keeps.isEmpty())
        message += QStringLiteral("\n\n") + keeps;
    return prompts.ask_yes_no(parent, title, message) ? replace_untypable(text, layout) : text;
}

} // namespace clavora
