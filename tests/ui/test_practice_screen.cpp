/*
 * Qt Test cases for the practice screen: each builds a Practice fixture, drives its PracticeFrame
 * through clicks, typed text, clipboard content, resizes and stored settings, then checks the
 * engine, the PracticeView layout and drawing, the virtual keyboard, the config file and the
 * prompts recorded by the fake app. Without arguments the fixture is in lesson mode; passing
 * "free" gives free practice with a paste button, and a settings map gives stored values the frame
 * then reads. Each *_data slot declares columns and rows for the slot of the same name, which
 * fetches them. Checks of drawn state after typing call settle first.
 */
#include "practice_fixture.h"
#include <QDir>

#include <QStyleOptionButton>

#include <cstdlib>

using namespace clavora;
using namespace clavora::test;

namespace {

// The cascade page as the practice screen sees it: a page that takes a lesson.
class CascadeStandIn : public QWidget, public LessonReceiver {
public:
    // Keeps only the lesson name, so a test can compare received with the expected titles in the
    // order they came.
    void set_lesson(const Lesson& lesson) override { received << lesson.name; }
    // One entry per set_lesson call; empty until the cascade button finds this page registered.
    QStringList received;
};

} // namespace

// QTest runs each private slot as one test case; a slot named X_data supplies the rows for slot X.
class TestPracticeScreen : public QObject {
    Q_OBJECT
private slots:
    void a_click_on_the_text_gives_the_focus_back()
    {
        // The frame must be the active window before focus moves can be checked at all.
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("abc")));
        auto* other = new QLineEdit(p.frame.get());
        other->show();
        p.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.frame.get()));
        // Without this wait, the late focus request would pull focus back to the input by itself
        // and the test would pass without the click doing anything.
        QTest::qWait(100);  // past the second focus request of set_text
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        // The point (40, 20) lies inside the laid-out text of the viewport, not on the line edit.
        QTest::mouseClick(p.view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
        QTRY_VERIFY(p.input()->hasFocus());
    }

    void a_new_width_lays_the_text_out_at_once()
    {
        // 200 repetitions of "mot " wrap into many lines, so a change of width changes the line
        // count.
        Practice p;
        QString text;
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("mot ");
        p.frame->load_lesson(make_lesson(text));
        const int lines = p.view()->layout().line_count();
        p.frame->resize(900, 850);
        // Delivers the queued resize now; the layout must already match the new viewport width
        // without waiting for a timer.
        QApplication::sendPostedEvents();
        QCOMPARE(p.view()->layout().width(), p.view()->viewport()->width());
        QVERIFY(p.view()->layout().line_count() > lines);
        // The scroll range is content height less viewport height, clamped at 0 so short text
        // gives no scrolling.
        QCOMPARE(p.view()->verticalScrollBar()->maximum(),
                 std::max(0, p.view()->layout().content_height() - p.view()->viewport()->height()));
    }

    void paste_data()
    {
        QTest::addColumn<int>("clipboard");  // 0: text, 1: no text at all
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("exercise");
        // CR, LF and CRLF line ends and runs of blanks fold to one space and the ends are trimmed:
        // "  Bonjour\r\nle  monde\rentier \n" becomes "Bonjour le monde entier". An empty title
        // selects the success branch of paste.
        QTest::newRow("text with both line ends")
            << 0 << "  Bonjour\r\nle  monde\rentier \n" << "" << "" << "Bonjour le monde entier";
        // Text made only of blanks and line ends counts as empty and shows an info prompt instead
        // of loading.
        QTest::newRow("only blanks") << 0 << " \n \r\n  " << "Presse-papiers vide"
                                     << "Le presse-papiers ne contient pas de texte." << "";
        QTest::newRow("no text") << 1 << "" << "Presse-papiers" << "Impossible de lire le presse-papiers." << "";
    }
    void paste()
    {
        QFETCH(int, clipboard);
        QFETCH(QString, content);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, exercise);
        Practice p(QStringLiteral("free"));
        QVERIFY(p.frame->paste_btn);
        // Typing "La" first moves the position to 2, which the failure branch checks is kept.
        p.type(QStringLiteral("La"));
        if (clipboard == 0) {
            QGuiApplication::clipboard()->setText(content);
        } else {
            // Data with only an octet-stream format leaves the clipboard with no text; QClipboard
            // takes ownership of the QMimeData passed to setMimeData.
            auto* data = new QMimeData;
            data->setData(QStringLiteral("application/octet-stream"), QByteArray("\x01\x02"));
            QGuiApplication::clipboard()->setMimeData(data);
        }
        p.frame->paste_btn->click();
        // Success: no prompt, the cleaned text is the exercise under the pasted-text title, and
        // typing restarts at position 0.
        if (title.isEmpty()) {
            QVERIFY(p.app.fake_prompts.shown.isEmpty());
            QCOMPARE(p.engine().text_qstring(), exercise);
            QCOMPARE(p.frame->lesson_title_lbl->text(), QStringLiteral("Texte collé"));
            QCOMPARE(p.engine().current_pos(), 0);
        } else {
            // Failure: exactly one prompt, of kind info, with the row's title and message.
            QCOMPARE(p.app.fake_prompts.kinds(), QStringList({"info"}));
            QCOMPARE(p.app.fake_prompts.shown[0].title, title);
            QCOMPARE(p.app.fake_prompts.shown[0].text, message);
            // The exercise in progress is left as it was.
            QCOMPARE(p.engine().text_qstring(), PracticeFrame::DEFAULT_TEXT);
            QCOMPARE(p.engine().current_pos(), 2);
            QCOMPARE(p.frame->lesson_title_lbl->text(), QStringLiteral("Pratique libre"));
        }
    }

    // Letters followed by combining accents, as a PDF gives them: composed before anything else,
    // so nothing is offered for replacement and the keys of é, ê and ç finish the text.
    void a_pasted_text_with_decomposed_accents_is_typed_with_whole_letters()
    {
        Practice p(QStringLiteral("free"));
        // Each accent follows its base letter as a combining mark, and the CRLF must also fold to
        // a space.
        QGuiApplication::clipboard()->setText(QStringLiteral("L'e\u0301te\u0301,\r\nla fe\u0302te du garc\u0327on."));
        p.frame->paste_btn->click();
        QVERIFY(p.app.fake_prompts.shown.isEmpty());
        QCOMPARE(p.engine().text_qstring(), QStringLiteral("L'\u00e9t\u00e9, la f\u00eate du gar\u00e7on."));
        // Typing the precomposed letters must match the exercise character for character for it to
        // finish with no errors.
        p.type(QStringLiteral("L'\u00e9t\u00e9, la f\u00eate du gar\u00e7on."));
        QVERIFY(p.engine().finished());
        QCOMPARE(p.engine().errors(), 0);
        QVERIFY(p.frame->result_frame->isVisible());
    }

    void lesson_mode_has_no_paste_button()
    {
        Practice p;
        // In lesson mode paste_btn is null, so the text can only come from a lesson.
        QVERIFY(!p.frame->paste_btn);
        QVERIFY(p.engine().text().empty());
        // Waits 300 ms so a default text arriving late would still be seen.
        QTest::qWait(300);  // no default text comes in lesson mode
        QVERIFY(p.engine().text().empty());
    }

    void full_screen_button_follows_the_mode()
    {
        Practice p;
        // Each click toggles the app once and swaps the label and colours; the second click
        // restores the surface2 background and text foreground.
        p.frame->fs_btn->click();
        QCOMPARE(p.app.fullscreen_toggles, 1);
        QCOMPARE(p.frame->fs_btn->text(), QStringLiteral("✕  Quitter plein écran"));
        QCOMPARE(p.frame->fs_btn->shown_background(), p.app.color("accent"));
        QCOMPARE(p.frame->fs_btn->shown_foreground(), QColor("white"));
        p.frame->fs_btn->click();
        QCOMPARE(p.app.fullscreen_toggles, 2);
        QCOMPARE(p.frame->fs_btn->text(), QStringLiteral("⛶  Plein écran"));
        QCOMPARE(p.frame->fs_btn->shown_background(), p.app.color("surface2"));
        QCOMPARE(p.frame->fs_btn->shown_foreground(), p.app.color("text"));
    }

    void exercise_colours_come_from_the_settings_data()
    {
        QTest::addColumn<QString>("stored_cursor");
        QTest::addColumn<QString>("shown_cursor");
        // The two listed old stored cursor colours are replaced with #53d8fb; any other stored
        // value is shown unchanged.
        QTest::newRow("old red default is replaced") << "#e94560" << "#53d8fb";
        QTest::newRow("old green default is replaced") << "#22c55e" << "#53d8fb";
        QTest::newRow("own choice is kept") << "#ffcc00" << "#ffcc00";
    }
    void exercise_colours_come_from_the_settings()
    {
        QFETCH(QString, stored_cursor);
        QFETCH(QString, shown_cursor);
        Practice p(QStringLiteral("lesson"), {{QStringLiteral("exercise_cursor"), stored_cursor},
                                              {QStringLiteral("exercise_correct"), QStringLiteral("#00ff00")}});
        p.frame->load_lesson(make_lesson(QStringLiteral("ab")));
        // The replacement is seen in the frame, in the config object and in the file on disk, so
        // it was written back, not only used.
        QCOMPARE(p.frame->ex_cursor, shown_cursor);
        QCOMPARE(p.config->get_string(QStringLiteral("exercise_cursor")), shown_cursor);
        QVERIFY(read_file(p.config->config_path).contains(shown_cursor.toUtf8()));
        // Before typing, character 0 is drawn in the cursor colour; once "a" is typed it takes the
        // exercise_correct colour.
        QCOMPARE(p.view()->drawn_char(0).color, QColor(shown_cursor));
        p.type(QStringLiteral("a"));
        p.settle();
        QCOMPARE(p.view()->drawn_char(0).color, QColor("#00ff00"));

        // The appearance dialog stores its values, then asks the frame to take them.
        p.config->set(QStringLiteral("exercise_correct"), QStringLiteral("#0000ff"));
        p.config->set(QStringLiteral("exercise_bg"), QStringLiteral("#101010"));
        // The frame only rereads the config when asked; the pixel 3 px in from the bottom-right
        // corner must show the new exercise_bg fill.
        p.frame->apply_exercise_config();
        QCOMPARE(p.view()->drawn_char(0).color, QColor("#0000ff"));
        const QImage img = p.view()->viewport()->grab().toImage();
        QCOMPARE(QColor(img.pixel(img.width() - 3, img.height() - 3)), QColor("#101010"));
    }

    void font_size_buttons_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("larger");
        QTest::addColumn<int>("size");
        // Rows cover a step of 2 kept within 10..40: 14 up gives 16, 40 up stays 40, 39 up clamps
        // to 40, and 15 up gives 17, so odd sizes stay odd.
        QTest::newRow("14 up") << 14 << true << 16;
        QTest::newRow("14 down") << 14 << false << 12;
        QTest::newRow("40 up stays") << 40 << true << 40;
        QTest::newRow("10 down stays") << 10 << false << 10;
        QTest::newRow("odd stays odd") << 15 << true << 17;
        QTest::newRow("odd at the top") << 39 << true << 40;
    }
    void font_size_buttons()
    {
        QFETCH(int, stored);
        QFETCH(bool, larger);
        QFETCH(int, size);
        Practice p(QStringLiteral("lesson"), {{QStringLiteral("exercise_font_size"), stored}});
        p.frame->load_lesson(make_lesson(QStringLiteral("abc def")));
        QCOMPARE(p.frame->font_size_lbl->text(), QString::number(stored));
        // Write something else first, to see that even an unchanged size is stored again.
        p.config->set(QStringLiteral("exercise_font_size"), 0);
        (larger ? p.frame->font_up_btn : p.frame->font_down_btn)->click();
        // Size, label and stored value must all agree, even where the click changed nothing.
        QCOMPARE(p.frame->exercise_font_size, size);
        QCOMPARE(p.frame->font_size_lbl->text(), QString::number(size));
        QCOMPARE(p.config->get_int(QStringLiteral("exercise_font_size")), size);
        // The line height is the size times 1.9 truncated, e.g. 16 gives int(30.4) = 30.
        QCOMPARE(p.view()->layout().line_height(), int(size * 1.9));
    }

    void wheel_scrolls_whole_notches()
    {
        Practice p;
        QString text;
        // 1500 words make the scroll range larger than 10 units, so starting at 5 units leaves
        // room both ways.
        for (int i = 0; i < 1500; ++i)
            text += QStringLiteral("mot%1 ").arg(i);
        p.frame->load_lesson(make_lesson(text));
        PracticeView* v = p.view();
        QVERIFY(v->verticalScrollBar()->maximum() > 10 * v->scroll_unit());
        v->set_view_top(5 * v->scroll_unit());
        auto wheel = [&](int delta) {
            const QPoint at(20, 20);
            // A positive angle delta scrolls towards the top; the test sends it straight to the
            // viewport.
            QWheelEvent e(at, v->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(v->viewport(), &e);
        };
        // 60 is half of the usual 120 per notch, and on its own moves nothing.
        wheel(60);
        QCOMPARE(v->view_top(), 5 * v->scroll_unit());
        wheel(240);  // towards the top, two units
        QCOMPARE(v->view_top(), 3 * v->scroll_unit());
        // -360 is three notches down, from 3 units to 6.
        wheel(-360);
        QCOMPARE(v->view_top(), 6 * v->scroll_unit());
    }

    void the_view_follows_the_cursor_and_returns_to_the_top()
    {
        Practice p;
        QString text;
        for (int i = 0; i < 600; ++i)
            text += QStringLiteral("abcdefgh ");
        // 600 copies of "abcdefgh " wrap far beyond one screen; trimming drops the final space so
        // the last typed character ends the exercise.
        p.frame->load_lesson(make_lesson(text.trimmed()));
        PracticeView* v = p.view();
        const int h = v->viewport()->height();
        QCOMPARE(v->view_top(), 0);
        const QString typed = p.engine().text_qstring();
        // Typing all but the last character keeps the exercise running with the cursor far down
        // the text.
        p.type(typed.left(typed.size() - 1), 0.01);
        p.settle();
        QVERIFY(v->view_top() > 0);
        // The cursor line must lie wholly within the viewport: its top at or below view_top and
        // its bottom within height h.
        const int cursor_line_bottom = v->layout().cursor_y() + v->layout().line_height() - v->view_top();
        QVERIFY(cursor_line_bottom <= h);
        QVERIFY(v->layout().cursor_y() - v->view_top() >= 0);
        // The last character finishes the exercise: the view goes back to the top and no key is
        // outlined.
        p.type(typed.right(1));
        p.settle();
        QCOMPARE(v->view_top(), 0);
        QVERIFY(!p.frame->vkb->next_key());
    }

    void next_key_outline_follows_the_setting()
    {
        Practice on;
        on.frame->load_lesson(make_lesson(QStringLiteral("Bon")));
        // With the default setting the next key is given lowercase, "b" for the capital "B" of the
        // text.
        QCOMPARE(on.frame->vkb->next_key().value_or(QString()), QStringLiteral("b"));
        on.type(QStringLiteral("B"));
        on.settle();
        QCOMPARE(on.frame->vkb->next_key().value_or(QString()), QStringLiteral("o"));

        // With highlight_next_key false no key is outlined even at the start of a lesson.
        Practice off(QStringLiteral("lesson"), {{QStringLiteral("highlight_next_key"), false}});
        off.frame->load_lesson(make_lesson(QStringLiteral("Bon")));
        QVERIFY(!off.frame->vkb->next_key());
    }

    void statistics_toggle_hides_and_shows_the_metrics()
    {
        Practice p;
        // The metrics bar starts visible; each click flips it and the arrow of the label.
        QVERIFY(p.frame->metrics_bar->isVisible());
        QCOMPARE(p.frame->stats_toggle_btn->text(), QStringLiteral("▼  Statistiques"));
        p.frame->stats_toggle_btn->click();
        QVERIFY(!p.frame->metrics_bar->isVisible());
        QCOMPARE(p.frame->stats_toggle_btn->text(), QStringLiteral("▶  Statistiques"));
        p.frame->stats_toggle_btn->click();
        QVERIFY(p.frame->metrics_bar->isVisible());
        QCOMPARE(p.frame->stats_toggle_btn->text(), QStringLiteral("▼  Statistiques"));
        // Toggling does not change the number of metric values, which stays 6.
        QCOMPARE(p.metrics().size(), 6);
    }

    void the_keyboard_fits_the_width_of_the_screen()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("pomme")));
        p.settle();
        QWidget* room = p.frame->vkb_container;
        auto shown = [&](VirtualKey* k) {
            // A key counts as shown when its whole rectangle, mapped into the container, lies
            // inside the container.
            return room->rect().contains(QRect(k->mapTo(room, QPoint(0, 0)), k->size()));
        };

        // A 1366 px screen less the sidebar: the right-hand keys and the outline stay in view.
        p.frame->resize(1146, 850);
        QApplication::sendPostedEvents();
        // At this width the keyboard must shrink below scale 1 for every key to fit.
        QVERIFY(p.frame->vkb->scale() < 1.0);
        for (VirtualKey* k : p.frame->vkb->all_keys())
            QVERIFY2(shown(k), qPrintable(k->layout_key().label));
        VirtualKey* next = p.frame->vkb->key_for(QStringLiteral("p"));
        // The key for "p", first letter of the lesson, carries the outline of width 2.
        QCOMPARE(next->ring_width(), 2);
        // The keyboard gives back the height it no longer needs.
        QVERIFY(room->height() < 5 * 52 + 10);

        // Typing at that size flashes and outlines as before.
        p.type(QStringLiteral("p"));
        p.settle();
        // A correct key flashes in the success colour while the outline moves on to "o".
        QCOMPARE(next->background(), p.app.color(QStringLiteral("success")));
        QCOMPARE(p.frame->vkb->key_for(QStringLiteral("o"))->ring_width(), 2);

        p.frame->resize(1800, 850);
        QApplication::sendPostedEvents();
        // QTRY polls, since the scale and the container height can follow the resize after a
        // delay; at scale 1 a key is 108 by 48.
        QTRY_COMPARE(p.frame->vkb->scale(), 1.0);
        QCOMPARE(next->size(), QSize(108, 48));
        QTRY_COMPARE(room->height(), 5 * 52 + 10);
    }

    void setting_that_cannot_be_written_is_one_sentence_with_the_reason()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("a b c")));
        // A folder at the path of the config file makes writing it fail.
        QVERIFY(QDir().mkpath(p.config->config_path));  // a folder where the file should be
        p.frame->vkb_check->click();

        QCOMPARE(p.app.fake_prompts.kinds(), QStringList({"warning"}));
        QCOMPARE(p.app.fake_prompts.shown[0].title, QStringLiteral("Réglage non enregistré"));
        const QString text = p.app.fake_prompts.shown[0].text;
        const QString head = QStringLiteral("Impossible d'écrire le fichier de configuration %1 : ")
                                 .arg(QDir::toNativeSeparators(p.config->config_path));
        // The message must begin with the head naming the path and go on with a reason after it.
        QVERIFY2(text.startsWith(head) && text.size() > head.size(), qPrintable(text));
        // Each word occurring once shows the reason is not itself wrapped in a second failure
        // sentence.
        QCOMPARE(text.count(QStringLiteral("Impossible")), 1);
        QCOMPARE(text.count(QStringLiteral("config.json")), 1);
    }

    void check_boxes_store_their_settings()
    {
        // show_vkb stored as false: the box starts unticked and the keyboard hidden.
        Practice p(QStringLiteral("lesson"), {{QStringLiteral("show_vkb"), false}});
        p.frame->load_lesson(make_lesson(QStringLiteral("a b c")));
        QVERIFY(!p.frame->vkb_check->isChecked());
        QVERIFY(!p.frame->vkb->isVisible());
        p.frame->vkb_check->click();
        QVERIFY(p.frame->vkb->isVisible());
        QCOMPARE(p.config->get_bool(QStringLiteral("show_vkb")), true);

        p.type(QStringLiteral("a"));
        p.settle();
        // Before spaces are shown, the cursor on a space draws "_" and a later space draws
        // nothing.
        QCOMPARE(p.view()->drawn_char(1).glyph, QStringLiteral("_"));  // the cursor on a space
        QCOMPARE(p.view()->drawn_char(3).glyph, QString());
        p.frame->spaces_check->click();
        QCOMPARE(p.config->get_bool(QStringLiteral("show_spaces")), true);
        // With show_spaces every space draws "·", and the one under the cursor keeps the cursor
        // colour.
        QCOMPARE(p.view()->drawn_char(1).glyph, QStringLiteral("·"));
        QCOMPARE(p.view()->drawn_char(1).color, QColor(p.frame->ex_cursor));
        QCOMPARE(p.view()->drawn_char(3).glyph, QStringLiteral("·"));
    }

    // A learner must see at a glance which box is ticked: the tick is drawn in the light text
    // colour inside the square, and an unticked square holds none of it.
    void check_box_tick_stands_out_on_the_dark_surface()
    {
        Practice p;
        p.frame->resize(1000, 700);
        p.frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.frame.get()));
        QVERIFY(p.frame->vkb_check->isChecked());
        QVERIFY(!p.frame->spaces_check->isChecked());
        const QColor tick = p.app.color(QStringLiteral("text"));
        const QColor box_colour = p.app.color(QStringLiteral("surface"));
        for (QCheckBox* box : {p.frame->vkb_check, p.frame->spaces_check}) {
            QStyleOptionButton option;
            option.initFrom(box);
            // Only the indicator square is grabbed, so the label text cannot add tick-coloured
            // pixels.
            const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
            QVERIFY(square.width() >= 10);
            const QImage img = box->grab(square).toImage();
            int tick_pixels = 0;
            int box_pixels = 0;
            // Two colours count as near when their summed channel differences are under 40.
            const auto near = [](QColor a, QColor b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
            };
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    tick_pixels += near(c, tick);
                    box_pixels += near(c, box_colour);
                }
            }
            QVERIFY2(box_pixels > 0, qPrintable(box->text()));  // the square is there, in `surface`
            if (box->isChecked())
                QVERIFY2(tick_pixels >= square.width(), qPrintable(QString::number(tick_pixels)));
            else
                QCOMPARE(tick_pixels, 0);
        }
    }

    void restart_and_load_lesson()
    {
        Practice p;
        QCOMPARE(p.frame->lesson_title_lbl->text(), QStringLiteral("Pratique libre"));
        QCOMPARE(p.frame->status_lbl->text(), QStringLiteral("Chargez une leçon ou tapez librement ci-dessous"));
        // Line ends and doubled blanks in the lesson fold to single spaces: "un\n\ndeux  trois"
        // becomes "un deux trois".
        p.frame->load_lesson(make_lesson(QStringLiteral("un\n\ndeux  trois"), QStringLiteral("Ma leçon")));
        QCOMPARE(p.frame->lesson_title_lbl->text(), QStringLiteral("Ma leçon"));
        QCOMPARE(p.engine().text_qstring(), QStringLiteral("un deux trois"));
        QCOMPARE(p.frame->status_lbl->text(), QStringLiteral("Appuyez sur une touche pour commencer…"));
        QCOMPARE(p.frame->status_lbl->palette().color(QPalette::WindowText), p.app.color("text_dim"));
        p.type(QStringLiteral("un deux trois"));
        QVERIFY(!p.frame->result_frame->isHidden());
        // Restarting hides the panel, resets the position and keeps the lesson title.
        p.frame->result_frame->buttons[0]->click();  // "Recommencer" on the panel
        QVERIFY(p.frame->result_frame->isHidden());
        QCOMPARE(p.engine().current_pos(), 0);
        QCOMPARE(p.frame->lesson_title_lbl->text(), QStringLiteral("Ma leçon"));
        // After a restart the six metrics read back their starting values.
        QCOMPARE(p.metrics(), QStringList({"0", "0", "100%", "0", "0:00", "0%"}));
    }

    void cascade_button_hands_the_lesson_over()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("abc"), QStringLiteral("Leçon 3")));
        // With no page registered as "cascade" the click must show nothing and raise no prompt.
        p.frame->cascade_btn->click();  // no cascade page: nothing happens
        QVERIFY(p.app.shown_pages.isEmpty());

        CascadeStandIn cascade;
        p.app.pages.insert(QStringLiteral("cascade"), &cascade);
        p.frame->cascade_btn->click();
        // The lesson is handed over once and the cascade page is shown once.
        QCOMPARE(cascade.received, QStringList({"Leçon 3"}));
        QCOMPARE(p.app.shown_pages, QStringList({"cascade"}));
    }
};

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestPracticeScreen)
#include "test_practice_screen.moc"
