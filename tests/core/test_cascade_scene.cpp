/*
 * Checks how CascadeScene and the free drawing helpers turn game state into display-list items:
 * the ground band, each falling word with or without its cloud, snowflake particles and the
 * level-up flash. Text width comes from a replaceable text_width function, fixed here at 10 px per
 * character so every coordinate can be worked out by hand, and cloud_image may supply a picture,
 * otherwise the cloud is built from ovals. Items carry layer tags, and the tests check that
 * redrawing one layer leaves the other layers in place.
 */
#include "cascade_fixture.h"

#include "core/cascade/cascade_scene.h"

#include <QtTest>

#include <cmath>
#include <stdexcept>

using namespace clavora;
using namespace clavora::test;

namespace {

CascadeScene fixed_width_scene()
{
    CascadeScene scene;
    // 10 px per character in every font, so widths follow string length alone.
    scene.text_width = [](const QString& t, const FontStyle&) { return 10.0 * t.size(); };
    return scene;
}

// A word as the game makes it: 20-point font, measured at 10 px per character.
FallingWord word_at(const QString& text, int x, double y, const QString& typed = {})
{
    // The measuring function goes to FallingWord, which works out its text and cloud sizes when it
    // is built.
    FallingWord w(text, x, 600, QStringLiteral("#c084fc"), WordFont{QStringLiteral("Mono"), 20},
                  [](const QString& t, const FontStyle&) { return 10.0 * t.size(); });
    w.y = y;
    w.typed = typed;
    return w;
}

std::vector<const Item*> texts(const DisplayList& list)
{
    std::vector<const Item*> out;
    for (const Item& item : list.items())
        if (item.kind == ItemKind::Text)
            out.push_back(&item);
    return out;
}

double distance(Point a, Point b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

} // namespace

class TestCascadeScene : public QObject {
    Q_OBJECT
private slots:
    void ground_band_is_redrawn_at_the_new_size()
    {
        const CascadeScene scene = fixed_width_scene();
        DisplayList canvas;
        canvas.text({5, 5}, "mot", FontStyle{}, rgb("#ffffff")).tags = {LAYER_WORD};
        // Drawing at 800 × 500 and then 1000 × 700 must replace the first ground rather than add
        // to it: three ground items remain beside the word.
        scene.draw_ground(canvas, 800, 500);
        scene.draw_ground(canvas, 1000, 700);
        const auto ground = canvas.with_tag(LAYER_GROUND);
        QCOMPARE(ground.size(), std::size_t(3));
        QCOMPARE(canvas.size(), std::size_t(4));  // the word stays

        const Item& band = *ground[0];
        QCOMPARE(band.kind, ItemKind::Rectangle);
        // The band covers the bottom 60 px, 640 to 700; the dashed line marks its top, and the
        // label sits 10 px in from the right edge and 10 px below the line.
        QCOMPARE(band.points, (std::vector<Point>{{0, 640}, {1000, 700}}));
        QCOMPARE(band.fill, std::optional<Color>(rgb("#0a1628")));
        QVERIFY(!band.outline.color);

        const Item& line = *ground[1];
        QCOMPARE(line.kind, ItemKind::Line);
        QCOMPARE(line.points, (std::vector<Point>{{0, 640}, {1000, 640}}));
        QCOMPARE(line.outline.color, std::optional<Color>(rgb("#e94560")));
        QCOMPARE(line.outline.width, 2.0);
        QCOMPARE(line.outline.dash, (std::vector<double>{8, 4}));

        const Item& label = *ground[2];
        QCOMPARE(label.text, QStringLiteral("DANGER"));
        QCOMPARE(label.points.front(), (Point{990, 650}));
        QCOMPARE(label.anchor, Anchor::E);
        QVERIFY(label.font.bold);
        QCOMPARE(label.font.size, 9.0);
    }

    void target_word_sits_in_its_cloud_with_three_coloured_parts()
    {
        CascadeScene scene = fixed_width_scene();
        QList<QPair<int, int>> asked;
        // Records each size requested, to check the picture is asked for at the cloud's own size.
        scene.cloud_image = [&](int w, int h) -> std::optional<QString> {
            asked << qMakePair(w, h);
            return QStringLiteral("cloud");
        };
        DisplayList canvas;
        // "maison": 60 px of text, cloud 156 x 76; "ma" typed.
        scene.draw_word(canvas, word_at("maison", 200, 100.5, "ma"), true, 600);
        // Cloud width is text width plus 96 (60 + 96 = 156), and the height is 76.
        QCOMPARE(asked, (QList<QPair<int, int>>{{156, 76}}));
        const Item& cloud = canvas.items().front();
        QCOMPARE(cloud.kind, ItemKind::Image);
        QCOMPARE(cloud.image, QStringLiteral("cloud"));
        QCOMPARE(cloud.points.front(), (Point{200, 100.5}));
        QCOMPARE(cloud.anchor, Anchor::NW);

        // Text line at y + int(76 x 0.58) = y + 44; the word centred: 200 + 78 - 30 = 248.
        const auto parts = texts(canvas);
        QCOMPARE(parts.size(), std::size_t(3));
        const QStringList expected_text{"ma", "i", "son"};
        // Each part starts where the last one ends: "ma" is 20 px wide, so "i" starts at 268 and
        // "son" at 278; the next letter alone takes the word's own colour.
        const QList<double> expected_x{248, 268, 278};
        const QList<Color> expected_color{rgb("#6a8a9a"), rgb("#c084fc"), rgb("#1a1a2e")};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(parts[i]->text, expected_text[i]);
            QCOMPARE(parts[i]->points.front(), (Point{expected_x[i], 144.5}));
            QCOMPARE(parts[i]->fill, std::optional<Color>(expected_color[i]));
            QCOMPARE(parts[i]->anchor, Anchor::W);
            QVERIFY(parts[i]->font.bold);
            QCOMPARE(parts[i]->font.size, 20.0);
        }
        // Cloud and text parts share the word layer tag, so they are redrawn as one layer.
        for (const Item& item : canvas.items())
            QVERIFY(item.has_tag(LAYER_WORD));
    }

    void without_a_picture_the_cloud_is_drawn_with_shapes()
    {
        const CascadeScene scene = fixed_width_scene();
        DisplayList canvas;
        scene.draw_word(canvas, word_at("maison", 200, 100, "ma"), true, 600);
        std::vector<const Item*> ovals;
        for (const Item& item : canvas.items())
            if (item.kind == ItemKind::Oval)
                ovals.push_back(&item);
        // Six ellipses, each drawn twice: all the border ovals come first, then all the fill
        // ovals, so index 6 is ellipse 1's fill.
        QCOMPARE(ovals.size(), std::size_t(12));
        // Box 200,100 156 x 76: centre (278, 138). Ellipse 1 at (278, 138 + 7) radii (73, 28),
        // first 3 px larger in the border colour, later at its size in the fill colour.
        QCOMPARE(ovals[0]->points, (std::vector<Point>{{202, 114}, {354, 176}}));
        QCOMPARE(ovals[0]->fill, std::optional<Color>(rgb("#5a8ab0")));
        QCOMPARE(ovals[6]->points, (std::vector<Point>{{205, 117}, {351, 173}}));
        QCOMPARE(ovals[6]->fill, std::optional<Color>(rgb("#e8f2fc")));
        for (const Item* o : ovals)
            QVERIFY(!o->outline.color);
        // Text comes after the cloud, so it is drawn on top.
        QCOMPARE(canvas.items().back().kind, ItemKind::Text);
    }

    void shape_cloud_skips_flat_ellipses()
    {
        DisplayList canvas;
        // 3 px wide: only ellipse 1 keeps a radius across (int(0.47 x 3) = 1; the others give 0).
        draw_cloud_shapes(canvas, 0, 0, 3, 4);
        // The single ellipse left yields two ovals, its border and its fill.
        QCOMPARE(canvas.size(), std::size_t(2));
    }

    void other_words_fall_as_bare_text_coloured_by_danger_data()
    {
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("color");
        // H 600: the share of the way is (y - 60) / (600 - 60 - 60).
        QTest::newRow("on the spawn line") << 60.0 << "#4ecca3";
        QTest::newRow("just before half way") << 299.9 << "#4ecca3";
        QTest::newRow("half way") << 300.0 << "#f5a623";
        QTest::newRow("just before 80 %") << 443.9 << "#f5a623";
        QTest::newRow("80 %") << 444.0 << "#e94560";
        QTest::newRow("past the ground line") << 700.0 << "#e94560";
    }
    void other_words_fall_as_bare_text_coloured_by_danger()
    {
        QFETCH(double, y);
        QFETCH(QString, color);
        const CascadeScene scene = fixed_width_scene();
        DisplayList canvas;
        scene.draw_word(canvas, word_at("maison", 200, y, "mai"), false, 600);
        const auto parts = texts(canvas);
        QCOMPARE(canvas.size(), std::size_t(2));  // no cloud
        QCOMPARE(parts[0]->text, QStringLiteral("mai"));
        QCOMPARE(parts[0]->fill, std::optional<Color>(rgb("#333344")));
        // A bare word's text sits 38 px below its y, with the typed part starting at x itself.
        QCOMPARE(parts[0]->points.front(), (Point{200, y + 38}));
        // The rest starts three estimated character widths (int(20 x 0.65) = 13) further on.
        QCOMPARE(parts[1]->text, QStringLiteral("son"));
        // Bare text has no separate part for the next letter: the rest starts at 200 + 39 = 239.
        QCOMPARE(parts[1]->points.front(), (Point{239, y + 38}));
        // Only the untyped part takes the danger colour; the typed part stays grey.
        QCOMPARE(parts[1]->fill->hex(), color);
    }

    void unmeasurable_font_falls_back_to_estimates()
    {
        CascadeScene scene;
        scene.text_width = [](const QString&, const FontStyle&) -> double {
            throw std::runtime_error("no font");
        };
        // Every measurement throws, so each character counts as int(20 × 0.65) = 13 px: text 78,
        // cloud 78 + 96 wide.
        const FallingWord w("maison", 200, 600, "#ffffff", WordFont{"Mono", 20}, scene.text_width);
        QCOMPARE(w.text_w, 6 * 13);
        QCOMPARE(w.cloud_w, 78 + 96);
        QCOMPARE(w.cloud_h, 76);
        FallingWord typed = w;
        typed.typed = QStringLiteral("ma");
        DisplayList canvas;
        scene.draw_word(canvas, typed, true, 600);
        const auto parts = texts(canvas);
        // tx = 200 + 87 - 39 = 248; then 2 x 13 and one 13.
        QCOMPARE(parts[0]->points.front().x, 248.0);
        QCOMPARE(parts[1]->points.front().x, 274.0);
        QCOMPARE(parts[2]->points.front().x, 287.0);
    }

    void failing_word_drawing_spares_the_other_words()
    {
        CascadeRun<> g("ab ab");
        // Throws while the target's cloud is drawn.
        g.scene.cloud_image = [](int, int) -> std::optional<QString> {
            throw std::runtime_error("cloud broke");
        };
        g.model.start(1);
        g.model.spawn_word(g.width, g.height);
        g.tick(5);
        g.model.spawn_word(g.width, g.height);
        // tick still reports that it ran though one word failed to draw.
        const TickOutcome out = g.tick();
        QVERIFY(out.ran);
        // The target failed before its text; the other word is drawn as bare text.
        const auto words = g.canvas.with_tag(LAYER_WORD);
        QCOMPARE(words.size(), std::size_t(1));
        QCOMPARE(words.front()->text, QStringLiteral("ab"));
        // The only text left belongs to word 1, the higher word and not the target.
        QCOMPARE(words.front()->points.front().y, g.word(1).y + 38);
    }

    void game_loop_redraws_only_the_word_and_particle_layers()
    {
        CascadeRun<> g("ab ab");
        g.model.start(1);
        // Ground is drawn once here; tick must leave its three items in place.
        g.scene.draw_ground(g.canvas, g.width, g.height);
        g.model.spawn_word(g.width, g.height);
        g.model.spawn_word(g.width, g.height);
        g.tick(10);
        QCOMPARE(g.canvas.with_tag(LAYER_GROUND).size(), std::size_t(3));
        // Target: 12 cloud ovals and 2 text parts (nothing typed); the other: 1 text.
        QCOMPARE(g.canvas.with_tag(LAYER_WORD).size(), std::size_t(15));
        // 3 ground items plus 15 word items, and no particles yet.
        QCOMPARE(g.canvas.size(), std::size_t(18));
        g.type("ab");  // the first word is caught; the second becomes the target
        g.tick();
        // 14 is the new target's 12 ovals and 2 parts, so the exploding word adds nothing to the
        // word layer.
        QCOMPARE(g.canvas.with_tag(LAYER_WORD).size(), std::size_t(14));
    }

    void snowflake_geometry()
    {
        DisplayList canvas;
        // A size under 1 draws nothing at all.
        draw_snowflake(canvas, 100, 50, 0.9, 1.0, 0);
        QVERIFY(canvas.empty());

        draw_snowflake(canvas, 100, 50, 20, 1.0, 0.3);
        // Every item, lines and centre alike, carries the particle tag.
        QCOMPARE(canvas.size(), std::size_t(19));
        for (const Item& item : canvas.items())
            QVERIFY(item.has_tag(LAYER_PARTICLE));
        const Item& branch = canvas.items()[0];
        // The first branch runs from the centre out to the full size along the given angle.
        QCOMPARE(branch.points.front(), (Point{100, 50}));
        QVERIFY(distance(branch.points.back(), {100 + std::cos(0.3) * 20, 50 + std::sin(0.3) * 20}) < 1e-9);
        QCOMPARE(branch.outline.color, std::optional<Color>(rgb("#ffffff")));
        QCOMPARE(branch.outline.width, 2.0);
        const Item& twig = canvas.items()[1];
        // A twig leaves its branch 11 px from the centre and is 6 px long.
        QVERIFY(distance(twig.points.front(), {100 + std::cos(0.3) * 11, 50 + std::sin(0.3) * 11}) < 1e-9);
        QVERIFY(std::abs(distance(twig.points.front(), twig.points.back()) - 6) < 1e-9);
        QCOMPARE(twig.outline.width, 1.0);  // int(1.5) = 1
        const Item& centre = canvas.items().back();
        QCOMPARE(centre.kind, ItemKind::Oval);
        // At full opacity branches are white and 2 px wide, and the centre disc has radius 3.
        QCOMPARE(centre.points, (std::vector<Point>{{97, 47}, {103, 53}}));

        // Faded out: the palest blue, hairlines.
        DisplayList faded;
        draw_snowflake(faded, 0, 0, 10, 0.0, 0);
        QCOMPARE(faded.items()[0].outline.color, std::optional<Color>(rgb("#c8c8ff")));
        QCOMPARE(faded.items()[0].outline.width, 1.0);
        // At size 10 the centre disc has radius 1.
        QCOMPARE(faded.items().back().points, (std::vector<Point>{{-1, -1}, {1, 1}}));
    }

    void level_flash_frames()
    {
        // Icon and caption take the level reached and the level left; without a level left there
        // is still an icon.
        QCOMPARE(level_flash_icon(3, 2), QStringLiteral("🚶"));
        QCOMPARE(level_flash_icon(3, std::nullopt), QStringLiteral("🚶"));
        QCOMPARE(level_flash_icon(1, std::nullopt), QStringLiteral("🐢"));
        QCOMPARE(level_flash_caption(3, 2), QStringLiteral("-> Niveau 3\n🚴 Cycliste"));
        QCOMPARE(level_flash_caption(7, 5), QStringLiteral("-> Niveau 7\n✈️ Avion"));

        const LevelFlashLook look{rgb("#16213e"), rgb("#53d8fb"), rgb("#eaeaea"), "Sans"};
        struct Frame {
            int t;
            int y;
        };
        // Rises in from 80 px lower over 15 frames, stays, rises away after frame 65.
        for (const Frame f : {Frame{0, 175}, Frame{10, 121}, Frame{15, 95}, Frame{65, 95}, Frame{70, 69}, Frame{79, 21}}) {
            DisplayList canvas;
            draw_level_flash(canvas, f.t, "🚴", "cap", look);
            // The disc sways sideways by sin(0.25 t) × 10 around x 130.
            const int x = 130 + int(std::sin(0.25 * f.t) * 10);
            const Item& disc = canvas.items()[0];
            // A disc of radius 72 around the moving centre, with the 58-point icon at that same
            // centre.
            QCOMPARE(disc.points, (std::vector<Point>{{double(x - 72), double(f.y - 72)}, {double(x + 72), double(f.y + 72)}}));
            QCOMPARE(disc.outline.color, std::optional<Color>(rgb("#53d8fb")));
            QCOMPARE(canvas.items()[1].points.front(), (Point{double(x), double(f.y)}));
            QCOMPARE(canvas.items()[1].font.size, 58.0);
            // The caption does not move.
            QCOMPARE(canvas.items().back().points.front(), (Point{130, 180}));
            QCOMPARE(canvas.items().back().text, QStringLiteral("cap"));
        }
        // Arm at frame 0: a = 0.3 pi, tip 17 across and 24 up from the shoulder (x + 24, y - 8).
        DisplayList canvas;
        draw_level_flash(canvas, 0, "🚴", "cap", look);
        const Item& arm = canvas.items()[2];
        // At frame 0, x is 130 and y 175, so the shoulder is (154, 167) and the tip is (171, 143).
        QCOMPARE(arm.points, (std::vector<Point>{{154, 167}, {171, 143}}));
        QCOMPARE(arm.outline.width, 4.0);
        QCOMPARE(arm.outline.cap, CapStyle::Round);
        // Item 3 is a 12 × 12 box centred on the arm's tip at (171, 143).
        QCOMPARE(canvas.items()[3].points, (std::vector<Point>{{165, 137}, {177, 149}}));
    }
};

QTEST_APPLESS_MAIN(TestCascadeScene)
#include "test_cascade_scene.moc"
