/*
 * Builds, reads and applies the keyboard-layout choice of the settings. fill_keyboard_choices
 * stores each entry's layout name as its item data; keyboard_choice reads that back, and
 * apply_keyboard_choice writes it to the configuration before telling the sidebar and every built
 * page. make_layout_search copies the entry texts once, so it must be called after the drop-down
 * is filled.
 */
#include "ui/pages/keyboard_choice.h"

#include "core/i18n.h"
#include "core/keyboard/keyboard_source.h"
#include "core/keyboard/layout_id.h"
#include "core/keyboard/layout_registry.h"
#include "core/keyboard/layout_setting.h"
#include "core/typing/keyboard_layouts.h"
#include "ui/common/app_context.h"
#include "ui/common/setting_writes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>

namespace clavora {

void fill_keyboard_choices(QComboBox* combo, const QString& chosen)
{
    // Built-in layouts use their own name as both text and data.
    for (const QString& name : LAYOUTS.names())
        combo->addItem(name, name);
    const QString language = layout_names_language();
    const QList<RegistryLayout>& registry = registry_layouts(language);
    if (const std::optional<LayoutId> desktop = desktop_layout()) {
        const QString shown = layout_display_name(desktop->name(), language);
        combo->insertSeparator(combo->count());
        combo->addItem(fill(_("Clavier de ce poste : {name}"), {{QStringLiteral("name"), shown}}), desktop->name());
    }
    // A separator goes before the registry only when it has entries; separators have empty text,
    // which the search field skips.
    if (!registry.isEmpty())
        combo->insertSeparator(combo->count());
    for (const RegistryLayout& l : registry)
        combo->addItem(l.description, l.id.name());
    // The list holds long names: its pop-up is as wide as they are, the drop-down keeps its size.
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
    combo->setMaxVisibleItems(20);
    // findData returns the first match, so a layout that is both the desktop's and in the registry
    // selects the desktop entry. When nothing matches, the index is -1, nothing is selected, and
    // the placeholder shows the stored name.
    const int index = combo->findData(chosen);
    combo->setCurrentIndex(index);
    if (index < 0)
        combo->setPlaceholderText(chosen);
}

QString keyboard_choice(const QComboBox* combo)
{
    const QVariant data = combo->currentData();
    // With no entry selected there is no data, and the combo's text is returned instead.
    return data.isValid() ? data.toString() : combo->currentText();
}

QLineEdit* make_layout_search(QWidget* parent, QComboBox* combo)
{
    auto* search = new QLineEdit(parent);
    search->setPlaceholderText(_("Rechercher une disposition…"));
    search->setAccessibleName(search->placeholderText());
    search->setClearButtonEnabled(true);
    QStringList names;
    // The texts are copied once; entries added to the drop-down later are not offered.
    for (int i = 0; i < combo->count(); ++i)
        if (!combo->itemText(i).isEmpty())
            names << combo->itemText(i);
    auto* completer = new QCompleter(new QStringListModel(names, search), search);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Case-insensitive substring match: part of a name from anywhere in it finds the entry.
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(15);
    search->setCompleter(completer);
    QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), search, [combo, search](const QString& text) {
        // Only an exact text match selects; when texts repeat, the first entry is taken.
        const int index = combo->findText(text, Qt::MatchExactly);
        if (index < 0)
            return;
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for the user's own choices,
        // so it is emitted here to run the drop-down's handler.
        emit combo->activated(index);
        // The field is for finding, the drop-down shows what is chosen.
        QMetaObject::invokeMethod(search, &QLineEdit::clear, Qt::QueuedConnection);
    });
    return search;
}

void apply_keyboard_choice(QWidget* parent, AppContext* app, const QString& name)
{
    SettingWrites writes(parent, app);
    QString shown = name;
    if (is_builtin_layout(name)) {
        writes.set(keys::keyboard_layout, name);
        // Only a file that already names a desktop layout gets the key rewritten.
        if (app->config_mgr && !app->config_mgr->get(keys::xkb_layout).isEmpty()) {
            writes.set(keys::xkb_layout, QString());
            writes.set(keys::xkb_variant, QString());
        }
    } else if (const std::optional<LayoutId> id = LayoutId::parse(name)) {
        writes.set(keys::xkb_layout, id->layout);
        writes.set(keys::xkb_variant, id->variant);
    }
    // All writes are reported together once they are made.
    writes.report();
    // A name with no drawable keyboard is drawn as AZERTY, while the stored setting keeps the name
    // chosen.
    const QString drawn = is_builtin_layout(name) || keyboard_source(name) ? name : QStringLiteral("AZERTY");
    app->show_keyboard_layout(layout_display_name(drawn, layout_names_language()));
    // Pages not built yet read the layout when they are.
    for (QWidget* page : app->pages.built_pages())
        if (auto* hooks = dynamic_cast<PageHooks*>(page))
            hooks->update_layout(drawn);
}

void show_layout_problem(QLabel* label, AppContext* app)
{
    const QString problem = chosen_layout(app->config_mgr).problem;
    label->setText(problem);
    // The label is hidden whenever the problem text is empty.
    label->setVisible(!problem.isEmpty());
}

} // namespace clavora
