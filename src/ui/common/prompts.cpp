/*
 * Implements the Prompts interface with real Qt dialogs, plus save_file_as, which works through
 * any Prompts. Each question box starts with no standard buttons and gets translated buttons added
 * by role, so the answer is read from clickedButton() after exec() rather than from exec()'s
 * return value; the default and escape buttons decide what Return, Escape and closing the box
 * give. The choosers hand back Qt's empty path or invalid colour on cancel, turned into an empty
 * text or no value.
 */
#include "ui/common/prompts.h"

#include "core/i18n.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace clavora {

QString Prompts::save_file_as(QWidget* parent, const QString& title, const QString& suggested_name,
                              const QList<FileFilter>& filters, const QString& default_suffix)
{
    QStringList parts;
    for (const FileFilter& f : filters)
        parts << f.name + QStringLiteral(" (") + f.pattern + QLatin1Char(')');
    QString path = save_file(parent, title, suggested_name, parts.join(QStringLiteral(";;")));
    // The suffix is added only to a name without one: "notes" becomes "notes.pdf" with suffix pdf,
    // "notes.txt" stays, and a cancelled chooser's empty path stays empty.
    if (!path.isEmpty() && !default_suffix.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + default_suffix;
    return path;
}

void QtPrompts::message(QWidget* parent, Icon icon, const QString& title, const QString& text)
{
    switch (icon) {
    case Icon::Information: QMessageBox::information(parent, title, text); break;
    case Icon::Warning: QMessageBox::warning(parent, title, text); break;
    case Icon::Error: QMessageBox::critical(parent, title, text); break;
    }
}

namespace {

// A yes/no box with our own translated words on its buttons: Qt's standard Yes and No come from
// the toolkit's catalogue, which has no Luxembourgish, Occitan or Corsican and may be missing.
bool ask_with_own_buttons(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                          bool yes_by_default)
{
    QMessageBox box(icon, title, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(_("Oui"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(_("Non"), QMessageBox::NoRole);
    box.setDefaultButton(yes_by_default ? yes : no);
    box.setEscapeButton(no);
    box.exec();
    // Escape and closing the box click the escape button, No, so only Yes, pressed or taken by
    // Return as default, gives true.
    return box.clickedButton() == yes;
}

} // namespace

bool QtPrompts::ask_yes_no(QWidget* parent, const QString& title, const QString& text)
{
    // Yes is the default here, so Return answers yes.
    return ask_with_own_buttons(parent, QMessageBox::Question, title, text, true);
}

bool QtPrompts::ask_yes_no_warning(QWidget* parent, const QString& title, const QString& text)
{
    // What cannot be undone is not done by a hasty Return.
    return ask_with_own_buttons(parent, QMessageBox::Warning, title, text, false);
}

std::optional<bool> QtPrompts::ask_yes_no_cancel(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(_("Oui"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(_("Non"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(_("Annuler"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return true;
    if (box.clickedButton() == no)
        return false;
    // Escape and closing the box click Annuler, which lands here as no value.
    return std::nullopt;
}

std::unique_ptr<QMessageBox> make_choice_box(QWidget* parent, const QString& title, const QString& text,
                                             const QStringList& buttons)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Roles follow position: the first accepts, the last rejects, those between are actions; a
        // single button keeps AcceptRole and is both default and escape.
        const auto role = i == 0 ? QMessageBox::AcceptRole
                                 : i + 1 == buttons.size() ? QMessageBox::RejectRole : QMessageBox::ActionRole;
        QPushButton* button = box->addButton(buttons[i], role);
        button->setAccessibleName(buttons[i]);
        // Qt orders the buttons by role; the answer is the place in the caller's list.
        button->setProperty("choice_index", int(i));
        if (i == 0)
            box->setDefaultButton(button);
        if (i + 1 == buttons.size())
            box->setEscapeButton(button);
    }
    return box;
}

int QtPrompts::ask_choice(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)
{
    const std::unique_ptr<QMessageBox> box = make_choice_box(parent, title, text, buttons);
    box->exec();
    const QAbstractButton* clicked = box->clickedButton();
    // When nothing was clicked the last index, the way out, is returned, and an empty list gives
    // -1; with Garder, Remplacer, Annuler a press on Remplacer gives 1 whatever order Qt laid them
    // out in.
    return clicked ? clicked->property("choice_index").toInt() : int(buttons.size()) - 1;
}

bool QtPrompts::ask_retry(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    // Our own words on the buttons: Qt's standard ones would stay in English.
    QPushButton* retry = box.addButton(_("Réessayer"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(_("Annuler"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.setEscapeButton(cancel);
    box.exec();
    // Any other ending, Escape or closing included, means giving up.
    return box.clickedButton() == retry;
}

QString QtPrompts::open_file(QWidget* parent, const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString QtPrompts::save_file(QWidget* parent, const QString& title, const QString& suggested_name,
                             const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, suggested_name, filter);
}

QString QtPrompts::choose_folder(QWidget* parent, const QString& title, const QString& start_dir)
{
    return QFileDialog::getExistingDirectory(parent, title, start_dir);
}

std::optional<QColor> QtPrompts::choose_color(QWidget* parent, const QColor& initial, const QString& title)
{
    const QColor c = QColorDialog::getColor(initial, parent, title);
    // QColorDialog gives an invalid colour when cancelled, which becomes no value.
    if (!c.isValid())
        return std::nullopt;
    return c;
}

} // namespace clavora
