#include "core/keyboard/layout_id.h"

#include "core/typing/keyboard_layouts.h"

#include <QRegularExpression>

namespace clavora {

QString LayoutId::name() const
{
    return variant.isEmpty() ? layout : layout + u'(' + variant + u')';
}

std::optional<LayoutId> LayoutId::parse(const QString& name)
{
    // xkeyboard-config names layouts in lower case and variants with letters, digits, '_' and '-';
    // anything else (a path, a rules file, an include) never reaches the keymap compiler.
    static const QRegularExpression form(QStringLiteral("^([a-z][a-z0-9_]{0,31})(?:\\(([A-Za-z0-9_-]{1,48})\\))?$"));
    const QRegularExpressionMatch m = form.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    return LayoutId{m.captured(1), m.captured(2)};
}

bool is_builtin_layout(const QString& name)
{
    return LAYOUTS.contains(name);
}

} // namespace clavora
