/*
 * Drives `ResultPanel::show_result`, hosted in a bare `QWidget`, with fixed figures. `TestApp`
 * supplies the theme colours and records the pages shown. The tests read the panel's public title,
 * caption and value labels and its buttons. Data rows pin the grade thresholds and the accuracy
 * colour bands just at and just below each boundary. Further tests check that the button set
 * follows the last argument and that a second call leaves only the second result's widgets.
 */
#include "ui/common/flat_button.h"
#include "ui/practice/result_panel.h"

#include "test_app.h"

#include <QLabel>
#include <QTest>

using namespace clavora;
using clavora::test::TestApp;

class TestResultPanel : public QObject {
    Q_OBJECT
private slots:
    // Grades change at 97, 92 and 80: each threshold itself takes the higher grade, and the value
    // just below takes the next one down.
    void grade_follows_accuracy_data()
    {
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<QString>("title");
        QTest::newRow("100") << 100.0 << "Terminé !  🏆 Excellent !";
        QTest::newRow("exactly 97") << 97.0 << "Terminé !  🏆 Excellent !";
        QTest::newRow("96.99") << 96.99 << "Terminé !  ✅ Très bien !";
        QTest::newRow("exactly 92") << 92.0 << "Terminé !  ✅ Très bien !";
        QTest::newRow("91.99") << 91.99 << "Terminé !  👍 Bien !";
        QTest::newRow("exactly 80") << 80.0 << "Terminé !  👍 Bien !";
        QTest::newRow("79.9") << 79.9 << "Terminé !  💪 Continuez !";
        QTest::newRow("0") << 0.0 << "Terminé !  💪 Continuez !";
    }
    void grade_follows_accuracy()
    {
        QFETCH(double, accuracy);
        QFETCH(QString, title);
        TestApp app;
        QWidget host;
        ResultPanel panel(&host, &app);
        // The arguments are cpm, words per minute, accuracy, elapsed seconds, error count and the
        // flag that adds the third button.
        panel.show_result(200, 40, accuracy, 30, 1, false);
        QCOMPARE(panel.title_lbl->text(), title);
        QCOMPARE(panel.title_lbl->palette().color(QPalette::WindowText), app.color("accent"));
        QCOMPARE(panel.title_lbl->palette().color(QPalette::Window), app.color("surface"));
    }

    void five_figures_data()
    {
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("accuracy_text");
        QTest::addColumn<QString>("accuracy_color");
        QTest::addColumn<QString>("duration");
        // The colours of the metrics bar: success from 95, warning from 80, error below.
        QTest::newRow("95 is a success") << 95.0 << 75.4 << "95.0%" << "success" << "1m 15s";
        // The text rounds 94.99 to "95.0%", but the colour is chosen from the unrounded value, so
        // it stays a warning.
        QTest::newRow("94.99 is a warning") << 94.99 << 42.9 << "95.0%" << "warning" << "42s";
        QTest::newRow("80 is a warning") << 80.0 << 3600.0 << "80.0%" << "warning" << "1h 0m";
        QTest::newRow("79.99 is an error") << 79.99 << 59.5 << "80.0%" << "error" << "59s";
        QTest::newRow("ties round to even") << 91.25 << 3600.0 << "91.2%" << "warning" << "1h 0m";
    }
    void five_figures()
    {
        QFETCH(double, accuracy);
        QFETCH(double, elapsed);
        QFETCH(QString, accuracy_text);
        QFETCH(QString, accuracy_color);
        QFETCH(QString, duration);
        TestApp app;
        QWidget host;
        ResultPanel panel(&host, &app);
        panel.show_result(312, 62, accuracy, elapsed, 4, true);
        QStringList captions;
        for (QLabel* l : panel.caption_labels)
            captions << l->text();
        QCOMPARE(captions, QStringList({"⚡ CPM", "📝 MPM", "🎯 Précision", "❌ Erreurs", "⏱ Durée"}));
        QStringList values;
        for (QLabel* l : panel.value_labels)
            values << l->text();
        QCOMPARE(values, QStringList({"312", "62", accuracy_text, "4", duration}));
        // The error count is judged with the accuracy.
        QCOMPARE(panel.value_labels[2]->palette().color(QPalette::WindowText), app.color(accuracy_color));
        QCOMPARE(panel.value_labels[3]->palette().color(QPalette::WindowText), app.color(accuracy_color));
        // The cpm, words-per-minute and duration values keep the accent colour whatever the
        // accuracy.
        for (int i : {0, 1, 4})
            QCOMPARE(panel.value_labels[i]->palette().color(QPalette::WindowText), app.color("accent"));
        QCOMPARE(panel.caption_labels[0]->palette().color(QPalette::WindowText), app.color("text_dim"));
        QCOMPARE(panel.value_labels[0]->palette().color(QPalette::Window), app.color("surface2"));
    }

    void buttons_depend_on_the_lesson_and_act()
    {
        TestApp app;
        QWidget host;
        ResultPanel panel(&host, &app);
        int restarts = 0;
        // The first button runs this callback; counting calls shows it ran exactly once.
        panel.on_restart = [&] { ++restarts; };

        panel.show_result(100, 20, 95, 10, 0, false);
        QCOMPARE(panel.buttons.size(), 2);
        QCOMPARE(panel.buttons[0]->text(), QStringLiteral("↺  Recommencer"));
        QCOMPARE(panel.buttons[0]->shown_background(), app.color("accent"));
        QCOMPARE(panel.buttons[0]->shown_foreground(), QColor("white"));
        QCOMPARE(panel.buttons[1]->text(), QStringLiteral("📊  Voir les stats"));

        // The same panel is reused: with the flag set, the button list grows to three.
        panel.show_result(100, 20, 95, 10, 0, true);
        QCOMPARE(panel.buttons.size(), 3);
        QCOMPARE(panel.buttons[2]->text(), QStringLiteral("📚  Autres leçons"));
        QCOMPARE(panel.buttons[2]->shown_background(), app.color("surface2"));

        panel.buttons[0]->click();
        panel.buttons[1]->click();
        // The second and third buttons ask the app for the "stats" and "lessons" pages, which
        // `TestApp` records in order.
        panel.buttons[2]->click();
        QCOMPARE(restarts, 1);
        QCOMPARE(app.shown_pages, QStringList({"stats", "lessons"}));
    }

    void a_second_result_replaces_the_first()
    {
        TestApp app;
        QWidget host;
        ResultPanel panel(&host, &app);
        panel.show_result(100, 20, 99, 10, 0, true);
        panel.show_result(50, 10, 70, 20, 9, false);
        QVERIFY(!panel.isHidden());
        // Only one title, five cells and two buttons exist inside the panel.
        int titles = 0;
        // `findChildren` lists every descendant still parented to the panel, so these counts hold
        // only if the first result's title and buttons are gone once the second call returns.
        for (QLabel* l : panel.findChildren<QLabel*>())
            titles += l->text().startsWith(QStringLiteral("Terminé !")) ? 1 : 0;
        QCOMPARE(titles, 1);
        QCOMPARE(panel.findChildren<FlatButton*>().size(), 2);
        QCOMPARE(panel.title_lbl->text(), QStringLiteral("Terminé !  💪 Continuez !"));
        QCOMPARE(panel.value_labels[3]->text(), QStringLiteral("9"));
    }
};

QTEST_MAIN(TestResultPanel)
#include "test_result_panel.moc"
