/*
 * Qt Test cases for the profile chooser dialog. Most tests build a Fixture, open a ProfileDialog
 * over the test app's window and drive it through its widgets: the drop-down, the name entry, and
 * the create, select and cancel buttons. They then check three things: the prompts recorded by the
 * app's fake prompts, the dialog's result and closed state, and the users stored in the database.
 * A few tests use QtPrompts with real message boxes or a real nested wait, and answer them from a
 * zero-delay timer that fires once the modal loop is running. Tests that switch language restore
 * French afterwards, because the other tests compare French text.
 */
#include "core/i18n.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "hang_alarm.h"
#include "layout_check.h"
#include "temp_home.h"
#include "test_app.h"
#include "typing.h"
#include "ui/window/clavora_app.h"
#include "ui/common/flat_button.h"
#include "ui/pages/profile_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

// A test application with a real progress database in a temporary folder.
struct Fixture {
    // Declared before db, so the folder exists by the time the constructor opens the database
    // inside it; members are built in declaration order.
    QTemporaryDir dir;
    // Supplies the window, the fake clock and the fake prompts that each test reads back.
    TestApp app;
    // Owns the database; app.db only holds a raw pointer to it.
    std::unique_ptr<Database> db;

    Fixture()
    {
        db = std::make_unique<Database>(dir.path(), app.fake_clock);
        app.db = db.get();
    }

    // Lists the stored user names in the database's own order, so tests can check what was really
    // written and not just what the dialog shows.
    QStringList names() const
    {
        QStringList out;
        for (const UserRow& u : db->get_users())
            out << u.name;
        return out;
    }
};

// Reads the drop-down's texts in display order; the tests compare this list against their expected
// orders.
QStringList combo_items(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

} // namespace

class TestProfileDialog : public QObject {
    Q_OBJECT
private slots:
    // Zoé is created before Ana, yet the expected list is Ana, Défaut, Zoé, so the dialog sorts by
    // name rather than by creation order, and it preselects the current user.
    void opens_on_the_current_profile_with_its_fixed_size()
    {
        Fixture f;
        f.db->create_user(QStringLiteral("Zoé"));
        const int ana = f.db->create_user(QStringLiteral("Ana"));
        f.db->set_current_user(ana, QStringLiteral("Ana"));
        ProfileDialog dialog(&f.app.window, &f.app, true);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.isModal());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Choisir un profil"));
        QCOMPARE(dialog.width(), 380);
        const QStringList cut = layout_problems(&dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        QCOMPARE(combo_items(dialog.combo), (QStringList{"Ana", "Défaut", "Zoé"}));
        QCOMPARE(dialog.combo->currentText(), QStringLiteral("Ana"));
        QVERIFY(dialog.cancel_button);
        QCOMPARE(dialog.cancel_button->text(), QStringLiteral("Annuler"));
        QCOMPARE(dialog.select_button->text(), QStringLiteral("Selectionner"));
        QCOMPARE(dialog.create_button->text(), QStringLiteral("Creer"));
    }

    // With a 1001 px window and the 380 px dialog, the x offset is (1001 - 380) / 2 = 310 after
    // integer division, measured from the window's global top-left.
    void centres_over_the_main_window()
    {
        Fixture f;
        f.app.window.setGeometry(100, 50, 1001, 800);
        f.app.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.app.window));
        ProfileDialog dialog(&f.app.window, &f.app);
        const QPoint origin = f.app.window.mapToGlobal(QPoint(0, 0));
        QCOMPARE(dialog.pos(), origin + QPoint((1001 - 380) / 2, (800 - dialog.height()) / 2));
    }

    // Names are trimmed before checking, and the duplicate check ignores case, accented capitals
    // included. Blank names give "Nom requis"; any spelling of the existing "Défaut" gives "Nom
    // existant".
    void creating_refuses_bad_names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "Nom requis" << "Entrez un nom.";
        QTest::newRow("blanks only") << "   " << "Nom requis" << "Entrez un nom.";
        QTest::newRow("same name") << "Défaut" << "Nom existant" << "Ce profil existe deja.";
        QTest::newRow("small letters") << "défaut" << "Nom existant" << "Ce profil existe deja.";
        QTest::newRow("accented capital") << "DÉFAUT" << "Nom existant" << "Ce profil existe deja.";
        QTest::newRow("blanks around") << "  défaut " << "Nom existant" << "Ce profil existe deja.";
    }
    // After a refusal, exactly one warning is shown and nothing is stored. The entry keeps what
    // was typed so the learner can correct it, and the dialog stays open.
    void creating_refuses_bad_names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, message);
        Fixture f;
        ProfileDialog dialog(&f.app.window, &f.app);
        dialog.new_entry->setText(typed);
        dialog.create_button->click();

        QCOMPARE(f.app.fake_prompts.kinds(), QStringList{"warning"});
        QCOMPARE(f.app.fake_prompts.shown[0].title, title);
        QCOMPARE(f.app.fake_prompts.shown[0].text, message);
        QCOMPARE(f.names(), QStringList{"Défaut"});
        QCOMPARE(combo_items(dialog.combo), QStringList{"Défaut"});
        QCOMPARE(dialog.new_entry->text(), typed);
        QVERIFY(!dialog.is_closed());
        QVERIFY(dialog.isVisible());
    }

    // Émile gets id 3 after Défaut (1) and Zoé (2). The expected order puts Émile after Zoé,
    // matching code-point order, where É comes after Z.
    void created_profile_is_listed_in_name_order_then_selected()
    {
        Fixture f;
        f.db->create_user(QStringLiteral("Zoé"));
        ProfileDialog dialog(&f.app.window, &f.app);
        // Return in the entry creates; the dialog stays open on the new name.
        dialog.new_entry->setFocus();
        // The surrounding blanks are typed on purpose; the stored and listed name must come out
        // trimmed.
        type_text(dialog.new_entry, QStringLiteral("  Émile "));
        press_key(dialog.new_entry, Qt::Key_Return);
        QVERIFY(f.app.fake_prompts.shown.isEmpty());
        QCOMPARE(combo_items(dialog.combo), (QStringList{"Défaut", "Zoé", "Émile"}));
        QCOMPARE(dialog.combo->currentText(), QStringLiteral("Émile"));
        QVERIFY(dialog.new_entry->text().isEmpty());
        QVERIFY(!dialog.is_closed());
        // Creating alone sets no result; only selecting does.
        QVERIFY(!dialog.result);

        dialog.select_button->click();
        QVERIFY(dialog.is_closed());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result, std::optional(ProfileChoice{3, "Émile"}));
        // Choosing is the caller's business: the dialog leaves the current profile alone.
        QCOMPARE(f.db->current_user_id(), 1);
    }

    // Pressing Return while the drop-down has focus acts like the select button.
    void return_in_the_drop_down_selects()
    {
        Fixture f;
        const int id = f.db->create_user(QStringLiteral("Bea"));
        ProfileDialog dialog(&f.app.window, &f.app);
        dialog.combo->setCurrentIndex(dialog.combo->findText(QStringLiteral("Bea")));
        press_key(dialog.combo, Qt::Key_Return);
        QCOMPARE(dialog.result, std::optional(ProfileChoice{id, "Bea"}));
        QVERIFY(dialog.is_closed());
    }

    // The default profile is listed under its name in the interface language and chosen as
    // the stored profile.
    void the_default_profile_is_listed_in_the_interface_language()
    {
        // Everything runs before any check, so that French is restored even if a QCOMPARE below
        // fails and returns early.
        set_locale_dir(QStringLiteral(CLAVORA_BUILD_DIR "/locale"));
        set_language(QStringLiteral("de"));
        Fixture f;
        f.db->create_user(QStringLiteral("Bea"));
        ProfileDialog dialog(&f.app.window, &f.app);
        const QStringList shown = combo_items(dialog.combo);
        const QString current = dialog.combo->currentText();
        dialog.new_entry->setText(QStringLiteral("standard"));
        // Lowercase "standard" collides with the translated display name of the default profile,
        // so the duplicate check compares against what is shown.
        dialog.create_button->click();
        // Selecting the translated "Standard" still yields the stored name "Défaut" with id 1.
        dialog.combo->setCurrentIndex(dialog.combo->findText(QStringLiteral("Standard")));
        dialog.select_button->click();
        set_locale_dir(QString());
        set_language(QStringLiteral("fr"));

        QCOMPARE(shown, (QStringList{"Bea", "Standard"}));
        QCOMPARE(current, QStringLiteral("Standard"));
        QCOMPARE(f.app.fake_prompts.kinds(), QStringList{"warning"});  // "standard" is taken
        QCOMPARE(dialog.result, std::optional(ProfileChoice{1, "Défaut"}));
        QCOMPARE(f.names(), (QStringList{"Bea", "Défaut"}));
    }

    // Two refusals in sequence: a listed profile that no longer exists gives "Introuvable", and an
    // empty drop-down gives "Selection requise". Neither closes the dialog.
    void selecting_refuses_a_missing_choice()
    {
        Fixture f;
        const int gone = f.db->create_user(QStringLiteral("Gone"));
        ProfileDialog dialog(&f.app.window, &f.app);
        dialog.combo->setCurrentIndex(dialog.combo->findText(QStringLiteral("Gone")));
        // Deleted elsewhere (the profiles page) while the list was on display.
        f.db->delete_user(gone);
        dialog.select_button->click();
        // Emptying the list leaves no current item, which is the case the second warning covers.
        dialog.combo->clear();
        dialog.select_button->click();

        QCOMPARE(f.app.fake_prompts.kinds(), (QStringList{"warning", "warning"}));
        QCOMPARE(f.app.fake_prompts.shown[0].title, QStringLiteral("Introuvable"));
        QCOMPARE(f.app.fake_prompts.shown[0].text, QStringLiteral("Profil introuvable."));
        QCOMPARE(f.app.fake_prompts.shown[1].title, QStringLiteral("Selection requise"));
        QCOMPARE(f.app.fake_prompts.shown[1].text, QStringLiteral("Choisissez un profil."));
        QVERIFY(!dialog.is_closed());
        QVERIFY(!dialog.result);
    }

    // An exclusive transaction on a second connection makes both the create and the select
    // attempts fail. Each failure is shown as an error whose text names the database file in
    // native separators.
    void locked_database_is_reported_and_the_dialog_stays()
    {
        Fixture f;
        ProfileDialog dialog(&f.app.window, &f.app);
        {
            // Another program holds the file while the learner creates a profile.
            sqlite::Connection other(f.db->db_path(), sqlite::Connection::Mode::ReadWrite);
            other.exec("BEGIN EXCLUSIVE");
            dialog.new_entry->setText(QStringLiteral("Léa"));
            dialog.create_button->click();
            dialog.select_button->click();
            // Rolled back inside the block, so the lock is released before the checks read the
            // database through f.db.
            other.exec("ROLLBACK");
        }
        QCOMPARE(f.app.fake_prompts.kinds(), (QStringList{"error", "error"}));
        QVERIFY(f.app.fake_prompts.shown[0].text.contains(QDir::toNativeSeparators(f.db->db_path())));
        QVERIFY(!dialog.is_closed());
        QCOMPARE(dialog.new_entry->text(), QStringLiteral("Léa"));
        // The failed create leaves the entry text in place and adds nothing, either to the list or
        // to the database.
        QCOMPARE(combo_items(dialog.combo), QStringList{"Défaut"});
        QCOMPARE(f.names(), QStringList{"Défaut"});
    }

    // Cancel gives no result but does not undo a profile that was already created.
    void cancelling_after_creating_keeps_the_new_profile()
    {
        Fixture f;
        ProfileDialog dialog(&f.app.window, &f.app, true);
        dialog.new_entry->setText(QStringLiteral("Léo"));
        dialog.create_button->click();
        dialog.cancel_button->click();
        QVERIFY(dialog.is_closed());
        QVERIFY(!dialog.result);
        QCOMPARE(f.names(), (QStringList{"Défaut", "Léo"}));
    }

    // With cancelling allowed, a window close request acts as Cancel and asks nothing.
    void close_request_cancels_when_allowed()
    {
        Fixture f;
        ProfileDialog dialog(&f.app.window, &f.app, true);
        dialog.close();
        QVERIFY(dialog.is_closed());
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.result);
        QVERIFY(f.app.fake_prompts.shown.isEmpty());
    }

    // Without cancelling there is no cancel button, and a close request becomes a quit question.
    // The queued "no" makes close() return false, and both the dialog and the main window stay up.
    void close_request_without_cancel_asks_and_no_keeps_the_dialog()
    {
        Fixture f;
        f.app.window.show();
        ProfileDialog dialog(&f.app.window, &f.app, false);
        QVERIFY(!dialog.cancel_button);
        f.app.fake_prompts.yes_no_answers.enqueue(false);
        QVERIFY(!dialog.close());
        QCOMPARE(f.app.fake_prompts.kinds(), QStringList{"question"});
        QCOMPARE(f.app.fake_prompts.shown[0].title, QStringLiteral("Quitter"));
        QCOMPARE(f.app.fake_prompts.shown[0].text, QStringLiteral("Quitter Clavora ?"));
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.is_closed());
        QVERIFY(f.app.window.isVisible());
    }

    // The real question box, answered by pressing what the learner sees.
    void quit_question_speaks_the_interface_language_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("answer");
        QTest::newRow("French, yes") << "fr" << "Oui" << QStringList{"Non", "Oui"} << true;
        QTest::newRow("French, no") << "fr" << "Non" << QStringList{"Non", "Oui"} << false;
        QTest::newRow("French, Escape") << "fr" << "Escape" << QStringList{"Non", "Oui"} << false;
        QTest::newRow("German, yes") << "de" << "Ja" << QStringList{"Ja", "Nein"} << true;
    }
    // ask_yes_no blocks in the message box's own loop, so the zero-delay timer runs while the box
    // is the active modal widget. It records the text and button labels, then presses the
    // requested button or Escape.
    void quit_question_speaks_the_interface_language()
    {
        QFETCH(QString, language);
        QFETCH(QString, press);
        QFETCH(QStringList, buttons);
        QFETCH(bool, answer);
        set_locale_dir(QStringLiteral(CLAVORA_TEST_LOCALE_DIR));
        set_language(language);
        QStringList seen;
        QString seen_text;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen_text = box->text();
            for (QAbstractButton* b : box->buttons())
                seen << b->text();
            // Sorting makes the comparison independent of button placement; for example French
            // gives Non, Oui whatever order they appear in on screen.
            seen.sort();  // the style decides their order on screen
            if (press == QStringLiteral("Escape")) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == press) {
                    b->click();
                    return;
                }
            }
            // Rejecting closes the box so the call returns, instead of waiting forever when no
            // label matched.
            box->reject();  // no such button: close anyway, the checks below tell what was there
        });
        QtPrompts prompts;
        const bool yes = prompts.ask_yes_no(nullptr, QStringLiteral("Quitter"), QStringLiteral("Quitter Clavora ?"));
        // Restored before the checks, so a failing comparison cannot leave another language
        // active.
        set_language(QStringLiteral("fr"));
        set_locale_dir(QString());
        QCOMPARE(seen_text, QStringLiteral("Quitter Clavora ?"));
        QCOMPARE(seen, buttons);
        QCOMPARE(yes, answer);
    }

    void heading_and_buttons_keep_their_room_data()
    {
        QTest::addColumn<bool>("allow_cancel");
        QTest::newRow("start-up") << false;
        QTest::newRow("from the statistics") << true;
    }
    // The margins are checked in both modes, since the start-up mode has no cancel button in the
    // button row.
    void heading_and_buttons_keep_their_room()
    {
        QFETCH(bool, allow_cancel);
        Fixture f;
        ProfileDialog dialog(&f.app.window, &f.app, allow_cancel);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QLabel* heading = nullptr;
        // The heading is found by its text; if several labels matched, the last one would be used.
        for (QLabel* l : dialog.findChildren<QLabel*>())
            if (l->text() == QStringLiteral("Choisir un profil"))
                heading = l;
        QVERIFY(heading);
        // 24 px above the heading, 40 px at its sides, 8 px between it and the list.
        QCOMPARE(heading->geometry().top(), 24);
        QCOMPARE(heading->geometry().left(), 40);
        // QRect::right() is left + width - 1, so this expression puts the heading's right edge 40
        // px inside the dialog's right edge.
        QCOMPARE(heading->geometry().right(), dialog.width() - 1 - 40);
        // bottom() + 1 is the first pixel row under the heading, so the gap is exactly 8 px.
        QCOMPARE(dialog.combo->geometry().top(), heading->geometry().bottom() + 1 + 8);
        // The button row follows the entry row (4 px under the entry) after 12 px.
        QCOMPARE(dialog.select_button->geometry().top(), dialog.new_entry->geometry().bottom() + 1 + 4 + 12);
        if (allow_cancel)
            QCOMPARE(dialog.cancel_button->geometry().top(), dialog.select_button->geometry().top());
        // The dialog ends 22 px under its buttons: no band of empty background below them.
        QCOMPARE(dialog.height(), dialog.select_button->geometry().bottom() + 1 + 22);
    }

    // Pixel checks on grabbed images. The closed drop-down may hold nothing lighter than the text
    // colour, must show the text colour somewhere, and must be mostly surface2. The open list must
    // paint the current row in the accent colour and the other row in surface2.
    void the_drop_down_list_wears_the_dialog_colours()
    {
        Fixture f;
        f.db->create_user(QStringLiteral("Zoé"));
        ProfileDialog dialog(&f.app.window, &f.app, true);
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QColor surface2 = f.app.color(QStringLiteral("surface2"));
        const QColor text = f.app.color(QStringLiteral("text"));
        const QColor accent = f.app.color(QStringLiteral("accent"));

        // The closed list: the entry's background, the text colour, nothing bright.
        const QImage closed = dialog.combo->grab().toImage();
        // Counts pixels per colour, so the most frequent colour can be taken as the background.
        QMap<QRgb, int> counts;
        bool text_seen = false;
        for (int y = 0; y < closed.height(); ++y)
            for (int x = 0; x < closed.width(); ++x) {
                const QColor c = closed.pixelColor(x, y);
                QVERIFY2(c.lightness() <= text.lightness(), qPrintable(QStringLiteral("%1 at %2,%3").arg(c.name()).arg(x).arg(y)));
                ++counts[c.rgb()];
                text_seen = text_seen || c == text;
            }
        QVERIFY(text_seen);
        // max_element over the map values gives the entry with the highest count; its key is that
        // colour.
        QCOMPARE(QColor(std::max_element(counts.begin(), counts.end()).key()), surface2);

        // The open list: the same colours, the chosen row in the accent colour.
        dialog.combo->showPopup();
        QAbstractItemView* list = dialog.combo->view();
        QTRY_VERIFY(list->isVisible());
        const QImage open = list->viewport()->grab().toImage();
        // Setting CLAVORA_SHOTS to a folder saves screenshots of the dialog and of the open list
        // there; the checks do not depend on it.
        if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty()) {
            dialog.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/profile_dialog.png"));
            list->window()->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/profile_dialog_list.png"));
        }
        const QRect current = list->visualRect(list->currentIndex());
        // With exactly two rows (Défaut and Zoé), 1 - row maps row 0 to 1 and row 1 to 0, which
        // gives the row that is not current.
        const QRect other = list->visualRect(list->model()->index(1 - list->currentIndex().row(), 0));
        // Sampled 2 px inside the row's left edge, at its vertical middle, to stay clear of the
        // text.
        QCOMPARE(open.pixelColor(current.left() + 2, current.center().y()), accent);
        QCOMPARE(open.pixelColor(other.left() + 2, other.center().y()), surface2);
        dialog.combo->hidePopup();
    }

    // Uses the real application window. A "yes" to the quit question hides it, and both it and the
    // dialog are scheduled for deletion. The configuration file is never written.
    void quitting_from_the_chooser_ends_the_program_without_its_closing_step()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        QPointer<ClavoraApp> main = new ClavoraApp(&prompts, &clock);
        main->show();
        // The application window serves both as the dialog's parent and as its app.
        ProfileDialog* dialog = new ProfileDialog(main, main, false);
        QPointer<ProfileDialog> dialog_alive(dialog);
        prompts.yes_no_answers.enqueue(true);
        dialog->close();  // the window manager's close button
        QCOMPARE(prompts.kinds(), QStringList{"question"});
        QVERIFY(dialog->is_closed());
        QVERIFY(!dialog->result);
        QVERIFY(!main->isVisible());

        // Runs the pending deferred deletions now, so the QPointers turn null if deleteLater was
        // used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!main);
        QVERIFY(!dialog_alive);
        // on_close would have written the configuration; this way out deliberately does not.
        QVERIFY(!QFileInfo::exists(home.app_dir() + "/config.json"));
    }

    // The timer fires inside choose_profile's wait. It picks Nina and selects, which ends the wait
    // with that choice. The dialog must be parented to the app's window and allow cancelling.
    void real_chooser_waits_for_the_learner()
    {
        // The program's own prompts open this dialog and wait in a nested loop until it closes.
        Fixture f;
        const int id = f.db->create_user(QStringLiteral("Nina"));
        QPointer<ProfileDialog> seen;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<ProfileDialog*>(QApplication::activeModalWidget());
            if (!seen)
                return;
            seen->combo->setCurrentIndex(seen->combo->findText(QStringLiteral("Nina")));
            seen->select_button->click();
        });
        QtPrompts prompts;
        const std::optional<ProfileChoice> choice = prompts.choose_profile(nullptr, &f.app, true);
        QVERIFY(seen);
        QVERIFY(seen->allow_cancel);
        QCOMPARE(choice, std::optional(ProfileChoice{id, "Nina"}));
        QCOMPARE(seen->parentWidget(), &f.app.window);
    }

    // A window closed under the chooser deletes it: the wait ends with no choice instead of
    // holding the program in a loop that nothing ends.
    void chooser_deleted_while_waited_for_gives_no_choice()
    {
        Fixture f;
        // Created without a parent so the timer can delete it; choose_profile opens its dialog as
        // a child of this widget.
        auto* main = new QWidget;
        bool was_open = false;
        QTimer::singleShot(0, [&] {
            // Confirms the dialog really was open under main before deleting it, so the empty
            // result cannot come from the dialog never opening.
            was_open = main->findChild<ProfileDialog*>() != nullptr;
            delete main;
        });
        const HangAlarm alarm("the profile chooser deleted while waited for");
        QtPrompts prompts;
        const std::optional<ProfileChoice> choice = prompts.choose_profile(main, &f.app, true);
        QVERIFY(was_open);
        QVERIFY(!choice);
    }
};

// Generates main(), which creates the QApplication and runs every private slot as a test.
QTEST_MAIN(TestProfileDialog)
#include "test_profile_dialog.moc"
