/*
 * Supplies the default window closing and the built-in palette.
 */
#include "ui/common/app_context.h"

#include <QWidget>

namespace clavora {

void AppContext::destroy_window()
{
    // With no window there is nothing to close.
    if (QWidget* window = window_widget())
        window->close();
}

QMap<QString, QString> AppContext::default_colors()
{
    // Each call builds a fresh map. Its keys are the names color() looks up, and an unknown name
    // gives an invalid QColor.
    return {
        {QStringLiteral("bg"), QStringLiteral("#1a1a2e")},
        {QStringLiteral("surface"), QStringLiteral("#16213e")},
        {QStringLiteral("surface2"), QStringLiteral("#0f3460")},
        {QStringLiteral("accent"), QStringLiteral("#22c55e")},
        {QStringLiteral("accent2"), QStringLiteral("#53d8fb")},
        {QStringLiteral("text"), QStringLiteral("#eaeaea")},
        {QStringLiteral("text_dim"), QStringLiteral("#8892a4")},
        {QStringLiteral("success"), QStringLiteral("#4ecca3")},
        {QStringLiteral("warning"), QStringLiteral("#f5a623")},
        {QStringLiteral("error"), QStringLiteral("#ff6b6b")},
        {QStringLiteral("key_normal"), QStringLiteral("#1e2a45")},
    };
}

} // namespace clavora
