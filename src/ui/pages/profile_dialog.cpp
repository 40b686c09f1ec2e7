#include "ui/pages/profile_dialog.h"

#include "ui/common/dialog_wait.h"

#include "core/i18n.h"
#include "core/store/profile_names.h"
#include "ui/common/app_context.h"
#include "ui/common/database_action.h"
#include "ui/common/accessible_roles.h"
#include "ui/common/flat_button.h"
#include "ui/common/shell_widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace clavora {

namespace {

// Halving rounds down, not towards zero: a main window narrower than the dialog gives a
// negative difference, and the dialog must then sit one pixel further left rather than right,
// the same way round as every other odd difference.
int floor_div(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

ProfileDialog::ProfileDialog(QWidget* parent, AppContext* app, bool allow_cancel)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      app(app), allow_cancel(allow_cancel)
{
    setWindowTitle(_("Choisir un profil"));
    set_accessible_role(this, QAccessible::Dialog);
    setWindowModality(Qt::ApplicationModal);
    paint_background(this, app->color(QStringLiteral("bg")));
    _build();
    // No band of empty background under the buttons, whatever the fonts make of the rows.
    QLayout* content = layout();
    setFixedSize(WIDTH, content->hasHeightForWidth() ? content->totalHeightForWidth(WIDTH)
                                                     : content->totalSizeHint().height());
    _place();
    show();
    activateWindow();
}

void ProfileDialog::_build()
{
    const QString family = app->current_font;
    const QColor bg = app->color(QStringLiteral("bg"));
    const QColor surface2 = app->color(QStringLiteral("surface2"));
    const QColor text = app->color(QStringLiteral("text"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* heading = make_label(this, _("Choisir un profil"), shell_font(family, 16, true), text, bg);
    heading->setAlignment(Qt::AlignCenter);
    // The room around the heading belongs to a layout: a label's own margins are lost when the
    // dialog is shown.
    auto* heading_row = new QHBoxLayout;
    heading_row->setContentsMargins(40, 24, 40, 8);
    heading_row->addWidget(heading);
    column->addLayout(heading_row);

    combo = new QComboBox(this);
    combo->setObjectName(QStringLiteral("profile_combo"));
    combo->setEditable(false);
    combo->setFont(shell_font(family, 13));
    // In the dialog's own colours, like the entry below it, list included: the platform's
    // white box would be the one bright thing on the dark dialog.
    const QString accent = app->color(QStringLiteral("accent")).name();
    combo->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %1; padding: 4px 8px; }"
                       "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                       " selection-background-color: %4; selection-color: white; outline: none; }"
                       // The open list draws its rows as the drop-down's own items.
                       "QComboBox::item { background: %1; color: %2; }"
                       "QComboBox::item:selected { background: %4; color: white; }")
            .arg(surface2.name(), text.name(), bg.name(), accent));
    combo->setMinimumContentsLength(24);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->installEventFilter(this);
    auto* combo_row = new QHBoxLayout;
    combo_row->setContentsMargins(40, 0, 40, 10);
    combo_row->addWidget(combo, 0, Qt::AlignHCenter);
    column->addLayout(combo_row);
    _refresh_list();
    _show_current_profile();

    column->addWidget(make_separator(this, surface2, 30, 6));

    auto* new_label = make_label(this, _("Nouveau profil :"), shell_font(family, 10),
                                 app->color(QStringLiteral("text_dim")), bg);
    new_label->setContentsMargins(40, 0, 0, 0);
    column->addWidget(new_label);

    new_entry = new QLineEdit(this);
    new_entry->setFont(shell_font(family, 11));
    new_entry->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 5px solid %1; }")
                                 .arg(surface2.name(), text.name()));
    new_entry->setFixedWidth(new_entry->fontMetrics().averageCharWidth() * 18 + 14);
    connect(new_entry, &QLineEdit::returnPressed, this, &ProfileDialog::_create);
    new_label->setBuddy(new_entry);
    create_button = new FlatButton(this, {.text = _("Creer"),
                                          .command = [this] { _create(); },
                                          .bg = surface2,
                                          .fg = text,
                                          .font = shell_font(family, 10),
                                          .padx = 10,
                                          .pady = 4});
    auto* entry_row = new QHBoxLayout;
    entry_row->setContentsMargins(40, 4, 40, 4);
    entry_row->setSpacing(8);
    entry_row->addWidget(new_entry);
    entry_row->addWidget(create_button);
    entry_row->addStretch(1);
    column->addLayout(entry_row);

    select_button = new FlatButton(this, {.text = _("Selectionner"),
                                          .command = [this] { _select(); },
                                          .bg = app->color(QStringLiteral("accent")),
                                          .fg = QColor(Qt::white),
                                          .font = shell_font(family, 12, true),
                                          .padx = 18,
                                          .pady = 8});
    auto* button_row = new QHBoxLayout;
    button_row->setContentsMargins(30, 12, 30, 22);
    button_row->setSpacing(8);  // 4 px on either side of each button
    button_row->addStretch(1);
    button_row->addWidget(select_button);
    if (allow_cancel) {
        cancel_button = new FlatButton(this, {.text = _("Annuler"),
                                              .command = [this] { _cancel(); },
                                              .bg = surface2,
                                              .fg = text,
                                              .font = shell_font(family, 11),
                                              .padx = 14,
                                              .pady = 8});
        button_row->addWidget(cancel_button);
    }
    button_row->addStretch(1);
    column->addLayout(button_row);
}

void ProfileDialog::_place()
{
    QWidget* main = app->window_widget();
    int x = 0;
    int y = 0;
    if (main && main->isVisible()) {
        const QPoint origin = main->mapToGlobal(QPoint(0, 0));
        x = origin.x() + floor_div(main->width() - width(), 2);
        y = origin.y() + floor_div(main->height() - height(), 2);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        x = floor_div(screen->geometry().width() - width(), 2);
        y = floor_div(screen->geometry().height() - height(), 2);
    }
    move(x, y);
}

std::optional<ProfileChoice> ProfileDialog::wait()
{
    if (!wait_until_closed(this, _closed))
        return std::nullopt;
    return result;
}

bool ProfileDialog::_read_users()
{
    // A locked or damaged database is told to the learner; the dialog stays as it was.
    return run_database_action(this, *app->prompts, [&] { _users = app->db->get_users(); });
}

void ProfileDialog::_refresh_list(std::optional<int> show_id)
{
    if (!_read_users())
        return;
    _list_read = true;
    combo->clear();
    for (const UserRow& user : _users) {
        combo->addItem(profile_display_name(user.id, user.name));
        if (show_id && user.id == *show_id)
            combo->setCurrentIndex(combo->count() - 1);
    }
}

void ProfileDialog::_show_current_profile()
{
    const int current = combo->findText(
        profile_display_name(app->db->current_user_id(), app->db->current_user_name()), Qt::MatchExactly);
    if (current >= 0)
        combo->setCurrentIndex(current);
}

void ProfileDialog::_select()
{
    if (!_list_read) {
        // The names could not be read when the dialog opened (the file was busy): read them
        // now and let the learner pick, rather than asking for a choice from an empty list.
        _refresh_list();
        _show_current_profile();
        return;
    }
    const QString name = combo->currentText().trimmed();
    if (name.isEmpty()) {
        app->prompts->warning(this, _("Selection requise"), _("Choisissez un profil."));
        return;
    }
    if (!_read_users())
        return;
    for (const UserRow& user : _users) {
        if (profile_display_name(user.id, user.name) == name) {
            result = ProfileChoice{user.id, user.name};
            _finish();
            return;
        }
    }
    app->prompts->warning(this, _("Introuvable"), _("Profil introuvable."));
}

void ProfileDialog::_create()
{
    const QString name = new_entry->text().trimmed();
    if (name.isEmpty()) {
        app->prompts->warning(this, _("Nom requis"), _("Entrez un nom."));
        return;
    }
    if (!_read_users())
        return;
    if (profile_name_taken(_users, name)) {
        app->prompts->warning(this, _("Nom existant"), _("Ce profil existe deja."));
        return;
    }
    int id = 0;
    if (!run_database_action(this, *app->prompts, [&] { id = app->db->create_user(name); }))
        return;
    new_entry->clear();
    _refresh_list(id);
}

void ProfileDialog::_cancel()
{
    result.reset();
    _finish();
}

void ProfileDialog::_on_close()
{
    if (allow_cancel) {
        _cancel();
        return;
    }
    if (!app->prompts->ask_yes_no(this, _("Quitter"), _("Quitter Clavora ?")))
        return;
    result.reset();
    _finish();
    // Ends the program without the main window's own closing step.
    app->destroy_window();
}

void ProfileDialog::_finish()
{
    if (_closed)
        return;
    _closed = true;
    // Inside a close request the pending close itself hides the window once accepted.
    if (!_in_close_request)
        close();
    emit closed();
}

void ProfileDialog::closeEvent(QCloseEvent* event)
{
    if (_closed) {
        event->accept();
        return;
    }
    // The window manager's close button never closes by itself: it cancels or asks.
    _in_close_request = true;
    _on_close();
    _in_close_request = false;
    if (_closed)
        event->accept();
    else
        event->ignore();
}

void ProfileDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is the close button's key: it cancels, or asks before leaving the program.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        _on_close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ProfileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == combo && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
            _select();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<ProfileChoice> QtPrompts::choose_profile(QWidget* parent, AppContext* app, bool allow_cancel)
{
    QPointer<ProfileDialog> dialog = new ProfileDialog(parent ? parent : app->window_widget(), app, allow_cancel);
    const std::optional<ProfileChoice> choice = dialog->wait();
    if (dialog)
        dialog->deleteLater();
    return choice;
}

} // namespace clavora
