/*
 * Drives the cascade typing game model through the CascadeRun fixture, which bundles a model with
 * a play-area width and height, a clock the test advances by hand, a scripted or seeded random
 * source, a scene and a display list. Each test follows the order a game needs: start a level,
 * spawn words, feed keys with type or key, then advance time with tick or the clock. The model's
 * words, counters and HUD texts, and the outcome structs that on_key and tick return, are read
 * back to pin down scoring, levelling, fall speed, placement, lives and pausing. Slots ending in
 * _data build the row table that the slot of the same name reads through QFETCH.
 */
#include "cascade_fixture.h"

#include <QtTest>

using namespace clavora;
using namespace clavora::test;
using Verdict = CascadeKeyOutcome::Verdict;

namespace {

// Spawns the next pool word and types it whole.
void catch_next(CascadeRun<>& g)
{
    // The word just spawned is the newest, so typing its whole text catches it as long as no lower
    // word wants the same letters.
    g.model.spawn_word(g.width, g.height);
    g.type(g.model.words().back().text);
}

} // namespace

// Each private slot is one QtTest case, run on a fresh CascadeRun so no state carries over between
// cases.
class TestCascadeGame : public QObject {
    Q_OBJECT
private slots:
    void start_takes_the_preset_lesson_once()
    {
        // The fixture text is the fallback lesson; set_lesson supplies one for the next start
        // only, so the second start goes back to "un un un", kept with its repeats because it has
        // fewer than five distinct words.
        CascadeRun<> g("un un un");
        g.model.set_lesson(lesson_of("deux deux"));
        g.model.start(3);
        QCOMPARE(g.model.pool(), (std::vector<QString>{"deux", "deux"}));
        QCOMPARE(g.model.level(), 3);
        QCOMPARE(g.model.lives(), 3);
        QVERIFY(g.model.running());
        g.model.start(2);
        QCOMPARE(g.model.pool(), (std::vector<QString>{"un", "un", "un"}));

        // With an empty lesson list and no preset lesson, the pool is the ten built-in words, led
        // by "chat".
        g.model.set_lessons_ref({});
        g.model.start(2);
        QCOMPARE(g.model.pool().size(), std::size_t(10));
        QCOMPARE(g.model.pool().front(), QStringLiteral("chat"));
    }

    void new_game_clears_the_last_one()
    {
        CascadeRun<> g("ab ab ab");
        g.model.start(1);
        g.model.spawn_word(g.width, g.height);
        // One taken key and one wrong key, plus 30 s of clock time, so every counter that start
        // must reset is non-zero beforehand.
        g.type("a1");
        g.clock.advance(30);
        g.model.start(2);
        QVERIFY(g.model.words().empty());
        QCOMPARE(g.model.pool_idx(), 0);
        QCOMPARE(g.model.total_chars(), 0);
        QCOMPARE(g.model.elapsed(), 0.0);
        // With no key counted, accuracy shows a dash instead of a percentage.
        QCOMPARE(g.model.hud().accuracy, QStringLiteral("—"));
    }

    void pool_repeats_in_the_same_order()
    {
        CascadeRun<SeededRandom> g("alpha beta gamma delta epsilon", 11u);
        g.model.start(5);
        const std::vector<QString> pool = g.model.pool();
        // Two full laps plus one: spawning past the end of the pool wraps to its start, so spawn k
        // shows pool[k mod size].
        for (std::size_t k = 0; k < 2 * pool.size() + 1; ++k) {
            g.model.spawn_word(g.width, g.height);
            QCOMPARE(g.model.words().back().text, pool[k % pool.size()]);
        }
    }

    void words_fall_at_the_speed_of_the_current_level()
    {
        // "zz" falls while ten "ab" are caught; the tenth catch raises the level.
        CascadeRun<> g("zz ab ab ab ab ab ab ab ab ab ab");
        g.model.start(1);
        g.model.spawn_word(g.width, g.height);
        QCOMPARE(g.word(0).text, QStringLiteral("zz"));
        // At level 1 a word falls 0.28 px per tick from the spawn line at y 60.
        g.tick(10);
        QCOMPARE(g.word(0).y, 60 + 10 * 0.28);
        for (int i = 0; i < 9; ++i)
            catch_next(g);
        // The tenth "ab" is caught with "zz", never typed, still falling as word 0.
        g.model.spawn_word(g.width, g.height);
        const CascadeKeyOutcome out = g.type("ab");
        QCOMPARE(out.caught, std::optional<QString>("ab"));
        QCOMPARE(out.level_up_from, std::optional<int>(1));
        QCOMPARE(g.model.level(), 2);
        const double before = g.word(0).y;
        // At level 2 the same word now moves 0.48 px per tick, so speed follows the current level,
        // not the level at which the word spawned.
        g.tick();
        QCOMPARE(g.word(0).y, before + 0.48);
    }

    void key_goes_to_the_lowest_word_that_takes_it()
    {
        CascadeRun<> g("abc abd");
        g.model.start(1);
        // Fifty ticks carry abc below the spawn line, where the next word enters.
        g.model.spawn_word(g.width, g.height);  // abc
        g.tick(50);
        g.model.spawn_word(g.width, g.height);  // abd, higher
        // Both words want "a"; the lower one, abc, takes it.
        QCOMPARE(g.key("a").verdict, Verdict::Taken);
        QCOMPARE(g.word(0).typed, QStringLiteral("a"));
        QCOMPARE(g.word(1).typed, QString());
        g.key("a");  // abc wants "b" now: the higher word takes it
        QCOMPARE(g.word(1).typed, QStringLiteral("a"));
        g.key("b");  // both want "b": the lower one
        QCOMPARE(g.word(0).typed, QStringLiteral("ab"));
        QCOMPARE(g.word(1).typed, QStringLiteral("a"));
        const CascadeKeyOutcome out = g.type("bd");
        QCOMPARE(out.caught, std::optional<QString>("abd"));
        QCOMPARE(g.word(0).typed, QStringLiteral("ab"));  // partly typed words keep their prefix
        // Keys typed were a, a, b, b, d: five keys, each taken by some word.
        QCOMPARE(g.model.total_chars(), 5);
        QCOMPARE(g.model.correct_chars(), 5);
    }

    void on_equal_height_the_first_spawned_word_takes_the_key()
    {
        CascadeRun<> g("ab ab");
        g.model.start(1);
        g.model.spawn_word(g.width, g.height);
        g.model.spawn_word(g.width, g.height);
        // Both words sit on the spawn line, so the tie goes to the word earlier in the list.
        g.key("a");
        QCOMPARE(g.word(0).typed, QStringLiteral("a"));
        QCOMPARE(g.word(1).typed, QString());
    }

    void a_key_no_word_needs_counts_but_costs_nothing()
    {
        CascadeRun<> g("ab ab");
        g.model.start(1);
        g.model.spawn_word(g.width, g.height);
        g.key("a");
        // The word now wants "b": a capital, a digit, punctuation, a repeated "a" and an accented
        // letter are all wrong keys, each counted in the total but leaving lives and the typed
        // prefix untouched.
        for (const QString& k : QStringList{"A", "1", ",", "a", QString::fromUtf8("é")})
            QCOMPARE(g.key(k).verdict, Verdict::Wrong);
        QCOMPARE(g.model.total_chars(), 6);
        QCOMPARE(g.model.correct_chars(), 1);
        QCOMPARE(g.model.lives(), 3);
        QCOMPARE(g.word(0).typed, QStringLiteral("a"));
        // One right key in six is 16.67%: the HUD rounds to a whole percent, the final figure
        // keeps one decimal.
        QCOMPARE(g.model.hud().accuracy, QStringLiteral("17%"));
        QCOMPARE(g.model.final_accuracy(), QStringLiteral("16.7%"));
    }

    void keys_that_type_nothing_are_not_counted_data()
    {
        QTest::addColumn<QString>("ch");
        QTest::addColumn<QString>("name");
        // Each row pairs the character a key produces with its key name; an empty or control
        // character, and here also a space, types nothing.
        QTest::newRow("modifier alone") << "" << "Shift_L";
        QTest::newRow("BackSpace") << "\b" << "BackSpace";
        QTest::newRow("Tab") << "\t" << "Tab";
        QTest::newRow("Return") << "\r" << "Return";
        QTest::newRow("Escape") << "\x1b" << "Escape";
        QTest::newRow("Left") << "" << "Left";
        QTest::newRow("Down") << "" << "Down";
        QTest::newRow("space") << " " << "space";
        QTest::newRow("Ctrl+C") << "\x03" << "c";
        QTest::newRow("Delete") << "\x7f" << "Delete";
    }
    void keys_that_type_nothing_are_not_counted()
    {
        QFETCH(QString, ch);
        QFETCH(QString, name);
        CascadeRun<> g("ab ab");
        g.model.start(1);
        g.model.spawn_word(g.width, g.height);
        // on_key is called directly so the key name can be passed alongside the character.
        QCOMPARE(g.model.on_key(ch, name).verdict, Verdict::Ignored);
        QCOMPARE(g.model.total_chars(), 0);
        QCOMPARE(g.model.hud().accuracy, QStringLiteral("—"));
    }

    void keys_between_games_are_ignored()
    {
        CascadeRun<> g("ab ab");
        // Before the first start and after stop, keys are neither routed to a word nor counted.
        QCOMPARE(g.key("a").verdict, Verdict::Ignored);
        g.model.start(1);
        g.model.spawn_word(g.width, g.height);
        g.model.stop();
        QCOMPARE(g.key("a").verdict, Verdict::Ignored);
        QCOMPARE(g.model.total_chars(), 0);
    }

    void a_paused_game_stands_still_and_its_time_stops()
    {
        CascadeRun<> g("ab ab ab");
        g.model.pause();  // no game: nothing to pause
        QVERIFY(!g.model.paused());
        g.model.start(1);
        g.model.spawn_word(g.width, g.height);
        g.tick(3);
        g.clock.advance(10);
        const double y = g.word(0).y;

        g.model.pause();
        QVERIFY(g.model.paused());
        QVERIFY(g.model.running());
        // Clock time during the pause is not added to elapsed, which stays at the 10 s advanced
        // before it.
        g.clock.advance(500);
        // While paused, tick reports it did not run, schedule_spawn adds nothing and keys are
        // ignored, so position, word count and counters all stay put.
        QVERIFY(!g.tick(5).ran);
        QVERIFY(!g.model.schedule_spawn(g.width, g.height));
        QCOMPARE(g.key("a").verdict, Verdict::Ignored);
        QCOMPARE(g.word(0).y, y);
        QCOMPARE(g.model.words().size(), std::size_t(1));
        QCOMPARE(g.model.total_chars(), 0);
        QCOMPARE(g.model.elapsed(), 10.0);

        g.model.resume();
        QVERIFY(!g.model.paused());
        // After resume, elapsed continues from 10, so 2 more seconds read 12.
        g.clock.advance(2);
        QCOMPARE(g.model.elapsed(), 12.0);
        QVERIFY(g.tick().ran);
        QVERIFY(g.word(0).y > y);
        QCOMPARE(g.key("a").verdict, Verdict::Taken);

        // A new game starts unpaused, with its own time.
        g.model.pause();
        g.model.start(1);
        QVERIFY(!g.model.paused());
        g.clock.advance(1);
        QCOMPARE(g.model.elapsed(), 1.0);
    }

    void score_is_length_times_ten_times_level_before_the_catch()
    {
        // Each catch adds word length × 10 × level: "maison" at level 3 gives 6 × 10 × 3 = 180.
        CascadeRun<> g("maison maison");
        g.model.start(3);
        catch_next(g);
        QCOMPARE(g.model.score(), 180);

        CascadeRun<> h("ab ab ab ab ab ab ab ab ab ab ab");
        h.model.start(1);
        for (int i = 0; i < 10; ++i)
            catch_next(h);
        // Ten catches of "ab" at level 1 give 10 × 20 = 200; the level rises only after the tenth
        // is scored, so the eleventh scores 2 × 10 × 2 = 40, for 240.
        QCOMPARE(h.model.score(), 200);  // the tenth still scores at level 1
        catch_next(h);
        QCOMPARE(h.model.score(), 240);
    }

    void every_tenth_catch_raises_the_level_up_to_five_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("catches");
        QTest::addColumn<int>("level");
        QTest::addColumn<QList<int>>("ups_from");
        // ups_from lists the level_up_from of each catch that raised the level; from level 4 it
        // rises once and stops at five, and a game started at five never rises.
        QTest::newRow("nine catches") << 1 << 9 << 1 << QList<int>{};
        QTest::newRow("tenth catch") << 1 << 10 << 2 << QList<int>{1};
        QTest::newRow("thirty catches") << 1 << 30 << 4 << QList<int>{1, 2, 3};
        QTest::newRow("stops at five") << 4 << 20 << 5 << QList<int>{4};
        QTest::newRow("started at five") << 5 << 10 << 5 << QList<int>{};
    }
    void every_tenth_catch_raises_the_level_up_to_five()
    {
        QFETCH(int, start);
        QFETCH(int, catches);
        QFETCH(int, level);
        QFETCH(QList<int>, ups_from);
        CascadeRun<> g("ab ab");
        g.model.start(start);
        QList<int> ups;
        for (int i = 0; i < catches; ++i) {
            g.model.spawn_word(g.width, g.height);
            // Each pass spawns one word and types it; the two-word pool cycles, so it serves any
            // number of catches.
            g.key("a");
            if (const auto from = g.key("b").level_up_from)
                ups << *from;
        }
        QCOMPARE(g.model.words_caught(), catches);
        QCOMPARE(g.model.level(), level);
        QCOMPARE(ups, ups_from);
    }

    void caught_word_stays_for_its_effect_then_goes_data()
    {
        QTest::addColumn<bool>("effects");
        QTest::addColumn<int>("ticks");
        // With effects on, a caught word stays 47 ticks; with them off it leaves on the second
        // tick.
        QTest::newRow("effect drawn: 47 frames") << true << 47;
        QTest::newRow("effects off: 2 ticks") << false << 2;
    }
    void caught_word_stays_for_its_effect_then_goes()
    {
        QFETCH(bool, effects);
        QFETCH(int, ticks);
        CascadeRun<> g("ab ab");
        int reads = 0;
        // The callback is read once per catch, and its answer is stored on the word as
        // anim_enabled.
        g.model.anim_each_answer = [&] { ++reads; return effects; };
        g.model.start(1);
        catch_next(g);
        QCOMPARE(reads, 1);
        QVERIFY(g.word(0).exploding);
        QCOMPARE(g.word(0).anim_enabled, std::optional<bool>(effects));
        const double y = g.word(0).y;
        // explode_t counts the ticks since the catch; the word leaves on the tick that reaches the
        // row's count and is not counted as missed.
        g.tick(ticks - 1);
        QCOMPARE(g.model.words().size(), std::size_t(1));
        QCOMPARE(g.word(0).explode_t, ticks - 1);
        QCOMPARE(g.word(0).y, y);  // a caught word no longer falls
        g.tick();
        QVERIFY(g.model.words().empty());
        QCOMPARE(g.model.words_missed(), 0);
    }

    void exploding_words_do_not_count_towards_the_cap()
    {
        CascadeRun<> g("ab ab");
        // schedule_spawn returns whether it added a word, and level 1 allows two live words.
        g.model.start(1);  // two words at most
        QVERIFY(g.model.schedule_spawn(g.width, g.height));
        QVERIFY(g.model.schedule_spawn(g.width, g.height));
        QVERIFY(!g.model.schedule_spawn(g.width, g.height));
        // The caught word stays in the list while it explodes but no longer takes a slot, so a
        // third word can spawn.
        g.type("ab");
        QCOMPARE(g.model.words().size(), std::size_t(2));
        QVERIFY(g.model.schedule_spawn(g.width, g.height));
        QCOMPARE(g.model.words().size(), std::size_t(3));
        // After stop, nothing spawns.
        g.model.stop();
        QVERIFY(!g.model.schedule_spawn(g.width, g.height));
    }

    // "ab" at 20 points: a cloud of 2 x 10 + 96 = 116 by 76. The first word is placed at
    // `first_x`; the draws for the second word follow.
    void spawn_placement_data()
    {
        QTest::addColumn<int>("first_x");
        QTest::addColumn<int>("ticks_before");  // how far the first word fell first, at level 1
        QTest::addColumn<QList<int>>("draws");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("draws_used");
        // Word one spans x 100 to 216. A second cloud must leave more than 14 px across: 230
        // leaves 14 to 216 and is rejected, 231 leaves 15 and passes; on the left, 170 ends at
        // 286, 14 short of 300, and 169 passes.
        QTest::newRow("free at once") << 100 << 0 << QList<int>{400} << 400 << 1;
        QTest::newRow("overlap, then free") << 100 << 0 << QList<int>{150, 400} << 400 << 2;
        QTest::newRow("gap of 14 on the right is too small") << 100 << 0 << QList<int>{230, 231} << 231 << 2;
        QTest::newRow("gap of 14 on the left is too small") << 300 << 0 << QList<int>{170, 169} << 169 << 2;
        // At 0.28 px per tick, 322 ticks lower word one by 90.16 px and 321 ticks by 89.88 px, so
        // the same x becomes free only once it has fallen past 90 px.
        QTest::newRow("first word fell out of the way") << 100 << 322 << QList<int>{100} << 100 << 1;
        QTest::newRow("not quite out of the way") << 100 << 321 << QList<int>{100, 600} << 600 << 2;
        QList<int> crowded(20, 120);
        crowded << 130 << 700;
        // Twenty overlapping draws of 120 use up the retries; the 21st draw, 130, is used though
        // it overlaps, and 700 is never drawn.
        QTest::newRow("twenty collisions: the next draw is taken untested") << 100 << 0 << crowded << 130 << 21;
    }
    void spawn_placement()
    {
        QFETCH(int, first_x);
        QFETCH(int, ticks_before);
        QFETCH(QList<int>, draws);
        QFETCH(int, x);
        QFETCH(int, draws_used);
        CascadeRun<> g("ab ab");
        g.model.start(1);
        // The first scripted int goes to the colour, the second to x.
        g.random.ints = {0, first_x};
        g.model.spawn_word(g.width, g.height);
        QCOMPARE(g.word(0).x, first_x);
        g.tick(ticks_before);
        g.random.ints = {0};
        for (int d : draws)
            g.random.ints.push_back(d);
        g.random.randint_calls = 0;
        g.model.spawn_word(g.width, g.height);
        QCOMPARE(g.word(1).x, x);
        // One colour draw plus one draw per placement attempt.
        QCOMPARE(g.random.randint_calls, 1 + draws_used);
        // The new word enters at y 60 however many attempts it took.
        QCOMPARE(g.word(1).y, 60.0);
    }

    void placement_range_follows_the_play_area_width()
    {
        CascadeRun<> g("ab ab");
        g.model.start(1);
        g.model.spawn_word(800, 600);  // draws at the upper bound: W - cloud width - 10
        QCOMPARE(g.word(0).x, 800 - 116 - 10);
        g.model.spawn_word(150, 600);  // narrower than 400 counts as 400
        QCOMPARE(g.word(1).x, 400 - 116 - 10);
        // At 10 px per character these 32 letters measure 320 px, a 416 px cloud that cannot fit a
        // 400 px area.
        CascadeRun<> wide("abcdefghijklmnopqrstuvwxyzabcdef abcdefghijklmnopqrstuvwxyzabcdef");
        wide.model.start(1);
        wide.model.spawn_word(400, 600);  // wider than the area: at the left edge
        QCOMPARE(wide.word(0).x, 10);
    }

    void a_word_at_the_ground_costs_a_life()
    {
        CascadeRun<> g("ab ab");
        g.height = 300;
        g.model.start(5);
        g.model.spawn_word(g.width, g.height);
        // The cloud (76 px high) touches the ground line at 240 once its top passes 164.
        TickOutcome out = g.tick(69);
        QVERIFY(out.missed.empty());
        QCOMPARE(g.word(0).y, 60 + 69 * 1.5);
        // At level 5 words fall 1.5 px per tick: 69 ticks reach y 163.5, still above 164, and the
        // 70th reaches 165.
        out = g.tick();
        QCOMPARE(out.missed, std::vector<QString>{"ab"});
        QVERIFY(!out.game_over);
        QVERIFY(g.model.words().empty());
        // The miss removes the word, takes one life, counts it, and turns on the HUD's missed
        // alert.
        QCOMPARE(g.model.lives(), 2);
        QCOMPARE(g.model.words_missed(), 1);
        const HudTexts hud = g.model.hud();
        QCOMPARE(hud.lives, QStringLiteral("❤❤🖤"));
        QCOMPARE(hud.missed, QStringLiteral("1"));
        QVERIFY(hud.missed_alert);
    }

    void ground_test_keeps_the_height_at_spawn()
    {
        CascadeRun<> g("ab ab");
        g.model.start(5);
        // The word keeps the 600 px height it spawned under, so its ground test ignores the
        // shrink; 200 ticks at 1.5 px bring it only to y 360.
        g.model.spawn_word(g.width, 600);
        g.height = 300;  // the window shrank
        QVERIFY(g.tick(200).missed.empty());
        QCOMPARE(g.model.lives(), 3);
        // A play area under 300 px still spawns as if it were 300 high.
        g.model.spawn_word(g.width, 120);
        // canvas_h records the spawn height, raised to at least 300.
        QCOMPARE(g.word(1).canvas_h, 300);
    }

    void last_life_ends_the_game_once()
    {
        CascadeRun<> g("ab ab");
        g.height = 300;
        g.model.start(5);
        for (int life = 0; life < 2; ++life) {
            g.model.spawn_word(g.width, g.height);
            // Seventy ticks at 1.5 px take each word past the ground line, costing one life
            // apiece.
            QVERIFY(!g.tick(70).game_over);
        }
        // Two words land in the same tick on the last life.
        g.model.spawn_word(g.width, g.height);
        g.model.spawn_word(g.width, g.height);
        const TickOutcome out = g.tick(70);
        // Both words are reported and counted as missed though the first already ends the game;
        // lives stop at 0, and later ticks and spawns do nothing.
        QVERIFY(out.game_over);
        QCOMPARE(out.missed.size(), std::size_t(2));
        QVERIFY(!g.model.running());
        QCOMPARE(g.model.lives(), 0);
        QCOMPARE(g.model.words_missed(), 4);
        QCOMPARE(g.model.hud().lives, QStringLiteral("🖤🖤🖤"));
        QVERIFY(!g.tick().ran);
        QVERIFY(!g.model.schedule_spawn(g.width, g.height));
    }

    void festive_period_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("noel");
        // Rows sit on either side of both edges of the festive period, plus one day far outside
        // it.
        QTest::newRow("14 December") << QDate(2025, 12, 14) << false;
        QTest::newRow("15 December") << QDate(2025, 12, 15) << true;
        QTest::newRow("31 December") << QDate(2025, 12, 31) << true;
        QTest::newRow("1 January") << QDate(2026, 1, 1) << true;
        QTest::newRow("8 January") << QDate(2026, 1, 8) << true;
        QTest::newRow("9 January") << QDate(2026, 1, 9) << false;
        QTest::newRow("15 July") << QDate(2026, 7, 15) << false;
    }
    void festive_period()
    {
        QFETCH(QDate, day);
        QFETCH(bool, noel);
        QCOMPARE(CascadeModel::is_noel(day), noel);

        CascadeRun<> g("ab ab");
        // One minute before midnight, local time still falls on the row's day.
        g.clock.set_local(QDateTime(day, QTime(23, 59)));
        g.model.start(1);
        g.random.ints = {0, 10};  // colour, place
        g.model.spawn_word(g.width, g.height);
        // After the catch, one more draw picks the explosion variant from the day's list; index 1
        // is "pere_noel" in the festive period and "pluie" outside it.
        g.random.ints = {1};      // the second key of the day's list
        g.type("ab");
        QCOMPARE(g.word(0).explode_variant, noel ? QStringLiteral("pere_noel") : QStringLiteral("pluie"));
    }

    void top_bar_texts()
    {
        CascadeRun<> g("ab ab");
        g.model.start(2);
        HudTexts hud = g.model.hud();
        QCOMPARE(hud.score, QStringLiteral("0"));
        QCOMPARE(hud.lives, QStringLiteral("❤❤❤"));
        // Level 2 is labelled "🚶 Marcheur", and accuracy shows a dash until a key counts.
        QCOMPARE(hud.level, QStringLiteral("🚶 Marcheur"));
        QCOMPARE(hud.caught, QStringLiteral("0"));
        QCOMPARE(hud.missed, QStringLiteral("0"));
        QVERIFY(!hud.missed_alert);
        QCOMPARE(hud.accuracy, QStringLiteral("—"));
        catch_next(g);
        g.key("x");
        hud = g.model.hud();
        // Catching "ab" at level 2 scores 2 × 10 × 2 = 40; two right keys and the wrong "x" give 2
        // / 3, shown as 67%.
        QCOMPARE(hud.score, QStringLiteral("40"));
        QCOMPARE(hud.caught, QStringLiteral("1"));
        QCOMPARE(hud.accuracy, QStringLiteral("67%"));
        g.clock.advance(75.5);
        QCOMPARE(g.model.elapsed(), 75.5);
    }

    void same_seed_replays_the_same_game()
    {
        // Plays 900 ticks with a spawn attempt every 40 and a key every 6, where multiples of 42
        // send "q" instead of the next letter; everything random comes from the seed.
        auto play = [](std::uint64_t seed) {
            auto g = std::make_unique<CascadeRun<SeededRandom>>(
                "Le chat gris dort sur le long canapé du salon pendant que la pluie tombe", seed);
            g->model.start(3);
            for (int t = 0; t < 900; ++t) {
                if (t % 40 == 0)
                    g->model.schedule_spawn(g->width, g->height);
                if (t % 6 == 0 && !g->model.words().empty()) {
                    // Type the next letter of the newest falling word, and a stray key now and then.
                    for (auto it = g->model.words().rbegin(); it != g->model.words().rend(); ++it)
                        if (!it->exploding) {
                            // Walking from the newest word back, the first word not exploding gets
                            // the key.
                            g->key(t % 42 == 0 ? QStringLiteral("q") : it->next_char());
                            break;
                        }
                }
                g->tick();
            }
            return g;
        };
        const auto a = play(77), b = play(77), c = play(78);
        // Captures each word's text, position, prefix and colour, each drawn item's kind, x and
        // text, and the main counters.
        auto fingerprint = [](const CascadeRun<SeededRandom>& g) {
            QStringList out;
            for (const FallingWord& w : g.model.words())
                out << QStringLiteral("%1@%2,%3:%4/%5").arg(w.text).arg(w.x).arg(w.y).arg(w.typed, w.color);
            for (const Item& item : g.canvas.items())
                out << QStringLiteral("%1 %2 %3").arg(int(item.kind)).arg(item.points.front().x).arg(item.text);
            out << QString::number(g.model.score()) << QString::number(g.model.words_caught())
                << QString::number(g.model.total_chars()) << QString::number(g.model.level());
            return out;
        };
        // Rules out a run so quiet that equal fingerprints would prove nothing.
        QVERIFY(a->model.words_caught() > 3);
        QVERIFY(!a->model.words().empty());
        QCOMPARE(fingerprint(*a), fingerprint(*b));
        // A neighbouring seed must change something, showing the seed really drives the game.
        QVERIFY(fingerprint(*a) != fingerprint(*c));
    }
};

QTEST_APPLESS_MAIN(TestCascadeGame)
#include "test_cascade_game.moc"
