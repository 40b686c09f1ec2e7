#include "ui/common/font_choice.h"

#include <QComboBox>
#include <QFont>
#include <QFontInfo>

namespace clavora {

QString font_choice_label(const QString& family)
{
    const QString drawn = QFontInfo(QFont(family)).family();
    if (drawn.isEmpty() || drawn.compare(family, Qt::CaseInsensitive) == 0)
        return family;
    return family + QStringLiteral(" (") + drawn + QLatin1Char(')');
}

void add_font_choices(QComboBox* combo, const QStringList& families)
{
    for (const QString& family : families)
        combo->addItem(font_choice_label(family), family);
}

} // namespace clavora
