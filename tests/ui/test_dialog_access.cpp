// Every window the program opens besides the main one, used with the keyboard alone: each
// control is reached by Tab, named, and ringed while it has the focus.
#include "fake_clock.h"
#include "fake_prompts.h"
#include "focus_walk.h"
#include "temp_home.h"
#include "ui/common/focus_ring.h"
#include "ui/common/prompts.h"
#include "ui/pages/profile_dialog.h"
#include "ui/pages/report_export.h"
#include "ui/practice/practice_config_dialog.h"
#include "ui/window/clavora_app.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

// Members are built in declaration order, so the home folder, prompts and clock exist before the
// window that receives pointers to them. They are destroyed in reverse order, so the window goes
// first, while prompts and clock are still alive.
struct Program {
    TempHome home;
    FakePrompts prompts;
    FakeClock clock;
    std::unique_ptr<ClavoraApp> app;

    Program()
    {
        // The window gets 1024x600, is shown and activated. If it never becomes active, qFatal
        // stops the whole run rather than only this test. The 100 ms wait then lets pending events
        // run before the test acts.
        app = std::make_unique<ClavoraApp>(&prompts, &clock);
        app->resize(1024, 600);
        app->show();
        app->activateWindow();
        if (!QTest::qWaitForWindowActive(app.get()))
            qFatal("the window never became active");
        QTest::qWait(100);
    }
};

// Builds one line for a failure message, with each widget as class name, object name and quoted
// accessible name, joined by ", ". For example, a QPushButton named ok with the name "OK" gives
// QPushButton ok "OK".
QString names(const QList<QWidget*>& widgets)
{
    QStringList out;
    for (const QWidget* w : widgets)
        out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()
                   + QStringLiteral(" \"") + w->accessibleName() + QLatin1Char('"');
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestDialogAccess : public QObject {
    Q_OBJECT

private slots:
    // Runs once per data row: opens one dialog, checks its accessible role and title, then walks
    // its Tab order and compares it with the list of stops.
    void every_dialog_control_is_reached_named_and_ringed()
    {
        QFETCH(QString, dialog_name);
        Program p;
        ClavoraApp* app = p.app.get();
        // The dialog is opened by a key, as a keyboard user does.
        QTest::keyClick(app, Qt::Key_Shift);
        using Open = std::function<QWidget*()>;
        // Row names map to functions that open one dialog each and return it as a top-level
        // widget. The message box is released from its unique_ptr, so the test owns it and deletes
        // it at the end.
        const std::map<QString, Open> openers{
            {QStringLiteral("profile chooser"), [app] { return new ProfileDialog(app, app, true); }},
            {QStringLiteral("PDF export"),
             [app] {
                 auto* d = new PdfExportDialog(app->pages.value(QStringLiteral("stats")), app);
                 d->show();
                 return d;
             }},
            {QStringLiteral("exercise look"), [app] { return PracticeConfigDialog::open(app, app); }},
            {QStringLiteral("question with three answers"),
             [app] {
                 QMessageBox* box = make_choice_box(app, QStringLiteral("Profil existant"), QStringLiteral("Léa existe déjà."),
                                                    {QStringLiteral("Fusionner"), QStringLiteral("Importer sous un autre nom"),
                                                     QStringLiteral("Annuler")})
                                        .release();
                 box->show();
                 return box;
             }},
        };
        // at() throws std::out_of_range for a row name missing from the map, so the data rows and
        // these keys must match exactly. The QPointer turns null if the dialog is deleted
        // elsewhere.
        QPointer<QWidget> dialog = openers.at(dialog_name)();
        QVERIFY(dialog && dialog->isWindow());
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Keyboard work needs the focus inside the dialog. QTRY_VERIFY retries until Qt's default
        // timeout before failing.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);

        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(dialog);
        QVERIFY(iface);
        // A message box is read at once as an alert; the others as dialogs.
        QVERIFY2(iface->role() == (qobject_cast<QMessageBox*>(dialog) ? QAccessible::AlertMessage : QAccessible::Dialog),
                 qPrintable(QString::number(iface->role())));
        QVERIFY(!dialog->windowTitle().isEmpty());

        QStringList faults;
        // faults is handed to tab_round. Any entry it adds fails the test, with the entries listed
        // one per line.
        const QList<QWidget*> met = tab_round(dialog, &faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QList<QWidget*> missed;
        // A stop counts as reached if the walk met it, or if it holds the focus when the walk
        // ends.
        for (QWidget* stop : tab_stops(dialog))
            if (!met.contains(stop) && stop != QApplication::focusWidget())
                missed << stop;
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("never reached by Tab: ") + names(missed)));
        // The walk must meet at least two controls; on failure the message lists the ones it did
        // meet.
        QVERIFY2(met.size() >= 2, qPrintable(names(met)));
        // CLAVORA_PICTURES=<folder> keeps a picture of each dialog with its ring to look at.
        if (const QString folder = qEnvironmentVariable("CLAVORA_PICTURES"); !folder.isEmpty())
            dialog->grab().save(folder + QStringLiteral("/dialog_") + dialog_name + QStringLiteral(".png"));
        // data() is null if the dialog was already deleted, and deleting a null pointer does
        // nothing.
        delete dialog.data();
    }
    // Each row's name is both the row tag and the key looked up in openers.
    void every_dialog_control_is_reached_named_and_ringed_data()
    {
        QTest::addColumn<QString>("dialog_name");
        for (const char* name : {"profile chooser", "PDF export", "exercise look", "question with three answers"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    // The profile dialog is opened after a mouse click, and its focus ring must stay hidden until
    // the first Tab. After that the ring follows the focus, and its colour has a contrast of at
    // least 3.0 against the colour around it.
    void a_dialog_opened_by_a_click_rings_from_the_first_key()
    {
        Program p;
        ClavoraApp* app = p.app.get();
        QTest::mouseClick(app, Qt::LeftButton, {}, QPoint(5, 5));
        // dialog is declared after p, so it is destroyed before the main window.
        std::unique_ptr<ProfileDialog> dialog = std::make_unique<ProfileDialog>(app, app, true);
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog.get());
        FocusRing* ring = FocusRing::of(dialog.get());
        QVERIFY(ring);
        QVERIFY(!ring->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(ring->isVisible());
        QCOMPARE(ring->target(), QApplication::focusWidget());
        QVERIFY(contrast_ratio(ring->color(), ring->around_color()) >= 3.0);
        // One ring per window, however often it shows.
        dialog->hide();
        dialog->show();
        // findChildren searches all descendants, so a second ring added anywhere by the hide and
        // show would be counted.
        QCOMPARE(dialog->findChildren<FocusRing*>().size(), 1);
    }
};

QTEST_MAIN(TestDialogAccess)
#include "test_dialog_access.moc"
