/*
 * Drives the practice appearance dialog through its widgets, in French, and checks what it shows,
 * what it refuses and what it stores. Each test builds a Dialog. It loads a short lesson into a
 * practice frame, may type into it, then opens the dialog on that frame and keeps a guarded
 * pointer to it. Tests act through clicks and key presses. They read back the dialog's fields, the
 * preview's display list, the configuration file and the colours painted in the practice view. A
 * null pointer means Apply or Cancel closed the dialog, and an absent configuration file means
 * nothing was stored.
 */
#include "practice_fixture.h"
#include "ui/common/display_list_painter.h"
#include "ui/practice/practice_config_dialog.h"

#include <QAccessible>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QPointer>
#include <QScreen>
#include <QSpinBox>

using namespace clavora;
using namespace clavora::test;

namespace {

// Clicks at the widget's centre with no modifier, as a learner's left click would.
void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Clears the field as a user would, select-all then Backspace, then types the new text key by key.
// An empty string leaves the field empty, which the empty-size refusal relies on.
void replace_text(QWidget* widget, const QString& ascii)
{
    widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Backspace);
    if (!ascii.isEmpty())
        QTest::keyClicks(widget, ascii);
}

// The practice frame with its appearance dialog open on it.
struct Dialog : Practice {
    // Guarded so that a closed dialog reads as null: tests wait on this to know that Apply or
    // Cancel closed it.
    QPointer<PracticeConfigDialog> dialog;

    // `typed` is typed into the practice text before the dialog takes the input.
    explicit Dialog(const QList<std::pair<QString, QVariant>>& settings = {}, const QString& typed = {})
        : Practice(QStringLiteral("lesson"), settings)
    {
        // A fixed text, 'abc def', lets tests name positions: with 'ab' typed, index 0 is a typed
        // letter, 2 the cursor and 4 a pending one.
        frame->load_lesson(make_lesson(QStringLiteral("abc def")));
        type(typed);
        settle();
        frame->_open_config();
        dialog = frame->findChild<PracticeConfigDialog*>();
        // The checks sit in a lambda because a failed QVERIFY returns from the function it is in;
        // here it leaves only the lambda, and the failure stays recorded for the test.
        [&] {
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowExposed(dialog.data()));
        }();
    }
    // Rows are looked up by the key's string form, which is what the dialog's maps are keyed on.
    QString colour(const ConfigKey<QString>& key) const { return dialog->color_entries.value(key.key())->text(); }
    QColor swatch(const ConfigKey<QString>& key) const { return dialog->swatches.value(key.key())->color(); }
    QByteArray file() const { return read_file(config->config_path); }
};

// Collects the hex name of every filled item in the preview's display list, which shows the
// colours the preview would draw without grabbing any pixels.
QSet<QString> preview_colours(const PracticeConfigDialog& dialog)
{
    QSet<QString> colours;
    for (const Item& item : dialog.preview->list().items())
        if (item.fill)
            colours.insert(item.fill->hex());
    return colours;
}

} // namespace

class TestPracticeConfigDialog : public QObject {
    Q_OBJECT
private slots:
    // Set before any test so that every title, label and message compared below is the French one.
    void initTestCase() { qputenv("LANGUAGE", "fr"); }

    void starts_from_the_stored_values()
    {
        // Each stored value differs from its default, so each field proves that it was read from
        // the settings.
        Dialog d({{QStringLiteral("font_family"), QStringLiteral("Courier New")},
                  {QStringLiteral("exercise_font_size"), 18},
                  {QStringLiteral("exercise_bg"), QStringLiteral("#101010")}});
        QCOMPARE(d.dialog->windowTitle(), QStringLiteral("Configuration de l'exercice"));
        QCOMPARE(d.dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(d.dialog->target.data(), d.frame.get());
        QCOMPARE(d.dialog->family_combo->currentData().toString(), QStringLiteral("Courier New"));
        QCOMPARE(d.dialog->size_spin->value(), 18);
        QCOMPARE(d.colour(keys::exercise_bg), QStringLiteral("#101010"));
        QCOMPARE(d.swatch(keys::exercise_bg), QColor("#101010"));
        QCOMPARE(d.colour(keys::exercise_pending), QStringLiteral("#8892a4"));
        // Each offered family is checked against the family QFontInfo resolves it to. If another
        // family is reported, the label becomes 'Family (Drawn)'; otherwise it is the bare name.
        QStringList fonts;
        for (int i = 0; i < d.dialog->family_combo->count(); ++i) {
            const QString family = d.dialog->family_combo->itemData(i).toString();
            fonts << family;
            // A family missing here is offered with the family that really draws it.
            const QString drawn = QFontInfo(QFont(family)).family();
            QCOMPARE(d.dialog->family_combo->itemText(i),
                     drawn.compare(family, Qt::CaseInsensitive) == 0
                         ? family
                         : family + QStringLiteral(" (") + drawn + QLatin1Char(')'));
        }
        // The list and its order are fixed, whatever fonts the machine has installed.
        QCOMPARE(fonts, (QStringList{"Consolas", "Courier New", "DejaVu Sans Mono", "Liberation Mono", "Ubuntu Mono",
                                     "Lucida Console", "Monaco"}));
        // Centred on the screen.
        const QRect screen = d.dialog->screen()->geometry();
        // Integer half of the free space on each axis: a 1920-wide screen and a 500-wide dialog
        // give x = 710.
        QCOMPARE(d.dialog->pos(), QPoint((screen.width() - d.dialog->width()) / 2, (screen.height() - d.dialog->height()) / 2));
    }

    void a_size_stored_in_another_form_gives_way_to_the_interface_size()
    {
        // 'big' is not a whole number, so the spin box takes the interface size, 20, instead.
        Dialog d({{QStringLiteral("exercise_font_size"), QStringLiteral("big")}, {QStringLiteral("font_size"), 20}});
        QCOMPARE(d.dialog->size_spin->value(), 20);
    }

    // Arrow keys move the size by two, and the ends of the range clamp: up at 40 and down at 10
    // leave the value unchanged.
    void the_size_steps_by_two_from_10_to_40_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("after");
        QTest::newRow("up from 10") << 10 << int(Qt::Key_Up) << 12;
        QTest::newRow("down from 12") << 12 << int(Qt::Key_Down) << 10;
        QTest::newRow("up at 40") << 40 << int(Qt::Key_Up) << 40;
        QTest::newRow("down at 10") << 10 << int(Qt::Key_Down) << 10;
    }
    void the_size_steps_by_two_from_10_to_40()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, after);
        Dialog d({{QStringLiteral("exercise_font_size"), start}});
        // The key event goes to the spin box, so it needs the focus first.
        d.dialog->size_spin->setFocus();
        QTest::keyClick(d.dialog->size_spin, Qt::Key(key));
        QCOMPARE(d.dialog->size_spin->value(), after);
    }

    void a_theme_changes_the_six_colours_only_and_applying_it_reaches_the_practice_text()
    {
        // With 'ab' typed, index 0 is drawn in the default colour for correct letters, the colour
        // the theme will replace.
        Dialog d({{QStringLiteral("exercise_font_size"), 16}}, QStringLiteral("ab"));  // the cursor on the third
        QVERIFY(painted_colors(d.view(), 0).contains(QColor("#4ecca3").rgb()));

        // The theme changes the six exercise colours, while the family and the size set before
        // stay as they were.
        click(d.dialog->preset_buttons[3]);  // Contraste élevé
        QCOMPARE(d.colour(keys::exercise_bg), QStringLiteral("#000000"));
        QCOMPARE(d.colour(keys::exercise_text), QStringLiteral("#ffff00"));
        QCOMPARE(d.colour(keys::exercise_correct), QStringLiteral("#00ff88"));
        QCOMPARE(d.swatch(keys::exercise_cursor), QColor("#ff8800"));
        QCOMPARE(d.dialog->family_combo->currentData().toString(), QStringLiteral("Consolas"));
        QCOMPARE(d.dialog->size_spin->value(), 16);
        QVERIFY(preview_colours(*d.dialog).contains(QStringLiteral("#00ff88")));
        // The preview already draws the theme's colour, but nothing reaches the file before Apply:
        // either no file exists yet or it lacks the new colour.
        QVERIFY(!QFileInfo::exists(d.config->config_path) || !d.file().contains("#00ff88"));

        d.dialog->family_combo->setFocus();
        // Typing into the focused combo box selects the first family that starts with 'Lib'.
        QTest::keyClicks(d.dialog->family_combo, QStringLiteral("Lib"));
        click(d.dialog->apply_btn);
        QTRY_VERIFY(d.dialog.isNull());

        const QByteArray file = d.file();
        // The whole saved block is compared, keys and their order included, so a change to the
        // file's layout or to any default makes this fail.
        QVERIFY2(file.contains("  \"font_family\": \"Liberation Mono\",\n  \"font_size\": 14,\n  \"key_sound\": false,\n"
                               "  \"show_vkb\": true,\n  \"cascade_anim_each_answer\": true,\n"
                               "  \"exercise_font_size\": 16,\n  \"exercise_bg\": \"#000000\",\n"
                               "  \"exercise_text\": \"#ffff00\",\n  \"exercise_cursor\": \"#ff8800\",\n"
                               "  \"exercise_correct\": \"#00ff88\",\n  \"exercise_wrong\": \"#ff3333\",\n"
                               "  \"exercise_pending\": \"#888888\""),
                 file.constData());
        // After Apply the practice view repaints with the theme: index 0 is typed, 2 is the cursor
        // and 4 is still pending.
        QTRY_VERIFY(painted_colors(d.view(), 0).contains(QColor("#00ff88").rgb()));
        QVERIFY(painted_colors(d.view(), 2).contains(QColor("#ff8800").rgb()));
        QVERIFY(painted_colors(d.view(), 4).contains(QColor("#888888").rgb()));
        QCOMPARE(d.frame->ex_bg, QStringLiteral("#000000"));
    }

    void a_theme_then_cancel_stores_nothing()
    {
        Dialog d;
        // The preset changes the dialog's field at once, but Cancel must leave the file absent,
        // since no file was ever written.
        click(d.dialog->preset_buttons[2]);  // Sépia
        QCOMPARE(d.colour(keys::exercise_bg), QStringLiteral("#f5f0e8"));
        click(d.dialog->cancel_btn);
        QTRY_VERIFY(d.dialog.isNull());
        // The frame keeps its default background, and the pending letter at index 1 keeps its
        // default colour: the preview did not leak into the practice.
        QVERIFY(!QFileInfo::exists(d.config->config_path));
        QCOMPARE(d.frame->ex_bg, QStringLiteral("#16213e"));
        QVERIFY(painted_colors(d.view(), 1).contains(QColor("#8892a4").rgb()));
    }

    void the_colour_chooser_starts_from_the_row_colour()
    {
        Dialog d;
        // No answer is queued in the fake prompts, so the chooser returns nothing and the row
        // keeps its colour.
        click(d.dialog->pick_buttons.value(keys::exercise_wrong.key()));  // cancelled
        QCOMPARE(d.colour(keys::exercise_wrong), QStringLiteral("#ff6b6b"));
        d.app.fake_prompts.color_answers.enqueue(QColor(0x12, 0x34, 0x56));
        click(d.dialog->pick_buttons.value(keys::exercise_wrong.key()));

        // One prompt was shown per click. The second opened on the row's current colour, which is
        // passed as the prompt's text.
        const auto& shown = d.app.fake_prompts.shown;
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].kind, QStringLiteral("color"));
        QCOMPARE(shown[1].title, QStringLiteral("Choisir une couleur"));
        QCOMPARE(shown[1].text, QStringLiteral("#ff6b6b"));
        QCOMPARE(d.colour(keys::exercise_wrong), QStringLiteral("#123456"));
        QCOMPARE(d.swatch(keys::exercise_wrong), QColor("#123456"));
    }

    void text_that_is_not_a_colour_leaves_the_swatch_and_stops_the_preview()
    {
        Dialog d;
        QLineEdit* wrong = d.dialog->color_entries.value(keys::exercise_wrong.key());
        // Four hex digits do not make a colour, so the swatch keeps the last valid one.
        replace_text(wrong, QStringLiteral("#ff00"));
        QCOMPARE(d.swatch(keys::exercise_wrong), QColor("#ff6b6b"));
        // Five correct characters are drawn, then the drawing stops at the wrong one.
        QCOMPARE(d.dialog->preview->list().size(), std::size_t(5));
        QCOMPARE(preview_colours(*d.dialog), QSet<QString>{QStringLiteral("#4ecca3")});
    }

    void values_that_are_not_usable_are_refused_data()
    {
        // Each row names the field it breaks and the expected French warning, which names a colour
        // row by its label.
        QTest::addColumn<QString>("field");  // configuration key of a colour, or "size"
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty size") << "size" << "" << "La taille doit être un nombre entier de 10 à 40.";
        QTest::newRow("size below range") << "size" << "4" << "La taille doit être un nombre entier de 10 à 40.";
        QTest::newRow("colour name") << "exercise_bg" << "red"
                                     << "Fond de l'exercice : une couleur s'écrit # suivi de six chiffres hexadécimaux, par exemple #1a2b3c.";
        QTest::newRow("short colour") << "exercise_text" << "#fff"
                                      << "Lettre déjà tapée : une couleur s'écrit # suivi de six chiffres hexadécimaux, par exemple #1a2b3c.";
        QTest::newRow("not hexadecimal") << "exercise_cursor" << "#12345g"
                                         << "Lettre à taper (curseur) : une couleur s'écrit # suivi de six chiffres hexadécimaux, par exemple #1a2b3c.";
    }
    void values_that_are_not_usable_are_refused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Dialog d;
        // A preset is applied first, so the dialog has something to store; the refusal then shows
        // as the file staying absent.
        click(d.dialog->preset_buttons[1]);
        // The spin box and the colour fields are all QWidgets, so a single path types into either.
        QWidget* input = field == QLatin1String("size") ? static_cast<QWidget*>(d.dialog->size_spin)
                                                        : d.dialog->color_entries.value(field);
        replace_text(input, text);
        click(d.dialog->apply_btn);

        // Exactly one warning prompt is shown, the dialog stays open, the field is marked refused,
        // no file is written and the practice colours are unchanged.
        QCOMPARE(d.app.fake_prompts.kinds(), QStringList{"warning"});
        QCOMPARE(d.app.fake_prompts.shown[0].title, QStringLiteral("Valeur refusée"));
        QCOMPARE(d.app.fake_prompts.shown[0].text, message);
        QVERIFY(d.dialog && d.dialog->isVisible());
        QVERIFY(input->property("refused").toBool());
        QVERIFY(!QFileInfo::exists(d.config->config_path));
        QCOMPARE(d.frame->ex_bg, QStringLiteral("#16213e"));

        // Corrected, the same dialog applies.
        replace_text(input, field == QLatin1String("size") ? QStringLiteral("20") : QStringLiteral("#abcdef"));
        // Correcting the text clears the refused mark before any new Apply.
        QVERIFY(!input->property("refused").toBool());
        click(d.dialog->apply_btn);
        QTRY_VERIFY(d.dialog.isNull());
        QVERIFY(QFileInfo::exists(d.config->config_path));
    }

    void the_preview_wraps_inside_words_and_the_dialog_grows_with_it()
    {
        Dialog d({{QStringLiteral("exercise_font_size"), 10}});
        // At size 10 the sample fits on one line, less than 90 px high.
        QTRY_VERIFY(d.dialog->preview->height() < 90);  // one line at size 10
        const int small_dialog = d.dialog->height();

        // Typing 40 into the spin box makes the sample wrap and the dialog grow taller.
        replace_text(d.dialog->size_spin, QStringLiteral("40"));
        QTRY_VERIFY(d.dialog->height() > small_dialog);
        QString sample;
        QList<double> tops;
        // Rebuilds the preview's text line by line: a '|' goes wherever a text item's top differs
        // from the one before it, so the string shows where the lines break.
        for (const Item& item : d.dialog->preview->list().items())
            if (item.kind == ItemKind::Text) {
                if (!tops.isEmpty() && item.points[0].y != tops.last())
                    sample += u'|';
                tops << item.points[0].y;
                sample += item.text;
            }
        QVERIFY2(sample.count(u'|') >= 1, qPrintable(sample));
        // Some line ends inside a word: a letter on each side of the break.
        bool inside_word = false;
        // Visits each break; a letter just before it and another just after it mean the line ended
        // inside a word.
        for (qsizetype i = sample.indexOf(u'|'); i > 0; i = sample.indexOf(u'|', i + 1))
            inside_word |= sample[i - 1].isLetter() && i + 1 < sample.size() && sample[i + 1].isLetter();
        QVERIFY2(inside_word, qPrintable(sample));
        // The preview's height is pinned to the last line's top plus fixed amounts at size 40, so
        // a change in its margins or line height shows here.
        QCOMPARE(d.dialog->preview->height(), int(tops.last()) + 40 + 8 + 10);
    }

    void every_control_has_a_name_for_screen_readers()
    {
        Dialog d;
        QList<QWidget*> controls{d.dialog->family_combo, d.dialog->size_spin, d.dialog->apply_btn, d.dialog->cancel_btn};
        for (QWidget* w : d.dialog->color_entries)
            controls << w;
        for (QWidget* w : d.dialog->pick_buttons)
            controls << w;
        for (QWidget* w : d.dialog->preset_buttons)
            controls << w;
        // The names are asked of the accessibility layer, not of the widget, and the class name in
        // the message tells which kind of control lacks one.
        for (QWidget* w : controls)
            QVERIFY2(!QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty(),
                     w->metaObject()->className());
        // A pick button's name carries its row's label, so a screen reader can tell the pick
        // buttons apart.
        QCOMPARE(QAccessible::queryAccessibleInterface(d.dialog->pick_buttons.value(keys::exercise_bg.key()))
                     ->text(QAccessible::Name),
                 QStringLiteral("Choisir une couleur : Fond de l'exercice"));
    }
};

QTEST_MAIN(TestPracticeConfigDialog)
#include "test_practice_config_dialog.moc"
