/*
 * Checks the PDF reports and the export dialog end to end: generate_pdf and
 * generate_pdf_for_profile write real files, which qpdf, pdftotext and pdfimages then inspect when
 * they are installed. A Fixture gives each test a real database in a temporary folder, a fake
 * clock and its own TMPDIR, so chart pictures left behind can be counted. The CLAVORA_PDF_WRITER
 * variable, set by the Fixture, picks the layout or the minimal writer. Dialog tests queue their
 * action with a zero-delay timer because export_pdf_dialog blocks until the dialog closes; the
 * fake prompts record every question that follows.
 */
#include "captured_stdout.h"
#include "hang_alarm.h"
#include "layout_check.h"
#include "temp_home.h"
#include "core/store/database.h"
#include "test_app.h"
#include "ui/common/flat_button.h"
#include "ui/pages/report_export.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <clocale>
#include <functional>
#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

// The Fixture sets the clock to this local time after adding sessions, so the report date and the
// suggested file name Clavora_stats_20260314.pdf do not depend on how many sessions were added.
const QDateTime REPORT_TIME(QDate(2026, 3, 14), QTime(9, 26));

// A test application with a real database, a private temporary folder for chart pictures
// and a choice of writer.
struct Fixture {
    // Holds the database and every written report; removed with the Fixture.
    QTemporaryDir dir;
    // Becomes TMPDIR for the test, so pictures_left sees only the charts this test made.
    QTemporaryDir tmp;
    // Read in the member initializer, which runs before the constructor body changes TMPDIR, so
    // the destructor can put the old value back.
    QByteArray old_tmpdir = qgetenv("TMPDIR");
    TestApp app;
    std::unique_ptr<Database> db;

    // The environment is set before the database is made and before any report is written, so both
    // the chart pictures and the writer choice follow it.
    explicit Fixture(int sessions = 0, const QByteArray& writer = "layout")
    {
        qputenv("TMPDIR", tmp.path().toUtf8());
        qputenv("CLAVORA_PDF_WRITER", writer);
        db = std::make_unique<Database>(dir.path(), app.fake_clock);
        app.db = db.get();
        add_sessions(sessions);
    }
    // Clears the writer choice so the next test starts from the default writer.
    ~Fixture()
    {
        qputenv("TMPDIR", old_tmpdir);
        qunsetenv("CLAVORA_PDF_WRITER");
    }

    // Each session gets different numbers. For example, i = 3 gives lesson suffix " 3", 100 + 111
    // % 90 = 121 and 90.25 + 3 = 93.25. The clock moves 17 minutes between sessions, so their
    // dates differ.
    void add_sessions(int n, const QString& lesson = QStringLiteral("Rangée de base"))
    {
        for (int i = 0; i < n; ++i) {
            db->save_session(lesson + QStringLiteral(" %1").arg(i % 5), QStringLiteral("l.txt"), 100 + (i * 37) % 90, 25,
                             90.25 + i % 8, 1, 30 + 7 * i, 150, QStringLiteral("AZERTY"));
            app.fake_clock.advance(17 * 60);
        }
        // Resets the clock after the loop, so any number of sessions leaves the same report time.
        app.fake_clock.set_local(REPORT_TIME);
    }

    QString path(const QString& name) const { return dir.filePath(name); }
    // Empty after a report only if the writer removed the chart pictures it put in TMPDIR.
    QStringList pictures_left() const { return QDir(tmp.path()).entryList({"*.png"}, QDir::Files); }
};

// Searches PATH and returns an empty string when the tool is missing; the tests skip on that.
QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

struct Run {
    int code = -1;
    QString out;
};

// Waits up to 30 seconds. A crash or an abnormal exit gives code -1. Standard error is appended to
// the output so a failed check shows the tool's message.
Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
}

// "-" sends the text to standard output, and -layout keeps each history row on one line for
// history_rows.
QString pdf_text(const QString& pdf)
{
    return run(tool("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"}).out;
}

// Lines of the text that begin with a session date: one per history row.
int history_rows(const QString& text)
{
    // Static so the pattern is compiled once. It matches a line that starts, after optional
    // spaces, with a date and time of 2026, as "2026-03-14 09:26".
    static const QRegularExpression row(QStringLiteral("^\\s*2026-\\d\\d-\\d\\d \\d\\d:\\d\\d"),
                                        QRegularExpression::MultilineOption);
    int n = 0;
    for (auto it = row.globalMatch(text); it.hasNext(); it.next())
        ++n;
    return n;
}

// pdfimages -list prints two header lines and then one line per image, so 4 non-empty lines mean 2
// pictures.
int picture_count(const QString& pdf)
{
    const QStringList lines = run(tool("pdfimages"), {"-list", pdf}).out.split('\n', Qt::SkipEmptyParts);
    return static_cast<int>(lines.size()) - 2;  // two header lines
}

// Returns null when no export dialog is visible; tests also use this to check that the dialog has
// closed.
PdfExportDialog* open_dialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<PdfExportDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Acts on the export dialog once it is open (the call that opens it blocks until it closes).
void when_dialog_opens(std::function<void(PdfExportDialog*)> act)
{
    // The timer fires inside the event loop of the blocking call, once the modal dialog is already
    // shown.
    QTimer::singleShot(0, [act] {
        PdfExportDialog* d = open_dialog();
        QVERIFY(d);
        act(d);
    });
}

} // namespace

class TestReportExport : public QObject {
    Q_OBJECT
private slots:
    // With 60 sessions the history is cut: the layout writer shows 30 rows and the minimal writer
    // 14. The 2 pictures are the speed and accuracy charts; one session gives none.
    void every_report_passes_qpdf_and_pdftotext_data()
    {
        QTest::addColumn<QByteArray>("writer");
        QTest::addColumn<int>("sessions");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pictures");
        QTest::newRow("layout, no session") << QByteArray("layout") << 0 << 0 << 0;
        QTest::newRow("layout, one session") << QByteArray("layout") << 1 << 1 << 0;
        QTest::newRow("layout, 60 sessions") << QByteArray("layout") << 60 << 30 << 2;
        QTest::newRow("minimal, no session") << QByteArray("minimal") << 0 << 0 << 0;
        QTest::newRow("minimal, one session") << QByteArray("minimal") << 1 << 1 << 0;
        // Both charts push the history below them: 14 rows fit.
        QTest::newRow("minimal, 60 sessions") << QByteArray("minimal") << 60 << 14 << 2;
    }
    void every_report_passes_qpdf_and_pdftotext()
    {
        QFETCH(QByteArray, writer);
        QFETCH(int, sessions);
        QFETCH(int, rows);
        QFETCH(int, pictures);
        // Every check below needs all three tools, so the row is skipped rather than half-checked.
        if (tool("qpdf").isEmpty() || tool("pdftotext").isEmpty() || tool("pdfimages").isEmpty())
            QSKIP("qpdf and poppler-utils are not installed");
        Fixture f(sessions, writer);
        const QString out = f.path("report.pdf");
        generate_pdf(&f.app, out, QStringLiteral("Zoé"));

        // Exit code 0 from qpdf --check means the file structure is valid; its output is shown on
        // failure.
        const Run check = run(tool("qpdf"), {"--check", out});
        QVERIFY2(check.code == 0, qPrintable(check.out));
        const QString text = pdf_text(out);
        const bool minimal = writer == "minimal";
        // The two writers print the title, date and footer with different punctuation, so the
        // expected text depends on the writer.
        QVERIFY(text.contains(minimal ? "Clavora -- Rapport de progression" : "Clavora — Rapport de progression"));
        QVERIFY(text.contains(minimal ? "Date : 14/03/2026 09:26" : "14/03/2026 a 09:26"));
        QVERIFY(text.contains("Zoé"));
        QVERIFY(text.contains(minimal ? "Généré par Clavora -- logiciel libre" : "Généré par Clavora — logiciel libre"));
        // The chart heading appears only with the layout writer and at least one session.
        QCOMPARE(text.contains("Graphiques de progression"), !minimal && sessions > 0);
        QCOMPARE(history_rows(text), rows);
        QCOMPARE(picture_count(out), pictures);
        // Chart pictures must be gone from TMPDIR once the report is written.
        QCOMPARE(f.pictures_left(), QStringList());
        // Only the layout writer's file carries a producer.
        const QByteArray pdf = read_file(out);
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(pdf.contains("/Producer"), !minimal);
    }

    void diagnostic_lines_tell_which_writer_wrote_data()
    {
        QTest::addColumn<QByteArray>("writer");
        QTest::newRow("layout") << QByteArray("layout");
        QTest::newRow("minimal asked for") << QByteArray("minimal");
    }
    // The first captured line always names the output path. After that, the minimal writer prints
    // one line with the reason the layout writer was not used. The layout writer prints exactly
    // three more lines: the Qt version, the session count with both chart paths, and "done".
    void diagnostic_lines_tell_which_writer_wrote()
    {
        QFETCH(QByteArray, writer);
        Fixture f(3, writer);
        const QString out = f.path("r.pdf");
        // Captures what the report code prints to standard output while this object lives.
        CapturedStdout captured;
        generate_pdf(&f.app, out, QString());
        const QStringList lines = captured.lines();
        QCOMPARE(lines.value(0), "[PDF] _generate_pdf called: " + out);
        if (writer == "minimal") {
            QCOMPARE(lines.mid(1),
                     QStringList{"[PDF] layout writer unavailable: CLAVORA_PDF_WRITER=minimal; minimal writer"});
            QVERIFY(QFile(out).size() > 0);
        } else {
            QCOMPARE(lines.size(), 4);
            QCOMPARE(lines[1], QString("[PDF] layout writer: Qt ") + qVersion());
            QVERIFY2(QRegularExpression("^\\[PDF\\] sessions: 3, speed chart: .+\\.png, accuracy chart: .+\\.png$")
                         .match(lines[2])
                         .hasMatch(),
                     qPrintable(lines[2]));
            QCOMPARE(lines[3], QString("[PDF] layout writer done"));
        }
    }

    void a_report_that_cannot_be_written_fails_and_leaves_no_picture_data()
    {
        QTest::addColumn<QByteArray>("writer");
        QTest::newRow("layout") << QByteArray("layout");
        QTest::newRow("minimal") << QByteArray("minimal");
    }
    void a_report_that_cannot_be_written_fails_and_leaves_no_picture()
    {
        QFETCH(QByteArray, writer);
        Fixture f(5, writer);
        // The folder does not exist, so writing must fail with a ReportError whose message begins
        // with the path and ": ". No file may remain, and no picture either.
        const QString out = f.path("missing/folder/r.pdf");
        bool failed = false;
        try {
            generate_pdf(&f.app, out, QString());
        } catch (const ReportError& e) {
            failed = true;
            QVERIFY(QString::fromUtf8(e.what()).startsWith(out + ": "));
        }
        QVERIFY(failed);
        QVERIFY(!QFile::exists(out));
        QCOMPARE(f.pictures_left(), QStringList());
    }

    void a_report_for_another_profile_puts_the_current_one_back_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("written") << true;
        QTest::newRow("failing half-way") << false;
    }
    // The report is made for Bob while Cléo is current. The current user must be Cléo again
    // afterwards, both when the write succeeds and when it throws. The Fixture's first 2 sessions
    // belong to another user, so the report counting 3 shows that only Bob's sessions are used.
    void a_report_for_another_profile_puts_the_current_one_back()
    {
        QFETCH(bool, writable);
        Fixture f(2, "minimal");
        const int bob = f.db->create_user("Bob");
        const int cleo = f.db->create_user("Cléo");
        f.db->set_current_user(bob, "Bob");
        f.add_sessions(3);
        f.db->set_current_user(cleo, "Cléo");

        const QString out = writable ? f.path("bob.pdf") : f.path("no/such/folder/bob.pdf");
        bool failed = false;
        try {
            generate_pdf_for_profile(&f.app, bob, "Bob", out, "Bob");
        } catch (const ReportError&) {
            failed = true;
        }
        QCOMPARE(failed, !writable);
        QCOMPARE(f.db->current_user_id(), cleo);
        QCOMPARE(f.db->current_user_name(), QString("Cléo"));
        if (writable) {
            // The minimal writer leaves its text operators readable in the file, so the session
            // line can be matched in the raw bytes.
            QVERIFY(read_file(out).contains("(  Sessions       : 3) Tj T*"));
        }
    }

    void reports_do_not_depend_on_the_process_locale_data()
    {
        QTest::addColumn<QByteArray>("writer");
        QTest::newRow("minimal, bytes") << QByteArray("minimal");
        QTest::newRow("layout, text") << QByteArray("layout");
    }
    // Under fr_FR.UTF-8 the C library writes decimals with a comma, yet the report must still say
    // 91.2. The minimal file is compared byte for byte; the layout file is compared through its
    // extracted text.
    void reports_do_not_depend_on_the_process_locale()
    {
        QFETCH(QByteArray, writer);
        Fixture f(12, writer);
        const auto produce = [&](const QString& name) {
            const QString out = f.path(name);
            generate_pdf(&f.app, out, QStringLiteral("Zoé"));
            if (writer == "layout") {
                if (tool("pdftotext").isEmpty())
                    return QByteArray();
                return pdf_text(out).toUtf8();
            }
            return read_file(out);
        };
        if (writer == "layout" && tool("pdftotext").isEmpty())
            QSKIP("pdftotext is not installed");
        const QByteArray plain = produce("c.pdf");
        // Copied because the string that setlocale returns can be overwritten by the next
        // setlocale call.
        const QByteArray previous = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "fr_FR.UTF-8"))
            QSKIP("the fr_FR.UTF-8 locale is not installed");
        const QByteArray french = produce("fr.pdf");
        // The old locale is restored before the checks, so a failing check does not leave later
        // tests in French.
        std::setlocale(LC_ALL, previous.constData());
        QVERIFY(plain.contains(writer == "layout" ? QByteArray("91.2 %") : QByteArray("91.2%")));
        QCOMPARE(french, plain);
    }

    // The window is 900 by 700, so its centre is at (450, 350). The dialog is 380 wide, so it sits
    // at x = origin + 260. With a height of 180 it sits at y = origin + 260.
    void dialog_is_laid_out_over_the_main_window()
    {
        Fixture f;
        f.db->set_current_user(f.db->create_user("Ana"), "Ana");
        f.app.window.setGeometry(100, 80, 900, 700);
        f.app.window.show();
        QWidget page(&f.app.window);
        PdfExportDialog dialog(&page, &f.app);
        QCOMPARE(dialog.windowTitle(), QString("Export PDF"));
        QVERIFY(dialog.isModal());
        // 380 by 180 at least; taller when the fonts of this machine need it for the content.
        QCOMPARE(dialog.width(), 380);
        QVERIFY2(dialog.height() >= 180, qPrintable(QString::number(dialog.height())));
        // Equal minimum and maximum sizes mean the user cannot resize the dialog.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const QStringList cut = layout_problems(&dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
        const QPoint origin = f.app.window.mapToGlobal(QPoint(0, 0));
        QCOMPARE(dialog.pos(), QPoint(origin.x() + 450 - 190, origin.y() + 350 - dialog.height() / 2));
        // The name entry starts with the current user's name and has the focus.
        QCOMPARE(dialog.entry->text(), QString("Ana"));
        QCOMPARE(dialog.focusWidget(), dialog.entry);
        QCOMPARE(dialog.export_button->text(), QString("Exporter"));
        QCOMPARE(dialog.cancel_button->text(), QString("Annuler"));
        QCOMPARE(dialog.export_button->shown_background(), QColor("#22c55e"));
        QCOMPARE(dialog.cancel_button->shown_background(), QColor("#0f3460"));
        QVERIFY(dialog.findChildren<QLabel*>().size() >= 2);
        QStringList texts;
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Exporter les statistiques en PDF"));
        QVERIFY(texts.contains("Nom a afficher dans le PDF (optionnel) :"));
    }

    void confirming_exports_with_the_trimmed_name_data()
    {
        QTest::addColumn<bool>("by_return");
        QTest::newRow("Return key") << true;
        QTest::newRow("Exporter button") << false;
    }
    // The name "  Zoé (2)  " is trimmed to "Zoé (2)". The minimal writer stores it with é as the
    // byte 0xE9 and the parentheses escaped. The save chooser suggests a name built from the
    // report date.
    void confirming_exports_with_the_trimmed_name()
    {
        QFETCH(bool, by_return);
        Fixture f(3, "minimal");
        QWidget page(&f.app.window);
        // A chosen name without extension gets ".pdf".
        f.app.fake_prompts.path_answers.enqueue(f.path("rapport"));
        when_dialog_opens([by_return](PdfExportDialog* d) {
            d->entry->setText("  Zoé (2)  ");
            if (by_return)
                QTest::keyClick(d->entry, Qt::Key_Return);
            else
                d->export_button->click();
        });
        export_pdf_dialog(&page, &f.app);

        const auto& shown = f.app.fake_prompts.shown;
        QCOMPARE(f.app.fake_prompts.kinds(), (QStringList{"save", "info"}));
        QCOMPARE(shown[0].title, QString("Enregistrer le PDF"));
        QCOMPARE(shown[0].text, QString("Clavora_stats_20260314.pdf"));
        QCOMPARE(f.app.fake_prompts.save_filters, QStringList{"PDF (*.pdf);;Tous les fichiers (*.*)"});
        QCOMPARE(shown[1].title, QString("Export reussi"));
        QCOMPARE(shown[1].text, "PDF enregistre :\n" + f.path("rapport.pdf"));
        QVERIFY(read_file(f.path("rapport.pdf")).contains("\n(Zo\xe9 \\(2\\)) Tj T*\n"));
        QVERIFY(!open_dialog());
    }

    void cancelling_stops_before_the_chooser_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Escape key") << 0;
        QTest::newRow("Annuler button") << 1;
        QTest::newRow("closing the window") << 2;
    }
    // Each way of cancelling must close the dialog before any further question is asked.
    void cancelling_stops_before_the_chooser()
    {
        QFETCH(int, how);
        Fixture f(3);
        QWidget page(&f.app.window);
        when_dialog_opens([how](PdfExportDialog* d) {
            if (how == 0)
                QTest::keyClick(d->entry, Qt::Key_Escape);
            else if (how == 1)
                d->cancel_button->click();
            else
                d->close();
        });
        export_pdf_dialog(&page, &f.app);
        QCOMPARE(f.app.fake_prompts.kinds(), QStringList());
        QVERIFY(!open_dialog());
    }

    void a_cancelled_chooser_writes_nothing()
    {
        Fixture f(3);
        QWidget page(&f.app.window);
        // No answer is queued for the save chooser. The test expects the chooser to be shown and
        // then no PDF to be written.
        when_dialog_opens([](PdfExportDialog* d) { QTest::keyClick(d->entry, Qt::Key_Return); });
        export_pdf_dialog(&page, &f.app);
        QCOMPARE(f.app.fake_prompts.kinds(), QStringList{"save"});
        QCOMPARE(QDir(f.dir.path()).entryList({"*.pdf"}), QStringList());
    }

    void a_failure_is_shown_as_an_error()
    {
        Fixture f(3, "minimal");
        QWidget page(&f.app.window);
        const QString out = f.path("gone/r.pdf");
        // The chosen folder does not exist, so the export fails. The failure must appear as an
        // error prompt that carries the ReportError message.
        f.app.fake_prompts.path_answers.enqueue(out);
        when_dialog_opens([](PdfExportDialog* d) { QTest::keyClick(d->entry, Qt::Key_Return); });
        export_pdf_dialog(&page, &f.app);
        QCOMPARE(f.app.fake_prompts.kinds(), (QStringList{"save", "error"}));
        const auto& error = f.app.fake_prompts.shown[1];
        QCOMPARE(error.title, QString("Erreur"));
        QVERIFY2(error.text.startsWith("Impossible de generer le PDF :\n" + out + ": "), qPrintable(error.text));
    }

    // A window closed under the export dialog deletes it: the wait ends, nothing more is asked
    // and nothing is written, instead of a loop that nothing ends.
    void export_dialog_deleted_while_waited_for_asks_nothing_more()
    {
        Fixture f(3);
        // main owns page, and the dialog is created under page. Deleting main inside the dialog's
        // wait therefore deletes the dialog too; findChild searches the whole tree, so it finds
        // the dialog.
        auto* main = new QWidget;
        auto* page = new QWidget(main);
        bool was_open = false;
        QTimer::singleShot(0, [&] {
            was_open = main->findChild<PdfExportDialog*>() != nullptr;
            delete main;
        });
        // Guards the blocking call below, which must return after the dialog is deleted.
        const HangAlarm alarm("the export dialog deleted while waited for");
        export_pdf_dialog(page, &f.app);
        QVERIFY(was_open);
        QCOMPARE(f.app.fake_prompts.kinds(), QStringList());
    }
};

QTEST_MAIN(TestReportExport)
#include "test_report_export.moc"
