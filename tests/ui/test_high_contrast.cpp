/*
 * Tests two accessibility settings, high contrast and reduced motion. The first test checks each
 * drawn pair of text and background colours in the high-contrast look against a minimum contrast
 * ratio, 4.5:1 or 3:1 for large text, and logs the default look's ratios beside it. The rest tick
 * the settings check boxes in a full app under a temporary home and follow the effects through the
 * stored config, the rebuilt page, the practice colours, a restart, the reward overlay, cascade's
 * effects and the key flash. The helpers read config.json back, look up a check box again after
 * each rebuild, and flush deferred deletes after a click.
 */
#include "core/cascade/cascade_scene.h"
#include "core/lessons/lessons.h"
#include "core/random.h"
#include "core/store/config.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "temp_home.h"
#include "test_app.h"
#include "typing.h"
#include "ui/animations/animation_window.h"
#include "ui/cascade/cascade_game.h"
#include "ui/cascade/level_flash.h"
#include "ui/common/display_list_painter.h"
#include "ui/common/flat_button.h"
#include "ui/common/focus_ring.h"
#include "ui/common/high_contrast.h"
#include "ui/practice/practice_config_dialog.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/virtual_key.h"
#include "ui/practice/virtual_keyboard.h"
#include "ui/window/clavora_app.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QJsonObject>
#include <QRadioButton>
#include <QTest>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

QJsonObject stored_settings(const TempHome& home)
{
    // A missing or unreadable file gives an empty object, so the value checks below fall back to
    // their defaults.
    return QJsonDocument::fromJson(read_file(home.app_dir() + QStringLiteral("/config.json"))).object();
}

// The check box of the settings page, found in the window as it is now (the page is rebuilt when
// the look changes).
QCheckBox* settings_box(ClavoraApp& app, const QString& name)
{
    // Showing the page first makes sure it exists before its child is searched for.
    app.show_page(QStringLiteral("settings"));
    return app.pages.value(QStringLiteral("settings"))->findChild<QCheckBox*>(name);
}

void tick(QCheckBox* box)
{
    QVERIFY(box);
    box->click();
    // The old content goes from the event loop.
    QCoreApplication::processEvents();
    // Widgets queued for deletion are destroyed now, so the next search cannot find the replaced
    // page's check box.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

Lesson lesson_of(const QString& text)
{
    Lesson l;
    l.name = QStringLiteral("Essai");
    l.filename = QStringLiteral("essai.txt");
    l.text = text;
    return l;
}

} // namespace

class TestHighContrast : public QObject {
    Q_OBJECT
private slots:
    // The labels are compared with French text below.
    void initTestCase() { qputenv("LANGUAGE", "fr"); }

    void every_drawn_pair_is_readable_in_high_contrast()
    {
        const QMap<QString, QString> high = high_contrast_colors();
        const QMap<QString, QString> high_exercise = high_contrast_exercise_colors();
        const QMap<QString, QString> plain = AppContext::default_colors();
        const QMap<QString, QString> plain_exercise = default_exercise_colors();
        // Both looks name the same colours: a colour missing from one would draw black.
        QCOMPARE(high.keys(), plain.keys());
        QCOMPARE(high_exercise.keys(), plain_exercise.keys());
        for (const DrawnPair& pair : drawn_pairs()) {
            // Large text may pass at 3:1; all other text needs 4.5:1.
            const double minimum = pair.large ? 3.0 : 4.5;
            for (const char* name : {pair.text, pair.background})
                QVERIFY2(look_color(QString::fromLatin1(name), high, high_exercise).isValid(), name);
            const double ratio = contrast_ratio(look_color(QString::fromLatin1(pair.text), high, high_exercise),
                                                look_color(QString::fromLatin1(pair.background), high, high_exercise));
            QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1 on %2 (%3): %4:1")
                                                      .arg(pair.text, pair.background, pair.where)
                                                      .arg(ratio, 0, 'f', 2)));
            const double plain_ratio =
                contrast_ratio(look_color(QString::fromLatin1(pair.text), plain, plain_exercise),
                               look_color(QString::fromLatin1(pair.background), plain, plain_exercise));
            // The default look is only logged and never fails the test; pairs below the minimum
            // are flagged in the log.
            qInfo("%-17s on %-12s %5.2f:1 default, %5.2f:1 high contrast%s  (%s)", pair.text, pair.background,
                  plain_ratio, ratio, plain_ratio < minimum ? " [default below the minimum]" : "", pair.where);
        }
    }

    void ticking_high_contrast_recolours_the_window_and_survives_a_restart()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        // A stored config with custom exercise colours and no high_contrast key.
        QVERIFY(write_file(home.app_dir() + QStringLiteral("/config.json"),
                           R"({"exercise_bg": "#123456", "exercise_correct": "#00ff00"})"));
        auto app = std::make_unique<ClavoraApp>(&prompts, &clock);
        // A file without the key loads the look of before.
        QCOMPARE(app->colors, AppContext::default_colors());

        QCheckBox* box = settings_box(*app, QStringLiteral("high_contrast"));
        QVERIFY(box && !box->isChecked());
        QCOMPARE(box->text(), QStringLiteral("Contraste élevé"));
        tick(box);
        QCOMPARE(app->colors, high_contrast_colors());
        // toBool(false) makes a missing key fail the check.
        QCOMPARE(stored_settings(home).value("high_contrast").toBool(false), true);
        // The page was rebuilt in the new colours and stays on display, ticked.
        QCOMPARE(app->current_page, std::optional<QString>("settings"));
        QCheckBox* again = settings_box(*app, QStringLiteral("high_contrast"));
        QVERIFY(again && again->isChecked());
        QCOMPARE(again->palette().color(QPalette::WindowText), QColor("#ffffff"));

        // The practice text takes the high-contrast colours over the learner's, which stay stored.
        auto* frame = app->pages.value(QStringLiteral("lessons"))->findChild<PracticeFrame*>();
        QVERIFY(frame);
        QCOMPARE(frame->ex_bg, high_contrast_exercise_colors().value("exercise_bg"));
        QCOMPARE(frame->ex_correct, high_contrast_exercise_colors().value("exercise_correct"));
        QCOMPARE(stored_settings(home).value("exercise_bg").toString(), QStringLiteral("#123456"));
        QCOMPARE(stored_settings(home).value("exercise_correct").toString(), QStringLiteral("#00ff00"));
        // The colours dialog says why the colours chosen there do not show.
        auto has_note = [&app] {
            std::unique_ptr<PracticeConfigDialog> dialog(PracticeConfigDialog::open(app.get(), app.get()));
            return dialog->high_contrast_note && dialog->high_contrast_note->isVisible();
        };
        QVERIFY(has_note());

        // The first app is destroyed before the second one reads the same config file.
        app.reset();
        app = std::make_unique<ClavoraApp>(&prompts, &clock);
        QCOMPARE(app->colors, high_contrast_colors());

        // Off again: the default palette and the learner's own colours come back.
        tick(settings_box(*app, QStringLiteral("high_contrast")));
        QCOMPARE(app->colors, AppContext::default_colors());
        frame = app->pages.value(QStringLiteral("lessons"))->findChild<PracticeFrame*>();
        QCOMPARE(frame->ex_bg, QStringLiteral("#123456"));
        QVERIFY(!has_note());
        // toBool(true) makes a missing key fail here as well.
        QCOMPARE(stored_settings(home).value("high_contrast").toBool(true), false);
    }

    void reduced_motion_holds_the_reward_overlay_still()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        ClavoraApp app(&prompts, &clock);
        app.resize(800, 600);
        QCheckBox* box = settings_box(app, QStringLiteral("reduce_motion"));
        QVERIFY(box && !box->isChecked());
        QCOMPARE(box->text(), QStringLiteral("Réduire les animations"));

        struct Shown {
            bool still;
            bool changed;
        };
        auto watch = [&app] {
            // A fixed seed gives each watch the same animation.
            SeededRandom rng(7);
            QPointer<AnimationWindow> overlay =
                new AnimationWindow(&app, &app, QStringLiteral("Feu d'artifice"), rng);
            const QImage first = overlay->canvas->grab().toImage();
            bool changed = false;
            // A few of the animation's periods, however slowly the machine runs them.
            for (int i = 0; i < 20 && !changed; ++i) {
                QTest::qWait(60);
                changed = overlay->canvas->grab().toImage() != first;
            }
            // An overlay counts as still only if it reports still() and shows a non-empty caption.
            const Shown shown{overlay->still() && !overlay->caption().isEmpty(), changed};
            overlay->_close();
            return shown;
        };
        const Shown moving = watch();
        QVERIFY(!moving.still && moving.changed);

        tick(box);
        QCOMPARE(stored_settings(home).value("reduce_motion").toBool(false), true);
        const Shown still = watch();
        QVERIFY(still.still);
        QVERIFY(!still.changed);
    }

    void reduced_motion_takes_the_effects_out_of_cascade_and_the_key_blink()
    {
        QFETCH(bool, reduced);
        TempHome home;
        Config config;
        TestApp app;
        app.config_mgr = &config;
        config.set(keys::reduce_motion, reduced);

        SeededRandom random(2024);
        CascadeGame game(nullptr, &app, random);
        game.resize(1000, 700);
        game.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game));
        game.set_lesson(lesson_of(QStringLiteral("chat chat chat")));
        // Level 5 is picked by clicking its radio button, then the game is launched.
        QTest::mouseClick(static_cast<QRadioButton*>(game.level_buttons->button(5)), Qt::LeftButton);
        game.launch_btn->click();
        type_text(game.entry, QStringLiteral("chat"));
        QCOMPARE(game.model().words_caught(), 1);
        bool burst = false;
        for (const FallingWord& word : game.model().words())
            burst = burst || (word.exploding && word.anim_enabled.value_or(true));
        QCOMPARE(burst, !reduced);

        // The level-up flash moves only with full motion, and stays its whole time either way.
        game._flash_level(std::nullopt);
        QPointer<LevelFlashWindow> flash = game._flash_window;
        QVERIFY(flash);
        const QImage first_frame = flash->canvas->grab().toImage();
        // Waits until the flash reaches frame 6 or closes. The next check then requires that it is
        // still open.
        QTRY_VERIFY(!flash || flash->frame() >= 6);
        QVERIFY(flash);
        QCOMPARE(flash->canvas->grab().toImage() != first_frame, !reduced);
        flash->close();

        // A word that reaches the ground flashes it only with full motion.
        game._spawn_word();
        // The loop steps at most 2000 times and stops once a word is missed or the game stops
        // running.
        for (int i = 0; i < 2000 && game.model().words_missed() == 0 && game.model().running(); ++i)
            game._game_loop();
        QVERIFY(game.model().words_missed() > 0);
        QCOMPARE(!game.canvas->list().with_tag(TAG_GROUND_FLASH).empty(), !reduced);

        // A struck key holds its colour long enough not to blink more than three times a second.
        VirtualKeyboard keyboard(nullptr, &app);
        keyboard.flash(QStringLiteral("a"), QStringLiteral("correct"));
        VirtualKey* key = keyboard.key_for(QStringLiteral("a"));
        QVERIFY(key && key->flash_timer->isActive());
        // 1000/3 is 333 ms. Only under reduced motion must the flash hold at least that long.
        QCOMPARE(key->flash_timer->interval() >= 1000 / 3, reduced);
    }
    void reduced_motion_takes_the_effects_out_of_cascade_and_the_key_blink_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("full motion") << false;
        QTest::newRow("reduced motion") << true;
    }
};

QTEST_MAIN(TestHighContrast)
#include "test_high_contrast.moc"
