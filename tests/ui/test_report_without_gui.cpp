/*
 * Runs `generate_pdf` in a process without a GUI application, with an app context that has no
 * window and a database holding four sessions. It checks two things: the stdout lines that log
 * each fallback, and the raw bytes of the PDF written. The expected log shows the minimal writer
 * chosen and two chart attempts, each failing first in Qt Charts and then in `QPainter`.
 */
#include "captured_stdout.h"
#include "core/store/database.h"
#include "fake_clock.h"
#include "temp_home.h"
#include "ui/common/app_context.h"
#include "ui/pages/report_export.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace clavora;
using namespace clavora::test;

namespace {
// The test application holds a widget, which a process without GUI cannot make.
struct NoWindowApp final : AppContext {
    // No widget can be made in this process, so the context offers none and its other actions do
    // nothing.
    QWidget* window_widget() override { return nullptr; }
    void show_page(const QString&) override {}
    void set_active_profile(int, const QString&) override {}
    void toggle_fullscreen_practice() override {}
    void refresh_home() override {}
    void launch_animation(QWidget*, const QString&, const std::optional<QString>&) override {}
    void reload_ui() override {}
    void show_keyboard_layout(const QString&) override {}
};
} // namespace

// A process without a GUI application cannot lay out the styled report nor draw charts: the
// built-in writer takes over and writes the report without pictures.
class TestReportWithoutGui : public QObject {
    Q_OBJECT
private slots:
    void the_minimal_writer_takes_over()
    {
        QTemporaryDir dir;
        FakeClock clock;
        NoWindowApp app;
        // The same fake clock is given to the context and to the database.
        app.clock = &clock;
        Database db(dir.path(), clock);
        app.db = &db;
        for (int i = 0; i < 4; ++i)
            db.save_session("L", "l.txt", 150 + i, 30, 95, 0, 20, 100, "AZERTY");
        const QString out = dir.filePath("r.pdf");
        // Captures only what is printed from here on, so the expected lines start with the call
        // below.
        CapturedStdout captured;
        generate_pdf(&app, out, QStringLiteral("Ana"));
        QCOMPARE(captured.lines(),
                 (QStringList{"[PDF] _generate_pdf called: " + out,
                              "[PDF] layout writer unavailable: no GUI application; minimal writer",
                              "[PDF] Qt Charts: Qt Charts needs a QApplication",
                              "[PDF] QPainter: drawing text needs a GUI application",
                              "[PDF] Qt Charts: Qt Charts needs a QApplication",
                              "[PDF] QPainter: drawing text needs a GUI application"}));
        const QByteArray pdf = read_file(out);
        QVERIFY(pdf.startsWith("%PDF-1.4\n"));
        // An empty XObject dictionary means no image was embedded, matching a report written
        // without charts.
        QVERIFY(pdf.contains("/XObject<<>>"));
        QVERIFY(pdf.contains("trailer\n<</Size 8/Root 1 0 R>>"));
    }
};

// `QTEST_GUILESS_MAIN` starts no GUI application, which is what sends `generate_pdf` down the
// minimal writer.
QTEST_GUILESS_MAIN(TestReportWithoutGui)
#include "test_report_without_gui.moc"
