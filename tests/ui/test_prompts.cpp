// The real message boxes of the program, answered by clicking what the learner sees: every
// question speaks the interface language, also where the toolkit has no catalogue of its own.
#include "core/i18n.h"
#include "ui/common/prompts.h"
#include "ui/common/toolkit_translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace clavora;

namespace {

enum class Question { YesNo, Warning, ThreeWay, Retry };

struct Seen {
    QStringList buttons;  // sorted: the style decides their order on screen
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString default_button;
};

// Runs `ask` while a timer looks at the box that opens, then clicks the button labelled `press`
// (or presses the key for "Escape" and "Return").
Seen answer_box(const QString& press, const std::function<void()>& ask)
{
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text();
        seen.buttons.sort();
        seen.icon = box->icon();
        if (box->defaultButton())
            seen.default_button = box->defaultButton()->text();
        if (press == QLatin1String("Escape") || press == QLatin1String("Return")) {
            QTest::keyClick(box, press == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Return);
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press) {
                b->click();
                return;
            }
        box->reject();  // no such button: the checks tell what was there
    });
    ask();
    return seen;
}

} // namespace

class TestPrompts : public QObject {
    Q_OBJECT

private slots:
    void init() { set_locale_dir(QStringLiteral(CLAVORA_BUILD_DIR "/locale")); }
    void cleanup()
    {
        install_toolkit_translations(QStringLiteral("en"));
        set_language(QStringLiteral("fr"));
        set_locale_dir(QString());
    }

    void questions_use_the_interface_words_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("question");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("answer");
        const int yes_no = int(Question::YesNo), warning = int(Question::Warning);
        const int three_way = int(Question::ThreeWay), retry = int(Question::Retry);
        // Erasing all data and deleting a profile ask the warning question.
        QTest::newRow("German, warning, yes") << "de" << warning << "Ja" << QStringList{"Ja", "Nein"} << "yes";
        QTest::newRow("German, warning, no") << "de" << warning << "Nein" << QStringList{"Ja", "Nein"} << "no";
        QTest::newRow("Luxembourgish, warning, yes") << "lb" << warning << "Jo" << QStringList{"Jo", "Nee"} << "yes";
        QTest::newRow("Luxembourgish, warning, Escape")
            << "lb" << warning << "Escape" << QStringList{"Jo", "Nee"} << "no";
        QTest::newRow("Occitan, warning, yes") << "oc" << warning << "Òc" << QStringList{"Non", "Òc"} << "yes";
        QTest::newRow("French, warning, no") << "fr" << warning << "Non" << QStringList{"Non", "Oui"} << "no";
        QTest::newRow("Luxembourgish, yes/no") << "lb" << yes_no << "Nee" << QStringList{"Jo", "Nee"} << "no";
        QTest::newRow("Luxembourgish, three-way, cancel")
            << "lb" << three_way << "Ofbriechen" << QStringList{"Jo", "Nee", "Ofbriechen"} << "none";
        QTest::newRow("Luxembourgish, retry")
            << "lb" << retry << "Nach eng Kéier" << QStringList{"Nach eng Kéier", "Ofbriechen"} << "yes";
    }
    void questions_use_the_interface_words()
    {
        QFETCH(QString, language);
        QFETCH(int, question);
        QFETCH(QString, press);
        QFETCH(QStringList, buttons);
        QFETCH(QString, answer);
        set_language(language);
        // As the program does: Luxembourgish reads the toolkit's German, Occitan its French.
        install_toolkit_translations(language);
        QtPrompts prompts;
        std::optional<bool> got;
        const Seen seen = answer_box(press, [&] {
            switch (Question(question)) {
            case Question::YesNo: got = prompts.ask_yes_no(nullptr, QStringLiteral("T"), QStringLiteral("?")); break;
            case Question::Warning:
                got = prompts.ask_yes_no_warning(nullptr, QStringLiteral("T"), QStringLiteral("?"));
                break;
            case Question::ThreeWay:
                got = prompts.ask_yes_no_cancel(nullptr, QStringLiteral("T"), QStringLiteral("?"));
                break;
            case Question::Retry: got = prompts.ask_retry(nullptr, QStringLiteral("T"), QStringLiteral("?")); break;
            }
        });
        QCOMPARE(seen.buttons, buttons);
        QCOMPARE(got.has_value() ? (*got ? QStringLiteral("yes") : QStringLiteral("no")) : QStringLiteral("none"),
                 answer);
    }

    // What cannot be undone keeps its warning icon and is not confirmed by a hasty Return.
    void warning_question_defaults_to_no()
    {
        set_language(QStringLiteral("de"));
        QtPrompts prompts;
        bool yes = true;
        const Seen seen = answer_box(QStringLiteral("Return"), [&] {
            yes = prompts.ask_yes_no_warning(nullptr, QStringLiteral("Bestätigung"), QStringLiteral("Löschen?"));
        });
        QCOMPARE(seen.icon, QMessageBox::Warning);
        QCOMPARE(seen.default_button, QStringLiteral("Nein"));
        QVERIFY(!yes);
    }

    // A choice answers with the place of the pressed button in the caller's list, whatever order
    // the style shows them in; Escape and Return take the last and the first.
    void a_choice_answers_with_the_button_pressed_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("answer");
        QTest::newRow("first") << "Fusionner" << 0;
        QTest::newRow("middle") << "Importer sous «Léa (2)»" << 1;
        QTest::newRow("last") << "Annuler" << 2;
        QTest::newRow("Escape") << "Escape" << 2;
        QTest::newRow("Return") << "Return" << 0;
    }
    void a_choice_answers_with_the_button_pressed()
    {
        QFETCH(QString, press);
        QFETCH(int, answer);
        QtPrompts prompts;
        int got = -1;
        const QStringList buttons = {QStringLiteral("Fusionner"), QStringLiteral("Importer sous «Léa (2)»"),
                                     QStringLiteral("Annuler")};
        const Seen seen = answer_box(press, [&] {
            got = prompts.ask_choice(nullptr, QStringLiteral("Profil existant"), QStringLiteral("?"), buttons);
        });
        QStringList sorted = buttons;
        sorted.sort();
        QCOMPARE(seen.buttons, sorted);
        QCOMPARE(seen.default_button, buttons.first());
        QCOMPARE(got, answer);
    }
};

QTEST_MAIN(TestPrompts)
#include "test_prompts.moc"
