// Export, import and backups as the learner meets them: the profiles page's two buttons and the
// settings page's list of backups, driven by clicks and keys in the real program.
#include "core/exchange/backups.h"
#include "core/exchange/progress_archive.h"
#include "core/i18n.h"
#include "core/keystats/key_store.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "interface_language.h"
#include "layout_check.h"
#include "temp_home.h"
#include "ui/common/flat_button.h"
#include "ui/common/prompts.h"
#include "ui/pages/backup_section.h"
#include "ui/pages/profiles_page.h"
#include "ui/pages/settings_page.h"
#include "ui/window/clavora_app.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

const QString LESSON = QStringLiteral("01_rangee_base_index.txt");

// The program on a fresh home folder, with "Léa" (two sessions) active when asked for.
struct Program {
    TempHome home;
    FakePrompts prompts;
    FakeClock clock{1000.0, QDateTime(QDate(2026, 3, 14), QTime(9, 26))};
    std::unique_ptr<ClavoraApp> app;

    explicit Program(bool with_lea)
    {
        QDir().mkpath(data_dir());
        if (with_lea) {
            Database db(data_dir(), clock);
            const int lea = db.create_user(QStringLiteral("Léa"));
            db.set_current_user(lea, QStringLiteral("Léa"));
            const StoredSession first =
                db.save_session(QStringLiteral("Rangée de base"), LESSON, 180, 36, 95.0, 1, 42.0, 130, QStringLiteral("AZERTY"));
            db.save_session(QStringLiteral("Rangée de base"), LESSON, 220, 44, 90.5, 2, 40.0, 130, QStringLiteral("AZERTY"));
            // The first exercise's key figures.
            KeyStore(data_dir(), clock).record(lea, QStringLiteral("AZERTY"), {{U'j', true, -1}, {U'f', false, 240}}, first);
        }
        app = std::make_unique<ClavoraApp>(&prompts, &clock);
        app->resize(1400, 850);
        app->show();
        QTRY_VERIFY_WITH_TIMEOUT(!app->startup_prompt_timer().isActive(), 30000);
        prompts.shown.clear();
        app->show_page(QStringLiteral("profiles"));
    }

    QString data_dir() const { return home.app_dir() + QStringLiteral("/data"); }
    ProfilesPage* profiles() const { return dynamic_cast<ProfilesPage*>(app->pages.value(QStringLiteral("profiles"))); }
    SettingsPage* settings() const { return qobject_cast<SettingsPage*>(app->pages.value(QStringLiteral("settings"))); }

    void select_row(QListWidget* list, int row) const
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
    }
    void select_profile(const QString& name) const
    {
        for (int i = 0; i < profiles()->users().size(); ++i)
            if (profiles()->users()[i].name == name)
                return select_row(profiles()->listbox, i);
        QFAIL(qPrintable(QStringLiteral("no row for ") + name));
    }
    int sessions_of(const QString& name) const
    {
        for (const UserRow& user : app->db->get_users())
            if (user.name == name)
                return app->db->get_global_stats_for(user.id).sessions;
        return -1;
    }
    // The keys of a profile's key figures with their counts, as the statistics page reads them.
    QStringList keys_of(const QString& name) const
    {
        QStringList out;
        for (const UserRow& user : app->db->get_users())
            if (user.name == name && app->keystats)
                for (const KeyStore::Figures& f : app->keystats->keys(user.id, std::nullopt))
                    out << QStringLiteral("%1 %2/%3").arg(f.unit).arg(f.misses).arg(f.count);
        return out;
    }
    QStringList names() const
    {
        QStringList out;
        for (const UserRow& user : app->db->get_users())
            out << user.name;
        return out;
    }
};

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

QString last_text(const FakePrompts& prompts, const QString& kind)
{
    for (qsizetype i = prompts.shown.size() - 1; i >= 0; --i)
        if (prompts.shown[i].kind == kind)
            return prompts.shown[i].text;
    return QString();
}

} // namespace

class TestProgressTransfer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { set_language(QStringLiteral("fr")); }

    // Léa's progress leaves one computer by "Exporter la progression" and arrives on another by
    // "Importer une progression"; the second import asks about the profile of the same name.
    void a_profile_travels_through_the_two_buttons()
    {
        QTemporaryDir outside;
        const QString file = outside.filePath(QStringLiteral("léa.json"));
        {
            Program from(true);
            from.select_profile(QStringLiteral("Léa"));
            // "Ce profil", then the file's place.
            from.prompts.choice_answers << 0;
            from.prompts.path_answers << file;
            click(from.profiles()->export_progress_button);
            QCOMPARE(from.prompts.kinds(), QStringList({"choice", "save", "info"}));
            QCOMPARE(from.prompts.choice_buttons.first(), QStringList({"Ce profil", "Tous les profils", "Annuler"}));
            QCOMPARE(from.prompts.shown[1].text, QStringLiteral("Clavora_Léa_20260314.json"));
            QVERIFY2(from.prompts.shown[2].text.contains(file), qPrintable(from.prompts.shown[2].text));
            const ProgressArchive archive = read_archive(file);
            QCOMPARE(int(archive.profiles.size()), 1);
            QCOMPARE(archive.profiles[0].name, QStringLiteral("Léa"));
            QCOMPARE(int(archive.profiles[0].sessions.size()), 2);
        }

        Program to(false);
        to.prompts.path_answers << file;
        click(to.profiles()->import_progress_button);
        QCOMPARE(to.prompts.kinds(), QStringList({"open", "info"}));
        QCOMPARE(last_text(to.prompts, QStringLiteral("info")),
                 QStringLiteral("Importé depuis «léa.json» :\n1 profil créé\n2 sessions ajoutées"));
        // The list shows the new profile at once; the active one stays.
        QCOMPARE(to.profiles()->listbox->count(), 2);
        QVERIFY(to.profiles()->listbox->item(1)->text().contains(QStringLiteral("Léa")));
        QCOMPARE(to.sessions_of(QStringLiteral("Léa")), 2);
        QCOMPARE(to.keys_of(QStringLiteral("Léa")), QStringList({"f 1/1", "j 0/1"}));
        QCOMPARE(to.app->db->current_user_id(), 1);

        // Again, merged: nothing is added twice.
        to.prompts.shown.clear();
        to.prompts.path_answers << file;
        to.prompts.choice_answers << 0;
        click(to.profiles()->import_progress_button);
        QCOMPARE(to.prompts.kinds(), QStringList({"open", "choice", "info"}));
        QCOMPARE(to.prompts.choice_buttons.last(), QStringList({"Fusionner", "Importer sous «Léa (2)»", "Annuler"}));
        QVERIFY(to.prompts.shown[1].text.startsWith(QStringLiteral("Le profil «Léa» existe déjà ici.")));
        QVERIFY2(last_text(to.prompts, QStringLiteral("info")).endsWith(
                     QStringLiteral("1 profil fusionné\n0 session ajoutée\n2 sessions déjà présentes, non ajoutées")),
                 qPrintable(last_text(to.prompts, QStringLiteral("info"))));
        QCOMPARE(to.sessions_of(QStringLiteral("Léa")), 2);
        QCOMPARE(to.keys_of(QStringLiteral("Léa")), QStringList({"f 1/1", "j 0/1"}));

        // "Annuler" at the question changes nothing; "Importer sous" makes a second profile.
        to.prompts.shown.clear();
        to.prompts.path_answers << file;
        to.prompts.choice_answers << 2;
        click(to.profiles()->import_progress_button);
        QCOMPARE(to.prompts.kinds(), QStringList({"open", "choice"}));
        QCOMPARE(to.names(), QStringList({"Défaut", "Léa"}));
        to.prompts.path_answers << file;
        to.prompts.choice_answers << 1;
        click(to.profiles()->import_progress_button);
        QCOMPARE(to.names(), QStringList({"Défaut", "Léa", "Léa (2)"}));
        QCOMPARE(to.sessions_of(QStringLiteral("Léa (2)")), 2);
        QCOMPARE(to.profiles()->listbox->count(), 3);
    }

    // With the active profile merged into, the pages show its new sessions as after a change of
    // profile; "Tous les profils" writes every profile.
    void importing_into_the_active_profile_refreshes_what_is_shown()
    {
        QTemporaryDir outside;
        const QString file = outside.filePath(QStringLiteral("tous.json"));
        {
            Program from(true);
            from.select_profile(QStringLiteral("Léa"));
            from.prompts.choice_answers << 1;
            from.prompts.path_answers << file;
            click(from.profiles()->export_progress_button);
            QCOMPARE(from.prompts.shown[1].text, QStringLiteral("Clavora_tous les profils_20260314.json"));
            QCOMPARE(int(read_archive(file).profiles.size()), 2);
        }
        Program to(false);
        // Merging "Défaut" into the active "Défaut": no sessions there, so none arrive, and Léa comes new.
        to.prompts.path_answers << file;
        to.prompts.choice_answers << 0;
        click(to.profiles()->import_progress_button);
        QCOMPARE(to.prompts.kinds(), QStringList({"open", "choice", "info"}));
        QCOMPARE(to.names(), QStringList({"Défaut", "Léa"}));
        // The home page, shown next, reads the database afresh.
        to.select_profile(QStringLiteral("Léa"));
        click(to.profiles()->activate_button);
        QCOMPARE(to.app->db->get_global_stats().sessions, 2);
        QVERIFY(to.profiles()->lbl_stats->text().startsWith(QStringLiteral("2 sessions")));
    }

    // A file that is not ours is refused with its name and the reason, and nothing changes.
    void a_bad_file_is_told_and_changes_nothing()
    {
        Program p(true);
        const QString bad = p.home.path() + QStringLiteral("/photo.json");
        QVERIFY(write_file(bad, "{\"format\": \"clavora-progress\", \"version\": 7, \"profiles\": []}"));
        const QStringList before = p.names();
        p.prompts.path_answers << bad;
        click(p.profiles()->import_progress_button);
        QCOMPARE(p.prompts.kinds(), QStringList({"open", "error"}));
        QCOMPARE(p.prompts.shown[1].title, QStringLiteral("Erreur d'import"));
        QCOMPARE(p.prompts.shown[1].text,
                 QStringLiteral("Le fichier «%1» ne peut pas être importé : il a été écrit par une version plus "
                                "récente de Clavora (format 7) ; mettez Clavora à jour pour l'importer. Rien n'a "
                                "été modifié.").arg(QDir::toNativeSeparators(bad)));
        QCOMPARE(p.names(), before);
        QCOMPARE(p.sessions_of(QStringLiteral("Léa")), 2);
    }

    // The new buttons are reached with Tab, pressed with Space, and named for a screen reader.
    void the_new_controls_work_from_the_keyboard()
    {
        Program p(true);
        p.app->activateWindow();
        FlatButton* import = p.profiles()->import_progress_button;
        FlatButton* exporter = p.profiles()->export_progress_button;
        QVERIFY(import->focusPolicy() & Qt::TabFocus);
        exporter->setFocus();
        QTRY_VERIFY(exporter->hasFocus());
        QTest::keyClick(p.app.get(), Qt::Key_Tab);
        QTRY_VERIFY(import->hasFocus());
        QTest::keyClick(import, Qt::Key_Space);
        QCOMPARE(p.prompts.kinds(), QStringList({"open"}));

        p.app->show_page(QStringLiteral("settings"));
        BackupSection* backups = p.settings()->backups;
        QCOMPARE(backups->list->focusPolicy(), Qt::StrongFocus);
        QVERIFY(backups->restore_button->focusPolicy() & Qt::TabFocus);
        for (QWidget* w : {static_cast<QWidget*>(exporter), static_cast<QWidget*>(import),
                           static_cast<QWidget*>(backups->list), static_cast<QWidget*>(backups->restore_button)}) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName()));
        }
        // From the list, Tab leads to the restore button, which Return presses.
        backups->list->setFocus();
        QTRY_VERIFY(backups->list->hasFocus());
        QTest::keyClick(backups->list, Qt::Key_Tab);
        QTRY_VERIFY(backups->restore_button->hasFocus());
        QTest::keyClick(backups->restore_button, Qt::Key_Return);
        QCOMPARE(p.prompts.kinds().last(), QStringLiteral("warning question"));
    }

    // The start-up made the day's backup; a restore from the settings page, once confirmed, puts
    // it back, keeps what it replaced as a backup, and the pages show the restored data.
    void restoring_a_backup_from_the_settings_page()
    {
        Program p(true);
        const QList<BackupEntry> at_start = list_backups(p.data_dir());
        QCOMPARE(at_start.size(), 1);
        QCOMPARE(at_start.first().made.date(), QDate(2026, 3, 14));
        // Later that day: a new profile, made active, and a third session for Léa.
        const int max = p.app->db->create_user(QStringLiteral("Max"));
        p.app->set_active_profile(max, QStringLiteral("Max"));
        p.app->db->save_session(QStringLiteral("Rangée de base"), LESSON, 50, 10, 20.0, 9, 30.0, 60, QStringLiteral("AZERTY"));
        p.clock.advance(3600);

        p.app->show_page(QStringLiteral("settings"));
        BackupSection* backups = p.settings()->backups;
        QCOMPARE(backups->list->count(), 1);
        QVERIFY2(backups->list->item(0)->text().startsWith(QStringLiteral("2026-03-14 09:26   ")),
                 qPrintable(backups->list->item(0)->text()));
        QVERIFY(backups->list->item(0)->text().endsWith(QStringLiteral(" Kio")));
        // The newest is chosen already.
        QVERIFY(backups->list->item(0)->isSelected());
        QVERIFY(backups->restore_button->isEnabled());
        p.select_row(backups->list, 0);

        // "Non": nothing happens.
        p.prompts.yes_no_answers << false;
        click(backups->restore_button);
        QCOMPARE(p.prompts.kinds(), QStringList({"warning question"}));
        QVERIFY(p.prompts.shown[0].text.startsWith(QStringLiteral("Rétablir la sauvegarde du 2026-03-14 09:26 ?")));
        QCOMPARE(p.names(), QStringList({"Défaut", "Léa", "Max"}));

        p.prompts.yes_no_answers << true;
        click(backups->restore_button);
        QCOMPARE(p.prompts.kinds(), QStringList({"warning question", "warning question", "info"}));
        QCOMPARE(p.names(), QStringList({"Défaut", "Léa"}));
        // Max is gone with the restore: the default profile is active, as the sidebar says.
        QCOMPARE(p.app->db->current_user_id(), 1);
        QCOMPARE(p.app->profile_label->text(), QStringLiteral("👤 Défaut"));
        QCOMPARE(p.sessions_of(QStringLiteral("Léa")), 2);
        // The data it replaced is the newest backup in the list.
        QCOMPARE(backups->list->count(), 2);
        const QList<BackupEntry> now = list_backups(p.data_dir());
        QCOMPARE(now.first().made, QDateTime(QDate(2026, 3, 14), QTime(10, 26)));
        {
            sqlite::Connection kept(now.first().path, sqlite::Connection::Mode::ReadOnly);
            auto users = kept.prepare("SELECT COUNT(*) FROM users");
            QVERIFY(users.step());
            QCOMPARE(users.integer(0), qint64(3));
        }
        p.app->show_page(QStringLiteral("profiles"));
        QCOMPARE(p.profiles()->listbox->count(), 2);
    }

    // The new buttons and the backup list fit beside everything else on a netbook's screen and on
    // a large one, in French and in German (the longest texts); with CLAVORA_SHOTS set, the
    // pictures are saved there.
    void the_new_controls_fit_the_screen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const QSize size : {QSize(1024, 600), QSize(1920, 1080)})
            for (const char* code : {"fr", "de"})
                QTest::addRow("%dx%d %s", size.width(), size.height(), code) << size << QString::fromLatin1(code);
    }

    void the_new_controls_fit_the_screen()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        const SystemLanguage installed(language);
        Program p(true);
        const QByteArray shots = qgetenv("CLAVORA_SHOTS");
        const auto shot = [&](const char* what) {
            if (!shots.isEmpty())
                p.app->grab().save(QStringLiteral("%1/%2x%3_%4_%5.png").arg(QString::fromLocal8Bit(shots))
                                       .arg(size.width()).arg(size.height()).arg(language, what));
        };
        QStringList problems = layout_problems_at(p.app.get(), size);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        QVERIFY(p.profiles()->import_progress_button->isVisible());
        shot("profiles");
        p.app->show_page(QStringLiteral("settings"));
        BackupSection* backups = p.settings()->backups;
        p.settings()->scroll->ensureWidgetVisible(backups);
        QApplication::processEvents();
        problems = layout_problems(p.app.get());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        // Wholly inside the page, the button beside the list.
        const QRect inside = p.settings()->scroll->viewport()->rect();
        const QRect button(backups->restore_button->mapTo(p.settings()->scroll->viewport(), QPoint(0, 0)),
                           backups->restore_button->size());
        QVERIFY2(inside.contains(button), qPrintable(QStringLiteral("%1 %2").arg(button.right()).arg(inside.right())));
        shot("backups");
    }

    // The questions fit a 1024x600 screen with their longest texts, in every language; with
    // CLAVORA_SHOTS set their pictures are saved there.
    void the_questions_fit_a_small_screen_data()
    {
        QTest::addColumn<QString>("language");
        for (const char* code : {"fr", "de", "en", "it", "es", "nl", "lb", "oc", "co"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    void the_questions_fit_a_small_screen()
    {
        QFETCH(QString, language);
        const SystemLanguage installed(language);
        set_language(language);
        QWidget window;
        window.resize(1024, 600);
        const QString name = QStringLiteral("Marie-Élodie Durand-Lefèvre");
        const std::unique_ptr<QMessageBox> merge = make_choice_box(
            &window, _("Profil existant"),
            fill(_("Le profil «{name}» existe déjà ici.\nAjouter les sessions du fichier aux siennes, ou "
                   "importer le profil du fichier sous un autre nom ?"),
                 {{QStringLiteral("name"), name}}),
            {_("Fusionner"), fill(_("Importer sous «{name}»"), {{QStringLiteral("name"), name + QStringLiteral(" (2)")}}),
             _("Annuler")});
        const std::unique_ptr<QMessageBox> which = make_choice_box(
            &window, _("Exporter la progression"),
            fill(_("Exporter la progression de «{name}» seulement, ou celle de tous les profils ?"),
                 {{QStringLiteral("name"), name}}),
            {_("Ce profil"), _("Tous les profils"), _("Annuler")});
        for (QMessageBox* box : {merge.get(), which.get()}) {
            box->show();
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QVERIFY2(box->width() <= 1024 && box->height() <= 600,
                     qPrintable(QStringLiteral("%1x%2").arg(box->width()).arg(box->height())));
            for (QAbstractButton* button : box->buttons()) {
                QVERIFY(!button->accessibleName().isEmpty());
                QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) <= button->width(), qPrintable(button->text()));
            }
            if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty())
                box->grab().save(QStringLiteral("%1/%2_%3.png").arg(QString::fromLocal8Bit(dir), language,
                                                                    box == merge.get() ? "merge" : "export"));
            box->hide();
        }
        set_language(QStringLiteral("fr"));
    }
};

QTEST_MAIN(TestProgressTransfer)
#include "test_progress_transfer.moc"
