#include "ui/common/symbol_fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

namespace clavora {

const QStringList& symbol_fallback_families()
{
    static const QStringList families = {QStringLiteral("DejaVu Sans"), QString::fromLatin1(COLOUR_EMOJI_FAMILY),
                                         QStringLiteral("Noto Sans Symbols"), QStringLiteral("Noto Sans Symbols2")};
    return families;
}

namespace {

// Whether fontconfig really has the family, without listing every installed family (slow).
bool installed(const QString& family)
{
    QFont probe(family);
    probe.setPixelSize(997);
    return QFontInfo(probe).family().compare(family, Qt::CaseInsensitive) == 0;
}

// The family that really draws `family` when it is not installed under that name ("Consolas"
// on Linux, or a generic name such as "Sans Serif").
QString drawn_family(const QString& family)
{
    for (const QString& substitute : QFont::substitutes(family))
        if (installed(substitute))
            return substitute;
    // A size nobody uses, so that the font engine this look-up caches is never one that the
    // interface draws with (it would keep the fallbacks of before).
    QFont probe(family);
    probe.setPixelSize(997);
    return QFontInfo(probe).family();
}

} // namespace

void prefer_symbol_fallbacks(const QString& family)
{
    if (family.isEmpty())
        return;
    QStringList wanted;
    // Substitutes come before the family's own fallbacks; for a family that is not installed the
    // first installed one is the face of the whole text, so it has to stay first.
    if (!installed(family))
        wanted << drawn_family(family);
    wanted << symbol_fallback_families();
    const QStringList present = QFont::substitutes(family);
    for (const QString& name : std::as_const(wanted)) {
        if (name.compare(family, Qt::CaseInsensitive) != 0 && !present.contains(name, Qt::CaseInsensitive))
            QFont::insertSubstitution(family, name);
    }
}

} // namespace clavora
