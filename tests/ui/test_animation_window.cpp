/*
 * Exercises the animation overlay (AnimationWindow) on a test window whose page and sidebar it
 * must both cover. Each slot launches an overlay by catalogue key, or by a "[GIF] name" key with a
 * folder, then checks its geometry, caption, close button, timers and the GIF frames reported
 * through gif_frame_shown. The Window helper finds the new overlay by comparing the window's
 * direct children before and after launch_animation. QPointer handles let a test see when an
 * overlay has deleted itself. GIF files are built on the fly in temporary folders, and the last
 * slot repeats the layout check on the real main window.
 */
#include "core/i18n.h"
#include "core/store/config.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "gif_writer.h"
#include "temp_home.h"
#include "test_app.h"
#include "core/animations/animation_catalogue.h"
#include "ui/animations/animation_window.h"
#include "ui/animations/gif_loader.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "ui/window/clavora_app.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using namespace clavora;
using namespace clavora::test;

namespace {

// A stand-in main window with a sidebar, as the overlay must cover both.
struct Window {
    TestApp app;
    QWidget* sidebar;
    QWidget* page;

    // Sizes the window to 800 by 600 with a 220-pixel sidebar on the left and the page on the
    // other 580 pixels. An overlay launched from the page must therefore reach x = 0 to cover
    // both. Waiting for exposure makes the geometry and grab checks run on a shown window.
    Window()
    {
        app.window.resize(800, 600);
        sidebar = new QWidget(&app.window);
        sidebar->setGeometry(0, 0, 220, 600);
        page = new QWidget(&app.window);
        page->setGeometry(220, 0, 580, 600);
        app.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
    }

    // Only direct children of the main window count, so widgets nested inside the page or sidebar
    // are never taken for overlays.
    QList<AnimationWindow*> overlays() const
    {
        return app.window.findChildren<AnimationWindow*>(Qt::FindDirectChildrenOnly);
    }

    // Returns the first overlay that was not a child before the call, or null when
    // launch_animation added none. dir is passed straight through; the GIF tests give it the
    // temporary folder that holds the file.
    QPointer<AnimationWindow> launch(const QString& key, const std::optional<QString>& dir = std::nullopt)
    {
        const auto before = overlays();
        launch_animation(page, &app, key, dir);
        for (AnimationWindow* w : overlays())
            if (!before.contains(w))
                return w;
        return nullptr;
    }
};

// Collects the text of every display-list item carrying the tag, in list order; an empty result
// means nothing with that tag is drawn.
QStringList texts_of(const AnimationWindow& w, const QString& tag)
{
    QStringList out;
    for (const Item* item : w.canvas->list().with_tag(tag))
        out << item->text;
    return out;
}

} // namespace

class TestAnimationWindow : public QObject {
    Q_OBJECT
private slots:
    void overlay_covers_the_window_under_a_caption()
    {
        Window w;
        QPointer<AnimationWindow> overlay = w.launch("Chat amoureux");
        QVERIFY(overlay);
        // The overlay spans the whole 800 by 600 window, sidebar included, even though the page
        // was handed to the launch.
        QCOMPARE(overlay->geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(w.app.window.children().last(), overlay.data());  // above the sidebar and the page
        QCOMPARE(std::make_pair(overlay->W, overlay->H), std::make_pair(800, 600));
        // The caption is one of these four, so the check holds whichever one the overlay picks.
        const QStringList captions{QString::fromUtf8("🎉 Bravo !"), QString::fromUtf8("⭐ Excellent !"),
                                   QString::fromUtf8("🏆 Félicitations !"), QString::fromUtf8("👏 Très bien !")};
        QVERIFY(captions.contains(overlay->caption()));
        QCOMPARE(texts_of(*overlay, "caption"), QStringList{overlay->caption()});
        const QRect button = overlay->close_button->geometry();
        // right() is the last pixel column, so right() + 1 is the button's outer edge, which sits
        // 10 pixels in from the overlay's right side; top() gives the same 10-pixel margin above.
        QCOMPARE(button.right() + 1, 800 - 10);
        QCOMPARE(button.top(), 10);
        // The cat keeps drawing under the caption, which stays.
        QTRY_VERIFY(overlay->animation()->counter() > 3);
        QCOMPARE(texts_of(*overlay, "caption").size(), 1);
    }

    void a_click_anywhere_or_the_button_closes_it_and_stops_its_timers()
    {
        Window w;
        QPointer<AnimationWindow> clicked = w.launch("Feu d'artifice");
        // The point (30, 500) is far from both the caption and the button, showing that a click
        // anywhere on the canvas closes the overlay.
        QTest::mouseClick(clicked->canvas, Qt::LeftButton, {}, QPoint(30, 500));
        // Right after the click the overlay is either already deleted or no longer running; its
        // deletion may wait for the event loop, which the QTRY below lets run.
        QVERIFY(!clicked || !clicked->running());
        QTRY_VERIFY(!clicked);

        QPointer<AnimationWindow> buttoned = w.launch(QString::fromUtf8("Étoiles filantes"));
        // The position is relative to the button, so (5, 5) lands inside it.
        QTest::mouseClick(buttoned->close_button, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!buttoned);
        QTest::qWait(100);  // a step that was due must find nothing to draw on
        QVERIFY(w.overlays().isEmpty());
    }

    void it_closes_by_itself_after_five_seconds()
    {
        Window w;
        QPointer<AnimationWindow> overlay = w.launch(QString::fromUtf8("Fleur qui s'ouvre"));
        // A five-second timer never fires early, however loaded the machine.
        QTest::qWait(4500);
        // At 4.5 seconds the overlay must still be open and animating, so it cannot have closed
        // before the five-second mark.
        QVERIFY(overlay && overlay->running());
        // The flower completes and stays until the overlay goes.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay || overlay->animation()->counter() == 101, 30000);
        // Read again after the wait: either the overlay is gone or the counter still stands at
        // 101, so the flower stops advancing once complete.
        QVERIFY(!overlay || overlay->animation()->counter() == 101);
        // Nothing here clicks; only the overlay's own timer can close it. The 30-second bound
        // leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay, 30000);
    }

    void a_second_overlay_lies_on_the_first_and_each_closes_alone()
    {
        Window w;
        QPointer<AnimationWindow> first = w.launch("Tortue applaudit");
        QPointer<AnimationWindow> second = w.launch("Dragon");  // unknown: fireworks
        // Two launches give two distinct overlays rather than reusing the first.
        QVERIFY(first && second && first != second);
        // The newer overlay is the last child, which puts it on top of the first.
        QCOMPARE(w.app.window.children().last(), second.data());
        QVERIFY(dynamic_cast<const FireworksAnimation*>(second->animation()));
        QTest::mouseClick(second->canvas, Qt::LeftButton, {}, QPoint(400, 300));
        QTRY_VERIFY(!second);
        // Closing the second leaves the first open and still running.
        QVERIFY(first && first->running());
    }

    // window is the main window's size, picture the GIF's size, shown the size its frames are
    // displayed at, and whole whether the loader keeps every frame in memory; for example, a 400
    // by 800 picture is shown at 250 by 500 in an 800 by 600 window.
    void gif_frames_show_in_order_with_their_durations_over_several_loops_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("whole");
        // Three frames of 0.5 MB on screen are held and replayed from memory.
        QTest::newRow("small file, held whole") << QSize(800, 600) << QSize(400, 800) << QSize(250, 500) << true;
        // Three of 3.7 MB are more than the overlay holds: the file is read again at each loop.
        QTest::newRow("large file, read at each loop")
            << QSize(1200, 900) << QSize(1300, 900) << QSize(1155, 800) << false;
    }
    void gif_frames_show_in_order_with_their_durations_over_several_loops()
    {
        QFETCH(QSize, window);
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        QFETCH(bool, whole);
        QTemporaryDir dir;
        // The central half of the picture in each direction; the later frames cover only this
        // region, yet they still change the centre pixel that is sampled below.
        const QRect middle(picture.width() / 4, picture.height() / 4, picture.width() / 2, picture.height() / 2);
        const QList<QColor> colours{Qt::red, Qt::blue, Qt::green};
        // Delays are given as 5, 12 and 7 and expected back as 50, 120 and 70 ms, GIF delays being
        // counted in hundredths of a second.
        QVERIFY(write_gif(dir.filePath("loop.gif"), picture.width(), picture.height(),
                          {{Qt::red, 5}, {Qt::blue, 12, middle}, {Qt::green, 7, middle}}));
        const QList<int> durations{50, 120, 70};

        Window w;
        // Resizing before the launch makes the overlay take this size instead of 800 by 600.
        w.app.window.resize(window);
        QPointer<AnimationWindow> overlay = w.launch("[GIF] loop.gif", dir.path());
        QVERIFY(overlay);
        struct Shown {
            int index, duration;
            QColor colour;
            QSize size;
        };
        QList<Shown> seen;
        // Each frame is sampled as soon as it is reported, while gif_image still holds it, so
        // index, duration, centre colour and size can be checked in order afterwards.
        connect(overlay, &AnimationWindow::gif_frame_shown, this, [&](int index, int duration) {
            const QImage image = overlay->gif_image();
            seen << Shown{index, duration, image.pixelColor(image.rect().center()), image.size()};
        });
        // The first frame stands only until the second is read; two loops follow.
        const int wanted = 7;
        // The wait also ends if the overlay closes itself, so a slow run fails on the count below
        // instead of timing out silently.
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= wanted || !overlay, 30000);
        // On failure the message gives how many frames were actually seen.
        QVERIFY2(seen.size() >= wanted, qPrintable(QString::number(seen.size())));
        // Frame n must be frame n mod 3 with that frame's duration and colour; the seventh, for
        // instance, is index 0 again, red, 50 ms.
        for (int n = 0; n < seen.size(); ++n) {
            QCOMPARE(seen[n].index, n % 3);
            QCOMPARE(seen[n].duration, durations[n % 3]);
            QCOMPARE(seen[n].colour, colours[n % 3]);
            QCOMPARE(seen[n].size, shown);
        }
        const Item* item = overlay->canvas->list().with_tag("gif").front();
        // The picture is anchored at the window's centre pushed 20 pixels down, (400, 320) for 800
        // by 600; the integer halves are taken before converting to double.
        QCOMPARE(item->points.front(), (Point{double(window.width() / 2), double(window.height() / 2 + 20)}));
        // A GIF launch has no built-in animation, so animation() is null.
        QVERIFY(!overlay->animation());
        QCOMPARE(overlay->gif_loader()->whole(), whole);
        // A file too large to hold is read again at each loop, so two loops mean at least two
        // passes.
        if (!whole)
            QVERIFY(overlay->gif_loader()->passes() >= 2);
    }

    void a_one_frame_gif_stays_and_a_damaged_one_says_why()
    {
        QTemporaryDir dir;
        // A single yellow frame with a zero delay.
        QVERIFY(write_gif(dir.filePath("one.GIF"), 100, 100, {{Qt::yellow, 0}}));
        QFile f(dir.filePath("broken.gif"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A GIF signature followed by bytes that cannot be decoded as an image.
        f.write("GIF89a\x10\x00\x10\x00garbage that is no image at all");
        f.close();

        Window w;
        QPointer<AnimationWindow> one = w.launch("[GIF] one.GIF", dir.path());
        QTRY_VERIFY(!one->gif_image().isNull());
        QCOMPARE(one->gif_image().size(), QSize(100, 100));
        // 300 ms later the index is still 0 and the colour unchanged: a one-frame file neither
        // advances nor loops.
        QTest::qWait(300);
        QCOMPARE(one->gif_index(), 0);
        QCOMPARE(one->gif_image().pixelColor(50, 50), QColor(Qt::yellow));

        QPointer<AnimationWindow> bad = w.launch("[GIF] broken.gif", dir.path());
        // The failure is drawn as a message item whose text starts with the error heading and a
        // line break, followed by the reason.
        QTRY_VERIFY(!texts_of(*bad, "message").isEmpty()
                    && texts_of(*bad, "message").front().startsWith(QString::fromUtf8("Erreur GIF :\n")));
        QVERIFY(bad->gif_image().isNull());
        // A file that failed leaves neither an image nor a picture item.
        QVERIFY(bad->canvas->list().with_tag("gif").empty());
    }

    // frames_kept -1 cuts the file inside its header; otherwise the cut keeps that many whole
    // frames plus extra_bytes of the next.
    void a_truncated_gif_loops_over_what_it_holds_or_says_why_data()
    {
        QTest::addColumn<int>("frames_kept");  // whole frames left before the cut
        QTest::addColumn<int>("extra_bytes");  // bytes of the next frame left after them
        QTest::addColumn<int>("frames_shown");  // 0: the message
        QTest::newRow("inside the header") << -1 << 0 << 0;
        QTest::newRow("after the colour table") << 0 << 0 << 0;
        // A partly written first frame still gives one frame to loop over.
        QTest::newRow("inside the first frame") << 0 << 300 << 1;
        QTest::newRow("inside the third frame") << 2 << 40 << 3;
        // All three frames but no trailer byte: the file still loops over all three.
        QTest::newRow("no trailer") << 3 << 0 << 3;
    }
    void a_truncated_gif_loops_over_what_it_holds_or_says_why()
    {
        QFETCH(int, frames_kept);
        QFETCH(int, extra_bytes);
        QFETCH(int, frames_shown);
        // The second and third frames each cover only a quarter of the 64 by 48 picture.
        const QList<GifFrame> frames{{Qt::blue, 2}, {Qt::red, 2, QRect(0, 0, 32, 24)}, {Qt::green, 2, QRect(32, 24, 32, 24)}};
        const QByteArray whole = make_gif(64, 48, frames);
        // Each prefix file ends with its trailer byte, which the cut leaves out.
        const int cut = frames_kept < 0 ? 10 : int(make_gif(64, 48, frames.mid(0, frames_kept)).size()) - 1 + extra_bytes;
        QTemporaryDir dir;
        QFile f(dir.filePath("cut.gif"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(whole.left(cut));
        f.close();

        Window w;
        QPointer<AnimationWindow> overlay = w.launch("[GIF] cut.gif", dir.path());
        QList<int> seen;
        connect(overlay, &AnimationWindow::gif_frame_shown, this, [&](int index, int) { seen << index; });
        // frames_shown 0 means no frame can be taken from the file, so an error message is
        // expected instead of a picture.
        if (frames_shown == 0) {
            QTRY_VERIFY(!texts_of(*overlay, "message").isEmpty());
            QVERIFY(texts_of(*overlay, "message").front().startsWith(QString::fromUtf8("Erreur GIF :\n")));
            QVERIFY(overlay->canvas->list().with_tag("gif").empty());
            QVERIFY(seen.isEmpty());
            return;
        }
        // More than twice the frame count must pass, 7 or more for three frames, so the index is
        // seen wrapping back to 0 at least twice.
        QTRY_VERIFY_WITH_TIMEOUT(seen.size() > 2 * frames_shown || !overlay, 30000);
        QVERIFY(seen.size() > 2 * frames_shown);
        // Indices cycle only over the frames the cut file holds.
        for (int n = 0; n < seen.size(); ++n)
            QCOMPARE(seen[n], n % frames_shown);
        // A file that yields frames shows no error message even though it is truncated.
        QVERIFY(texts_of(*overlay, "message").isEmpty());
    }

    void a_big_gif_shows_its_caption_at_once_and_its_first_frame_once_read()
    {
        QTemporaryDir dir;
        // 1600 by 1000 exceeds the 800 by 600 window, so the frame has to be scaled down.
        QVERIFY(write_gif(dir.filePath("big.gif"), 1600, 1000,
                          {{Qt::red, 4}, {Qt::blue, 4, QRect(0, 0, 8, 8)}, {Qt::green, 4, QRect(8, 0, 8, 8)}}));
        Window w;
        QPointer<AnimationWindow> overlay = w.launch("[GIF] big.gif", dir.path());
        QVERIFY(overlay);
        // No turn of the event loop since the launch: the caption is there, the frame is still
        // being read and scaled away from the window's thread.
        QCOMPARE(texts_of(*overlay, "caption"), QStringList{overlay->caption()});
        QVERIFY(overlay->canvas->list().with_tag("gif").empty());

        QTRY_VERIFY(!overlay->gif_image().isNull());
        // The expected size comes from the same gif_display_size function, for a 1600 by 1000
        // picture in an 800 by 600 window.
        const auto [fw, fh] = gif_display_size(1600, 1000, 800, 600);
        QCOMPARE(overlay->gif_image().size(), QSize(fw, fh));
        QCOMPARE(overlay->canvas->list().with_tag("gif").size(), std::size_t(1));
        const QImage shot = overlay->canvas->grab().toImage();
        if (qEnvironmentVariableIsSet("CLAVORA_SAVE_GRABS"))
            shot.save(QStringLiteral("/tmp/overlay_big_gif.png"));
        // The picture is centred on (400, 320); a quarter of its height below that point lies in
        // the red first frame, which the other frames change only in a small top-left patch, so
        // the check holds whichever frame is on screen.
        QCOMPARE(shot.pixelColor(400, 320 + fh / 4), QColor(Qt::red));
        // The caption is drawn in its own colour above the picture.
        const QColor caption_colour = w.app.color("accent2");
        // Counts pixels of the caption colour in rows 20 to 79 across the whole width; any hit
        // shows the caption is painted there.
        int caption_pixels = 0;
        for (int y = 20; y < 80; ++y)
            for (int x = 0; x < shot.width(); ++x)
                caption_pixels += shot.pixelColor(x, y) == caption_colour;
        QVERIFY(caption_pixels > 0);
    }

    void with_reduced_motion_a_gif_shows_its_first_frame_and_stays()
    {
        // TempHome is created before Config, so Config is constructed while the temporary home is
        // in place.
        TempHome home;
        Config config;
        QTemporaryDir dir;
        QVERIFY(write_gif(dir.filePath("calm.gif"), 200, 100, {{Qt::red, 2}, {Qt::blue, 2}, {Qt::green, 2}}));
        Window w;
        // The overlay reads settings through config_mgr, so reduce_motion must be set on this
        // Config before the launch.
        w.app.config_mgr = &config;
        config.set(keys::reduce_motion, true);
        QPointer<AnimationWindow> overlay = w.launch("[GIF] calm.gif", dir.path());
        // still() is already true right after a reduced-motion launch.
        QVERIFY(overlay && overlay->still());
        QTRY_VERIFY(!overlay->gif_image().isNull());
        QTest::qWait(200);  // ten of its frames' time
        QCOMPARE(overlay->gif_index(), 0);
        QCOMPARE(overlay->gif_image().pixelColor(100, 50), QColor(Qt::red));
        QVERIFY(!overlay->gif_loader());  // nothing more is read
    }

    void a_gif_longer_than_the_overlay_is_read_no_further_than_it_can_show()
    {
        QTemporaryDir dir;
        QList<GifFrame> frames;
        for (int i = 0; i < 200; ++i)
            frames << GifFrame{i % 2 ? Qt::red : Qt::blue, 10, QRect(0, 0, 8, 8)};  // 20 seconds
        QVERIFY(write_gif(dir.filePath("slow.gif"), 300, 200, frames));
        Window w;
        QPointer<AnimationWindow> overlay = w.launch("[GIF] slow.gif", dir.path());
        QVERIFY(overlay);
        // Waits until the loader has stopped reading, then checks how much play time it read.
        QTRY_VERIFY(overlay->gif_loader()->done());
        const std::int64_t read_ms = overlay->gif_loader()->read_ms();
        // With 100 ms frames, the loader stops between AUTO_CLOSE_MS and 300 ms beyond it, rather
        // than reading the full 20 seconds.
        QVERIFY(read_ms >= AnimationWindow::AUTO_CLOSE_MS);
        QVERIFY(read_ms <= AnimationWindow::AUTO_CLOSE_MS + 300);
        // A file that was only partly read is not held whole.
        QVERIFY(!overlay->gif_loader()->whole());
    }

    void closing_while_a_big_gif_is_read_drops_the_work()
    {
        QTemporaryDir dir;
        // A full-picture first frame, then 39 frames changing only a 16 by 16 corner, so most of
        // the reading time goes to the large size.
        QList<GifFrame> frames{{Qt::blue, 4}};
        for (int i = 1; i < 40; ++i)
            frames << GifFrame{i % 2 ? Qt::red : Qt::blue, 4, QRect(0, 0, 16, 16)};
        QVERIFY(write_gif(dir.filePath("big.gif"), 1200, 900, frames));
        Window w;
        QPointer<AnimationWindow> overlay = w.launch("[GIF] big.gif", dir.path());
        QVERIFY(overlay);
        // The click comes with no wait after the launch, while the large file is still being read.
        QTest::mouseClick(overlay->canvas, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!overlay);
        QTest::qWait(50);  // a read that was due must find nothing to do
        QVERIFY(w.overlays().isEmpty());
    }

    void the_main_window_lays_the_real_overlay()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        // The real main window, built on fake prompts and a fake clock.
        ClavoraApp app(&prompts, &clock);
        app.resize(1000, 700);
        app.show();
        // The home page serves as the page the overlay is launched from.
        QWidget* page = app.pages.value("home");
        QVERIFY(page);
        app.launch_animation(page, "Chat amoureux", std::nullopt);
        const auto overlays = app.findChildren<AnimationWindow*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(overlays.size(), 1);
        // QTRY because the overlay may take the window's size only once events run; after the
        // resize it must follow the new size as well.
        QTRY_COMPARE(overlays.front()->geometry(), app.rect());
        app.resize(1200, 800);
        QTRY_COMPARE(overlays.front()->geometry(), app.rect());
    }
};

QTEST_MAIN(TestAnimationWindow)
#include "test_animation_window.moc"
