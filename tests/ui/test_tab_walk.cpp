// Every window the program opens besides the main one, used with the keyboard alone: each
// control is reached by Tab, named, and ringed while it has the focus.
#include "focus_walk.h"
#include "shown_program.h"
#include "core/store/database.h"
#include "ui/cascade/cascade_game.h"
#include "ui/common/flat_button.h"
#include "ui/common/focus_ring.h"
#include "ui/common/prompts.h"
#include "ui/pages/profile_dialog.h"
#include "ui/pages/report_export.h"
#include "ui/practice/practice_config_dialog.h"
#include "ui/window/clavora_app.h"
#include "ui/window/sidebar.h"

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

struct Program : ShownProgram {
    explicit Program(bool high_contrast = false)
        : ShownProgram(QSize(1024, 600), high_contrast ? R"({"high_contrast": true})" : QByteArray())
    {
    }
};

QString names(const QList<QWidget*>& widgets)
{
    QStringList out;
    for (QWidget* w : widgets) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName()
                   + QStringLiteral(" \"") + (iface ? iface->text(QAccessible::Name) : QString()) + QLatin1Char('"');
    }
    return out.join(QStringLiteral(", "));
}

// Steps of a Tab round inside `page` that go back against the reading order: to a control wholly
// above the previous one, or beside it on the left. Positions are taken after the round, all at
// one scroll position.
QStringList backward_steps(QWidget* page, const QList<QWidget*>& met)
{
    QStringList out;
    QWidget* before = nullptr;
    for (QWidget* w : met) {
        if (!page->isAncestorOf(w)) {
            before = nullptr;  // out of the page (the sidebar): a new run starts
            continue;
        }
        if (before) {
            const QRect a(before->mapTo(page, QPoint(0, 0)), before->size());
            const QRect b(w->mapTo(page, QPoint(0, 0)), w->size());
            // Up to the top of the next column is reading on.
            const bool above = b.bottom() < a.top() && b.left() <= a.center().x();
            const bool same_row = b.top() <= a.bottom() && a.top() <= b.bottom();
            if (above || (same_row && b.right() < a.left()))
                out << names({before}) + QStringLiteral(" -> ") + names({w});
        }
        before = w;
    }
    return out;
}

} // namespace

class TestTabWalk : public QObject {
    Q_OBJECT

private slots:
    // Each page of the window: every control on it and in the sidebar is reached by Tab, in the
    // order one reads the page, named and ringed.
    void every_page_control_is_reached_in_reading_order()
    {
        QFETCH(QString, page_key);
        QFETCH(bool, high_contrast);
        Program p(high_contrast);
        ClavoraApp* app = p.app.get();
        // A history, so that the statistics page has its table, charts and export.
        for (int i = 0; i < 4; ++i)
            app->db->save_session(QStringLiteral("Base"), QStringLiteral("01.txt"), 150 + 10 * i, 30, 95.0, 2, 40.0,
                                  100, QStringLiteral("AZERTY"));
        const bool game_over = page_key == QStringLiteral("cascade game over");
        if (game_over)
            page_key = QStringLiteral("cascade");
        app->show_page(page_key);
        QWidget* page = app->pages.value(page_key);
        if (game_over) {
            auto* game = qobject_cast<CascadeGame*>(page);
            QVERIFY(game);
            game->launch_btn->click();
            game->stop_btn->click();
            QTRY_VERIFY(game->findChild<QFrame*>(QStringLiteral("cascade_game_over")));
        }
        QVERIFY(page && page->isVisible());
        QCoreApplication::processEvents();
        // From the sidebar's first entry, so that the page is met in one run.
        QWidget* first_entry = nullptr;
        for (QWidget* w : tab_stops(app))
            if (app->sidebar->isAncestorOf(w)
                && (!first_entry || w->mapTo(app, QPoint()).y() < first_entry->mapTo(app, QPoint()).y()))
                first_entry = w;
        QVERIFY(first_entry);
        first_entry->setFocus(Qt::TabFocusReason);

        QStringList faults;
        const QList<QWidget*> met = tab_round(app, &faults, 300);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QList<QWidget*> missed;
        for (QWidget* stop : tab_stops(app))
            if (!met.contains(stop) && stop != QApplication::focusWidget())
                missed << stop;
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("never reached by Tab: ") + names(missed)));
        const QStringList backward = backward_steps(page, met);
        QVERIFY2(backward.isEmpty(), qPrintable(backward.join(u'\n')));
        const QStringList symbols = unread_symbols(app);
        QVERIFY2(symbols.isEmpty(), qPrintable(symbols.join(u'\n')));
    }
    void every_page_control_is_reached_in_reading_order_data()
    {
        QTest::addColumn<QString>("page_key");
        QTest::addColumn<bool>("high_contrast");
        for (const bool high : {false, true})
            for (const char* key : {"home", "lessons", "free", "stats", "settings", "profiles", "cascade", "cascade game over"})
                QTest::addRow("%s%s", key, high ? " (high contrast)" : "") << QString::fromLatin1(key) << high;
    }

    void every_dialog_control_is_reached_named_and_ringed()
    {
        QFETCH(QString, dialog_name);
        Program p;
        ClavoraApp* app = p.app.get();
        // The dialog is opened by a key, as a keyboard user does.
        QTest::keyClick(app, Qt::Key_Shift);
        using Open = std::function<QWidget*()>;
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
        QPointer<QWidget> dialog = openers.at(dialog_name)();
        QVERIFY(dialog && dialog->isWindow());
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog);

        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(dialog);
        QVERIFY(iface);
        // A message box is read at once as an alert; the others as dialogs.
        QVERIFY2(iface->role() == (qobject_cast<QMessageBox*>(dialog) ? QAccessible::AlertMessage : QAccessible::Dialog),
                 qPrintable(QString::number(iface->role())));
        QVERIFY(!dialog->windowTitle().isEmpty());

        QStringList faults;
        const QList<QWidget*> met = tab_round(dialog, &faults);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        QList<QWidget*> missed;
        for (QWidget* stop : tab_stops(dialog))
            if (!met.contains(stop) && stop != QApplication::focusWidget())
                missed << stop;
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("never reached by Tab: ") + names(missed)));
        QVERIFY2(met.size() >= 2, qPrintable(names(met)));
        // CLAVORA_PICTURES=<folder> keeps a picture of each dialog with its ring to look at.
        if (const QString folder = qEnvironmentVariable("CLAVORA_PICTURES"); !folder.isEmpty())
            dialog->grab().save(folder + QStringLiteral("/dialog_") + dialog_name + QStringLiteral(".png"));
        delete dialog.data();
    }
    void every_dialog_control_is_reached_named_and_ringed_data()
    {
        QTest::addColumn<QString>("dialog_name");
        for (const char* name : {"profile chooser", "PDF export", "exercise look", "question with three answers"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void a_dialog_opened_by_a_click_rings_from_the_first_key()
    {
        Program p;
        ClavoraApp* app = p.app.get();
        QTest::mouseClick(app, Qt::LeftButton, {}, QPoint(5, 5));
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
        QCOMPARE(dialog->findChildren<FocusRing*>().size(), 1);
    }
};

QTEST_MAIN(TestTabWalk)
#include "test_tab_walk.moc"
