#include "ui/common/accessible_roles.h"

#include <QAccessibleWidget>
#include <QVariant>

namespace clavora {

namespace {

constexpr const char* ROLE_PROPERTY = "clavora_accessible_role";

QAccessibleInterface* role_factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(ROLE_PROPERTY);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

void set_accessible_role(QWidget* widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(role_factory);
        return true;
    }();
    (void)installed;
    widget->setProperty(ROLE_PROPERTY, int(role));
}

void announce(QWidget* widget, const QString& text)
{
    widget->setAccessibleName(text);
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace clavora
