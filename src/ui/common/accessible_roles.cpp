/*
 * Lets widgets carry an accessibility role or a decorative mark as Qt properties, which a factory
 * installed once into Qt's accessibility system reads back. Marking a widget installs the factory,
 * stores the property and drops any interface Qt already built with another role, so the factory
 * is consulted next time. announce renames a widget and posts an alert event for it.
 */
#include "ui/common/accessible_roles.h"

#include <QAccessibleWidget>
#include <QVariant>

namespace clavora {

namespace {

constexpr const char* ROLE_PROPERTY = "clavora_accessible_role";
constexpr const char* DECORATIVE_PROPERTY = "clavora_decorative";

class Decoration : public QAccessibleWidget {
public:
    explicit Decoration(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Reporting it invisible and nameless lets screen readers skip it.
        s.invisible = true;
        return s;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* role_factory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // The decorative mark wins over any role, and a widget with neither gets nullptr, which leaves
    // it to Qt's other factories.
    if (widget->property(DECORATIVE_PROPERTY).toBool())
        return new Decoration(widget);
    const QVariant role = widget->property(ROLE_PROPERTY);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
}

} // namespace

namespace {

// Qt keeps the interface it first made for a widget (a label's, made as soon as its text was
// set): one made before the widget was marked is dropped, so the next query asks the factory.
void forget_unless(QWidget* widget, QAccessible::Role role)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    // An interface that already has the wanted role is kept.
    if (iface && iface->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void install_factory()
{
    // The static initialiser runs only once, so repeated calls never install the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(role_factory);
        return true;
    }();
    (void)installed;
}

} // namespace

void set_accessible_role(QWidget* widget, QAccessible::Role role)
{
    install_factory();
    widget->setProperty(ROLE_PROPERTY, int(role));
    forget_unless(widget, role);
}

void mark_decorative(QWidget* widget)
{
    install_factory();
    widget->setProperty(DECORATIVE_PROPERTY, true);
    forget_unless(widget, QAccessible::Graphic);
}

void announce(QWidget* widget, const QString& text)
{
    widget->setAccessibleName(text);
    QAccessibleEvent event(widget, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace clavora
