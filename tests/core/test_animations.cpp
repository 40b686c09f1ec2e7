/*
 * Checks how animations are catalogued, resolved and played. Built-ins come first, then the GIFs
 * found directly in a configured folder. A key resolves to a file only when it names a regular
 * file of that folder; any other key falls back to the fireworks. The five built-ins are stepped
 * on a DisplayList with a seeded random source, and each test counts or measures the tagged items
 * each step leaves on the canvas.
 */
#include "core/animations/animation_catalogue.h"
#include "core/animations/builtin_animations.h"

#include <QtTest>

#include <QDir>
#include <QFile>

#include <cmath>

using namespace clavora;

namespace {

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("GIF89a");
}

// Skips the five built-ins and returns the remaining keys. A "label differs" marker is added
// whenever an entry's label is not its key, so comparing whole lists also checks that GIF entries
// show their key as their label.
QStringList keys_after_builtins(const std::optional<QString>& dir)
{
    QStringList out;
    const auto list = get_animation_list(dir);
    for (std::size_t i = 5; i < list.size(); ++i) {
        out << list[i].first;
        if (list[i].first != list[i].second)
            out << QStringLiteral("label differs");
    }
    return out;
}

int count_kind(const DisplayList& list, ItemKind kind, const QString& tag)
{
    int n = 0;
    // Adding the bool counts each matching item as 1.
    for (const Item* item : list.with_tag(tag))
        n += item->kind == kind;
    return n;
}

} // namespace

class TestAnimations : public QObject {
    Q_OBJECT
private slots:
    void catalogue_lists_builtins_then_lower_then_upper_gifs()
    {
        QTemporaryDir dir;
        // Only names ending in lower-case ".gif" or upper-case ".GIF" qualify. Hidden files,
        // "x.Gif", text files, the folder named "folder.gif" and anything inside it must stay out.
        for (const char* name : {"b.gif", "a.GIF", "a.gif", "Z.gif", "é.gif", ".hidden.gif", "x.Gif", "notes.txt"})
            touch(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(QDir(dir.path()).mkdir("folder.gif"));
        touch(dir.filePath("folder.gif/inner.gif"));

        const auto list = get_animation_list(dir.path());
        QCOMPARE(list.front().first, QString("Feu d'artifice"));
        QCOMPARE(list[4].first, QString::fromUtf8("Étoiles filantes"));
        // Lower-case endings come first, ordered by code unit ('Z' < 'a' < 'b' < 'é'), then the
        // upper-case ones.
        QCOMPARE(keys_after_builtins(dir.path()),
                 (QStringList{"[GIF] Z.gif", "[GIF] a.gif", "[GIF] b.gif", QString::fromUtf8("[GIF] é.gif"),
                              "[GIF] a.GIF"}));
        // With no folder, or one that does not exist, only the five built-ins remain.
        QCOMPARE(get_animation_list(std::nullopt).size(), std::size_t(5));
        QCOMPARE(get_animation_list(dir.filePath("missing")).size(), std::size_t(5));
    }

    void links_are_listed_only_when_they_stay_in_the_folder()
    {
        QTemporaryDir root;
        const QString folder = root.filePath("gifs");
        QVERIFY(QDir(root.path()).mkpath("gifs/sub"));
        touch(folder + "/a.gif");
        touch(folder + "/sub/inner.gif");
        touch(root.filePath("outside.gif"));
        // Absolute and relative links to a file inside the folder are kept. Links leading outside,
        // into a sub-folder or to nothing are dropped.
        QVERIFY(QFile::link(folder + "/a.gif", folder + "/in.gif"));
        QVERIFY(QFile::link("a.gif", folder + "/relative.gif"));
        QVERIFY(QFile::link(root.filePath("outside.gif"), folder + "/out.gif"));
        QVERIFY(QFile::link(folder + "/sub/inner.gif", folder + "/down.gif"));
        QVERIFY(QFile::link(folder + "/gone.gif", folder + "/dangling.gif"));

        const QStringList listed = keys_after_builtins(folder);
        QCOMPARE(listed, (QStringList{"[GIF] a.gif", "[GIF] in.gif", "[GIF] relative.gif"}));
        // What is listed plays; what is not would only have given the fireworks.
        for (const QString& key : listed)
            QVERIFY2(resolve_animation(key, folder).endsWith(key.mid(6)), qPrintable(key));
    }

    void resolution_stays_inside_the_folder_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("with_folder");
        QTest::addColumn<QString>("expected");  // "PATH:" + name for a file of the folder
        QTest::newRow("built-in") << "Chat amoureux" << false << "Chat amoureux";
        QTest::newRow("gif of the folder") << "[GIF] a.gif" << true << "PATH:a.gif";
        QTest::newRow("upper-case ending") << "[GIF] c.GIF" << true << "PATH:c.GIF";
        // Every fallback row expects the first built-in, so a rejected key never fails outright.
        QTest::newRow("no folder configured") << "[GIF] a.gif" << false << "Feu d'artifice";
        QTest::newRow("file gone") << "[GIF] gone.gif" << true << "Feu d'artifice";
        QTest::newRow("parent folder") << "[GIF] ../outside.gif" << true << "Feu d'artifice";
        QTest::newRow("sub-folder path") << "[GIF] sub/inner.gif" << true << "Feu d'artifice";
        QTest::newRow("a folder, not a file") << "[GIF] sub" << true << "Feu d'artifice";
        QTest::newRow("link leading out") << "[GIF] link.gif" << true << "Feu d'artifice";
        QTest::newRow("unknown key") << "Dragon" << true << "Feu d'artifice";
        QTest::newRow("prefix only") << "[GIF] " << true << "Feu d'artifice";
    }
    void resolution_stays_inside_the_folder()
    {
        QFETCH(QString, key);
        QFETCH(bool, with_folder);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString folder = root.filePath("gifs");
        QVERIFY(QDir(root.path()).mkpath("gifs/sub"));
        touch(folder + "/a.gif");
        touch(folder + "/c.GIF");
        touch(folder + "/sub/inner.gif");
        touch(root.filePath("outside.gif"));
        QVERIFY(QFile::link(root.filePath("outside.gif"), folder + "/link.gif"));

        const QString got = resolve_animation(key, with_folder ? std::optional<QString>(folder) : std::nullopt);
        if (expected.startsWith("PATH:"))
            QCOMPARE(QFileInfo(got).canonicalFilePath(), QFileInfo(folder + "/" + expected.mid(5)).canonicalFilePath());
        else
            QCOMPARE(got, expected);
    }

    void gif_frames_are_reduced_to_fit_and_never_enlarged_data()
    {
        QTest::addColumn<int>("fw");
        QTest::addColumn<int>("fh");
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        // The frame is shrunk to fit 760 by 500 on an 800 by 600 canvas. The tall frame scales by
        // 500/800 to give 250. The wide frame scales by 760/1920, giving a height of 427.5, which
        // becomes 427. A small frame keeps its size.
        QTest::newRow("tall frame") << 400 << 800 << 250 << 500;
        QTest::newRow("small frame") << 100 << 100 << 100 << 100;
        QTest::newRow("wide frame") << 1920 << 1080 << 760 << 427;
    }
    void gif_frames_are_reduced_to_fit_and_never_enlarged()
    {
        QFETCH(int, fw);
        QFETCH(int, fh);
        QFETCH(int, w);
        QFETCH(int, h);
        QCOMPARE(gif_display_size(fw, fh, 800, 600), std::make_pair(w, h));
    }

    void fireworks_burst_every_thirty_steps()
    {
        SeededRandom rng(1);
        auto anim = make_builtin_animation("Feu d'artifice", 800, 600, rng);
        auto* fw = dynamic_cast<FireworksAnimation*>(anim.get());
        QVERIFY(fw);
        DisplayList canvas;
        // The caption carries its own tag, so checking it again at the end shows that steps redraw
        // only the animation's items.
        canvas.text({400, 50}, "Bravo !", {}, rgb("#53d8fb")).tags = {"caption"};
        QList<int> bursts;
        std::size_t before = 0;
        int steps = 0;
        // About five seconds at 33 ms a step.
        while (steps < 5000 / 33) {
            // The counter is read before the step, so each recorded burst is the counter value of
            // the step that produced it.
            const int counter = fw->counter();
            anim->step(canvas);
            ++steps;
            // A burst is detected when more than 20 particles appear in a single step. Over 151
            // steps this yields six bursts, 30 counter values apart.
            if (fw->particles().size() > before + 20)
                bursts << counter;
            before = fw->particles().size();
            QVERIFY(before <= 80);
            // Every disc drawn: radius by life (3 from 50, 2 down to 34, 1 below).
            QCOMPARE(int(canvas.with_tag("particle").size()), int(fw->particles().size()));
            for (std::size_t i = 0; i < fw->particles().size(); ++i) {
                const auto& p = fw->particles()[i];
                const Item* disc = canvas.with_tag("particle")[i];
                // The disc's bounding box spans twice its radius on x.
                const double r = (disc->points[1].x - disc->points[0].x) / 2;
                QCOMPARE(int(std::lround(r)), p.life >= 50 ? 3 : p.life >= 34 ? 2 : 1);
            }
        }
        QCOMPARE(bursts, (QList<int>{0, 30, 60, 90, 120, 150}));
        QCOMPARE(canvas.with_tag("caption").size(), std::size_t(1));

        int last = fw->counter();
        // The loop stops on the step that returns false. The last counter seen during a running
        // step is 299, and that final call still raises it to 300.
        while (anim->step(canvas))
            last = fw->counter();
        QCOMPARE(last, 299);
        QCOMPARE(fw->counter(), 300);
    }

    void flower_is_complete_after_101_steps()
    {
        SeededRandom rng(1);
        auto anim = make_builtin_animation(QString::fromUtf8("Fleur qui s'ouvre"), 800, 600, rng);
        DisplayList canvas;
        // Starts at 1 because the call that returns false is itself a step.
        int steps = 1;
        while (anim->step(canvas))
            ++steps;
        QCOMPARE(steps, 101);
        const auto items = canvas.with_tag("flower");
        const double cx = 400, cy = 320;
        QCOMPARE(items[0]->points, (std::vector<Point>{{cx, cy + 120}, {cx, cy}}));  // stem
        // Petal 0 points right: its box reaches 70 pixels out plus half its width of 28.
        QCOMPARE(items[1]->points, (std::vector<Point>{{cx - 14, cy - 14}, {cx + 70 + 14, cy + 14}}));
        QCOMPARE(items[9]->points, (std::vector<Point>{{cx - 22, cy - 22}, {cx + 22, cy + 22}}));  // heart
        QCOMPARE(items[10]->points[1], (Point{cx - 35 + 15, cy + 50}));  // the narrower left leaf
        // One stem, eight petals, one heart and two leaves.
        QCOMPARE(items.size(), std::size_t(1 + 8 + 1 + 2));
    }

    void cat_closes_its_eyes_three_steps_in_twenty()
    {
        SeededRandom rng(1);
        auto anim = make_builtin_animation("Chat amoureux", 800, 600, rng);
        DisplayList canvas;
        QList<int> closed;
        for (int t = 0; t < 40; ++t) {
            anim->step(canvas);
            for (const Item* item : canvas.with_tag("cat"))
                if (item->kind == ItemKind::Line && item->outline.width == 3) {
                    closed << t;
                    break;
                }
        }
        QCOMPARE(closed, (QList<int>{0, 1, 2, 20, 21, 22}));
    }

    void shooting_stars_leave_at_the_end_of_life_or_past_the_edge()
    {
        SeededRandom rng(2);
        auto anim = make_builtin_animation(QString::fromUtf8("Étoiles filantes"), 800, 600, rng);
        auto* stars = dynamic_cast<StarsAnimation*>(anim.get());
        DisplayList canvas;
        while (anim->step(canvas)) {
            for (const auto& s : stars->stars()) {
                // A star still on the canvas has life strictly between 0 and 60 and has not gone
                // 100 pixels past the right edge.
                QVERIFY(s.life > 0 && s.life < 60);
                QVERIFY(s.x < 800 + 100);
            }
            // Each star is a tail and a head, plus five twinkles a step.
            QCOMPARE(count_kind(canvas, ItemKind::Line, "star"), int(stars->stars().size()));
            QCOMPARE(count_kind(canvas, ItemKind::Oval, "star"), int(stars->stars().size()) + 5);
        }
        // The loop ends once the counter reaches 200.
        QCOMPARE(stars->counter(), 200);
    }

    void turtle_claps_with_sparks_and_bounces()
    {
        SeededRandom rng(3);
        auto anim = make_builtin_animation("Tortue applaudit", 800, 600, rng);
        DisplayList canvas;
        anim->step(canvas);  // t = 0: sin 0 is not above 0, so the hands are together
        QCOMPARE(count_kind(canvas, ItemKind::Line, "turtle"), 4);  // the four sparks (the smile is an arc)
        // At rest the turtle's first point sits 60 left of and 35 above (400, 330).
        QCOMPARE(canvas.with_tag("turtle").front()->points.front(), (Point{400 - 60, 330 - 35}));
        anim->step(canvas);  // t = 1: hands apart, no sparks; bounce int(8 sin 0.18) = 1
        QCOMPARE(count_kind(canvas, ItemKind::Line, "turtle"), 0);
        // The bounce raises the turtle by 1 pixel, lowering y from 330 to 329.
        QCOMPARE(canvas.with_tag("turtle").front()->points.front(), (Point{400 - 60, 329 - 35}));
        QCOMPARE(count_kind(canvas, ItemKind::Text, "turtle"), 3);
        // Only built-in names build an animation; a GIF key gives a null pointer.
        QVERIFY(!make_builtin_animation("[GIF] a.gif", 800, 600, rng));
    }
};

// The tests draw only into DisplayLists, so no application object is created.
QTEST_APPLESS_MAIN(TestAnimations)
#include "test_animations.moc"
