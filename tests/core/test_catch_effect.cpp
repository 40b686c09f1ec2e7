/*
 * Checks the effects drawn when a word is caught. Each test sets up a CatchEffectState for one
 * variant key around a fixed cloud, advances its frame counter t and calls draw_explosion into a
 * DisplayList, then checks the items' count, kind, points and colours. The state carries over
 * between calls: its particle records are counted after frame 0 and must not change afterwards, so
 * frames are played in order on the same state. Every test uses a SeededRandom, so two runs with
 * equal seeds can be compared item by item.
 */
#include "core/cascade/catch_effect.h"

#include <QtTest>

#include <cmath>

using namespace clavora;

namespace {

// A caught word's cloud: centre at (200, 150).
CatchEffectState word(const QString& variant)
{
    // x, y is the cloud's top-left corner. 150 + 100 / 2 and 130 + 40 / 2 give the centre (200,
    // 150) that the expected coordinates below are measured from.
    CatchEffectState s;
    s.variant = variant;
    s.x = 150;
    s.y = 130;
    s.cloud_w = 100;
    s.cloud_h = 40;
    return s;
}

// Plays frames first..last and returns the items of the last one.
DisplayList play(CatchEffectState& s, int first, int last, Random& rng)
{
    // The list is cleared each frame, so only the last frame's items come back, while the state
    // still advances through every frame.
    DisplayList frame;
    for (int t = first; t <= last; ++t) {
        frame.clear();
        s.t = t;
        draw_explosion(frame, s, rng);
    }
    return frame;
}

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

class TestCatchEffect : public QObject {
    Q_OBJECT
private slots:
    void frames_drawn_and_records_made_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("drawn_through");  // drawn on every frame up to this one
        // A blank_from of 47 lies past the last frame played (46), so that check never fires.
        // eclair, for instance, must draw through frame 18 and be blank from frame 31, with frames
        // 19 to 30 left unchecked.
        QTest::addColumn<int>("blank_from");     // 47: never blank
        QTest::newRow("neige") << "neige" << 14 << 46 << 47;
        QTest::newRow("pluie") << "pluie" << 22 << 46 << 47;
        QTest::newRow("eclair") << "eclair" << 4 << 18 << 31;
        QTest::newRow("soleil") << "soleil" << 0 << 46 << 47;
        QTest::newRow("arc_en_ciel") << "arc_en_ciel" << 0 << 46 << 47;
        QTest::newRow("avion") << "avion" << 3 << 46 << 47;
        QTest::newRow("oiseau") << "oiseau" << 5 << 46 << 47;
        QTest::newRow("pere_noel") << "pere_noel" << 0 << 42 << 43;
        QTest::newRow("lutin") << "lutin" << 4 << 46 << 47;
        QTest::newRow("sapin") << "sapin" << 0 << 38 << 39;
        QTest::newRow("cadeau") << "cadeau" << 5 << 46 << 47;
        QTest::newRow("feu_artifice") << "feu_artifice" << 30 << 46 << 47;
    }
    void frames_drawn_and_records_made()
    {
        QFETCH(QString, key);
        QFETCH(int, records);
        QFETCH(int, drawn_through);
        QFETCH(int, blank_from);
        SeededRandom rng(3);
        CatchEffectState s = word(key);
        // Records are counted right after frame 0 and items are checked on every frame; each drawn
        // item must carry PARTICLE_TAG.
        for (int t = 0; t <= 46; ++t) {
            DisplayList frame;
            s.t = t;
            draw_explosion(frame, s, rng);
            if (t == 0)
                QCOMPARE(int(s.particles.size()), records);
            if (t <= drawn_through)
                QVERIFY2(!frame.empty(), qPrintable(QString("frame %1").arg(t)));
            if (t >= blank_from)
                QVERIFY2(frame.empty(), qPrintable(QString("frame %1").arg(t)));
            for (const Item& item : frame.items())
                QVERIFY(item.has_tag(PARTICLE_TAG));
        }
        QCOMPARE(int(s.particles.size()), records);  // records are made once, never added later
    }

    void unknown_or_missing_key_plays_the_snow()
    {
        // An empty key and an unknown one are both drawn with the same seed as snow. 14 matches
        // snow's record count in the table, and equal first points show that the random draws
        // matched too.
        for (const QString& key : {QString(), QStringLiteral("volcan")}) {
            SeededRandom a(11), b(11);
            CatchEffectState s = word(key), snow = word("neige");
            DisplayList fa, fb;
            draw_explosion(fa, s, a);
            draw_explosion(fb, snow, b);
            QCOMPARE(fa.size(), std::size_t(14 * 19));
            QCOMPARE(fa.items().front().points, fb.items().front().points);
        }
    }

    void a_seed_replays_the_same_effect()
    {
        for (const QString& key : catch_effect_keys()) {
            SeededRandom a(5), b(5);
            CatchEffectState s1 = word(key), s2 = word(key);
            const DisplayList f1 = play(s1, 0, 20, a), f2 = play(s2, 0, 20, b);
            QCOMPARE(f1.size(), f2.size());
            for (std::size_t i = 0; i < f1.size(); ++i)
                QCOMPARE(f1.items()[i].points, f2.items()[i].points);
        }
        // The data table above covers twelve of these keys.
        QCOMPARE(catch_effect_keys().size(), 13);
    }

    void rainbow_and_sun_keep_growing_after_their_fade()
    {
        // One generator serves both figures, so the sun's draws follow the rainbow's.
        SeededRandom rng(1);
        CatchEffectState rainbow = word("arc_en_ciel");
        const DisplayList r = play(rainbow, 0, 46, rng);
        const Item& outer = r.items().front();
        QCOMPARE(outer.kind, ItemKind::Arc);
        // After 46 frames the outer arc's second point lies 227 px right of the centre x, and the
        // arc is a red half circle from 0 to 180 degrees.
        QCOMPARE(outer.points[1].x - 200, 227.0);
        QCOMPARE(outer.outline.width, 1.0);  // faded to the thinnest band
        QCOMPARE(outer.outline.color->hex(), QString("#ff0000"));
        QCOMPARE(std::make_pair(outer.start, outer.extent), std::make_pair(0.0, 180.0));
        // The feet: white discs of radius 2 at (cx - 227, cy) and (cx + 227, cy).
        const Item& foot = r.items().back();
        QCOMPARE(foot.points[0], (Point{200 + 227 - 2, 150 - 2}));

        CatchEffectState sun = word("soleil");
        const DisplayList s = play(sun, 0, 46, rng);
        QCOMPARE(s.items().front().points[0], (Point{198, 148}));  // the disc shrinks to radius 2
        for (std::size_t k = 1; k < s.size(); ++k)
            QVERIFY(std::abs(distance(s.items()[k].points[1], {200, 150}) - 176) < 1e-9);
        QCOMPARE(s.size(), std::size_t(13));
    }

    void snowflakes_shrink_and_pale_but_keep_falling()
    {
        SeededRandom rng(9);
        CatchEffectState s = word("neige");
        DisplayList first;
        draw_explosion(first, s, rng);
        // Full strength: white branches of width 2.
        QCOMPARE(first.items().front().outline.color->hex(), QString("#ffffff"));
        QCOMPARE(first.items().front().outline.width, 2.0);
        const double full = distance(first.items()[0].points[0], first.items()[0].points[1]);

        const DisplayList last = play(s, 1, 46, rng);
        QCOMPARE(last.size(), std::size_t(14 * 19));
        const Item& branch = last.items().front();
        QCOMPARE(branch.outline.color->hex(), QString("#c8c8ff"));
        QCOMPARE(branch.outline.width, 1.0);
        const double faded = distance(branch.points[0], branch.points[1]);
        QVERIFY(faded < full);
        // The branch length is truncated to a whole number, hence the int() around 0.6 of the
        // first record's size.
        QCOMPARE(faded, double(int(s.particles[0].size * 0.6)));
        double mean_y = 0;
        for (const EffectParticle& p : s.particles)
            mean_y += p.y / s.particles.size();
        // The mean y over all records must exceed the centre's 150 by more than 50.
        QVERIFY(mean_y > 150 + 50);  // gravity has taken them down
    }

    void sleigh_crosses_and_rises()
    {
        SeededRandom rng(1);
        CatchEffectState s = word("pere_noel");
        DisplayList f0;
        draw_explosion(f0, s, rng);
        QCOMPARE(f0.items()[0].points, (std::vector<Point>{{90, 152}, {140, 166}}));
        const DisplayList f15 = play(s, 1, 15, rng);
        // p = 1/3: x = 200 - 120 + 80, y = 150 - 20 + int(sin(pi/3) * -30) = 105
        QCOMPARE(f15.items()[0].points, (std::vector<Point>{{170, 127}, {220, 141}}));
        QCOMPARE(f15.items()[0].fill->hex(), QString("#8b4513"));
        QCOMPARE(f15.items()[0].outline.width, 2.0);
        // The sleigh is the first item, and the item count stays the same between frames 0 and 15.
        QCOMPARE(f15.size(), f0.size());
    }

    void tree_baubles_blink_in_turn()
    {
        SeededRandom rng(1);
        // Each call builds a fresh state at frame t rather than playing up to it, so only t
        // decides which baubles show; frame 38 must match frame 6.
        auto baubles_at = [&](int t) {
            CatchEffectState s = word("sapin");
            s.t = t;
            DisplayList f;
            draw_explosion(f, s, rng);
            int n = 0;
            for (const Item& item : f.items())
                n += item.kind == ItemKind::Oval;
            return n;
        };
        QCOMPARE(baubles_at(0), 4);  // baubles 0, 1, 3 and 6
        QCOMPARE(baubles_at(4), 3);  // baubles 2, 4 and 5
        QCOMPARE(baubles_at(38), baubles_at(6));
    }

    void lightning_flashes_white_then_turns_yellow()
    {
        SeededRandom rng(2);
        CatchEffectState s = word("eclair");
        DisplayList f0;
        draw_explosion(f0, s, rng);
        // Four records draw two items each, plus one last item. At frame 0 that item spans the
        // centre ± 30; by frame 6 it has become a line.
        QCOMPARE(f0.size(), std::size_t(4 * 2 + 1));
        QCOMPARE(f0.items()[1].outline.color->hex(), QString("#ffffff"));
        QCOMPARE(f0.items()[0].outline.color->hex(), QString("#ffb400"));  // halo: green 180 at full life
        QCOMPARE(f0.items()[0].outline.width, 5.0);
        QCOMPARE(f0.items().back().points, (std::vector<Point>{{170, 120}, {230, 180}}));
        const DisplayList f6 = play(s, 1, 6, rng);
        QCOMPARE(f6.items()[1].outline.color->hex(), QString("#ffee88"));
        QCOMPARE(f6.items().back().kind, ItemKind::Line);  // the flash is over
    }

    void figures_that_never_fade_keep_their_colours()
    {
        // Each key uses the same seed. Fill and outline colours of every item must be equal at
        // frames 0 and 46, and so must the item count.
        for (const QString& key : {QStringLiteral("oiseau"), QStringLiteral("lutin"), QStringLiteral("cadeau")}) {
            SeededRandom rng(4);
            CatchEffectState s = word(key);
            DisplayList f0;
            draw_explosion(f0, s, rng);
            const DisplayList f46 = play(s, 1, 46, rng);
            QCOMPARE(f46.size(), f0.size());
            for (std::size_t i = 0; i < f0.size(); ++i) {
                QCOMPARE(f46.items()[i].fill, f0.items()[i].fill);
                QCOMPARE(f46.items()[i].outline.color, f0.items()[i].outline.color);
            }
        }
    }

    void hearts_vanish_once_too_small_and_trails_stay_short()
    {
        SeededRandom rng(6);
        CatchEffectState hearts = word("coeur");
        // coeur draws something at frame 0 and nothing by frame 36, played from frame 0 on a fresh
        // state.
        QVERIFY(!play(hearts, 0, 0, rng).empty());
        CatchEffectState late = word("coeur");
        QVERIFY(play(late, 0, 36, rng).empty());

        CatchEffectState planes = word("avion");
        const DisplayList f = play(planes, 0, 46, rng);
        QCOMPARE(f.size(), std::size_t(3 * (11 + 2)));  // 12 trail points, 11 segments, 2 triangles
        // After 46 frames each record's trail holds exactly 12 points.
        for (const EffectParticle& p : planes.particles)
            QCOMPARE(p.points.size(), std::size_t(12));
    }
};

// No application object is created; these tests need none.
QTEST_APPLESS_MAIN(TestCatchEffect)
#include "test_catch_effect.moc"
