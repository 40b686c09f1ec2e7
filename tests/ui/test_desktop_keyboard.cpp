// A desktop layout chosen in the settings: what the file holds, what the sidebar, the on-screen
// keyboards and the guidance show, and what happens when the stored layout cannot be had.
#include "practice_fixture.h"

#include "core/i18n.h"
#include "core/keyboard/layout_id.h"
#include "core/keyboard/layout_registry.h"
#include "core/keyboard/layout_setting.h"
#include "core/lessons/lessons.h"
#include "ui/pages/lesson_selector.h"
#include "ui/pages/settings_page.h"
#include "ui/window/clavora_app.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>

using namespace clavora;
using namespace clavora::test;

namespace {

// The whole program on a fresh home folder, on its settings page.
struct Program {
    TempHome home;
    FakePrompts prompts;
    FakeClock clock;
    // Members are destroyed in reverse order of declaration, so the window goes first, before the
    // fake prompts, clock and home folder it was handed.
    std::unique_ptr<ClavoraApp> app;

    // Settings given here are written to config.json before the window is built, so the new window
    // reads them at construction; with none, no file is written and the window starts on its
    // defaults, as the test of the desktop layout offer relies on.
    ClavoraApp& start(const QByteArray& settings = {})
    {
        // QVERIFY leaves its function with a bare return on failure, which a function returning a
        // reference cannot do; the lambda called at once gives it a void function to leave, so a
        // failure is recorded but start goes on.
        if (!settings.isEmpty())
            [&] { QVERIFY(write_file(home.app_dir() + QStringLiteral("/config.json"), settings)); }();
        app = std::make_unique<ClavoraApp>(&prompts, &clock);
        app->resize(1366, 768);
        // The settings page is chosen before the window is shown, so the first exposed frame is
        // already on it.
        app->show_page(QStringLiteral("settings"));
        app->show();
        // The same lambda wrapping as above, so the wait can be checked inside a function that
        // returns the window.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(app.get())); }();
        return *app;
    }
    // Each accessor looks its page up by key in app->pages, so start must have run first: until
    // then app is null.
    SettingsPage* settings() const { return qobject_cast<SettingsPage*>(app->pages.value(QStringLiteral("settings"))); }
    PracticeFrame* free_practice() const { return qobject_cast<PracticeFrame*>(app->pages.value(QStringLiteral("free"))); }
    PracticeFrame* lessons_practice() const
    {
        return qobject_cast<LessonSelector*>(app->pages.value(QStringLiteral("lessons")))->practice;
    }
    // Reads the file at the path the configuration manager itself uses, so the test sees exactly
    // what the program wrote.
    QByteArray file() const { return read_file(app->config_mgr->config_path); }
};

// The labels of one row of the keyboard, left to right.
QStringList row_labels(const VirtualKeyboard* vkb, int row)
{
    // Keys are taken to sit in one strip widget per row and to come from all_keys row by row; each
    // change of parent starts the next row.
    QStringList out;
    const QWidget* strip = nullptr;
    // Starting at -1 makes the first strip row 0; a row past the last yields an empty list.
    int seen = -1;
    for (const VirtualKey* k : vkb->all_keys()) {
        if (k->parentWidget() != strip) {
            strip = k->parentWidget();
            ++seen;
        }
        if (seen == row)
            out << k->layout_key().label;
    }
    return out;
}

// Finds a layout the way a learner does: part of its name in the search field, then the first
// offer taken with the keyboard.
void search_and_take(QLineEdit* search, const QString& ascii)
{
    // Focus first, so typed keys reach the field and its completer can open a popup.
    search->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(search, ascii);
    QAbstractItemView* popup = search->completer()->popup();
    // QTRY_VERIFY polls until the popup shows or the default timeout ends, since the completer
    // opens it through the event loop.
    QTRY_VERIFY(popup->isVisible());
    // Down moves onto the first offer and Return takes it, as a learner at the keyboard would.
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
}

} // namespace

class TestDesktopKeyboard : public QObject {
    Q_OBJECT
private slots:
    // French is set once for the whole run, so the texts compared below are the French ones.
    void initTestCase() { qputenv("LANGUAGE", "fr"); }
    // Runs after each test function and each data row, putting back the keyboard file path and
    // language that some tests change.
    void cleanup()
    {
        set_default_keyboard_path(QStringLiteral("/etc/default/keyboard"));
        set_language(QStringLiteral("fr"));
    }

    void a_desktop_layout_chosen_reaches_the_file_the_sidebar_and_both_keyboards()
    {
        Program p;
        ClavoraApp& app = p.start();
        SettingsPage* s = p.settings();
        QCOMPARE(s->keyboard_var->itemText(0), QStringLiteral("AZERTY"));
        // More than 300 entries means the desktop layouts are offered beside the built-in ones.
        QVERIFY(s->keyboard_var->count() > 300);

        search_and_take(s->layout_search, QStringLiteral("Allemand (sans"));
        QCOMPARE(s->keyboard_var->currentData().toString(), QStringLiteral("de(nodeadkeys)"));
        // The built-in key keeps a built-in name; the desktop layout is in keys of its own.
        const QByteArray file = p.file();
        // The checks match the exact JSON text written, including its two-space indentation and
        // the xkb_variant line right after xkb_layout.
        QVERIFY2(file.contains("\"keyboard_layout\": \"AZERTY\""), file.constData());
        QVERIFY2(file.contains("\"xkb_layout\": \"de\",\n  \"xkb_variant\": \"nodeadkeys\""), file.constData());
        QCOMPARE(app.keyboard_label->text(), QStringLiteral("⌨ Allemand (sans touche morte)"));
        for (PracticeFrame* f : {p.free_practice(), p.lessons_practice()}) {
            QCOMPARE(f->vkb->layout_name, QStringLiteral("de(nodeadkeys)"));
            // Entries 5 and 6 of the second row read t, z on the German layout and t, y on QWERTY
            // below, which tells the two drawings apart.
            QCOMPARE(row_labels(f->vkb, 1).mid(5, 2), (QStringList{"t", "z"}));
            QVERIFY(f->vkb->key_for(QStringLiteral("Ä")));
            QVERIFY(f->vkb->key_for(QStringLiteral("ß")));
        }
        QVERIFY(!s->layout_problem->isVisible());
        // Screenshots are saved only when CLAVORA_SHOTS names a folder.
        if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty())
            app.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/settings_desktop_layout.png"));

        // Back to a built-in layout: the desktop keys are emptied and the old keyboard returns.
        const int qwerty = s->keyboard_var->findData(QStringLiteral("QWERTY"));
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // the signal is emitted by hand to run the learner's path.
        s->keyboard_var->setCurrentIndex(qwerty);
        emit s->keyboard_var->activated(qwerty);
        QVERIFY(p.file().contains("\"keyboard_layout\": \"QWERTY\""));
        // Leaving for a built-in layout writes an empty xkb_layout rather than dropping the key.
        QVERIFY(p.file().contains("\"xkb_layout\": \"\""));
        QCOMPARE(app.keyboard_label->text(), QStringLiteral("⌨ QWERTY"));
        QCOMPARE(p.free_practice()->vkb->layout_name, QStringLiteral("QWERTY"));
        QCOMPARE(row_labels(p.free_practice()->vkb, 1).mid(5, 2), (QStringList{"t", "y"}));
    }

    void a_restart_shows_the_stored_desktop_layout()
    {
        Program p;
        // The stored desktop layout wins over the built-in name: BÉPO is stored, yet Spanish is
        // shown and drawn; with an empty variant the combo's data is plain "es".
        ClavoraApp& app = p.start(R"({"keyboard_layout": "BÉPO", "xkb_layout": "es", "xkb_variant": ""})");
        QCOMPARE(p.settings()->keyboard_var->currentData().toString(), QStringLiteral("es"));
        QCOMPARE(app.keyboard_label->text(), QStringLiteral("⌨ Espagnol"));
        QVERIFY(p.free_practice()->vkb->key_for(QStringLiteral("ñ")));
    }

    void a_long_layout_name_stays_whole_in_the_sidebar()
    {
        Program p;
        ClavoraApp& app = p.start(R"({"xkb_layout": "us", "xkb_variant": "intl"})");
        QLabel* label = app.keyboard_label;
        // Over 40 characters, the name is long enough to need wrapping in the sidebar.
        QVERIFY(label->text().size() > 40);
        // Pending layout events are handled first so the label has its final size before it is
        // measured.
        QCoreApplication::processEvents();
        const QRect room = label->contentsRect();
        // The text's wrapped bounding box must fit in the label's contents rectangle, meaning
        // nothing is clipped.
        const QRect needed = label->fontMetrics().boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, label->text());
        QVERIFY2(room.contains(needed), qPrintable(label->text()));
        // Both right edges are mapped to window coordinates, so the label must not stick out past
        // its parent.
        QVERIFY(label->mapTo(&app, QPoint(label->width(), 0)).x() <= label->parentWidget()->mapTo(&app, QPoint(label->parentWidget()->width(), 0)).x());
    }

    void a_stored_layout_that_cannot_be_had_draws_azerty_and_says_so_data()
    {
        QTest::addColumn<QByteArray>("settings");
        // The built-in key QWERTY is stored too, yet AZERTY is what gets drawn when the desktop
        // layout fails.
        QTest::newRow("unknown layout") << QByteArray(R"({"keyboard_layout": "QWERTY", "xkb_layout": "qq"})");
        QTest::newRow("unknown variant") << QByteArray(R"({"xkb_layout": "de", "xkb_variant": "zz"})");
        QTest::newRow("not text") << QByteArray(R"({"xkb_layout": "de; rm", "xkb_variant": 3})");
    }
    void a_stored_layout_that_cannot_be_had_draws_azerty_and_says_so()
    {
        QFETCH(QByteArray, settings);
        Program p;
        ClavoraApp& app = p.start(settings);
        QCOMPARE(p.free_practice()->vkb->layout_name, QStringLiteral("AZERTY"));
        QCOMPARE(app.keyboard_label->text(), QStringLiteral("⌨ AZERTY"));
        QLabel* problem = p.settings()->layout_problem;
        QVERIFY(problem->isVisible());
        QVERIFY(problem->text().contains(QStringLiteral("AZERTY")));
        // The warning must fit on a single line.
        QVERIFY(!problem->text().contains(u'\n'));
        if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty())
            app.grab().save(QStringLiteral("%1/settings_problem_%2.png").arg(QString::fromLocal8Bit(dir), QString::fromUtf8(QTest::currentDataTag())));
    }

    void the_desktop_layout_is_offered_first_and_stored_only_when_chosen()
    {
        // Points the desktop keyboard lookup at a test file; cleanup points it back afterwards.
        set_default_keyboard_path(QStringLiteral(CLAVORA_TEST_DATA_DIR "/default_keyboard_ch_fr"));
        Program p;
        p.start();
        QComboBox* combo = p.settings()->keyboard_var;
        const int desktop = combo->findData(QStringLiteral("ch(fr)"));
        QCOMPARE(desktop, 6);  // after the five and a separator
        QCOMPARE(combo->itemText(desktop), QStringLiteral("Clavier de ce poste : Français (Suisse)"));
        QCOMPARE(combo->currentData().toString(), QStringLiteral("AZERTY"));
        QVERIFY(!QFileInfo::exists(p.app->config_mgr->config_path));  // nothing changes by itself

        combo->setCurrentIndex(desktop);
        // Emitted by hand for the reason given in the first test.
        emit combo->activated(desktop);
        QVERIFY(p.file().contains("\"xkb_layout\": \"ch\""));
        QCOMPARE(p.free_practice()->vkb->layout_name, QStringLiteral("ch(fr)"));
    }

    void guidance_and_pasted_text_follow_the_desktop_layout()
    {
        Practice p(QStringLiteral("lesson"), {{QStringLiteral("xkb_layout"), QStringLiteral("de")},
                                              {QStringLiteral("key_guidance"), true}});
        VirtualKeyboard* vkb = p.frame->vkb;
        p.frame->load_lesson(make_lesson(QStringLiteral("@é")));
        // On the German layout @ is AltGr with q, so both keys are guided.
        QCOMPARE(vkb->guided_keys(), (QStringList{"q", "AltGr"}));
        QVERIFY(p.frame->guidance_lbl->text().contains(QStringLiteral("AltGr")));
        p.type(QStringLiteral("@"));
        p.frame->_render_text();
        // é: the acute dead key first.
        QCOMPARE(vkb->guided_keys(), (QStringList{"´"}));

        // A capital of the left hand takes the right Shift, and the right Shift is the one marked.
        p.frame->load_lesson(make_lesson(QStringLiteral("Gp")));
        QCOMPARE(vkb->guided_keys(), QStringList{KEY_SHIFT});
        QVERIFY(p.frame->guidance_lbl->text().contains(QStringLiteral("Maj droite")));
        // Gives the middle x of the first guided key in keyboard coordinates, or -1 when none is
        // guided.
        const auto guided_shift_x = [vkb] {
            for (const VirtualKey* k : vkb->all_keys())
                if (k->guided())
                    return k->mapTo(vkb, QPoint(k->width() / 2, 0)).x();
            return -1;
        };
        // G is typed by the left hand, so the guided Shift lies in the right half.
        QVERIFY(guided_shift_x() > vkb->width() / 2);
        p.frame->load_lesson(make_lesson(QStringLiteral("Pg")));
        // After P the left Shift is guided; the lower bound also proves a key was guided at all.
        QVERIFY(guided_shift_x() >= 0 && guided_shift_x() < vkb->width() / 2);

        // A pasted text: what German cannot type is listed by its name for the keyboard.
        Practice free(QStringLiteral("free"), {{QStringLiteral("xkb_layout"), QStringLiteral("de")}});
        // The question about the pasted text is answered no.
        free.app.fake_prompts.yes_no_answers.enqueue(false);
        QGuiApplication::clipboard()->setText(QStringLiteral("Größe œuvre"));
        free.frame->_paste_text();
        QCOMPARE(free.app.fake_prompts.kinds(), QStringList{"question"});
        QVERIFY(free.app.fake_prompts.shown[0].text.contains(QStringLiteral("« œ »  →  « oe »")));
    }

    // The ISO and ANSI keyboards, with their wider and taller keys, fit a netbook's screen and a
    // large one as the five do: whole, inside the practice screen, every row within its width.
    void desktop_keyboards_fit_small_and_large_screens_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QSize>("screen");
        // Four layouts by two screen sizes give eight rows, tagged like "de 1024x600".
        for (const char* layout : {"de", "ch(fr)", "es", "gb"})
            for (const QSize& size : {QSize(1024, 600), QSize(1920, 1080)})
                QTest::newRow(QStringLiteral("%1 %2x%3").arg(QLatin1String(layout)).arg(size.width()).arg(size.height()).toUtf8().constData())
                    << QString::fromLatin1(layout) << size;
    }
    void desktop_keyboards_fit_small_and_large_screens()
    {
        QFETCH(QString, layout);
        QFETCH(QSize, screen);
        // A parsed id is split into its layout and variant settings, so "ch(fr)" sets both keys.
        const LayoutId id = *LayoutId::parse(layout);
        Practice p(QStringLiteral("lesson"), {{QStringLiteral("xkb_layout"), id.layout}, {QStringLiteral("xkb_variant"), id.variant}});
        p.frame->resize(screen - QSize(220, 0));  // the sidebar takes its share of the width
        p.frame->load_lesson(make_lesson(QStringLiteral("Größe")));
        p.settle();
        VirtualKeyboard* vkb = p.frame->vkb;
        QCOMPARE(vkb->layout_name, layout);
        // The keyboard must be shown in full, not stepped aside for lack of room.
        QVERIFY(vkb->isVisible() && !vkb->stepped_aside());
        const QRect frame_rect = p.frame->rect();
        for (const VirtualKey* k : vkb->all_keys()) {
            // Each key's rectangle in frame coordinates must lie inside the frame.
            const QRect r(k->mapTo(p.frame.get(), QPoint(0, 0)), k->size());
            QVERIFY2(frame_rect.contains(r), qPrintable(k->layout_key().label));
        }
        // The ISO rows end flush, as on the real keyboard: every row as wide as the first.
        const auto right_of_row = [&](int row) {
            int right = 0;
            const QStringList labels = row_labels(vkb, row);
            for (const VirtualKey* k : vkb->all_keys())
                if (labels.contains(k->layout_key().label) || (row == 2 && k->drawn_key().enter_tail))
                    right = std::max(right, k->mapTo(vkb, QPoint(k->width(), 0)).x());
            return right;
        };
        for (int row = 1; row < 4; ++row)
            QVERIFY(std::abs(right_of_row(row) - right_of_row(0)) <= 3);
        if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty())
            p.frame->grab().save(QStringLiteral("%1/keyboard_%2.png").arg(QString::fromLocal8Bit(dir), QString::fromUtf8(QTest::currentDataTag())));
    }

    void key_names_follow_the_interface_language()
    {
        // Translations are read from the build tree and the interface switched to German; cleanup
        // restores French.
        set_locale_dir(QStringLiteral(CLAVORA_BUILD_DIR "/locale"));
        set_language(QStringLiteral("de"));
        for (const char* layout : {"AZERTY", "de"}) {
            // AZERTY is reached through the built-in key and de through the desktop key, so both
            // kinds of keyboard are checked.
            const QString key = layout == std::string("de") ? QStringLiteral("xkb_layout") : QStringLiteral("keyboard_layout");
            Practice p(QStringLiteral("lesson"), {{key, QString::fromLatin1(layout)}});
            QStringList names;
            for (const VirtualKey* k : p.frame->vkb->all_keys())
                if (k->layout_key().label == KEY_SHIFT || k->layout_key().label == KEY_SPACE)
                    names << k->text();
            // The first Shift or Space key met in key order is a Shift, so its German name comes
            // first.
            QCOMPARE(names.first(), QStringLiteral("Umschalt"));
            QVERIFY(names.contains(QStringLiteral("  Leertaste  ")));
        }
        // The locale folder is reset here, since cleanup resets only the language.
        set_locale_dir(QString());
    }
};

// QTEST_MAIN makes the application object and runs each private slot in order.
QTEST_MAIN(TestDesktopKeyboard)
#include "test_desktop_keyboard.moc"
