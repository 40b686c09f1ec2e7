// The dialogs on a netbook's screen (1024x600, set for this program in the test list), in every
// interface language: each lies whole on the screen with its texts whole and translated.
#include "core/i18n.h"
#include "core/store/config.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "interface_language.h"
#include "layout_check.h"
#include "temp_home.h"
#include "ui/pages/profile_dialog.h"
#include "ui/pages/report_export.h"
#include "ui/practice/practice_config_dialog.h"
#include "ui/window/clavora_app.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

using namespace clavora;
using namespace clavora::test;

namespace {

// Runs five rounds of event processing plus forced LayoutRequest delivery, so layouts that post
// new requests while being laid out are settled before anything is measured.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Unlike the access test, the window is a plain member and stays hidden until the test shows it.
struct Program {
    TempHome home;
    FakePrompts prompts;
    FakeClock clock;
    ClavoraApp app{&prompts, &clock};
};

} // namespace

class TestDialogSizes : public QObject {
    Q_OBJECT

private slots:
    // Fails every test at once when the available screen is taller than 600 pixels, since the size
    // checks would then prove nothing.
    void initTestCase()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(area.height() <= 600, "the test list gives this program a 1024x600 screen");
    }

    // The dialogs on a small screen, in every language: the profile chooser (at start-up and
    // with "Annuler"), the exercise's colours and font, and the PDF export.
    void dialogs_fit_over_a_small_window_data()
    {
        QTest::addColumn<QString>("language");
        for (const LanguageText& language : LANGUAGES)
            QTest::newRow(language.code) << QString::fromLatin1(language.code);
    }

    // Runs once per interface language.
    void dialogs_fit_over_a_small_window()
    {
        QFETCH(QString, language);
        const QHash<QString, QString> translations = translations_of(language);
        // Built before Program, so it exists while the window and dialogs are created and is
        // destroyed after them.
        const SystemLanguage installed(language);
        Program p;
        // The window is a little smaller than the 1024x600 screen, so each dialog opens over a
        // small window.
        p.app.resize(1000, 560);
        p.app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.app));
        QStringList problems;
        // A failed QVERIFY inside this lambda ends only this call. The failure is still recorded
        // and the remaining dialogs are checked. Each problem line is tagged with the dialog's
        // name, for example "[pdf-export] ...".
        const auto check = [&](QWidget* dialog, const QString& name) {
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            settle();
            for (const QString& line : layout_problems(dialog) + french_left(dialog, translations))
                problems << QStringLiteral("[%1] %2").arg(name, line);
            const QRect area = dialog->screen()->availableGeometry();
            // frameGeometry includes the window frame, so title bar and borders must also lie
            // inside the available area.
            if (!area.contains(dialog->frameGeometry()))
                problems << QStringLiteral("[%1] at %2,%3 %4x%5 does not fit the %6x%7 screen")
                                .arg(name).arg(dialog->x()).arg(dialog->y()).arg(dialog->width()).arg(dialog->height())
                                .arg(area.width()).arg(area.height());
            if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty())
                dialog->grab().save(QStringLiteral("%1/%2_%3.png").arg(QString::fromLocal8Bit(dir), language, name));
            dialog->close();
        };
        // The chooser is checked twice: without the cancel choice as "chooser-start", then with it
        // as "chooser".
        for (const bool allow_cancel : {false, true})
            check(new ProfileDialog(&p.app, &p.app, allow_cancel), allow_cancel ? QStringLiteral("chooser") : QStringLiteral("chooser-start"));
        auto* config = new PracticeConfigDialog(&p.app, &p.app);
        // With WA_DeleteOnClose, the close() at the end of check deletes this dialog.
        config->setAttribute(Qt::WA_DeleteOnClose);
        config->show();
        check(config, QStringLiteral("exercise-look"));
        auto* export_dialog = new PdfExportDialog(&p.app, &p.app);
        export_dialog->show();
        check(export_dialog, QStringLiteral("pdf-export"));
        // Every problem is printed before the single verify, so one run lists all faults across
        // all dialogs.
        for (const QString& line : std::as_const(problems))
            qWarning("%s", qPrintable(line));
        QVERIFY2(problems.isEmpty(), "some dialog texts are cut, off screen or left in French (listed above)");
    }
};

QTEST_MAIN(TestDialogSizes)
#include "test_dialog_sizes.moc"
