// The profiles page inside the real program: a fresh home folder whose progress database has
// "Défaut", "Léa" (two sessions) and "Zoé" (none), with "Défaut" active.
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "interface_language.h"
#include "temp_home.h"
#include "typing.h"
#include "ui/common/flat_button.h"
#include "ui/pages/profiles_page.h"
#include "ui/window/clavora_app.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <memory>
#include <optional>

using namespace clavora;
using namespace clavora::test;

namespace {

// Every session the fixture saves and every lesson-progress check refers to this lesson file, so
// reports and progress look-ups find the same lesson.
const QString LESSON_FILE = QStringLiteral("01_rangee_base_index.txt");

// The fixture builds the whole program on a throw-away home folder, so each test starts from the
// same database and leaves nothing behind. Tests reach the page, the database and the sidebar
// through it.
struct Program {
    TempHome home;
    FakePrompts prompts;
    FakeClock clock;
    // The fixture holds the window in a unique_ptr so that it is built only after the database has
    // been seeded in the constructor.
    std::unique_ptr<ClavoraApp> app;
    // An optional second connection to the progress database, kept empty until hold_database()
    // fills it.
    std::optional<sqlite::Connection> holder;
    // The ids create_user gave Léa and Zoé, so later checks compare ids rather than names.
    int lea = 0;
    int zoe = 0;

    Program()
    {
        QDir().mkpath(data_dir());
        {
            // The inner block destroys this Database, and with it its connection, before
            // ClavoraApp opens the same data folder.
            Database db(data_dir(), clock);
            lea = db.create_user(QStringLiteral("Léa"));
            zoe = db.create_user(QStringLiteral("Zoé"));
            // save_session takes no user id, so Léa is made current first to own the two sessions
            // that follow.
            db.set_current_user(lea, QStringLiteral("Léa"));
            // The first sessions hold the figures the page shows for Léa. Best CPM is max(180,
            // 220) = 220. Mean precision is (95.0 + 90.5) / 2 = 92.75, which shows as "92.8%".
            db.save_session(QStringLiteral("Rangée de base : index"), LESSON_FILE, 180, 36, 95.0, 1, 42.0, 130,
                            QStringLiteral("AZERTY"));
            db.save_session(QStringLiteral("Rangée de base : index"), LESSON_FILE, 220, 44, 90.5, 2, 40.0, 130,
                            QStringLiteral("AZERTY"));
        }
        app = std::make_unique<ClavoraApp>(&prompts, &clock);
        app->resize(1400, 850);
        app->show();
        // The page is chosen before the start-up wait, so a test finds it already on screen once
        // the constructor returns.
        app->show_page(QStringLiteral("profiles"));
        // The start-up chooser (three profiles) is answered "cancel"; only what the page says counts.
        QTRY_VERIFY_WITH_TIMEOUT(!app->startup_prompt_timer().isActive(), 30000);
        // Prompts from start-up are dropped, so prompts.shown and kinds() list only what the test
        // itself triggers.
        prompts.shown.clear();
    }

    QString data_dir() const { return home.app_dir() + QStringLiteral("/data"); }
    // This is the window's own Database, so checks read exactly what the page wrote, through the
    // same connection.
    Database& db() const { return *app->db; }

    ProfilesPage* page() const
    {
        // dynamic_cast gives null if the "profiles" entry is not a ProfilesPage, and every helper
        // below would then dereference null.
        return dynamic_cast<ProfilesPage*>(app->pages.value(QStringLiteral("profiles")));
    }

    // The list's texts are returned verbatim, with the two leading blanks and the "  (actif)"
    // suffix that marks the active profile.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < page()->listbox->count(); ++i)
            out << page()->listbox->item(i)->text();
        return out;
    }

    // An empty string stands for "no row or several rows selected", so a test can tell these apart
    // from any real row text.
    QString selected_row() const
    {
        const auto items = page()->listbox->selectedItems();
        return items.size() == 1 ? items.first()->text() : QString();
    }

    // The index into page()->users() is used as the list row, which holds only while the list
    // shows the users in that same order.
    void select(const QString& name) const
    {
        for (int i = 0; i < page()->users().size(); ++i)
            if (page()->users()[i].name == name) {
                QListWidget* list = page()->listbox;
                // Clicks go to the viewport at the row's centre, so the list's own selection
                // handling runs as for a real click.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  list->visualItemRect(list->item(i)).center());
                // This compares the panel with the stored name. That matches only where the shown
                // name equals it, as with the French "Défaut".
                QCOMPARE(page()->lbl_name->text(), name);
                return;
            }
        // If no profile has that name, the helper fails the test rather than carrying on with the
        // old selection.
        QFAIL(qPrintable(QStringLiteral("no row for ") + name));
    }

    // The count comes from the global statistics for one id, the same figure the page shows as "N
    // sessions".
    int sessions_of(int uid) const { return db().get_global_stats_for(uid).sessions; }

    // A profile counts as existing only if get_users() still returns its id; erasing must keep it,
    // deleting must drop it.
    bool profile_exists(int uid) const
    {
        for (const UserRow& user : db().get_users())
            if (user.id == uid)
                return true;
        return false;
    }

    // The helper opens a second read-write connection to progress.db and begins an exclusive
    // transaction. While that transaction is open, the window's reads and writes fail as locked.
    void hold_database()
    {
        // The path must be the file the window uses, data_dir()/progress.db, or the lock would
        // hold nothing the page touches.
        holder.emplace(data_dir() + QStringLiteral("/progress.db"), sqlite::Connection::Mode::ReadWrite);
        holder->exec("BEGIN EXCLUSIVE");
    }

    // Must follow hold_database(). The helper rolls the empty transaction back and closes the
    // connection, so the window can read and write again.
    void let_go()
    {
        holder->exec("ROLLBACK");
        holder.reset();
    }
};

// The helper presses and releases the left button at the widget's centre, as a learner's click
// would.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Reports go straight into the temporary home folder, which is removed along with the fixture.
QString pdf_path(const Program& p, const QString& name)
{
    return p.home.path() + QLatin1Char('/') + name;
}

// A file counts as written only if it starts with the PDF signature. The tests also expect false
// for paths that were never written, the empty path included.
bool is_pdf(const QString& path)
{
    return read_file(path).startsWith("%PDF-");
}

} // namespace

class TestProfilesPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // QVERIFY checks the return value of qputenv. The French texts the tests expect depend on
        // this value being set before any window exists.
        QVERIFY(qputenv("LANGUAGE", "fr"));
        // Set for the whole run, before any Program exists, so every export below writes its PDF
        // the same way.
        qputenv("CLAVORA_PDF_WRITER", "minimal");
    }

    void lists_profiles_by_name_and_marks_the_active_one()
    {
        Program p;
        // "Défaut" comes first and is marked active, although the fixture only created Léa and
        // Zoé.
        QCOMPARE(p.rows(), (QStringList{"  Défaut  (actif)", "  Léa", "  Zoé"}));
        QCOMPARE(p.selected_row(), QStringLiteral("  Défaut  (actif)"));
        QCOMPARE(p.page()->lbl_name->text(), QStringLiteral("Défaut"));
        // A profile with no sessions shows zeros, with the precision still at one decimal. Only
        // the active profile gets the "(profil actif)" tail.
        QCOMPARE(p.page()->lbl_stats->text(),
                 QStringLiteral("0 session  |  Meilleur CPM : 0  |  Precision moy. : 0.0%  |  Cree le 2026-03-14"
                                "  (profil actif)"));

        // Another profile's figures, without the active mark; the mean is shown with one decimal.
        p.select(QStringLiteral("Léa"));
        QCOMPARE(p.page()->lbl_stats->text(),
                 QStringLiteral("2 sessions  |  Meilleur CPM : 220  |  Precision moy. : 92.8%  |  Cree le 2026-03-14"));

        // Every control can be found by assistive technology.
        for (QWidget* w : QList<QWidget*>{p.page()->listbox, p.page()->new_name_var, p.page()->activate_button,
                                          p.page()->export_button, p.page()->clear_button, p.page()->delete_button,
                                          p.page()->create_button}) {
            // Each control must give assistive technology an interface whose Name is non-blank
            // once trimmed. The class name in the failure message shows which control lacks one.
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            QVERIFY(face);
            QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(), w->metaObject()->className());
        }
    }

    // The default profile keeps its stored name "Défaut" and reads in the interface language
    // wherever it is named: the list, the panel, the sidebar, the questions and the report.
    void the_default_profile_reads_in_the_interface_language()
    {
        // The English SystemLanguage is made before Program, so the window is built in English. It
        // outlives the window because it is destroyed last.
        const SystemLanguage english(QStringLiteral("en"));
        Program p;
        QCOMPARE(p.rows(), (QStringList{"  Default  (active)", "  Léa", "  Zoé"}));
        QCOMPARE(p.page()->lbl_name->text(), QStringLiteral("Default"));
        QVERIFY2(p.page()->lbl_stats->text().startsWith(QStringLiteral("0 sessions  |  ")),
                 qPrintable(p.page()->lbl_stats->text()));
        QCOMPARE(p.app->profile_label->text(), QStringLiteral("👤 Default"));

        // false refuses the clear question, so the click only shows its text and erases nothing.
        p.prompts.yes_no_answers.enqueue(false);
        click(p.page()->clear_button);
        QCOMPARE(p.prompts.shown.last().text, QStringLiteral("Clear all data for “Default”?"));

        const QString report = pdf_path(p, QStringLiteral("default.pdf"));
        p.prompts.path_answers.enqueue(report);
        click(p.page()->export_button);
        // shown[0] is the refused clear question, so shown[1] is the save chooser, whose text is
        // the proposed file name.
        QVERIFY2(p.prompts.shown[1].text.startsWith(QStringLiteral("Clavora_Default_")),
                 qPrintable(p.prompts.shown[1].text));
        QVERIFY(read_file(report).contains("(Default)"));

        // Its shown name is taken: a second "Default" beside it would be two rows alike.
        p.prompts.shown.clear();
        p.page()->new_name_var->setFocus();
        // Typed in lower case, "default" still collides with the shown "Default", since names are
        // compared without letter case, as the next tests show.
        type_text(p.page()->new_name_var, QStringLiteral("default"));
        click(p.page()->create_button);
        // A single warning and nothing else means no profile was made.
        QCOMPARE(p.prompts.kinds(), QStringList{"warning"});

        // Switching away and back puts the shown name in the sidebar again; the database keeps
        // the stored one.
        p.app->set_active_profile(p.lea, QStringLiteral("Léa"));
        // id 1 is the default profile; set_active_profile is given its stored name, and the
        // sidebar must still translate it.
        p.app->set_active_profile(1, QStringLiteral("Défaut"));
        QCOMPARE(p.app->profile_label->text(), QStringLiteral("👤 Default"));
        QCOMPARE(p.db().current_user_name(), QStringLiteral("Défaut"));
        // front() is the default profile, whose stored name stays French whatever the interface
        // language.
        QCOMPARE(p.db().get_users().front().name, QStringLiteral("Défaut"));
    }

    void activating_makes_the_profile_current_everywhere_data()
    {
        // The same activation is run twice, through the button and through a double click on the
        // row.
        QTest::addColumn<bool>("double_click");
        QTest::newRow("button") << false;
        QTest::newRow("double click") << true;
    }
    void activating_makes_the_profile_current_everywhere()
    {
        QFETCH(bool, double_click);
        Program p;
        p.select(QStringLiteral("Zoé"));
        if (double_click) {
            QListWidget* list = p.page()->listbox;
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                               list->visualItemRect(list->item(2)).center());
        } else {
            click(p.page()->activate_button);
        }
        // Activation must reach the database, the sidebar and the list alike; checking only one of
        // these would miss a half-done switch.
        QCOMPARE(p.db().current_user_id(), p.zoe);
        QCOMPARE(p.app->profile_label->text(), QStringLiteral("👤 Zoé"));
        QCOMPARE(p.rows(), (QStringList{"  Défaut", "  Léa", "  Zoé  (actif)"}));
        QCOMPARE(p.selected_row(), QStringLiteral("  Zoé  (actif)"));
        // Activation asks nothing, so no prompt at all may appear.
        QVERIFY(p.prompts.shown.isEmpty());
    }

    void actions_without_a_selected_row_only_warn()
    {
        Program p;
        // With the selection cleared, each action must fall back on its warning.
        p.page()->listbox->clearSelection();
        // Create is left out because it works from the typed name, not from the selection.
        for (FlatButton* button : {p.page()->activate_button, p.page()->export_button, p.page()->clear_button,
                                   p.page()->delete_button}) {
            // Clearing before each click means each button is checked on its own single warning.
            p.prompts.shown.clear();
            click(button);
            QCOMPARE(p.prompts.kinds(), QStringList{"warning"});
            QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Selection"));
            QCOMPARE(p.prompts.shown[0].text, QStringLiteral("Selectionnez d'abord un profil."));
        }
        // Nothing may change: the active profile is still id 1 and there are still three profiles.
        QCOMPARE(p.db().current_user_id(), 1);
        QCOMPARE(p.db().get_users().size(), 3);
    }

    void creating_refuses_empty_and_existing_names_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Only blanks count as no name. The other two rows show that names are trimmed and
        // compared without letter case before the duplicate check.
        QTest::newRow("only blanks") << "   " << "Nom requis" << "Entrez un nom.";
        QTest::newRow("other letter case") << "LÉA" << "Nom existant" << "Ce nom existe deja.";
        QTest::newRow("blanks around an existing name") << "  zoé " << "Nom existant" << "Ce nom existe deja.";
    }
    void creating_refuses_empty_and_existing_names()
    {
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, text);
        Program p;
        p.page()->new_name_var->setFocus();
        // type_text sends keys into the focused field, so the field gets focus first.
        type_text(p.page()->new_name_var, typed);
        click(p.page()->create_button);
        QCOMPARE(p.prompts.kinds(), QStringList{"warning"});
        QCOMPARE(p.prompts.shown[0].title, title);
        QCOMPARE(p.prompts.shown[0].text, text);
        // A refused name must add no profile and keep the active one.
        QCOMPARE(p.db().get_users().size(), 3);
        QCOMPARE(p.db().current_user_id(), 1);
    }

    void creating_adds_the_profile_and_activates_it()
    {
        Program p;
        p.page()->new_name_var->setFocus();
        // The blanks around the name are dropped: "  Éloïse " is stored and shown as "Éloïse".
        type_text(p.page()->new_name_var, QStringLiteral("  Éloïse "));
        click(p.page()->create_button);
        QVERIFY(p.prompts.shown.isEmpty());
        QCOMPARE(p.db().current_user_name(), QStringLiteral("Éloïse"));
        QCOMPARE(p.app->profile_label->text(), QStringLiteral("👤 Éloïse"));
        // The field is emptied after creating, ready for the next name.
        QCOMPARE(p.page()->new_name_var->text(), QString());
        QVERIFY(p.rows().contains(QStringLiteral("  Éloïse  (actif)")));
        // The new profile is both active and selected, so the panel shows it at once.
        QCOMPARE(p.selected_row(), QStringLiteral("  Éloïse  (actif)"));
        QCOMPARE(p.page()->lbl_name->text(), QStringLiteral("Éloïse"));
    }

    void exporting_another_profile_leaves_the_current_one_data()
    {
        // A relative answer is put under the home folder by pdf_path. "missing/lea.pdf" names a
        // folder that does not exist, so saving fails with an error after the chooser.
        QTest::addColumn<QString>("answer");  // the path chosen, "" for cancel
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("written");
        QTest::newRow("path chosen") << "lea.pdf" << QStringList{"save", "info"} << true;
        QTest::newRow("chooser cancelled") << "" << QStringList{"save"} << false;
        QTest::newRow("folder missing") << "missing/lea.pdf" << QStringList{"save", "error"} << false;
    }
    void exporting_another_profile_leaves_the_current_one()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, kinds);
        QFETCH(bool, written);
        Program p;
        // An empty answer stays empty instead of going through pdf_path, which is how FakePrompts
        // is told the chooser was cancelled.
        const QString path = answer.isEmpty() ? QString() : pdf_path(p, answer);
        // The answer is queued before the click; FakePrompts hands it to the save chooser when the
        // page asks.
        p.prompts.path_answers.enqueue(path);
        p.select(QStringLiteral("Léa"));
        click(p.page()->export_button);

        QCOMPARE(p.prompts.kinds(), kinds);
        QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Enregistrer le PDF"));
        // The proposed name is "Clavora_" + profile + "_" + date in yyyyMMdd, here
        // "Clavora_Léa_20260314.pdf".
        QCOMPARE(p.prompts.shown[0].text, QStringLiteral("Clavora_Léa_20260314.pdf"));
        QCOMPARE(p.prompts.save_filters, QStringList{"PDF (*.pdf);;Tous les fichiers (*.*)"});
        QCOMPARE(is_pdf(path), written);
        if (written)
            QCOMPARE(p.prompts.shown[1].text, QStringLiteral("PDF enregistre :\n") + path);
        // Only the "folder missing" row ends in an error, whose text must name the path that
        // failed.
        if (kinds.last() == QLatin1String("error")) {
            QCOMPARE(p.prompts.shown[1].title, QStringLiteral("Erreur"));
            QVERIFY2(p.prompts.shown[1].text.contains(path), qPrintable(p.prompts.shown[1].text));
        }
        // Exporting another profile must not switch to it or touch its sessions.
        QCOMPARE(p.db().current_user_id(), 1);
        QCOMPARE(p.db().current_user_name(), QStringLiteral("Défaut"));
        QCOMPARE(p.app->profile_label->text(), QStringLiteral("👤 Défaut"));
        QCOMPARE(p.sessions_of(p.lea), 2);
    }

    void the_report_is_of_the_selected_profile()
    {
        // The exported file holds Léa's best speed in its summary, not the empty active profile's figures.
        Program p;
        const QString lea = pdf_path(p, QStringLiteral("lea.pdf"));
        const QString own = pdf_path(p, QStringLiteral("own.pdf"));
        // The two answers are used in order: the first export gets lea.pdf, the second gets
        // own.pdf.
        p.prompts.path_answers << lea << own;
        p.select(QStringLiteral("Léa"));
        click(p.page()->export_button);
        p.select(QStringLiteral("Défaut"));
        click(p.page()->export_button);
        QVERIFY(is_pdf(lea) && is_pdf(own));
        // " : 220)" is Léa's best speed as the report's summary writes it. The active profile,
        // with no sessions, must not show it.
        QVERIFY(read_file(lea).contains(" : 220)"));
        QVERIFY(!read_file(own).contains(" : 220)"));
    }

    void erasing_offers_the_report_first_data()
    {
        QTest::addColumn<QString>("who");
        // The three-way answer: true asks for the report first, false erases at once, and an empty
        // optional cancels.
        QTest::addColumn<std::optional<bool>>("export_answer");
        // The yes/no answer is read only for Zoé, who has no sessions and so gets a warning
        // question instead of the three-way one.
        QTest::addColumn<bool>("confirm");  // answer of the warning question (profiles without sessions)
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("erased");
        // "yes" gives four prompts: the question, the save chooser, the report-saved notice and
        // the done notice.
        QTest::newRow("yes: report, then erase")
            << "Léa" << std::optional<bool>(true) << false << QStringList{"three-way question", "save", "info", "info"}
            << true;
        QTest::newRow("no: erase at once")
            << "Léa" << std::optional<bool>(false) << false << QStringList{"three-way question", "info"} << true;
        QTest::newRow("cancel: nothing") << "Léa" << std::optional<bool>() << false
                                         << QStringList{"three-way question"} << false;
        QTest::newRow("no sessions, confirmed")
            << "Zoé" << std::optional<bool>() << true << QStringList{"warning question", "info"} << true;
        QTest::newRow("no sessions, refused")
            << "Zoé" << std::optional<bool>() << false << QStringList{"warning question"} << false;
    }
    void erasing_offers_the_report_first()
    {
        QFETCH(QString, who);
        QFETCH(std::optional<bool>, export_answer);
        QFETCH(bool, confirm);
        QFETCH(QStringList, kinds);
        QFETCH(bool, erased);
        Program p;
        const int uid = who == QStringLiteral("Léa") ? p.lea : p.zoe;
        const QString report = pdf_path(p, QStringLiteral("before.pdf"));
        // All three answers are queued for every row; a path the page never asks for just stays
        // unused.
        p.prompts.yes_no_cancel_answers.enqueue(export_answer);
        p.prompts.yes_no_answers.enqueue(confirm);
        p.prompts.path_answers.enqueue(report);
        p.select(who);
        click(p.page()->clear_button);

        QCOMPARE(p.prompts.kinds(), kinds);
        if (who == QStringLiteral("Léa")) {
            QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Exporter avant effacement"));
            QCOMPARE(p.prompts.shown[0].text, QStringLiteral("'Léa' a 2 sessions.\nExporter un PDF avant d'effacer ?"));
        } else {
            QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Confirmation"));
            QCOMPARE(p.prompts.shown[0].text, QStringLiteral("Effacer toutes les donnees de 'Zoé' ?"));
        }
        // The report was written before the data went.
        QCOMPARE(is_pdf(report), export_answer == true);
        if (export_answer == true)
            QVERIFY(read_file(report).contains(" : 220)"));
        if (erased) {
            QCOMPARE(p.prompts.shown.last().title, QStringLiteral("Fait"));
            QCOMPARE(p.prompts.shown.last().text, QStringLiteral("Donnees de '") + who + QStringLiteral("' effacees."));
        }
        // Only erasing Léa drops her count from 2 to 0. Zoé's rows and every refused or cancelled
        // row leave it at 2.
        QCOMPARE(p.sessions_of(p.lea), who == QStringLiteral("Léa") && erased ? 0 : 2);
        // Erasing keeps the profile itself, whatever the answers.
        QVERIFY(p.profile_exists(uid));
        QCOMPARE(p.db().current_user_id(), 1);
        if (erased)
            QCOMPARE(p.selected_row(), QStringLiteral("  Défaut  (actif)"));
    }

    void erasing_touches_only_the_selected_profile()
    {
        Program p;
        // The active profile has sessions of its own that must survive erasing Léa's.
        p.db().save_session(QStringLiteral("Rangée de base : index"), LESSON_FILE, 150, 30, 99.0, 0, 41.0, 130,
                            QStringLiteral("AZERTY"));
        // "No" to the report offer erases Léa's data at once.
        p.prompts.yes_no_cancel_answers.enqueue(false);
        p.select(QStringLiteral("Léa"));
        click(p.page()->clear_button);
        QCOMPARE(p.sessions_of(p.lea), 0);
        QCOMPARE(p.sessions_of(1), 1);
        // Progress for the shared lesson file is still there, so erasing Léa did not clear lesson
        // progress the active profile still has.
        QVERIFY(p.db().get_lesson_progress(LESSON_FILE).has_value());
    }

    void deleting_offers_the_report_first_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<std::optional<bool>>("export_answer");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("deleted");
        // Deleting asks the same questions as erasing; only the texts and the outcome differ.
        QTest::newRow("yes: report, then delete")
            << "Léa" << std::optional<bool>(true) << false << QStringList{"three-way question", "save", "info", "info"}
            << true;
        QTest::newRow("no: delete at once")
            << "Léa" << std::optional<bool>(false) << false << QStringList{"three-way question", "info"} << true;
        QTest::newRow("cancel: nothing") << "Léa" << std::optional<bool>() << false
                                         << QStringList{"three-way question"} << false;
        QTest::newRow("no sessions, confirmed")
            << "Zoé" << std::optional<bool>() << true << QStringList{"warning question", "info"} << true;
        QTest::newRow("no sessions, refused")
            << "Zoé" << std::optional<bool>() << false << QStringList{"warning question"} << false;
    }
    void deleting_offers_the_report_first()
    {
        QFETCH(QString, who);
        QFETCH(std::optional<bool>, export_answer);
        QFETCH(bool, confirm);
        QFETCH(QStringList, kinds);
        QFETCH(bool, deleted);
        Program p;
        const int uid = who == QStringLiteral("Léa") ? p.lea : p.zoe;
        const QString report = pdf_path(p, QStringLiteral("before.pdf"));
        // The answers are queued as for erasing; the unused ones simply stay unused.
        p.prompts.yes_no_cancel_answers.enqueue(export_answer);
        p.prompts.yes_no_answers.enqueue(confirm);
        p.prompts.path_answers.enqueue(report);
        p.select(who);
        click(p.page()->delete_button);

        QCOMPARE(p.prompts.kinds(), kinds);
        if (who == QStringLiteral("Léa")) {
            QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Exporter avant suppression"));
            QCOMPARE(p.prompts.shown[0].text,
                     QStringLiteral("'Léa' a 2 sessions.\nExporter un PDF avant de supprimer ?"));
        } else {
            QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Confirmation"));
            QCOMPARE(p.prompts.shown[0].text, QStringLiteral("Supprimer le profil 'Zoé' et toutes ses donnees ?"));
        }
        // A report is written only when the three-way answer is "yes", and it holds Léa's 220.
        QCOMPARE(is_pdf(report), export_answer == true);
        if (export_answer == true)
            QVERIFY(read_file(report).contains(" : 220)"));
        if (deleted)
            QCOMPARE(p.prompts.shown.last().text, QStringLiteral("Profil '") + who + QStringLiteral("' supprime."));
        QCOMPARE(p.profile_exists(uid), !deleted);
        // An inactive row reads "  " + name, so this checks that the row has gone from the list
        // exactly when the profile was deleted.
        QCOMPARE(p.rows().contains(QStringLiteral("  ") + who), !deleted);
        QCOMPARE(p.db().current_user_id(), 1);
        // Deleting another profile leaves the sidebar on the active default.
        QCOMPARE(p.app->profile_label->text(), QStringLiteral("👤 Défaut"));
    }

    void deleting_the_active_profile_makes_the_default_one_active()
    {
        Program p;
        // Zoé becomes active first, so the delete removes the current profile.
        p.app->set_active_profile(p.zoe, QStringLiteral("Zoé"));
        // Zoé has no sessions, so one yes/no confirmation is all the page asks.
        p.prompts.yes_no_answers.enqueue(true);
        p.select(QStringLiteral("Zoé"));
        click(p.page()->delete_button);
        QCOMPARE(p.db().current_user_id(), 1);
        QCOMPARE(p.db().current_user_name(), QStringLiteral("Défaut"));
        QCOMPARE(p.app->profile_label->text(), QStringLiteral("👤 Défaut"));
        // The list falls back to the default profile, marked active and selected.
        QCOMPARE(p.rows(), (QStringList{"  Défaut  (actif)", "  Léa"}));
        QCOMPARE(p.selected_row(), QStringLiteral("  Défaut  (actif)"));
    }

    void the_default_profile_cannot_be_deleted_but_can_be_erased()
    {
        Program p;
        // The default profile gets a session, to show that the blocked delete leaves its data in
        // place.
        p.db().save_session(QStringLiteral("Rangée de base : index"), LESSON_FILE, 150, 30, 99.0, 0, 41.0, 130,
                            QStringLiteral("AZERTY"));
        FlatButton* remove = p.page()->delete_button;
        const QColor page_bg = p.app->color(QStringLiteral("bg"));
        const QColor red = p.app->color(QStringLiteral("error"));
        // Another profile: the button is the bright red one and deletes.
        p.select(QStringLiteral("Zoé"));
        QVERIFY(remove->isEnabled());
        QCOMPARE(remove->shown_background(), red);
        QVERIFY(remove->toolTip().isEmpty());

        // The default one: the button is plainly off, says why, and a click does nothing.
        p.select(QStringLiteral("Défaut"));
        QVERIFY(!remove->isEnabled());
        QCOMPARE(remove->toolTip(), QStringLiteral("Le profil par defaut ne peut pas etre supprime."));
        const QColor faded = remove->shown_background();
        // The faded button is accepted only if its red channel is less than half as far from the
        // page background as the bright red's is.
        QVERIFY2(std::abs(faded.red() - page_bg.red()) < std::abs(red.red() - page_bg.red()) / 2,
                 qPrintable(faded.name()));
        const QAccessibleInterface* access = QAccessible::queryAccessibleInterface(remove);
        // The disabled state must also reach assistive technology, not only the colour.
        QVERIFY(access && access->state().disabled);
        // A screenshot is saved only when CLAVORA_SHOTS names a folder.
        if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty())
            p.app->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/profiles_default.png"));
        // A "yes" is queued in case the click asked anything; the empty prompt list and the kept
        // session show it asked nothing.
        p.prompts.yes_no_answers.enqueue(true);
        click(remove);
        QVERIFY(p.prompts.shown.isEmpty());
        QVERIFY(p.profile_exists(1));
        QCOMPARE(p.sessions_of(1), 1);

        // Erasing stays allowed for the default profile. "No" to the report offer erases at once,
        // with one done notice.
        p.prompts.yes_no_cancel_answers.enqueue(false);
        click(p.page()->clear_button);
        QCOMPARE(p.prompts.kinds(), (QStringList{"three-way question", "info"}));
        QCOMPARE(p.sessions_of(1), 0);

        // Back on another profile the button works again.
        p.select(QStringLiteral("Léa"));
        QVERIFY(remove->isEnabled());
        QCOMPARE(remove->shown_background(), red);
        QVERIFY(remove->toolTip().isEmpty());
    }

    void the_proposed_report_name_is_a_file_name_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("plain") << "Maëlle" << "Clavora_Maëlle_20260314.pdf";
        // Slash and backslash each become "_" so the name cannot point into a folder.
        QTest::newRow("slash") << "a/b" << "Clavora_a_b_20260314.pdf";
        QTest::newRow("backslash") << "a\\b" << "Clavora_a_b_20260314.pdf";
        // Each of the seven characters between x and y becomes "_", giving seven underscores.
        QTest::newRow("Windows' reserved characters") << "x:*?\"<>|y" << "Clavora_x_______y_20260314.pdf";
        // Dots, blanks and "&" are kept as typed.
        QTest::newRow("dots and blanks stay") << ".. Zoé & Co." << "Clavora_.. Zoé & Co._20260314.pdf";
        // Tab, U+0001 and U+007F each become "_". So "a\tb" gives "a_b", and the trailing U+007F
        // plus the "_" before the date give "c__".
        QTest::newRow("control characters") << QStringLiteral("a\tb") + QChar(1) + "c" + QChar(0x7f) << "Clavora_a_b_c__20260314.pdf";
    }
    void the_proposed_report_name_is_a_file_name()
    {
        QFETCH(QString, profile);
        QFETCH(QString, proposed);
        Program p;
        // The profile goes straight into the database, so the page must be refreshed before its
        // row exists.
        p.db().create_user(profile);
        p.page()->refresh();
        p.select(profile);
        click(p.page()->export_button);
        QCOMPARE(p.prompts.kinds(), QStringList{"save"});
        QCOMPARE(p.prompts.shown[0].text, proposed);
        // QFileInfo keeps the whole text as the file name only if no part of it reads as a folder.
        QCOMPARE(QFileInfo(p.prompts.shown[0].text).fileName(), proposed);
    }

    void a_locked_database_shows_a_message_and_the_page_goes_on()
    {
        Program p;
        p.select(QStringLiteral("Léa"));
        // The lock is taken after Léa is selected, so the refresh below starts from a filled list.
        p.hold_database();

        // Every way in that reads or writes the database tells the learner and stops there.
        p.page()->refresh();
        QCOMPARE(p.prompts.kinds(), QStringList{"error"});
        QCOMPARE(p.prompts.shown[0].title, QStringLiteral("Erreur"));
        QVERIFY2(p.prompts.shown[0].text.contains(QStringLiteral("verrouillée")), qPrintable(p.prompts.shown[0].text));
        QVERIFY(p.rows().isEmpty());
        QCOMPARE(p.page()->lbl_name->text(), QString());

        p.prompts.shown.clear();
        p.page()->new_name_var->setFocus();
        type_text(p.page()->new_name_var, QStringLiteral("Marc"));
        // Creating a profile under the lock also fails with one error and leaves the active
        // profile as it was.
        click(p.page()->create_button);
        QCOMPARE(p.prompts.kinds(), QStringList{"error"});
        QCOMPARE(p.db().current_user_id(), 1);

        // Once the lock is released, a refresh brings back all three rows and asks nothing.
        p.let_go();
        p.prompts.shown.clear();
        p.page()->refresh();
        QVERIFY(p.prompts.shown.isEmpty());
        QCOMPARE(p.rows(), (QStringList{"  Défaut  (actif)", "  Léa", "  Zoé"}));

        // Erasing while locked leaves the data and the current profile as they were.
        p.select(QStringLiteral("Léa"));
        p.hold_database();
        p.prompts.shown.clear();
        // Erasing Léa under the lock reports one error and erases nothing.
        click(p.page()->clear_button);
        QCOMPARE(p.prompts.kinds(), QStringList{"error"});
        // The lock is released before the checks, which read through the window's own connection
        // and would fail otherwise.
        p.let_go();
        QCOMPARE(p.sessions_of(p.lea), 2);
        QCOMPARE(p.db().current_user_id(), 1);
    }
};

// QTEST_MAIN provides the QApplication the windows need and runs each private slot in turn, data
// rows included.
QTEST_MAIN(TestProfilesPage)
#include "test_profiles_page.moc"
