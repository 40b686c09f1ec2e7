/*
 * Drives a practice frame through its input field, its on-screen keys and a fake clock, and checks
 * what the learner sees and what is stored. Each test builds a Practice fixture and loads a lesson
 * or a free text. It types with a chosen time step between keys, then reads the engine's counters,
 * the metrics bar, the result panel, the drawn characters and the pixels actually painted. The
 * expected figures follow from those steps: characters right over the time from the first key to
 * the last. Stored sessions are read back from the SQLite file, and prompts and animations through
 * the fixture's fakes.
 */
#include "practice_fixture.h"

using namespace clavora;
using namespace clavora::test;

class TestPracticeFrame : public QObject {
    Q_OBJECT
private slots:
    void typing_a_text_colours_each_character_and_ends_with_the_result()
    {
        Practice p(QStringLiteral("free"));
        // The colours are read from the frame rather than written out, so the checks follow
        // whatever theme the frame was given.
        const QColor correct(p.frame->ex_correct), wrong(p.frame->ex_wrong), cursor(p.frame->ex_cursor),
            pending(p.frame->ex_pending);
        // 21 characters: 'garçon' (6), space, 'été' (3), space, 'là' (2), space, 'fenêtre' (7).
        p.frame->set_text(QStringLiteral("garçon été là fenêtre"));
        // 12 keys, with only index 3 wrong, so the cursor ends on index 12, the à.
        p.type(QStringLiteral("garcon été l"));  // c where ç is expected
        p.settle();

        // drawn_char takes a position in the text, not in what was typed.
        const PracticeView::DrawnChar first = p.view()->drawn_char(0);
        QCOMPARE(first.color, correct);
        QCOMPARE(first.glyph, QStringLiteral("g"));
        const PracticeView::DrawnChar mistake = p.view()->drawn_char(3);
        QCOMPARE(mistake.color, wrong);
        QCOMPARE(mistake.glyph, QStringLiteral("ç"));  // the text's character, not the one typed
        QCOMPARE(p.view()->drawn_char(7).color, correct);  // é typed with its own key
        const PracticeView::DrawnChar at = p.view()->drawn_char(12);
        QCOMPARE(at.glyph, QStringLiteral("à"));
        QCOMPARE(at.color, cursor);
        QVERIFY(at.bold);
        // Index 13 is the space after 'là', and index 14 is the first pending letter, the f.
        QCOMPARE(p.view()->drawn_char(13).glyph, QString());  // a pending space is blank
        QCOMPARE(p.view()->drawn_char(14).color, pending);

        // The screen shows those colours where those characters stand.
        const QSet<QRgb> good = painted_colors(p.view(), 0);
        QVERIFY(good.contains(correct.rgb()));
        QVERIFY(!good.contains(wrong.rgb()));
        const QSet<QRgb> bad = painted_colors(p.view(), 3);
        QVERIFY(bad.contains(wrong.rgb()));
        QVERIFY(!bad.contains(correct.rgb()));
        QVERIFY(painted_colors(p.view(), 12).contains(cursor.rgb()));
        QVERIFY(painted_colors(p.view(), 14).contains(pending.rgb()));

        // The metrics followed: 11 right of 12 keystrokes in 5.5 s.
        QCOMPARE(p.metric("cpm_val"), QStringLiteral("120"));
        // Worked: 11 × 60 / 5.5 = 120 per minute; 11 / 12 = 91.67%, shown with one decimal.
        QCOMPARE(p.metric("acc_val"), QStringLiteral("91.7%"));
        // 91.7% lies between the 80 and 95 thresholds used below, hence the warning colour.
        QCOMPARE(p.metric_color("acc_val"), p.app.color("warning"));
        QCOMPARE(p.metric("err_val"), QStringLiteral("1"));
        // 12 of 21 characters done is 57.1%, shown as 57%.
        QCOMPARE(p.metric("prog_val"), QStringLiteral("57%"));

        // à by key, then ê as an input method delivers it after a dead key.
        p.type(QStringLiteral("à fen"));
        // Committed as input-method text; the text is not finished yet, so the result panel must
        // stay hidden.
        p.commit(QStringLiteral("ê"));
        QVERIFY(p.frame->result_frame->isHidden());
        p.type(QStringLiteral("tre"));
        QVERIFY(p.engine().finished());
        QVERIFY(!p.frame->result_frame->isHidden());
        // 20 right of 21 keystrokes in 10 s.
        QCOMPARE(p.metrics(), QStringList({"120", "24", "95.2%", "1", "0:10", "100%"}));
        // The figures checked above: 20 × 60 / 10 = 120 cpm, 120 / 5 = 24 wpm, 20 / 21 = 95.2%,
        // one error, 0:10 and full progress.
        QCOMPARE(p.frame->result_frame->title_lbl->text(), QStringLiteral("Terminé !  ✅ Très bien !"));
        QStringList values;
        for (QLabel* l : p.frame->result_frame->value_labels)
            values << l->text();
        // The panel repeats the bar's figures without the progress, and writes the time as '10s'.
        QCOMPARE(values, QStringList({"120", "24", "95.2%", "1", "10s"}));
        // Free practice offers two buttons; a lesson offers three, as the session test shows.
        QCOMPARE(p.frame->result_frame->buttons.size(), 2);
        QCOMPARE(p.session_rows(), 0);  // free practice is never stored
        // Nothing is left to type, so no key is marked as the next one.
        QVERIFY(!p.frame->vkb->next_key());
    }

    void input_method_text_counts_as_key_presses()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("çaê!")));
        // The field must accept input-method events, or composed characters such as ê would never
        // reach it.
        QVERIFY(p.input()->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(p.input()->inputMethodQuery(Qt::ImEnabled).toBool());

        // Dead keys themselves type nothing, with or without a character.
        QTest::sendKeyEvent(QTest::Click, p.input(), Qt::Key_Dead_Circumflex, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, p.input(), Qt::Key_Dead_Circumflex, QStringLiteral("^"), Qt::NoModifier);
        // A composition in progress types nothing either.
        QInputMethodEvent preedit(QStringLiteral("^"), {});
        QApplication::sendEvent(p.input(), &preedit);
        // A dead key sent as a key press, with or without its text, and a preedit in progress all
        // leave the position at 0.
        QCOMPARE(p.engine().current_pos(), 0);

        p.commit(QStringLiteral("ça"));  // two characters at once: two keys
        QCOMPARE(p.engine().current_pos(), 2);
        p.commit(QStringLiteral("e"));   // wrong: ê is expected
        // The wrong e counts as one error.
        QCOMPARE(p.engine().errors(), 1);
        // The field's own text stays empty: each commit is taken as keys and then cleared.
        QCOMPARE(p.input()->text(), QString());
        p.type(QStringLiteral("!"));
        QVERIFY(p.engine().finished());
    }

    void first_key_changes_no_figure_and_progress_truncates()
    {
        // The first key only starts the clock: with no interval yet, every figure keeps its reset
        // value.
        Practice p;
        p.frame->load_lesson(make_lesson(QString(100, QLatin1Char('a'))));
        // In bar order: speed, words, accuracy, errors, time and progress.
        const QStringList reset{"0", "0", "100%", "0", "0:00", "0%"};
        p.type(QStringLiteral("a"));
        QCOMPARE(p.metrics(), reset);
        // 28 more keys a quarter second apart make 29 characters in 7 s: 29 × 60 / 7 = 248.6 is
        // shown as 248, so the figure is cut, not rounded.
        p.type(QString(28, QLatin1Char('a')), 0.25);
        QCOMPARE(p.metric("prog_val"), QStringLiteral("28%"));  // 29 of 100
        QCOMPARE(p.metric("cpm_val"), QStringLiteral("248"));   // 28 intervals of 0.25 s: 29 in 7 s
    }

    void accuracy_colour_data()
    {
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("color");
        // The rows sit on the thresholds: 19 of 20 is 95.0% and success, 9 of 10 is 90.0% and
        // warning, 3 of 4 is 75.0% and error.
        QTest::newRow("95 is success") << 19 << 1 << "95.0%" << "success";
        QTest::newRow("90 is warning") << 9 << 1 << "90.0%" << "warning";
        QTest::newRow("75 is error") << 3 << 1 << "75.0%" << "error";
    }
    void accuracy_colour()
    {
        QFETCH(int, right);
        QFETCH(int, wrong);
        Practice p;
        p.frame->load_lesson(make_lesson(QString(50, QLatin1Char('a'))));
        // The right keys come first, then the wrong ones: every b is a mistake against the all-a
        // text.
        p.type(QString(right, QLatin1Char('a')));
        p.type(QString(wrong, QLatin1Char('b')));
        QTEST(p.metric("acc_val"), "text");
        QFETCH(QString, color);
        QCOMPARE(p.metric_color("acc_val"), p.app.color(color));
        // The speed figure keeps the accent colour, whatever the accuracy.
        QCOMPARE(p.metric_color("cpm_val"), p.app.color("accent"));
        // After a restart the accuracy goes back to 100% in the accent colour, not in the success
        // colour.
        p.frame->restart();
        QCOMPARE(p.metric("acc_val"), QStringLiteral("100%"));
        QCOMPARE(p.metric_color("acc_val"), p.app.color("accent"));
    }

    void clock_slot_ticks_while_running()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("ab")));
        p.type(QStringLiteral("a"));
        // 75.4 s pass on the fake clock; the half-second ticks show only whole seconds, 1:15.
        p.app.fake_clock.advance(75.4);
        QTRY_COMPARE_WITH_TIMEOUT(p.metric("time_val"), QStringLiteral("1:15"), 30000);
        // The b comes ten seconds later and ends the text at 85.4 s, written 1:25.
        p.type(QStringLiteral("b"), 10);
        // The end writes the final time; nothing moves it afterwards.
        QCOMPARE(p.metric("time_val"), QStringLiteral("1:25"));
        // The clock moves on 100 s and real time passes more than one tick, yet the figure stays
        // where the end left it.
        p.app.fake_clock.advance(100);
        QTest::qWait(700);
        QCOMPARE(p.metric("time_val"), QStringLiteral("1:25"));
    }

    // The clock ticks every half second; the result panel's duration is the exact end. Whatever
    // the fraction of the last second, both show the same whole seconds.
    void clock_and_result_show_the_same_time_data()
    {
        // Each group straddles the half second, 9.4 to 9.6 and 70.4 to 70.6. Both the clock and
        // the panel drop the fraction, so 9.6 s still reads 0:09 and 9s.
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("duration");
        QTest::newRow("9.4 s") << 9.4 << "0:09" << "9s";
        QTest::newRow("9.5 s") << 9.5 << "0:09" << "9s";
        QTest::newRow("9.6 s") << 9.6 << "0:09" << "9s";
        QTest::newRow("70.4 s") << 70.4 << "1:10" << "1m 10s";
        QTest::newRow("70.5 s") << 70.5 << "1:10" << "1m 10s";
        QTest::newRow("70.6 s") << 70.6 << "1:10" << "1m 10s";
    }
    void clock_and_result_show_the_same_time()
    {
        QFETCH(double, elapsed);
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("ab")));
        p.type(QStringLiteral("a"));
        // The last tick comes half a second before the end.
        p.app.fake_clock.advance(elapsed - 0.5);
        // Waits until a tick has shown the time at that point, formatted by
        // TypingEngine::elapsed_text, so the expected text matches whatever the formatting is.
        QTRY_COMPARE_WITH_TIMEOUT(p.metric("time_val"), TypingEngine::elapsed_text(elapsed - 0.5), 2000);
        p.type(QStringLiteral("b"), 0.5);
        QVERIFY(p.engine().finished());
        QTEST(p.metric("time_val"), "clock");
        // Label 4 of the result panel holds the duration.
        QTEST(p.frame->result_frame->value_labels[4]->text(), "duration");
    }

    // The invitation to begin goes with the first key and comes back with a new exercise; its
    // room stays meanwhile, so the text does not jump.
    void status_line_follows_the_exercise()
    {
        Practice p;
        QLabel* status = p.frame->status_lbl;
        p.frame->load_lesson(make_lesson(QStringLiteral("abc")));
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), QStringLiteral("Appuyez sur une touche pour commencer…"));
        // Posted layout events are flushed, so the geometry read next is the settled one.
        QApplication::sendPostedEvents();
        const QRect text_box = p.view()->geometry();

        p.type(QStringLiteral("a"));
        QVERIFY(!status->isVisible());
        QApplication::sendPostedEvents();
        // Hiding the status line must not move the text: its room is kept.
        QCOMPARE(p.view()->geometry(), text_box);
        p.type(QStringLiteral("bc"));
        QVERIFY(p.engine().finished());
        QVERIFY(!status->isVisible());

        // A restart brings the invitation back, just as a new lesson does.
        p.frame->restart();
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), QStringLiteral("Appuyez sur une touche pour commencer…"));
        p.type(QStringLiteral("a"));
        QVERIFY(!status->isVisible());

        // A text of nothing but blanks takes no key: the line does not invite one.
        p.frame->set_text(QStringLiteral(" \n "));
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), QStringLiteral("Chargez une leçon ou tapez librement ci-dessous"));
    }

    // The metrics bar and the result panel judge the same figures alike: the accuracy and the
    // error count take the colour of the same thresholds in both.
    void bar_and_panel_colour_the_result_alike_data()
    {
        // Worked: 19/20 = 95.0%, 18/19 = 94.7%, 12/14 = 85.7%, 16/20 = 80.0% and 15/19 = 78.9%. So
        // success starts at 95, warning at 80, and anything below 80 is an error.
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<QString>("accuracy");
        QTest::addColumn<QString>("color");
        QTest::newRow("100") << 20 << 0 << "100.0%" << "success";
        QTest::newRow("exactly 95") << 20 << 1 << "95.0%" << "success";
        QTest::newRow("94.7, just under 95") << 19 << 1 << "94.7%" << "warning";
        QTest::newRow("85.7, where the panel said green") << 14 << 2 << "85.7%" << "warning";
        QTest::newRow("exactly 80") << 20 << 4 << "80.0%" << "warning";
        QTest::newRow("78.9, just under 80") << 19 << 4 << "78.9%" << "error";
    }
    void bar_and_panel_colour_the_result_alike()
    {
        QFETCH(int, length);
        QFETCH(int, wrong);
        QFETCH(QString, accuracy);
        QFETCH(QString, color);
        Practice p;
        p.frame->load_lesson(make_lesson(QString(length, QLatin1Char('a'))));
        p.type(QString(length - wrong, QLatin1Char('a')));
        p.type(QString(wrong, QLatin1Char('b')));
        QVERIFY(p.engine().finished());
        const ResultPanel* panel = p.frame->result_frame;
        QCOMPARE(p.metric("acc_val"), accuracy);
        QCOMPARE(panel->value_labels[2]->text(), accuracy);
        // Labels 2 and 3 of the panel are the accuracy and the errors.
        QCOMPARE(panel->value_labels[3]->text(), QString::number(wrong));
        const QColor expected = p.app.color(color);
        QCOMPARE(p.metric_color("acc_val"), expected);
        // The error count takes the accuracy's colour, not a colour of its own.
        QCOMPARE(p.metric_color("err_val"), expected);
        QCOMPARE(panel->value_labels[2]->palette().color(QPalette::WindowText), expected);
        QCOMPARE(panel->value_labels[3]->palette().color(QPalette::WindowText), expected);
    }

    void backspace_rules()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("ab cd")));
        // A Backspace before any key neither moves the position nor starts the engine.
        press_key(p.input(), Qt::Key_Backspace);  // before the first key
        QCOMPARE(p.engine().current_pos(), 0);
        QVERIFY(!p.engine().running());

        // a is right, X is wrong where b is expected and the space is right: 3 keystrokes,
        // position 3. Two Backspaces take the position back to 1.
        p.type(QStringLiteral("aX "));
        press_key(p.input(), Qt::Key_Backspace);
        press_key(p.input(), Qt::Key_Backspace);
        QCOMPARE(p.engine().current_pos(), 1);
        QCOMPARE(p.metric("err_val"), QStringLiteral("1"));  // a corrected mistake stays counted
        // Backspace is not a keystroke: the total stays at the three keys typed.
        QCOMPARE(p.engine().total_keystrokes(), 3);
        p.settle();
        // The erased b is the cursor again and the space is pending again, so erasing also
        // restores their colours.
        QCOMPARE(p.view()->drawn_char(1).color, QColor(p.frame->ex_cursor));
        QCOMPARE(p.view()->drawn_char(2).color, QColor(p.frame->ex_pending));
        QCOMPARE(p.input()->text(), QString());

        press_key(p.input(), Qt::Key_Backspace);
        press_key(p.input(), Qt::Key_Backspace);  // at position 0: nothing more
        QCOMPARE(p.engine().current_pos(), 0);
        p.type(QStringLiteral("ab cd"));
        QVERIFY(p.engine().finished());
        // Once the text is finished, Backspace no longer moves the position, which stays at the
        // text's length, 5.
        press_key(p.input(), Qt::Key_Backspace);  // after the end
        QCOMPARE(p.engine().current_pos(), 5);
    }

    void keys_that_do_not_type_change_nothing_data()
    {
        // Each key is sent with the text a platform would attach to it, so the frame must reject
        // these keys even when they carry text.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("return") << int(Qt::Key_Return) << "\r";
        QTest::newRow("tab") << int(Qt::Key_Tab) << "\t";
        QTest::newRow("shift+tab") << int(Qt::Key_Backtab) << "";
        QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b";
        QTest::newRow("left") << int(Qt::Key_Left) << "";
        QTest::newRow("F1") << int(Qt::Key_F1) << "";
        QTest::newRow("delete") << int(Qt::Key_Delete) << "\x7f";
        QTest::newRow("shift") << int(Qt::Key_Shift) << "";
        QTest::newRow("altgr") << int(Qt::Key_AltGr) << "";
    }
    void keys_that_do_not_type_change_nothing()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("abc")));
        // Somewhere for Tab to carry the focus to, as other pages' fields would be.
        auto* other = new QLineEdit(p.frame.get());
        other->show();
        p.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.frame.get()));
        p.input()->setFocus();
        QTRY_VERIFY(p.input()->hasFocus());
        QTest::sendKeyEvent(QTest::Click, p.input(), Qt::Key(key), text, Qt::NoModifier);
        QCOMPARE(p.engine().current_pos(), 0);
        // No start time: none of these keys starts the exercise.
        QVERIFY(!p.engine().start_time());
        QVERIFY(p.input()->hasFocus());  // Tab does not carry the focus away from the exercise
        QCOMPARE(p.input()->text(), QString());
    }

    // A Tab slipped in while typing keeps the exercise; Ctrl+Tab is the keyboard user's way out,
    // forwards and back, and types nothing.
    void ctrl_tab_leaves_the_exercise()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("abc")));
        auto* other = new QLineEdit(p.frame.get());
        other->show();
        p.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.frame.get()));
        // Ctrl+Tab and then Ctrl+Shift+Tab; each round gives the field the focus back and types an
        // a first.
        for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
            p.input()->setFocus();
            QTRY_VERIFY(p.input()->hasFocus());
            QTest::keyClicks(p.input(), QStringLiteral("a"));
            QTest::keyClick(p.input(), Qt::Key_Tab, mods);
            QVERIFY(!p.input()->hasFocus());
        }
        // Two a's were typed, one per round, and the Tab keys added nothing.
        QCOMPARE(p.engine().current_pos(), 2);
    }

    // Free practice fills in its sample text a moment after it opens, unless a text came first.
    void a_text_given_at_once_is_not_replaced_by_the_sample()
    {
        Practice p(QStringLiteral("free"));  // waits for the sample
        // A second frame on the same app gets its text at once. After the sample's delay, that
        // frame must still hold the text it was given.
        PracticeFrame early(nullptr, &p.app, QStringLiteral("free"));
        early.set_text(QStringLiteral("mon texte"));
        QTest::qWait(400);
        QCOMPARE(early.engine().text_qstring(), QStringLiteral("mon texte"));
    }

    // The field that takes the keys is there only for the keyboard and input methods: while the
    // learner types, nothing of it shows under the text, neither its caret nor its content.
    void the_field_taking_the_keys_draws_nothing()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("abc abc")));
        p.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.frame.get()));
        p.input()->setFocus();
        QTRY_VERIFY(p.input()->hasFocus());
        p.type(QStringLiteral("ab"));
        // The field's pixels are compared with its parent's background: a field that draws nothing
        // shows only what is behind it.
        QWidget* holder = p.input()->parentWidget();
        const QColor behind = holder->palette().color(holder->backgroundRole());
        // The caret blinks: several looks over more than one blink.
        for (int look = 0; look < 6; ++look) {
            // Six grabs 250 ms apart cover 1.5 s, which is more than one blink.
            const QImage field = holder->grab(p.input()->geometry()).toImage();
            // Every pixel in the field's rectangle must be the background colour; the message
            // names the first one that differs.
            for (int y = 0; y < field.height(); ++y)
                for (int x = 0; x < field.width(); ++x)
                    QVERIFY2(field.pixelColor(x, y).rgb() == behind.rgb(),
                             qPrintable(QStringLiteral("pixel %1,%2 is %3 on %4").arg(x).arg(y)
                                            .arg(field.pixelColor(x, y).name(), behind.name())));
            QTest::qWait(250);
        }
    }

    void caps_lock_toggles_the_on_screen_caps_in_every_state()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("ab")));
        // Caps Lock is pressed before the start, while running and after the b, and each press
        // toggles the on-screen caps.
        press_key(p.input(), Qt::Key_CapsLock);
        QVERIFY(p.frame->vkb->caps_lock());
        QCOMPARE(p.engine().current_pos(), 0);
        p.type(QStringLiteral("a"));
        press_key(p.input(), Qt::Key_CapsLock);
        QVERIFY(!p.frame->vkb->caps_lock());
        p.type(QStringLiteral("b"));
        press_key(p.input(), Qt::Key_CapsLock);
        QVERIFY(p.frame->vkb->caps_lock());
        // The three Caps Lock presses are not keystrokes: only the a and the b count.
        QCOMPARE(p.engine().total_keystrokes(), 2);
    }

    void the_struck_key_flashes_then_returns_to_normal()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("aaaaaaaa")));
        VirtualKey* a = p.frame->vkb->key_for(QStringLiteral("a"));
        VirtualKey* z = p.frame->vkb->key_for(QStringLiteral("z"));
        p.type(QStringLiteral("z"));  // the key pressed flashes, not the one expected
        // The wrong z flashes in the error colour, while the expected a stays normal.
        QCOMPARE(z->background(), p.app.color("error"));
        QCOMPARE(a->background(), p.app.color("key_normal"));
        p.type(QStringLiteral("A"));  // an upper-case letter flashes its letter key
        QCOMPARE(a->background(), p.app.color("error"));
        // Waits for the z flash to end, allowing 30 s because a loaded machine can delay the
        // timer.
        QTRY_COMPARE_WITH_TIMEOUT(z->background(), p.app.color("key_normal"), 30000);
        p.type(QStringLiteral("a"));
        // A right key flashes in the success colour.
        QCOMPARE(a->background(), p.app.color("success"));
        // Struck again within 200 ms it stays coloured until 200 ms after the last strike.
        QElapsedTimer since_first;
        since_first.start();
        QTest::qWait(150);
        p.type(QStringLiteral("a"));
        QElapsedTimer since_last;
        since_last.start();
        QTest::qWait(100);
        // On a machine too loaded to keep these times the check says nothing, so it is left out.
        if (since_first.elapsed() > 200 && since_last.elapsed() < 180)
            QCOMPARE(a->background(), p.app.color("success"));
        QTRY_COMPARE_WITH_TIMEOUT(a->background(), p.app.color("key_normal"), 30000);
    }

    void on_screen_key_clicks_type_their_unshifted_label()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("a é")));
        VirtualKeyboard* kb = p.frame->vkb;
        // The next key is the text's first character, the a.
        QCOMPARE(kb->next_key().value_or(QString()), QStringLiteral("a"));
        press_key(p.input(), Qt::Key_CapsLock);  // the keys now show capitals
        // With the caps shown, a click still types the unshifted a, and it counts as right.
        QTest::mouseClick(kb->key_for(QStringLiteral("a")), Qt::LeftButton);
        QCOMPARE(p.engine().current_pos(), 1);
        QVERIFY(p.engine().typed_chars().at(0).correct);
        QTest::mouseClick(kb->key_for(QStringLiteral("⌫")), Qt::LeftButton);  // erases nothing
        // AltGr and a two-character label are not characters to type, so the position stays at 1.
        p.frame->_on_vkb_click(QStringLiteral("AltGr"));
        p.frame->_on_vkb_click(QStringLiteral("ab"));
        QCOMPARE(p.engine().current_pos(), 1);
        QTest::mouseClick(kb->key_for(QStringLiteral(" ")), Qt::LeftButton);
        QTest::mouseClick(kb->key_for(QStringLiteral("é")), Qt::LeftButton);
        QVERIFY(p.engine().finished());
        QCOMPARE(p.engine().errors(), 0);
        // Three keystrokes and no error: the a, the space and the é. The Caps Lock, the Backspace,
        // AltGr and 'ab' added none.
        QCOMPARE(p.engine().total_keystrokes(), 3);

        // update_layout hands the layout name on to the on-screen keyboard.
        p.frame->update_layout(QStringLiteral("BÉPO"));
        QCOMPARE(kb->layout_name, QStringLiteral("BÉPO"));
    }

    void a_lesson_stores_exactly_one_session()
    {
        // The layout is set in the settings, to check that it is copied into the stored row.
        Practice p(QStringLiteral("lesson"), {{QStringLiteral("keyboard_layout"), QStringLiteral("BÉPO")}});
        p.frame->load_lesson(make_lesson(QStringLiteral("le chat")));
        // l is right and x is wrong where e is expected; after the Backspace, 'e chat' makes 8
        // keystrokes in all, 7 of them right.
        p.type(QStringLiteral("lx"));
        press_key(p.input(), Qt::Key_Backspace);
        p.type(QStringLiteral("e chat"));
        QVERIFY(p.engine().finished());

        // The database file is opened directly, apart from the app, so the row read is the one on
        // disk.
        sqlite::Connection c(p.db->db_path(), sqlite::Connection::Mode::ReadWrite);
        auto q = c.prepare("SELECT * FROM sessions");
        QVERIFY(q.step());
        QCOMPARE(q.integer("user_id"), 1);
        QCOMPARE(q.text("lesson_name"), QStringLiteral("Rangée de base"));
        QCOMPARE(q.text("lesson_file"), QStringLiteral("01_rangee_base_index.txt"));
        // 7 right of 8 keystrokes; 7 intervals of 0.5 s between the first and the last key.
        QCOMPARE(q.integer("cpm"), 120);
        // 7 × 60 / 3.5 = 120 cpm, and 120 / 5 = 24 wpm; 7 / 8 = 87.5%.
        QCOMPARE(q.integer("wpm"), 24);
        QCOMPARE(q.real("accuracy"), 87.5);
        QCOMPARE(q.integer("errors"), 1);
        QCOMPARE(q.real("duration_seconds"), 3.5);
        QCOMPARE(q.integer("chars_typed"), 8);
        QCOMPARE(q.text("keyboard_layout"), QStringLiteral("BÉPO"));
        // There is no second row: exactly one session was stored.
        QVERIFY(!q.step());
        // A lesson's result panel has three buttons, one more than free practice.
        QCOMPARE(p.frame->result_frame->buttons.size(), 3);
        QVERIFY(p.app.fake_prompts.shown.isEmpty());
    }

    void what_is_stored_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("rows");
        // 'abc' has two intervals: a step of 1.01 makes 2.02 s and is stored, while 1.0 makes
        // exactly 2 s and is not. Free practice is never stored, whatever its length.
        QTest::newRow("lesson over 2 s") << "lesson" << 1.01 << 1;
        QTest::newRow("lesson in exactly 2 s") << "lesson" << 1.0 << 0;
        QTest::newRow("free practice") << "free" << 10.0 << 0;
    }
    void what_is_stored()
    {
        QFETCH(QString, mode);
        QFETCH(double, step);
        Practice p(mode);
        if (mode == QLatin1String("lesson"))
            p.frame->load_lesson(make_lesson(QStringLiteral("abc")));
        else
            p.frame->set_text(QStringLiteral("abc"));
        p.type(QStringLiteral("abc"), step);
        QTEST(p.session_rows(), "rows");
        QVERIFY(!p.frame->result_frame->isHidden());
    }

    void a_failed_store_still_shows_the_result_and_says_why()
    {
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("abc")));
        p.type(QStringLiteral("ab"), 2);
        // The database file is removed between the last two keys, so the store at the end fails.
        QVERIFY(QFile::remove(p.db->db_path()));
        p.type(QStringLiteral("c"), 2);
        QVERIFY(!p.frame->result_frame->isHidden());
        // The panel still shows, with its title, even though the store failed.
        QCOMPARE(p.frame->result_frame->title_lbl->text(), QStringLiteral("Terminé !  🏆 Excellent !"));
        // The learner is offered another try (declined here).
        QCOMPARE(p.app.fake_prompts.kinds(), QStringList({"retry"}));
        QCOMPARE(p.app.fake_prompts.shown[0].title, QStringLiteral("Résultat non enregistré"));
        const QString text = p.app.fake_prompts.shown[0].text;
        const QString lead = QStringLiteral("Le résultat de cet exercice n'a pas pu être enregistré : ");
        // The message must start with the fixed lead and carry more than a few characters of
        // reason after it.
        QVERIFY2(text.startsWith(lead) && text.size() > lead.size() + 3, qPrintable(text));
        // The learner made no mistake: the reward still comes.
        QTRY_COMPARE(p.app.animations.size(), 1);
    }

    void reward_data()
    {
        QTest::addColumn<bool>("show_congrats");
        QTest::addColumn<QString>("anim_dir");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("launched");
        // An animation starts only with the setting on and no mistake left in the text. A custom
        // folder is handed on, and an empty one becomes no folder.
        QTest::newRow("clean text") << true << "" << "abc" << true;
        QTest::newRow("own animation folder") << true << "/home/ana/gifs" << "abc" << true;
        QTest::newRow("mistake left in the text") << true << "" << "abX" << false;
        QTest::newRow("setting off") << false << "" << "abc" << false;
    }
    void reward()
    {
        QFETCH(bool, show_congrats);
        QFETCH(QString, anim_dir);
        QFETCH(QString, typed);
        QFETCH(bool, launched);
        Practice p(QStringLiteral("lesson"), {{QStringLiteral("show_congrats"), show_congrats},
                                              {QStringLiteral("custom_anim_dir"), anim_dir}});
        p.frame->load_lesson(make_lesson(QStringLiteral("abc")));
        p.type(typed);
        QVERIFY(p.app.animations.isEmpty());  // 400 ms later, not at once
        QTest::qWait(600);
        // A loaded machine may run the 400 ms timer later still.
        QTRY_COMPARE_WITH_TIMEOUT(p.app.animations.size(), launched ? 1 : 0, 30000);
        if (launched) {
            // The animation is parented to the frame and carries its French name.
            QCOMPARE(p.app.animations[0].parent, p.frame.get());
            QCOMPARE(p.app.animations[0].name, QStringLiteral("Feu d'artifice"));
            QCOMPARE(p.app.animations[0].custom_dir,
                     anim_dir.isEmpty() ? std::nullopt : std::optional<QString>(anim_dir));
        }
    }

    void a_key_on_a_long_text_redraws_only_what_changed()
    {
        Practice p;
        // More than 100 000 characters, so a whole repaint draws hundreds of glyphs and a partial
        // one stands out.
        QString text;
        while (text.size() < 100000)
            text += QStringLiteral("pratique régulière clé du progrès ");
        p.frame->load_lesson(make_lesson(text));
        p.settle();
        // Counted before typing: the number of full layouts must not grow as the keys arrive.
        const int layouts = p.view()->full_layouts();
        // A forced repaint gives the glyph count of the whole visible view, used as the reference.
        p.view()->viewport()->repaint();
        const int whole_view = p.view()->last_paint_glyphs();
        QVERIFY(whole_view > 500);
        p.type(QStringLiteral("pratique"), 0.1);
        p.settle();
        QCOMPARE(p.view()->full_layouts(), layouts);  // not laid out again
        // Eight keys repaint fewer than half the glyphs of a whole view.
        QVERIFY2(p.view()->last_paint_glyphs() < whole_view / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(p.view()->last_paint_glyphs()).arg(whole_view)));
        // One more key in the middle of a line: its characters and their neighbours, not the line.
        p.type(QStringLiteral(" "), 0.1);
        p.settle();
        QVERIFY2(p.view()->last_paint_glyphs() <= 8, qPrintable(QString::number(p.view()->last_paint_glyphs())));
    }

    void figures_change_without_laying_the_page_out_until_one_outgrows_its_room()
    {
        // Counts the layout requests that reach the frame and lets every event through.
        struct LayoutCount : QObject {
            int requests = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                requests += e->type() == QEvent::LayoutRequest;
                return false;
            }
        } count;
        Practice p;
        p.frame->load_lesson(make_lesson(QStringLiteral("pratique régulière clé du progrès façon écrire à la main")));
        // The start hides the status line, and the figures grow to their usual widths: those are
        // laid out.
        p.type(QStringLiteral("pratique r"), 0.7);
        p.settle();
        // Installed only after the start, since the layout changes at the start are expected.
        p.frame->installEventFilter(&count);
        // These keys include two mistakes, x for è and x for u, so every figure moves, the errors
        // included, yet none may ask for a layout.
        p.type(QStringLiteral("égulixre clé dx progrès"), 0.7);
        p.settle();
        QVERIFY(p.metric("cpm_val") != QLatin1String("0"));
        QCOMPARE(count.requests, 0);
        // A figure wider than any before gets the room it needs.
        QLabel* time = p.frame->metric_labels.value(QStringLiteral("time_val"));
        // A text wider than any figure so far forces a layout and must get its full width.
        time->setText(QStringLiteral("1234:56:78 — 1234:56:78"));
        p.settle();
        QVERIFY(count.requests > 0);
        QVERIFY2(time->width() >= time->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(time->width()).arg(time->sizeHint().width())));
        QVERIFY(time->isVisible());
    }

    void what_a_key_repaints_matches_a_whole_repaint_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("keys");  // "<" is Backspace
        const QString text = QStringLiteral("pratique régulière clé du progrès façon écrire à la main ");
        QTest::newRow("right keys") << "DejaVu Sans Mono" << 1400 << QStringLiteral("pratique ré");
        QTest::newRow("wrong keys") << "DejaVu Sans Mono" << 1400 << QStringLiteral("prxtiqze rz");
        QTest::newRow("backspace") << "DejaVu Sans Mono" << 1400 << QStringLiteral("prx<<ati<que");
        // The first 40 characters of the text, typed in a 520 px frame, so that lines wrap.
        QTest::newRow("over line ends") << "DejaVu Sans Mono" << 520 << text.left(40);
        QTest::newRow("proportional, wider bold") << "DejaVu Sans" << 1400 << QStringLiteral("pratiqze régu");
    }
    void what_a_key_repaints_matches_a_whole_repaint()
    {
        // What is on screen after each key's partial repaints (the text's changed characters,
        // the struck and the next key, the figures) must be what a whole repaint draws.
        QFETCH(QString, family);
        QFETCH(int, width);
        QFETCH(QString, keys);
        Practice p(QStringLiteral("lesson"), {{QStringLiteral("font_family"), family}});
        // The width sets where the lines break; the height is fixed.
        p.frame->resize(width, 850);
        QString text;
        while (text.size() < 2000)
            text += QStringLiteral("pratique régulière clé du progrès façon écrire à la main ");
        p.frame->load_lesson(make_lesson(text));
        p.settle();
        const auto on_screen = [&] {
            // What is due goes to the screen first, repaints asked for on the way included.
            QApplication::processEvents();
            // Pending update requests are delivered, so the screen holds everything the partial
            // repaints drew.
            QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            QWidget* w = p.frame.get();
            // Grabbed from the screen, which shows what the partial repaints left behind.
            return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        };
        for (const QChar c : keys) {
            if (c == QLatin1Char('<'))
                press_key(p.input(), Qt::Key_Backspace);
            else
                p.type(QString(c), 0.2);
            p.settle();
            const QImage partial = on_screen();
            // grab() renders the whole frame afresh: this is the reference the screen must match.
            const QImage whole = p.frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Setting CLAVORA_SAVE_GRABS writes both images to /tmp, so a failure can be looked
            // at.
            if (qEnvironmentVariableIsSet("CLAVORA_SAVE_GRABS")) {
                partial.save(QStringLiteral("/tmp/partial.png"));
                whole.save(QStringLiteral("/tmp/whole.png"));
            }
            // The union of all differing pixels is one rectangle bounding every difference; it
            // stays null when there is none.
            QRect differ;
            for (int y = 0; y < std::min(partial.height(), whole.height()); ++y)
                for (int x = 0; x < std::min(partial.width(), whole.width()); ++x)
                    if (partial.pixel(x, y) != whole.pixel(x, y))
                        differ |= QRect(x, y, 1, 1);
            QVERIFY2(partial.size() == whole.size() && differ.isNull(),
                     qPrintable(QStringLiteral("after %1 keys at %2: %3,%4 %5x%6")
                                    .arg(p.engine().current_pos())
                                    .arg(QString(c))
                                    .arg(differ.x())
                                    .arg(differ.y())
                                    .arg(differ.width())
                                    .arg(differ.height())));
        }
        // The position moved past 0, so the comparisons ran on a changed text.
        QVERIFY(p.engine().current_pos() > 0);
    }
};

QTEST_MAIN(TestPracticeFrame)
#include "test_practice_frame.moc"
