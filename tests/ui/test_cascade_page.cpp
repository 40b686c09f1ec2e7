/*
 * Exercises the falling-words game page (CascadeGame) on a fresh home folder with the real
 * configuration and lesson folder. The Page helper builds the page with a seeded random source,
 * launches a game by handing it a lesson, picking a level and clicking launch, and runs the game
 * loop by hand through ticks so word motion does not depend on timing. Tests type into the
 * TypingInput, then read the labels, the model and the canvas display list for ground items,
 * clouds and flashes. Other slots check the cloud picture search, the generated cloud and layout
 * at several window sizes, and when the splash, game-over frame and level flash appear and go.
 */
#include "core/cascade/cascade_model.h"
#include "core/lessons/lessons.h"
#include "core/store/config.h"
#include "core/store/database.h"
#include "ui/cascade/cascade_game.h"
#include "ui/cascade/cloud_image.h"
#include "ui/cascade/level_flash.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "ui/common/typing_input.h"

#include "temp_home.h"
#include "test_app.h"
#include "typing.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

// Pictures to look at while working on the page: set CLAVORA_SAVE_GRABS to get them in /tmp.
void save_grab(QWidget* w, const QString& name)
{
    if (qEnvironmentVariableIsSet("CLAVORA_SAVE_GRABS"))
        w->grab().save(QStringLiteral("/tmp/cascade_%1.png").arg(name));
}

// Only name, file name and text are set; the game draws its words from the text.
Lesson lesson_of(const QString& text)
{
    Lesson l;
    l.name = QStringLiteral("Essai");
    l.filename = QStringLiteral("essai.txt");
    l.text = text;
    return l;
}

// The game page on a fresh home folder with the real configuration and lesson folder.
struct Page {
    // TempHome is the first member, so it is constructed before Config and the lessons and
    // destroyed after them.
    TempHome home;
    TestApp app;
    std::unique_ptr<Config> config;
    std::unique_ptr<LessonManager> lessons;
    // A fixed seed makes the page's random choices the same on every run.
    SeededRandom random{2024};
    std::unique_ptr<CascadeGame> page;

    explicit Page(QSize size = {1200, 800})
    {
        // Config is built once the temporary home exists, and the lessons come from its
        // lessons_dir, so each test sees the lesson folder of a fresh home.
        config = std::make_unique<Config>();
        app.config_mgr = config.get();
        lessons = std::make_unique<LessonManager>(config->lessons_dir);
        app.lesson_mgr = lessons.get();
        // With no parent the page is its own top-level window and can be resized directly.
        page = std::make_unique<CascadeGame>(nullptr, &app, random);
        page->resize(size);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Activation lets the entry take keyboard focus, which some tests wait for.
        page->activateWindow();
    }

    const CascadeModel& model() const { return page->model(); }
    TypingInput* entry() const { return page->entry; }
    // Buttons are looked up by id, and the ids are the level numbers the model reports, so button
    // 4 launches level 4.
    QRadioButton* level_button(int level) const
    {
        return static_cast<QRadioButton*>(page->level_buttons->button(level));
    }
    // The level is chosen by a mouse click as a user would do it; the default of 2 matches the
    // splash's preselected button.
    void launch(const QString& text, int level = 2)
    {
        page->set_lesson(lesson_of(text));
        QTest::mouseClick(level_button(level), Qt::LeftButton);
        page->launch_btn->click();
    }
    // Runs the game loop by hand, as its timer would, n times.
    void ticks(int n)
    {
        // Stops early once the game has ended, so extra ticks after game over do nothing.
        for (int i = 0; i < n && model().running(); ++i)
            page->_game_loop();
    }
    // The entry's base colour is the feedback for a wrong key: error, then back to surface2.
    QColor entry_bg() const { return entry()->palette().color(QPalette::Base); }
    // at(1) takes the second label of each statistics cell, the one holding its value.
    QStringList game_over_values() const
    {
        QStringList values;
        for (QFrame* cell : page->_game_over_frame->findChildren<QFrame*>(QStringLiteral("game_over_cell")))
            values << cell->findChildren<QLabel*>().at(1)->text();
        return values;
    }
    QString game_over_title() const
    {
        return page->_game_over_frame->findChild<QLabel*>(QStringLiteral("game_over_title"))->text();
    }
    // Only image items are collected; in these tests those are the word clouds.
    std::vector<const Item*> images() const
    {
        std::vector<const Item*> out;
        for (const Item& item : page->canvas->list().items())
            if (item.kind == ItemKind::Image)
                out.push_back(&item);
        return out;
    }
};

} // namespace

class TestCascadePage : public QObject {
    Q_OBJECT
private slots:
    void splash_offers_five_levels_and_launches_the_chosen_one()
    {
        Page p;
        QVERIFY(p.page->_splash_frame->isVisible());
        // The splash covers the whole page.
        QCOMPARE(p.page->_splash_frame->geometry(), p.page->rect());
        QCOMPARE(p.page->level_buttons->buttons().size(), 5);
        // Level 2 is preselected.
        QCOMPARE(p.page->level_buttons->checkedId(), 2);
        QCOMPARE(p.level_button(4)->text(), QStringLiteral("🚗 Voiture"));
        QCOMPARE(p.page->launch_btn->text(), QStringLiteral("▶  Lancer !"));
        QCOMPARE(p.page->lbl_level->text(), QStringLiteral("🐢 Tortue"));
        save_grab(p.page.get(), "splash");

        QTest::mouseClick(p.level_button(4), Qt::LeftButton);
        QCOMPARE(p.page->level_buttons->checkedId(), 4);
        p.page->launch_btn->click();
        QVERIFY(!p.page->_splash_frame->isVisible());
        QVERIFY(p.model().running());
        QCOMPARE(p.model().level(), 4);
        QCOMPARE(p.page->lbl_level->text(), QStringLiteral("🚗 Voiture"));
        QCOMPARE(p.page->lbl_lives->text(), QStringLiteral("❤❤❤"));
        QCOMPARE(p.page->lbl_acc->text(), QStringLiteral("—"));
        // Without a handed-over lesson the first lesson of the folder gives the words.
        QCOMPARE(p.model().words().size(), std::size_t(1));
        const std::vector<Lesson> all = p.lessons->get_all();
        // The word is matched against the lowercased lesson text, since the game's words come out
        // in lower case.
        QVERIFY(all.front().text.toLower().contains(p.model().words().front().text));
        // The ground is drawn as three items on LAYER_GROUND.
        QCOMPARE(p.page->canvas->list().with_tag(LAYER_GROUND).size(), std::size_t(3));
        QVERIFY(p.page->_after_id->isActive());
        QVERIFY(p.page->_spawn_id->isActive());
        // At level 4 a new word spawns every 2000 ms.
        QCOMPARE(p.page->_spawn_id->interval(), 2000);
        // QTRY because focus reaches the entry through the event loop after the launch.
        QTRY_VERIFY(p.entry()->hasFocus());
    }

    void keys_typed_in_the_entry_reach_the_words()
    {
        Page p;
        p.launch("chat chat chat");
        // Correct keys go to the word, not the entry, which stays empty.
        type_text(p.entry(), "ch");
        QCOMPARE(p.model().words().front().typed, QStringLiteral("ch"));
        QCOMPARE(p.page->lbl_acc->text(), QStringLiteral("100%"));
        QCOMPARE(p.entry()->text(), QString());

        // A wrong key: accuracy drops to 2 correct out of 3, shown as 67%, and the entry flashes
        // the error colour, but no life is lost.
        type_text(p.entry(), "z");
        QCOMPARE(p.entry_bg(), p.app.color("error"));
        QCOMPARE(p.page->lbl_acc->text(), QStringLiteral("67%"));
        QCOMPARE(p.model().lives(), 3);
        // The flash ends by itself.
        QTRY_COMPARE(p.entry_bg(), p.app.color("surface2"));

        // Space, Backspace and Return type nothing and are not counted.
        type_text(p.entry(), " ");
        press_key(p.entry(), Qt::Key_Backspace);
        QTest::sendKeyEvent(QTest::Click, p.entry(), Qt::Key_Return, QStringLiteral("\r"), Qt::NoModifier);
        // The total stays at 3, for c, h and z.
        QCOMPARE(p.model().total_chars(), 3);
        QCOMPARE(p.entry()->text(), QString());
        QCOMPARE(p.model().words().front().typed, QStringLiteral("ch"));

        // Finishing "chat" catches it; four letters score 80 here, while the three-letter word of
        // the next test scores 60.
        type_text(p.entry(), "at");
        QCOMPARE(p.page->lbl_caught->text(), QStringLiteral("1"));
        QCOMPARE(p.page->lbl_score->text(), QStringLiteral("80"));
    }

    void input_method_commit_counts_as_one_key()
    {
        Page p;
        p.launch(QString::fromUtf8("été été été"));
        // commit_text delivers composed text as an input method would, and é counts as one key.
        commit_text(p.entry(), QString::fromUtf8("é"));
        QCOMPARE(p.model().words().front().typed, QString::fromUtf8("é"));
        type_text(p.entry(), "t");
        commit_text(p.entry(), QString::fromUtf8("é"));
        QCOMPARE(p.page->lbl_caught->text(), QStringLiteral("1"));
        QCOMPARE(p.page->lbl_score->text(), QStringLiteral("60"));
        // Three keys, é, t and é, all of them correct.
        QCOMPARE(p.model().total_chars(), 3);
        QCOMPARE(p.page->lbl_acc->text(), QStringLiteral("100%"));
    }

    void stop_shows_an_aborted_game_and_replay_brings_the_splash_back()
    {
        Page p;
        p.launch("chat chat", 3);
        type_text(p.entry(), "c");
        p.page->stop_btn->click();
        QVERIFY(!p.model().running());
        // Stopping halts both the game loop timer and the spawn timer.
        QVERIFY(!p.page->_after_id->isActive());
        QVERIFY(!p.page->_spawn_id->isActive());
        QVERIFY(p.page->_game_over_frame);
        QVERIFY(p.page->_game_over_frame->isVisible());
        QCOMPARE(p.page->_game_over_frame->geometry(), p.page->rect());
        QCOMPARE(p.game_over_title(), QStringLiteral("⏹ Partie terminée"));
        // An aborted game shows no statistics cells.
        QVERIFY(p.game_over_values().isEmpty());
        // Keys typed after the stop are not counted: the total stays at the one key typed before
        // it.
        type_text(p.entry(), "h");
        QCOMPARE(p.model().total_chars(), 1);

        p.page->_game_over_frame->findChild<FlatButton*>(QStringLiteral("replay_btn"))->click();
        // The game-over frame is deleted rather than hidden, hence waiting for the pointer to turn
        // null.
        QTRY_VERIFY(!p.page->_game_over_frame);
        QVERIFY(p.page->_splash_frame->isVisible());
        // The level chosen before is still selected.
        QCOMPARE(p.page->level_buttons->checkedId(), 3);
        QVERIFY(p.page->canvas->list().empty());
        QVERIFY(p.model().words().empty());
        QCOMPARE(p.entry_bg(), p.app.color("surface2"));
        // The next game takes the first lesson of the folder: the preset was used up.
        p.page->launch_btn->click();
        QCOMPARE(p.model().level(), 3);
        QVERIFY(p.model().words().front().text != QStringLiteral("chat"));
    }

    void last_life_lost_shows_game_over_with_the_statistics()
    {
        Page p;
        // The game stores nothing: not even a database file that is not one gets touched.
        QDir().mkpath(p.config->data_dir);
        const QString db_path = QDir(p.config->data_dir).filePath(QStringLiteral("progress.db"));
        QVERIFY(write_file(db_path, "not a database"));
        p.launch("zz zz zz", 5);
        // "z" is right and "q" wrong: one correct key in two gives the 50.0% shown at the end.
        type_text(p.entry(), "zq");
        // The launch spawns the first word and each later pass spawns one more; 150 manual ticks
        // per word, then up to 1000 more, let every word reach the ground.
        for (int word = 0; word < 3; ++word) {
            if (word > 0)
                p.page->_spawn_word();
            p.ticks(150);
        }
        // The fake clock moves 42 seconds so that the game's length reads 42s.
        p.app.fake_clock.advance(42);
        p.ticks(1000);
        QCOMPARE(p.model().lives(), 0);
        QVERIFY(!p.model().running());
        QCOMPARE(p.page->lbl_lives->text(), QStringLiteral("🖤🖤🖤"));
        QCOMPARE(p.page->lbl_missed->text(), QStringLiteral("3"));
        QCOMPARE(p.page->lbl_missed->palette().color(QPalette::WindowText), p.app.color("error"));
        QVERIFY(!p.page->_after_id->isActive());
        QVERIFY(!p.page->_spawn_id->isActive());
        // The miss flashes the ground band red for a moment.
        QVERIFY(!p.page->canvas->list().with_tag(TAG_GROUND_FLASH).empty());
        // The game-over frame comes after a delay, not at the last miss: it is null at first and
        // appears later.
        QVERIFY(!p.page->_game_over_frame);
        QTRY_VERIFY(p.page->_game_over_frame);
        QTRY_VERIFY(p.page->canvas->list().with_tag(TAG_GROUND_FLASH).empty());
        QCOMPARE(p.game_over_title(), QStringLiteral("💀 Game Over"));
        QCOMPARE(p.game_over_values(), (QStringList{"0", "0", "3", "50.0%", "42s"}));
        QCOMPARE(read_file(db_path), QByteArray("not a database"));
        save_grab(p.page.get(), "game_over");

        // "Accueil" only shows the home page: the screen waits for the next visit.
        p.page->_game_over_frame->findChild<FlatButton*>(QStringLiteral("home_btn"))->click();
        QCOMPARE(p.app.shown_pages, QStringList{"home"});
        QVERIFY(p.page->_game_over_frame);
    }

    void level_up_flash_plays_and_closes()
    {
        Page p;
        p.launch("ab ab ab", 1);
        // Ten caught "ab" words at level 1 take the game to level 2.
        for (int i = 0; i < 10; ++i) {
            p.page->_spawn_word();
            type_text(p.entry(), "ab");
        }
        QCOMPARE(p.page->lbl_level->text(), QStringLiteral("🚶 Marcheur"));
        QPointer<LevelFlashWindow> flash = p.page->_flash_window;
        QVERIFY(flash);
        QVERIFY(flash->isVisible());
        // The flash is a fixed 260 by 230 window, frameless and kept on top.
        QCOMPARE(flash->size(), QSize(260, 230));
        QVERIFY(flash->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(flash->windowFlags() & Qt::WindowStaysOnTopHint);
        // The second item shows the old level's symbol and the last item names the new level.
        QCOMPARE(flash->canvas->list().items()[1].text, QStringLiteral("🐢"));
        QCOMPARE(flash->canvas->list().items().back().text, QStringLiteral("-> Niveau 2\n🚶 Marcheur"));
        const QPoint centre = p.page->mapToGlobal(p.page->rect().center());
        // Centred on the page to within two pixels, allowing for rounding.
        QVERIFY((flash->geometry().center() - centre).manhattanLength() <= 2);
        // Waits until more than 20 frames have run before grabbing it.
        QTRY_VERIFY(flash->frame() > 20);
        save_grab(flash, "level_flash");
        // Runs its 80 frames while the game goes on, then closes.
        QTRY_VERIFY_WITH_TIMEOUT(!flash, 60000);

        // A game that stops closes the flash at its next frame.
        for (int i = 0; i < 10; ++i) {
            p.page->_spawn_word();
            type_text(p.entry(), "ab");
        }
        flash = p.page->_flash_window;
        QVERIFY(flash);
        // Counted in frames, not milliseconds: a loaded machine draws later, not more.
        const int at_stop = flash->frame();
        int last_seen = at_stop;
        p.page->stop_btn->click();
        // Each poll records the flash's frame while it exists; the condition turns true only once
        // the QPointer is null.
        QTRY_VERIFY_WITH_TIMEOUT(flash ? (last_seen = flash->frame(), false) : true, 30000);
        // At most one frame may be drawn after the stop.
        QVERIFY2(last_seen <= at_stop + 1, qPrintable(QStringLiteral("%1 frames after the stop").arg(last_seen - at_stop)));
    }

    void target_cloud_is_scaled_once_per_size()
    {
        Page p;
        QCOMPARE(p.page->_cloud_source.size(), QSize(320, 160));  // no nuage.png: the generated cloud
        p.launch("abc abc abc", 5);
        p.page->_spawn_word();
        p.page->_spawn_word();
        // Three words are on screen, but after one tick only one image is drawn: only the target
        // word has a cloud.
        p.ticks(1);
        auto pictures = p.images();
        QCOMPARE(pictures.size(), std::size_t(1));
        const FallingWord& target = p.model().words().front();
        // The cloud is drawn at the target word's position.
        QCOMPARE(pictures.front()->points.front(), (Point{double(target.x), target.y}));
        const QImage cloud = p.page->canvas->images().value(pictures.front()->image);
        QCOMPARE(cloud.size(), QSize(target.cloud_w, target.cloud_h));
        // Catching the target passes the cloud to the next word, of the same size.
        type_text(p.entry(), "abc");
        p.ticks(1);
        pictures = p.images();
        QCOMPARE(pictures.size(), std::size_t(1));
        // After the catch, the single image sits at the height of the word that took over the
        // cloud.
        QCOMPARE(pictures.front()->points.front().y, p.model().words()[1].y);
        // One image on the canvas and one cached scaled cloud: a size already scaled is not scaled
        // again.
        QCOMPARE(p.page->canvas->images().size(), 1);
        QCOMPARE(p.page->_cloud_images.size(), 1);
    }

    void cloud_file_search_passes_over_damaged_and_huge_files()
    {
        QTemporaryDir dir;
        // Searched in order: a damaged file, an oversized one, a missing folder, then a good one.
        const QStringList folders{dir.filePath("damaged"), dir.filePath("huge"), dir.filePath("missing"),
                                  dir.filePath("good")};
        for (const QString& f : folders)
            if (!f.endsWith("missing"))
                QDir().mkpath(f);
        // A PNG signature followed by garbage, 16 bytes in all.
        QVERIFY(write_file(folders[0] + "/nuage.png", QByteArray("\x89PNG\r\n\x1a\n garbage", 16)));
        // 3000 pixels wide, which the search rejects as too large.
        QImage huge(3000, 4, QImage::Format_ARGB32);
        huge.fill(Qt::white);
        QVERIFY(huge.save(folders[1] + "/nuage.png"));
        CloudSource none = load_cloud_source(folders);
        QVERIFY(none.image.isNull());
        // The missing folder adds no diagnostic; only the two bad files do.
        QCOMPARE(none.diagnostics.size(), 2);
        QVERIFY(none.diagnostics[0].startsWith("[cloud] cannot load " + folders[0]));
        QVERIFY(none.diagnostics[1].startsWith("[cloud] " + folders[1]));
        QVERIFY(none.diagnostics[1].contains("too large"));

        QImage good(40, 20, QImage::Format_RGB32);
        good.fill(Qt::red);
        QVERIFY(good.save(folders[3] + "/nuage.png"));
        const CloudSource found = load_cloud_source(folders);
        QCOMPARE(found.path, folders[3] + "/nuage.png");
        QCOMPARE(found.image.size(), QSize(40, 20));
        // The image is converted to ARGB32 even though it was saved as RGB32.
        QCOMPARE(found.image.format(), QImage::Format_ARGB32);
        // The diagnostics for the two bad files are still reported when a good file is found after
        // them.
        QCOMPARE(found.diagnostics.size(), 2);
    }

    void generated_cloud_has_a_rim_around_its_fill()
    {
        const QImage cloud = generate_cloud();
        QCOMPARE(cloud.size(), QSize(320, 160));
        // Both corners are fully transparent.
        QCOMPARE(qAlpha(cloud.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(cloud.pixel(319, 159)), 0);
        // Centre of the first ellipse: fill colour.
        QCOMPARE(cloud.pixelColor(160, 92), QColor(232, 242, 252, 245));
        // Its bottom edge is at 92 + 38: the rim lies just below, 3 pixels thick.
        QCOMPARE(cloud.pixelColor(160, 131), QColor(90, 138, 176, 255));
        // Row 136 lies past the 3-pixel rim, outside the cloud.
        QCOMPARE(qAlpha(cloud.pixel(160, 136)), 0);
        // Smoothing softens the step between fill and rim.
        const QColor edge = cloud.pixelColor(160, 129);
        QVERIFY(edge.red() > 90 && edge.red() < 232);
    }

    void resizing_keeps_the_game_loop_running()
    {
        Page p;
        p.launch("chat chat", 5);
        const double y = p.model().words().front().y;
        p.page->resize(1024, 600);
        // Delivers the posted resize so the canvas has its new size before the ground is read.
        QApplication::sendPostedEvents();
        const Item* band = p.page->canvas->list().with_tag(LAYER_GROUND).front();
        // The ground band's last point is the canvas's new bottom-right corner.
        QCOMPARE(band->points.back(), (Point{double(p.page->canvas->width()), double(p.page->canvas->height())}));
        QVERIFY(p.page->_after_id->isActive());
        // The real timer keeps running after the resize: the word falls by more than 3 pixels.
        QTRY_VERIFY(p.model().words().front().y > y + 3);
        // The resize replaces the ground items rather than adding to them.
        QCOMPARE(p.page->canvas->list().with_tag(LAYER_GROUND).size(), std::size_t(3));
    }

    void small_window_keeps_every_word_on_screen_and_typeable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024 x 600") << QSize(1024, 600);
        QTest::newRow("beside the sidebar") << QSize(800, 560);
    }
    void small_window_keeps_every_word_on_screen_and_typeable()
    {
        QFETCH(QSize, size);
        Page p(size);
        // Long words at level 5 test that their clouds fit a narrow play area.
        p.launch(QStringLiteral("anticonstitutionnellement extraordinairement bonjour chat maison clavier "
                                "rapidement"),
                 5);
        const int w = p.page->canvas->width();
        const int h = p.page->canvas->height();
        QVERIFY(h >= 300);
        // Five more spawns make six words, one for each word of the text.
        for (int i = 0; i < 5; ++i)
            p.page->_spawn_word();
        for (const FallingWord& word : p.model().words()) {
            // Each cloud starts at least 10 pixels in and ends within the canvas width.
            QVERIFY2(word.x >= 10 && word.x + word.cloud_w <= w, qPrintable(word.text));
            QCOMPARE(word.canvas_h, h);
        }
        // Typing every word whole catches all six.
        QStringList texts;
        for (const FallingWord& word : p.model().words())
            texts << word.text;
        for (const QString& t : texts)
            type_text(p.entry(), t);
        QCOMPARE(p.model().words_caught(), 6);
        QCOMPARE(p.model().lives(), 3);
    }

    // A hand-edited size in the file gives words of the largest size the program offers, still
    // inside the play area; the file keeps what it holds.
    void an_absurd_stored_size_gives_words_that_fit()
    {
        Page p;
        // A font size far beyond any the program offers.
        p.config->set(QStringLiteral("exercise_font_size"), 1000000000);
        p.launch(QStringLiteral("anticonstitutionnellement bonjour chat"), 5);
        for (int i = 0; i < 3; ++i)
            p.page->_spawn_word();
        const int w = p.page->canvas->width();
        for (const FallingWord& word : p.model().words()) {
            // The size is clamped to EXERCISE_FONT_SIZE_MAX.
            QCOMPARE(word.font_info.size, EXERCISE_FONT_SIZE_MAX);
            QVERIFY2(word.cloud_w > 0 && word.x >= 0 && word.x + word.cloud_w <= w, qPrintable(word.text));
        }
        QCOMPARE(p.config->get_int(QStringLiteral("exercise_font_size")), 1000000000);
    }

    void scene_as_the_player_sees_it_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024 x 600") << QSize(1024, 600);
        QTest::newRow("1920 x 1080") << QSize(1920, 1080);
    }
    void scene_as_the_player_sees_it()
    {
        QFETCH(QSize, size);
        Page p(size);
        p.launch(QStringLiteral("soleil soleil nuage nuage pluie pluie"), 3);
        // The ticks between spawns spread the words over different heights before the grab.
        p.ticks(120);
        p.page->_spawn_word();
        p.ticks(60);
        p.page->_spawn_word();
        p.ticks(30);
        // One key picks a target, so its cloud is drawn.
        type_text(p.entry(), "s");
        p.ticks(1);
        const QImage shot = p.page->grab().toImage();
        save_grab(p.page.get(), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        // Canvas origin in page coordinates, since the grab covers the whole page.
        const QPoint canvas_at = p.page->canvas->mapTo(p.page.get(), QPoint(0, 0));
        // The ground band, under its dashed line.
        QCOMPARE(shot.pixelColor(canvas_at + QPoint(20, p.page->canvas->height() - 20)), QColor("#0a1628"));
        // The target's cloud is drawn: near-white around the word's centre line, left of the text.
        const FallingWord& target = p.model().words().front();
        // 30 pixels in from the cloud's left edge, at half its height.
        const QPoint in_cloud = canvas_at + QPoint(target.x + 30, int(target.y) + target.cloud_h / 2);
        QVERIFY2(shot.pixelColor(in_cloud).lightness() > 200, qPrintable(shot.pixelColor(in_cloud).name()));
        // The play area's own background above the words.
        QCOMPARE(shot.pixelColor(canvas_at + QPoint(5, 5)), QColor("#0d1b2a"));
    }

    void full_screen_toggle_follows_the_application()
    {
        Page p;
        // The page asks the application to toggle full screen, and its button shows the new state.
        p.page->fs_btn->click();
        QCOMPARE(p.app.fullscreen_toggles, 1);
        QCOMPARE(p.page->fs_btn->text(), QStringLiteral("✕"));
        QCOMPARE(p.page->fs_btn->shown_background(), p.app.color("accent"));
        p.page->fs_btn->click();
        QCOMPARE(p.page->fs_btn->text(), QStringLiteral("⛶"));
        QCOMPARE(p.page->fs_btn->shown_background(), p.app.color("surface2"));
    }

    void takes_lessons_from_the_other_pages()
    {
        Page p;
        // The page is reached through the LessonReceiver interface the other pages use.
        QWidget* as_page = p.page.get();
        auto* receiver = dynamic_cast<LessonReceiver*>(as_page);
        QVERIFY(receiver);
        receiver->set_lesson(lesson_of("Papillon papillon PAPILLON"));
        p.page->launch_btn->click();
        // Words come out in lower case, so "Papillon" and "PAPILLON" both give "papillon".
        QCOMPARE(p.model().words().front().text, QStringLiteral("papillon"));
    }
};

QTEST_MAIN(TestCascadePage)
#include "test_cascade_page.moc"
