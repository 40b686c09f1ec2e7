#include "core/i18n.h"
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

    QList<AnimationWindow*> overlays() const
    {
        return app.window.findChildren<AnimationWindow*>(Qt::FindDirectChildrenOnly);
    }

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
        QCOMPARE(overlay->geometry(), QRect(0, 0, 800, 600));
        QCOMPARE(w.app.window.children().last(), overlay.data());  // above the sidebar and the page
        QCOMPARE(std::make_pair(overlay->W, overlay->H), std::make_pair(800, 600));
        const QStringList captions{QString::fromUtf8("🎉 Bravo !"), QString::fromUtf8("⭐ Excellent !"),
                                   QString::fromUtf8("🏆 Félicitations !"), QString::fromUtf8("👏 Très bien !")};
        QVERIFY(captions.contains(overlay->caption()));
        QCOMPARE(texts_of(*overlay, "caption"), QStringList{overlay->caption()});
        const QRect button = overlay->close_button->geometry();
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
        QTest::mouseClick(clicked->canvas, Qt::LeftButton, {}, QPoint(30, 500));
        QVERIFY(!clicked || !clicked->running());
        QTRY_VERIFY(!clicked);

        QPointer<AnimationWindow> buttoned = w.launch(QString::fromUtf8("Étoiles filantes"));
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
        QVERIFY(overlay && overlay->running());
        // The flower completes and stays until the overlay goes.
        QTRY_VERIFY_WITH_TIMEOUT(!overlay || overlay->animation()->counter() == 101, 30000);
        QVERIFY(!overlay || overlay->animation()->counter() == 101);
        QTRY_VERIFY_WITH_TIMEOUT(!overlay, 30000);
    }

    void a_second_overlay_lies_on_the_first_and_each_closes_alone()
    {
        Window w;
        QPointer<AnimationWindow> first = w.launch("Tortue applaudit");
        QPointer<AnimationWindow> second = w.launch("Dragon");  // unknown: fireworks
        QVERIFY(first && second && first != second);
        QCOMPARE(w.app.window.children().last(), second.data());
        QVERIFY(dynamic_cast<const FireworksAnimation*>(second->animation()));
        QTest::mouseClick(second->canvas, Qt::LeftButton, {}, QPoint(400, 300));
        QTRY_VERIFY(!second);
        QVERIFY(first && first->running());
    }

    void gif_frames_are_scaled_and_loop_with_their_durations()
    {
        QTemporaryDir dir;
        QVERIFY(write_gif(dir.filePath("tall.gif"), 400, 800, {{Qt::red, 5}, {Qt::blue, 0}, {Qt::green, 5}}));
        Window w;
        QPointer<AnimationWindow> overlay = w.launch("[GIF] tall.gif", dir.path());
        QVERIFY(overlay);
        QTRY_VERIFY(overlay->gif_complete());
        QCOMPARE(overlay->gif_frames().size(), 3);
        for (const QImage& frame : overlay->gif_frames())
            QCOMPARE(frame.size(), QSize(250, 500));
        QCOMPARE(overlay->gif_frames()[1].pixelColor(125, 250), QColor(Qt::blue));
        // The first step moves straight on to the second frame, then the file loops.
        QSet<int> seen;
        QTRY_VERIFY_WITH_TIMEOUT((seen.insert(overlay->gif_index()), seen.size() == 3), 30000);
        const Item* shown = overlay->canvas->list().with_tag("gif").front();
        QCOMPARE(shown->points.front(), (Point{400, 320}));
        QVERIFY(!overlay->animation());
    }

    void a_one_frame_gif_stays_and_a_damaged_one_says_why()
    {
        QTemporaryDir dir;
        QVERIFY(write_gif(dir.filePath("one.GIF"), 100, 100, {{Qt::yellow, 0}}));
        QFile f(dir.filePath("broken.gif"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("GIF89a\x10\x00\x10\x00garbage that is no image at all");
        f.close();

        Window w;
        QPointer<AnimationWindow> one = w.launch("[GIF] one.GIF", dir.path());
        QTRY_VERIFY(one->gif_complete());
        QCOMPARE(one->gif_frames().size(), 1);
        QCOMPARE(one->gif_frames()[0].size(), QSize(100, 100));
        QTest::qWait(300);
        QCOMPARE(one->gif_index(), 0);

        QPointer<AnimationWindow> bad = w.launch("[GIF] broken.gif", dir.path());
        QTRY_VERIFY(!texts_of(*bad, "message").isEmpty()
                    && texts_of(*bad, "message").front().startsWith(QString::fromUtf8("Erreur GIF :\n")));
        QVERIFY(bad->gif_frames().isEmpty());
        QVERIFY(bad->canvas->list().with_tag("gif").empty());
    }

    void a_big_gif_shows_its_caption_and_first_frame_at_once()
    {
        QTemporaryDir dir;
        QVERIFY(write_gif(dir.filePath("big.gif"), 1600, 1000,
                          {{Qt::red, 4}, {Qt::blue, 4, QRect(0, 0, 8, 8)}, {Qt::green, 4, QRect(8, 0, 8, 8)}}));
        Window w;
        QPointer<AnimationWindow> overlay = w.launch("[GIF] big.gif", dir.path());
        QVERIFY(overlay);
        // No turn of the event loop since the launch: the first frame is there, at display size.
        QVERIFY(!overlay->gif_frames().isEmpty());
        const auto [fw, fh] = gif_display_size(1600, 1000, 800, 600);
        QCOMPARE(overlay->gif_frames().front().size(), QSize(fw, fh));
        QCOMPARE(overlay->canvas->list().with_tag("gif").size(), std::size_t(1));
        const QImage shot = overlay->canvas->grab().toImage();
        if (qEnvironmentVariableIsSet("CLAVORA_SAVE_GRABS"))
            shot.save(QStringLiteral("/tmp/overlay_big_gif.png"));
        QCOMPARE(shot.pixelColor(400, 320 + fh / 4), QColor(Qt::red));
        // The caption is drawn in its own colour above the picture.
        const QColor caption_colour = w.app.color("accent2");
        int caption_pixels = 0;
        for (int y = 20; y < 80; ++y)
            for (int x = 0; x < shot.width(); ++x)
                caption_pixels += shot.pixelColor(x, y) == caption_colour;
        QVERIFY(caption_pixels > 0);
        QTRY_VERIFY(overlay->gif_complete());
        QCOMPARE(overlay->gif_frames().size(), 3);
    }

    void a_long_gif_of_large_frames_keeps_a_bounded_part_of_it_spread_over_the_file()
    {
        // Three hundred frames of 1200 x 750, 20 ms each: the first paints the whole picture,
        // each of the others one more 4-pixel square along the top, so a frame shows its index.
        QTemporaryDir dir;
        QList<GifFrame> frames{{Qt::blue, 2}};
        for (int i = 1; i < 300; ++i)
            frames << GifFrame{Qt::red, 2, QRect(4 * i, 0, 4, 4)};
        QVERIFY(write_gif(dir.filePath("long.gif"), 1200, 750, frames));
        const auto painted_up_to = [](const QImage& frame) {
            int i = 0;
            while (i + 1 < 300 && frame.pixelColor(4 * (i + 1) + 1, 1) == QColor(Qt::red))
                ++i;
            return i;
        };

        GifLoader loader(dir.filePath("long.gif"), QSize(1280, 900));  // frames shown at full size
        QVERIFY(loader.error().isEmpty());
        loader.read_on(INT64_MAX);
        QTRY_VERIFY_WITH_TIMEOUT(loader.timeline().complete(), 60000);
        QVERIFY(loader.error().isEmpty());

        const auto& kept = loader.timeline().kept();
        qint64 bytes = 0;
        for (const auto& slot : kept)
            bytes += slot.frame.sizeInBytes();
        QVERIFY2(bytes <= MAX_GIF_BYTES, qPrintable(QString::number(bytes)));
        QVERIFY(kept.size() > 10 && kept.size() < 300);
        // The frames kept come from the whole file, evenly, and each shows for as long as the
        // frames it stands for: the file's 6 seconds keep their length.
        QCOMPARE(loader.timeline().end_ms(), std::int64_t(6000));
        const int step = int(loader.timeline().stride()) * 20;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            QCOMPARE(kept[k].start_ms, std::int64_t(k) * step);
            QCOMPARE(kept[k].frame.size(), QSize(1200, 750));
            QCOMPARE(painted_up_to(kept[k].frame), int(kept[k].start_ms / 20));
        }
        QVERIFY(kept.back().start_ms + step >= 6000);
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
        QTRY_VERIFY(overlay->gif_complete());
        int shown_ms = 0;
        for (int d : overlay->gif_durations())
            shown_ms += d;
        QVERIFY(shown_ms >= AnimationWindow::AUTO_CLOSE_MS);
        QVERIFY(shown_ms <= AnimationWindow::AUTO_CLOSE_MS + 300);
    }

    void closing_while_a_big_gif_is_read_drops_the_work()
    {
        QTemporaryDir dir;
        QList<GifFrame> frames{{Qt::blue, 4}};
        for (int i = 1; i < 40; ++i)
            frames << GifFrame{i % 2 ? Qt::red : Qt::blue, 4, QRect(0, 0, 16, 16)};
        QVERIFY(write_gif(dir.filePath("big.gif"), 1200, 900, frames));
        Window w;
        QPointer<AnimationWindow> overlay = w.launch("[GIF] big.gif", dir.path());
        QVERIFY(overlay);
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
        ClavoraApp app(&prompts, &clock);
        app.resize(1000, 700);
        app.show();
        QWidget* page = app.pages.value("home");
        QVERIFY(page);
        app.launch_animation(page, "Chat amoureux", std::nullopt);
        const auto overlays = app.findChildren<AnimationWindow*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(overlays.size(), 1);
        QTRY_COMPARE(overlays.front()->geometry(), app.rect());
        app.resize(1200, 800);
        QTRY_COMPARE(overlays.front()->geometry(), app.rect());
    }
};

QTEST_MAIN(TestAnimationWindow)
#include "test_animation_window.moc"
