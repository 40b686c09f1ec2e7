/*
 * Drives TypingEngine through key sequences timed by a FakeClock, so every timing figure is exact.
 * The tests pin how text is normalised before typing and which keys are ignored. A wrong key
 * counts as an error yet still advances the cursor, and backspace moves back without undoing the
 * counters. They also fix how speed, accuracy and progress are derived. Each exercise follows one
 * order: an optional set_lesson, then set_text, then on_key and backspace calls with the clock
 * advanced between them; the key that fills the last position returns a finished result, whose
 * session is present only for a lesson lasting more than 2 seconds.
 */
#include "core/typing/typing_engine.h"
#include "fake_clock.h"

#include <QRandomGenerator>
#include <QTest>

#include <limits>

using namespace clavora;
using clavora::test::FakeClock;

namespace {

// Types each character of `keys` as a key whose name is the character itself.
void type(TypingEngine& e, const QString& keys)
{
    // The loop walks UTF-16 units, so a character outside the basic plane would be sent as two
    // keys; callers here pass only basic-plane text, and the key name is the character itself.
    for (const QChar c : keys)
        e.on_key(QString(c), QString(c));
}

} // namespace

class TestTypingEngine : public QObject {
    Q_OBJECT
private slots:
    void normalise_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // Any run of spaces and line feeds collapses into one space, and white space is trimmed at
        // both ends, tab and no-break space included. Tabs and no-break spaces inside the text are
        // kept.
        QTest::newRow("line feeds and double spaces") << "a\n\n\nb  c " << "a b c";
        QTest::newRow("single line feed is a space") << "un\ndeux" << "un deux";
        QTest::newRow("line feeds mixed with spaces") << "a \n \n b" << "a b";
        QTest::newRow("tab and nbsp kept inside") << "a\tb\u00a0c" << "a\tb\u00a0c";
        QTest::newRow("white space trimmed at both ends") << "\t  mot \u00a0\n" << "mot";
        QTest::newRow("only white space") << " \n \n  " << "";
        // A carriage return is not treated as white space and stays in place.
        QTest::newRow("carriage return left to the reader") << "a\rb" << "a\rb";
        // The result is a UTF-32 string, so the emoji takes one position instead of a surrogate
        // pair.
        QTest::newRow("emoji is kept whole") << "x 😀 y" << "x 😀 y";
        // A letter followed by a combining accent, as PDFs and catalogues give them.
        QTest::newRow("decomposed accents are composed")
            << "e\u0301te\u0301, fe\u0302te, garc\u0327on" << "\u00e9t\u00e9, f\u00eate, gar\u00e7on";
        // Composition still applies after a line feed has been turned into a space.
        QTest::newRow("decomposed after a line feed") << "a\nc\u0327a" << "a \u00e7a";
        // A combining mark with no base letter before it has nothing to compose with and is kept
        // as is.
        QTest::newRow("a lone accent stays") << "\u0301a" << "\u0301a";
    }
    void normalise()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        // normalise is static and returns std::u32string, hence the conversion before comparing.
        QCOMPARE(QString::fromStdU32String(TypingEngine::normalise(source)), expected);
    }

    void decomposed_text_is_finished_with_the_keys_a_keyboard_has()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral("e\u0301te\u0301 fe\u0302te garc\u0327on"));
        // 15 positions after composition: été (3), space, fête (4), space, garçon (6).
        QCOMPARE(e.length(), 15);
        KeyOutcome out;
        // The precomposed letters a keyboard produces match the composed text; the keys are sent
        // 0.3 s apart.
        for (const QChar c : QStringLiteral("\u00e9t\u00e9 f\u00eate gar\u00e7on")) {
            clock.advance(0.3);
            out = e.on_key(QString(c), QString(c));
        }
        QVERIFY(out.finished);
        QCOMPARE(e.errors(), 0);
        QCOMPARE(out.finished->accuracy, 100.0);
    }

    void keys_that_cannot_type_are_ignored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key_name");
        QTest::addColumn<int>("action");
        // An ignored key leaves position, keystroke count and clock untouched. Caps_Lock is
        // reported as caps_lock whatever text it carries. Other keys are ignored when their text
        // is not exactly one character or is a control code, or when their key name is one of a
        // set of non-typing keys such as function, arrow, modifier and dead keys.
        const int ignored = int(KeyAction::ignored);
        QTest::newRow("caps lock") << "" << "Caps_Lock" << int(KeyAction::caps_lock);
        QTest::newRow("caps lock with a character") << "a" << "Caps_Lock" << int(KeyAction::caps_lock);
        QTest::newRow("no character (shift)") << "" << "Shift_L" << ignored;
        QTest::newRow("return") << "\r" << "Return" << ignored;
        QTest::newRow("tab") << "\t" << "Tab" << ignored;
        QTest::newRow("escape") << "\x1b" << "Escape" << ignored;
        QTest::newRow("two characters") << "ab" << "a" << ignored;
        QTest::newRow("delete, code 127") << "\x7f" << "Delete" << ignored;
        QTest::newRow("function key reporting a character") << "a" << "F12" << ignored;
        QTest::newRow("arrow reporting a character") << "a" << "Left" << ignored;
        QTest::newRow("shift reporting a character") << "A" << "Shift_R" << ignored;
        QTest::newRow("dead key") << "^" << "dead_circumflex" << ignored;
        QTest::newRow("altgr level shift") << "a" << "ISO_Level3_Shift" << ignored;
        // Function keys are matched by name: F12 is ignored while F13 is not, so F13's character
        // is accepted.
        QTest::newRow("F13 is not in the list") << "a" << "F13" << int(KeyAction::accepted);
        QTest::newRow("accented letter") << "é" << "eacute" << int(KeyAction::accepted);
        // One character means one code point: the emoji's two UTF-16 units still count as a single
        // key.
        QTest::newRow("emoji is one character") << "😀" << "U1F600" << int(KeyAction::accepted);
    }
    void keys_that_cannot_type_are_ignored()
    {
        QFETCH(QString, text);
        QFETCH(QString, key_name);
        QFETCH(int, action);
        FakeClock clock;
        TypingEngine e(clock);
        // A three-letter text, so one accepted key leaves the engine running at position 1 rather
        // than finished.
        e.set_text(QStringLiteral("abc"));
        const KeyOutcome out = e.on_key(text, key_name);
        QCOMPARE(int(out.action), action);
        const bool accepted = out.action == KeyAction::accepted;
        // Only an accepted key moves the cursor, counts a keystroke and starts the clock; caps
        // lock does none of these.
        QCOMPARE(e.current_pos(), accepted ? 1 : 0);
        QCOMPARE(e.total_keystrokes(), accepted ? 1 : 0);
        QCOMPARE(e.running(), accepted);
        QCOMPARE(e.start_time().has_value(), accepted);
    }

    void seven_characters_without_mistake()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral("abc def"));
        KeyOutcome out;
        for (const QChar c : QStringLiteral("abc def")) {
            // No key before the last may report the end.
            QVERIFY(!out.finished);
            clock.advance(0.5);
            out = e.on_key(QString(c), QString(c));
        }
        QVERIFY(out.finished);
        QCOMPARE(e.errors(), 0);
        QCOMPARE(e.total_keystrokes(), 7);
        QCOMPARE(out.finished->accuracy, 100.0);
        QVERIFY(out.finished->earns_reward());
        QVERIFY(!e.running());
        QVERIFY(e.finished());
        // The first key started the clock, the last stopped it: 6 intervals of 0.5 s.
        QCOMPARE(out.finished->elapsed, 3.0);
        // 7 correct characters in 3.0 s give 7 / 3 * 60 = 140 per minute, and wpm is cpm / 5 = 28.
        QCOMPARE(out.finished->cpm, 140);
        QCOMPARE(out.finished->wpm, 28);
    }

    void corrected_mistake_still_counts_as_error()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_lesson(LessonIdentity{QStringLiteral("L"), QStringLiteral("l.txt")});
        e.set_text(QStringLiteral("ab"));
        // The wrong key is recorded at position 0 and moves the cursor to 1.
        const KeyOutcome wrong = e.on_key(QStringLiteral("x"), QStringLiteral("x"));
        QVERIFY(!wrong.correct);
        // Erasing returns the cursor to 0 and lets the right key replace the record, yet the error
        // counter keeps the mistake.
        QVERIFY(e.backspace());
        QCOMPARE(e.current_pos(), 0);
        e.on_key(QStringLiteral("a"), QStringLiteral("a"));
        QCOMPARE(e.errors(), 1);
        QCOMPARE(e.total_keystrokes(), 2);
        QVERIFY(e.typed_chars().at(0).correct);
        clock.advance(1);
        // Accuracy counts keystrokes, not records: 1 of 2 keystrokes was wrong, so 50%. The clock
        // is advanced first because metrics stay empty until 0.1 s after the first key.
        QCOMPARE(e.metrics()->accuracy, 50.0);
        clock.advance(2);
        const KeyOutcome last = e.on_key(QStringLiteral("b"), QStringLiteral("b"));
        QVERIFY(last.finished);
        // No record is wrong at the end, so remaining_errors is 0 and the reward is earned despite
        // one corrected error.
        QCOMPARE(last.finished->remaining_errors, 0);
        QVERIFY(last.finished->earns_reward());
        QVERIFY(last.finished->session);
        QCOMPARE(last.finished->session->errors, 1);
        // chars_typed counts all three keystrokes, the erased one included.
        QCOMPARE(last.finished->session->chars_typed, 3);
    }

    void wrong_last_character_ends_and_stores_without_reward()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_lesson(LessonIdentity{QStringLiteral("Rangée de base"), QStringLiteral("01_rangee_base_index.txt")});
        e.set_text(QStringLiteral("abcd"));
        // type sends keys without advancing the clock, so all the elapsed time comes from the 3.25
        // s before the last key.
        type(e, QStringLiteral("abc"));
        clock.advance(3.25);
        const KeyOutcome out = e.on_key(QStringLiteral("X"), QStringLiteral("X"));
        QVERIFY(out.finished);
        // A wrong last character still ends the exercise, since the cursor moves on. It earns no
        // reward, but the session is stored.
        QVERIFY(!out.finished->earns_reward());
        QVERIFY(out.finished->session);
        const SessionValues& s = *out.finished->session;
        QCOMPARE(s.lesson_name, QStringLiteral("Rangée de base"));
        QCOMPARE(s.lesson_file, QStringLiteral("01_rangee_base_index.txt"));
        QCOMPARE(s.cpm, 55);  // 3 correct / 3.25 s * 60 = 55.38
        // wpm is cpm / 5, truncated: 55 / 5 = 11.
        QCOMPARE(s.wpm, 11);
        // 3 of 4 keystrokes were right, giving 75%.
        QCOMPARE(s.accuracy, 75.0);
        QCOMPARE(s.errors, 1);
        QCOMPARE(s.duration_seconds, 3.25);
        QCOMPARE(s.chars_typed, 4);
        // The finished exercise takes no more keys, whatever they are.
        QCOMPARE(int(e.on_key(QStringLiteral("a"), QStringLiteral("a")).action), int(KeyAction::ignored));
        // Caps lock is still reported after the end, while typing keys and backspace are refused.
        QCOMPARE(int(e.on_key(QString(), QStringLiteral("Caps_Lock")).action), int(KeyAction::caps_lock));
        QVERIFY(!e.backspace());
        QCOMPARE(e.current_pos(), 4);
    }

    void what_is_stored_data()
    {
        QTest::addColumn<bool>("lesson");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("stored");
        // A session is stored only for a lesson lasting strictly more than 2 s; free practice,
        // with no set_lesson call, never stores one.
        QTest::newRow("lesson over 2 s") << true << 2.01 << true;
        QTest::newRow("lesson of exactly 2 s") << true << 2.0 << false;
        QTest::newRow("lesson in no time") << true << 0.0 << false;
        QTest::newRow("free practice, long") << false << 60.0 << false;
    }
    void what_is_stored()
    {
        QFETCH(bool, lesson);
        QFETCH(double, seconds);
        QFETCH(bool, stored);
        FakeClock clock;
        TypingEngine e(clock);
        if (lesson)
            e.set_lesson(LessonIdentity{QStringLiteral("L"), QStringLiteral("l.txt")});
        e.set_text(QStringLiteral("ab"));
        e.on_key(QStringLiteral("a"), QStringLiteral("a"));
        clock.advance(seconds);
        const KeyOutcome out = e.on_key(QStringLiteral("b"), QStringLiteral("b"));
        QVERIFY(out.finished);
        QCOMPARE(out.finished->session.has_value(), stored);
        QCOMPARE(out.finished->elapsed, seconds);
        // With zero elapsed time the speed is reported as 0.
        if (seconds == 0.0)
            QCOMPARE(out.finished->cpm, 0);
    }

    void one_character_text_ends_on_the_first_key()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_lesson(LessonIdentity{QStringLiteral("L"), QStringLiteral("l.txt")});
        // Normalisation trims the surrounding white space and leaves a single position.
        e.set_text(QStringLiteral("  z\n"));
        QCOMPARE(e.length(), 1);
        // The single key both starts and finishes the exercise; with zero elapsed time no session
        // is stored, even for a lesson.
        const KeyOutcome out = e.on_key(QStringLiteral("z"), QStringLiteral("z"));
        QVERIFY(out.started);
        QVERIFY(out.finished);
        QVERIFY(!out.finished->session);
    }

    // The speed of a very short exercise is huge; it must still be a sound whole number.
    void speed_of_a_tiny_exercise_stays_in_range_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("cpm");
        // cpm = 2 correct / elapsed * 60 is clamped to the int maximum when it would exceed it.
        // The third row picks an elapsed time that gives 2147483000, just below the limit, and
        // half a second gives 2 / 0.5 * 60 = 240.
        QTest::newRow("a nanosecond") << 1e-9 << std::numeric_limits<int>::max();
        QTest::newRow("smallest positive double") << std::numeric_limits<double>::denorm_min()
                                                  << std::numeric_limits<int>::max();
        QTest::newRow("just inside the range") << 2.0 * 60.0 / 2147483000.0 << 2147483000;
        QTest::newRow("half a second") << 0.5 << 240;
    }
    void speed_of_a_tiny_exercise_stays_in_range()
    {
        QFETCH(double, seconds);
        QFETCH(int, cpm);
        // Starting at 0.0 keeps even a denormal advance visible in the clock's time; against a
        // large start value it would round away.
        FakeClock clock(0.0);
        TypingEngine e(clock);
        e.set_text(QStringLiteral("ab"));
        e.on_key(QStringLiteral("a"), QStringLiteral("a"));
        clock.advance(seconds);
        const KeyOutcome out = e.on_key(QStringLiteral("b"), QStringLiteral("b"));
        QVERIFY(out.finished);
        QCOMPARE(out.finished->cpm, cpm);
        // wpm is derived from the already clamped cpm, so the largest case is the int maximum
        // divided by 5.
        QCOMPARE(out.finished->wpm, cpm / 5);
    }

    void case_and_form_must_match_exactly_data()
    {
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("correct");
        // Matching is exact per code point, with no case folding, accent stripping or punctuation
        // equivalence.
        QTest::newRow("same letter") << "e" << "e" << true;
        QTest::newRow("upper for lower") << "e" << "E" << false;
        QTest::newRow("no accent for accent") << "é" << "e" << false;
        QTest::newRow("straight for curly apostrophe") << "’" << "'" << false;
        QTest::newRow("space for nbsp") << "\u00a0" << " " << false;
        QTest::newRow("nothing matches a tab") << "\t" << "t" << false;
    }
    void case_and_form_must_match_exactly()
    {
        QFETCH(QString, expected);
        QFETCH(QString, typed);
        QFETCH(bool, correct);
        FakeClock clock;
        TypingEngine e(clock);
        // The tested character sits between two x, so it is neither first nor last; the first key
        // puts the cursor on it.
        e.set_text(QStringLiteral("x") + expected + QStringLiteral("x"));
        e.on_key(QStringLiteral("x"), QStringLiteral("x"));
        const KeyOutcome out = e.on_key(typed, typed);
        QCOMPARE(out.correct, correct);
        // Right or wrong, the cursor moves on: every text can be finished.
        QCOMPARE(e.current_pos(), 2);
        // Only a wrong key yields a diagnostic line.
        QCOMPARE(out.diagnostic.isEmpty(), correct);
    }

    void backspace_rules()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral("ab cd"));
        // Backspace is refused until the first key has started the clock.
        QVERIFY(!e.backspace());  // before the first key
        // Keys a, X and space give one error and leave the cursor at 3.
        type(e, QStringLiteral("aX "));
        QCOMPARE(e.errors(), 1);
        // Back across the word to the start; the counters keep every keystroke.
        QVERIFY(e.backspace());
        QVERIFY(e.backspace());
        QVERIFY(e.backspace());
        QVERIFY(!e.backspace());  // at position 0
        QCOMPARE(e.current_pos(), 0);
        QVERIFY(e.running());
        QCOMPARE(e.errors(), 1);
        QCOMPARE(e.total_keystrokes(), 3);
        // After erasing back over the right a, correct_count is 0, while errors and keystrokes
        // only ever grow.
        QCOMPARE(e.correct_count(), 0);
        // The clock started with the first key and keeps its start.
        const double started = *e.start_time();
        clock.advance(1);
        type(e, QStringLiteral("a"));
        QCOMPARE(*e.start_time(), started);
    }

    void empty_text_takes_no_keys()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral(" \n "));
        // Normalisation leaves no position, so even a printable key is ignored and the clock never
        // starts.
        QCOMPARE(int(e.on_key(QStringLiteral("a"), QStringLiteral("a")).action), int(KeyAction::ignored));
        QVERIFY(!e.running());
        QVERIFY(!e.metrics());
    }

    void first_key_alone_changes_no_figure()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral("abc"));
        QVERIFY(!e.metrics());
        e.on_key(QStringLiteral("a"), QStringLiteral("a"));
        QVERIFY(!e.metrics());
        // Metrics appear only once 0.1 s has elapsed since the first key: 0.099 s is not enough,
        // while the total of 0.1 s is.
        clock.advance(0.099);
        QVERIFY(!e.metrics());
        clock.advance(0.001);
        QVERIFY(e.metrics());
    }

    void metrics_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("wrong");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<int>("cpm");
        QTest::addColumn<int>("wpm");
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<int>("progress");
        // cpm is correct keys per minute and wpm is cpm / 5, both truncated. Progress is the
        // cursor position as a truncated percentage computed in double: 29 / 100 * 100 evaluates
        // just below 29, hence 28, and 57 and 58 likewise give 56 and 57.
        QTest::newRow("29 of 100 shows 28%") << 100 << 29 << 0 << 60.0 << 29 << 5 << 100.0 << 28;
        QTest::newRow("57 of 100 shows 56%") << 100 << 57 << 0 << 60.0 << 57 << 11 << 100.0 << 56;
        QTest::newRow("58 of 100 shows 57%") << 100 << 58 << 0 << 60.0 << 58 << 11 << 100.0 << 57;
        QTest::newRow("29 of 50 shows 57%") << 50 << 29 << 0 << 60.0 << 29 << 5 << 100.0 << 57;
        // A wrong key still moves the cursor, so progress is 3 of 100. cpm counts only the 2 right
        // keys, 2 / 10 * 60 = 12, and accuracy is 2 of 3.
        QTest::newRow("wrong keys lower accuracy, not progress")
            << 100 << 2 << 1 << 10.0 << 12 << 2 << 2.0 / 3.0 * 100.0 << 3;
        // 10 / 7 * 60 = 85.7 is truncated to 85, and 85 / 5 = 17.
        QTest::newRow("cpm truncated") << 100 << 10 << 0 << 7.0 << 85 << 17 << 100.0 << 10;
    }
    void metrics()
    {
        QFETCH(int, length);
        QFETCH(int, right);
        QFETCH(int, wrong);
        QFETCH(double, elapsed);
        FakeClock clock;
        TypingEngine e(clock);
        // The text is all a, so every a is right and every b wrong. All keys arrive at the same
        // instant, and the elapsed time is added afterwards.
        e.set_text(QString(length, QLatin1Char('a')));
        for (int i = 0; i < right; ++i)
            e.on_key(QStringLiteral("a"), QStringLiteral("a"));
        for (int i = 0; i < wrong; ++i)
            e.on_key(QStringLiteral("b"), QStringLiteral("b"));
        clock.advance(elapsed);
        const auto m = e.metrics();
        QVERIFY(m);
        QTEST(m->cpm, "cpm");
        QTEST(m->wpm, "wpm");
        QTEST(m->accuracy, "accuracy");
        QTEST(m->progress, "progress");
        QCOMPARE(m->errors, wrong);
    }

    void correct_count_follows_the_records()
    {
        // The running count replaces a pass over the records: it must agree after any mix
        // of right keys, wrong keys and erasures.
        FakeClock clock;
        TypingEngine e(clock);
        const QString text = QStringLiteral("le chat dort sur le tapis rouge et la souris danse");
        // A fixed seed makes the mix of keys the same on every run.
        QRandomGenerator rng(42);
        for (int round = 0; round < 20; ++round) {
            // set_text resets the engine, so each round starts from position 0 with empty records.
            e.set_text(text);
            while (!e.finished()) {
                // Picks 0 and 1 erase while the clock runs, and otherwise fall through to typing
                // the expected character, as picks up to 6 always do. Picks 7 to 9 type a random
                // lowercase letter, which may happen to be right.
                const int pick = int(rng.bounded(10));
                if (pick < 2 && e.running()) {
                    e.backspace();
                } else {
                    // The text is plain ASCII with single spaces, so normalisation leaves it
                    // unchanged and the QString index matches the engine's position.
                    const QChar expected = text.at(e.current_pos());
                    const QChar c = pick < 7 ? expected : QChar(u'a' + int(rng.bounded(26)));
                    e.on_key(QString(c), QString(c));
                }
                int counted = 0;
                for (const TypingRecord& r : e.typed_chars())
                    counted += r.correct ? 1 : 0;
                QCOMPARE(e.correct_count(), counted);
            }
        }
    }

    void clock_text_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        // elapsed_text writes whole minutes and zero-padded seconds, truncating fractions; minutes
        // are not padded and never roll over into hours.
        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("just under a minute") << 59.99 << "0:59";
        QTest::newRow("75.4 s") << 75.4 << "1:15";
        QTest::newRow("minutes not padded") << 605.0 << "10:05";
        QTest::newRow("past an hour stays minutes") << 3725.0 << "62:05";
    }
    void clock_text()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(TypingEngine::elapsed_text(seconds), expected);
    }

    void clock_runs_only_while_running()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral("ab"));
        // There is no clock text before the first key or after the last.
        QVERIFY(!e.clock_text());
        e.on_key(QStringLiteral("a"), QStringLiteral("a"));
        clock.advance(75.4);
        QCOMPARE(e.clock_text().value_or(QString()), QStringLiteral("1:15"));
        e.on_key(QStringLiteral("b"), QStringLiteral("b"));
        QVERIFY(!e.clock_text());
    }

    void error_line_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<uint>("expected");
        QTest::addColumn<uint>("typed");
        QTest::addColumn<QString>("key_name");
        QTest::addColumn<QString>("line");
        // The line gives the position, the expected and typed characters quoted, the key name and
        // the typed character's code point. A single quote is wrapped in double quotes. No-break
        // space, tab, backslash and zero-width space are escaped, while other printable
        // characters, emoji included, appear as themselves.
        QTest::newRow("letters") << 3 << uint('a') << uint('b') << "b" << "ERR pos=3 exp='a' got='b' sym=b ord=98";
        QTest::newRow("accented") << 0 << uint(0xe9) << uint('e') << "e" << "ERR pos=0 exp='é' got='e' sym=e ord=101";
        QTest::newRow("apostrophe in double quotes")
            << 7 << uint('\'') << uint(0x2019) << "U2019" << "ERR pos=7 exp=\"'\" got='’' sym=U2019 ord=8217";
        QTest::newRow("nbsp shown escaped")
            << 5 << uint(0xa0) << uint(' ') << "space" << "ERR pos=5 exp='\\xa0' got=' ' sym=space ord=32";
        QTest::newRow("tab and backslash")
            << 1 << uint('\t') << uint('\\') << "backslash" << "ERR pos=1 exp='\\t' got='\\\\' sym=backslash ord=92";
        QTest::newRow("zero width space")
            << 2 << uint(0x200b) << uint('x') << "x" << "ERR pos=2 exp='\\u200b' got='x' sym=x ord=120";
        QTest::newRow("emoji") << 4 << uint(0x1f600) << uint('x') << "x" << "ERR pos=4 exp='😀' got='x' sym=x ord=120";
    }
    void error_line()
    {
        QFETCH(int, pos);
        QFETCH(uint, expected);
        QFETCH(uint, typed);
        QFETCH(QString, key_name);
        QFETCH(QString, line);
        QCOMPARE(TypingEngine::error_line(pos, expected, typed, key_name), line);
    }

    void wrong_key_reports_its_line()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral("ça"));
        const KeyOutcome out = e.on_key(QStringLiteral("c"), QStringLiteral("c"));
        // A wrong key's outcome carries a line in the error_line form for the position and the two
        // characters.
        QCOMPARE(out.diagnostic, QStringLiteral("ERR pos=0 exp='ç' got='c' sym=c ord=99"));
    }

    void accuracy_colour_data()
    {
        QTest::addColumn<double>("accuracy");
        QTest::addColumn<QString>("key");
        // At 95 and above the key is success, from 80 up to just below 95 it is warning, and below
        // 80 it is error.
        QTest::newRow("100") << 100.0 << "success";
        QTest::newRow("95") << 95.0 << "success";
        QTest::newRow("94.99") << 94.99 << "warning";
        QTest::newRow("80") << 80.0 << "warning";
        QTest::newRow("79.99") << 79.99 << "error";
    }
    void accuracy_colour()
    {
        QFETCH(double, accuracy);
        QFETCH(QString, key);
        QCOMPARE(TypingEngine::accuracy_color_key(accuracy), key);
    }

    void set_text_starts_afresh()
    {
        FakeClock clock;
        TypingEngine e(clock);
        e.set_text(QStringLiteral("ab"));
        type(e, QStringLiteral("aX"));
        // Calling set_text again drops the earlier keys, errors and times, so the next key starts
        // a fresh exercise.
        e.set_text(QStringLiteral("ab"));
        QCOMPARE(e.current_pos(), 0);
        QCOMPARE(e.errors(), 0);
        QCOMPARE(e.total_keystrokes(), 0);
        QVERIFY(!e.start_time());
        QVERIFY(!e.end_time());
        QVERIFY(!e.running());
        const KeyOutcome out = e.on_key(QStringLiteral("a"), QStringLiteral("a"));
        QVERIFY(out.started);
    }
};

QTEST_GUILESS_MAIN(TestTypingEngine)
#include "test_typing_engine.moc"
