/*
 * Tests the settings page of a typing trainer with Qt Test, both on its own and inside the whole
 * application window. The Page fixture wires real config, database and lesson stores on a
 * temporary home into a TestApp with a recording lessons page. The Program fixture starts the full
 * ClavoraApp with fake prompts and a fake clock and opens the settings page. Helpers drive widgets
 * the way a learner would, by key clicks, mouse clicks and wheel events. Each test slot then
 * checks the stored config file, the database, the fake prompts' record, or the widgets that
 * should follow the change.
 */
#include "core/animations/animation_catalogue.h"
#include "core/i18n.h"
#include "core/keyboard/keymap.h"
#include "core/keyboard/layout_registry.h"
#include "core/keyboard/layout_setting.h"
#include "core/lessons/lessons.h"
#include "core/store/config.h"
#include "core/store/database.h"
#include "core/store/sqlite.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "gif_writer.h"
#include "interface_language.h"
#include "temp_home.h"
#include "test_app.h"
#include "ui/animations/animation_window.h"
#include "ui/common/flat_button.h"
#include "ui/common/toolkit_translations.h"
#include "ui/pages/lesson_selector.h"
#include "ui/pages/settings_page.h"
#include "ui/practice/practice_config_dialog.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/result_panel.h"
#include "ui/practice/virtual_keyboard.h"
#include "ui/window/clavora_app.h"
#include "ui/window/sidebar.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLibraryInfo>
#include <QPushButton>
#include <QClipboard>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace clavora;
using namespace clavora::test;

namespace {

// A page that counts how often it was asked to re-read its figures.
class RecordingPage : public QWidget, public PageHooks {
public:
    // Starts at zero for every Page, so the import tests can compare the exact number of refresh
    // calls that reached the page registered as "lessons".
    int refreshes = 0;
    void refresh() override { ++refreshes; }
};

// Must run before the Config is constructed, because the stored values are what the page reads
// when it is built. QVERIFY in a void helper returns only from this helper on failure, not from
// the calling test.
void write_settings(const TempHome& home, const QByteArray& json)
{
    QVERIFY(write_file(home.app_dir() + QStringLiteral("/config.json"), json));
}

// The settings page on its own, with the real stores on a fresh home folder.
struct Page {
    // Members are built in declaration order and destroyed in reverse, so the home folder exists
    // before the stores that use its folders and outlives all of them.
    TempHome home;
    TestApp app;
    std::unique_ptr<Config> config;
    std::unique_ptr<Database> db;
    std::unique_ptr<LessonManager> lessons;
    // Declared before the page, so it is destroyed after the SettingsPage that reaches it through
    // app.pages.
    RecordingPage lessons_page;
    std::unique_ptr<SettingsPage> page;

    // The order of steps matters. The settings file comes first, Config reads it, and Database and
    // LessonManager take their folders from Config. All three are handed to the app before
    // SettingsPage is built, since the page is given the app.
    explicit Page(const QByteArray& settings = {})
    {
        // With no settings no file is written at all, which lets tests check that merely showing
        // or typing leaves config_path absent.
        if (!settings.isEmpty())
            write_settings(home, settings);
        config = std::make_unique<Config>();
        db = std::make_unique<Database>(config->data_dir, app.fake_clock);
        lessons = std::make_unique<LessonManager>(config->lessons_dir);
        app.config_mgr = config.get();
        app.db = db.get();
        app.lesson_mgr = lessons.get();
        app.pages.insert(QStringLiteral("lessons"), &lessons_page);
        page = std::make_unique<SettingsPage>(&app.window, &app);
        // The 1000 x 560 size is what the wheel test relies on to have a scrollable column.
        app.window.resize(1000, 560);
        // The page is sized to the window so that the scroll and layout tests see that same
        // viewport.
        page->resize(app.window.size());
        app.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
    }

    // Raw bytes, so tests can compare exact key order, indentation and formatting of the stored
    // JSON.
    QByteArray file() const { return read_file(config->config_path); }
};

// The whole program on a fresh home folder.
struct Program {
    TempHome home;
    FakePrompts prompts;
    FakeClock clock;
    // Declared last, so the app is destroyed before the prompts and clock it was given pointers
    // to.
    std::unique_ptr<ClavoraApp> app;

    // The settings file is written before ClavoraApp exists, and show_page is called before show
    // so the first page exposed is the settings page.
    ClavoraApp& start(const QByteArray& settings = {})
    {
        if (!settings.isEmpty())
            write_settings(home, settings);
        app = std::make_unique<ClavoraApp>(&prompts, &clock);
        app->resize(1366, 768);
        app->show_page(QStringLiteral("settings"));
        app->show();
        // QVERIFY needs a function returning void, so the check runs in an immediately called
        // lambda. On failure only the lambda returns, and start still hands back the app.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(app.get())); }();
        return *app;
    }
    // Looked up on every call because a language change rebuilds the window and replaces the page
    // object. Yields null if the entry is missing or is not a SettingsPage.
    SettingsPage* settings() const { return qobject_cast<SettingsPage*>(app->pages.value(QStringLiteral("settings"))); }
    PracticeFrame* free_practice() const { return qobject_cast<PracticeFrame*>(app->pages.value(QStringLiteral("free"))); }
    PracticeFrame* lessons_practice() const
    {
        // The lessons practice frame lives inside the lesson selector. This assumes the "lessons"
        // page exists and is a LessonSelector.
        return qobject_cast<LessonSelector*>(app->pages.value(QStringLiteral("lessons")))->practice;
    }
};

// A choice in a drop-down made the way a learner makes it from the keyboard.
void type_into(QWidget* widget, const QString& ascii)
{
    // Focus is set first so the widget handles the keys as after the learner moved to it. For a
    // combo box the typed letters pick the first entry starting with them, so "QW" picks QWERTY.
    // An empty string only moves the focus.
    widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(widget, ascii);
}

// Ctrl+A selects all and Backspace clears it. With an empty string the field is left empty, which
// the apply test uses to leave no whole number in the size box.
void replace_text(QWidget* widget, const QString& ascii)
{
    widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_Backspace);
    if (!ascii.isEmpty())
        QTest::keyClicks(widget, ascii);
}

void click(QWidget* widget)
{
    // A left click at the widget's centre, which is where a button's whole face reacts.
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A check box counts a click on its box or its text, not on the empty space its row gives it.
void click(QCheckBox* box)
{
    // Eight pixels in from the left lands on the indicator, whatever width the layout stretched
    // the box to.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
}

// Item texts in list order, so prefixes and the last entry can be compared directly.
QStringList labels_of(const QComboBox* combo)
{
    QStringList labels;
    for (int i = 0; i < combo->count(); ++i)
        labels << combo->itemText(i);
    return labels;
}

// Looks the key up in the built-in list only (no custom folder) and returns its shown label, or an
// empty string when no built-in has that key.
QString builtin_label(const QString& key)
{
    for (const auto& [k, label] : get_animation_list(std::nullopt))
        if (k == key)
            return label;
    return {};
}

void wheel(QWidget* target, int delta)
{
    // The centre in the target's own coordinates, with the matching global position from
    // mapToGlobal.
    const QPointF at = QRectF(target->rect()).center();
    // Only the vertical angle delta is set. By the Qt convention 120 is one notch, and a negative
    // value scrolls down. The pixel delta stays empty and the event is not inverted.
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the scroll bar or control can be read right after the
    // call.
    QApplication::sendEvent(target, &event);
}

// Opens its own connection on the database file and counts the rows of the sessions table that
// belong to one user.
int session_count(const Database& db, int user)
{
    sqlite::Connection c(db.db_path(), sqlite::Connection::Mode::ReadWrite);
    auto q = c.prepare("SELECT COUNT(*) AS n FROM sessions WHERE user_id = ?");
    q.bind(1, user);
    q.step();
    return int(q.integer("n"));
}

} // namespace

// Qt Test runs private slots in declaration order, which the first test below depends on.
class TestSettingsPage : public QObject {
    Q_OBJECT
private slots:
    // A language chosen by a test leaves the toolkit's texts as they were for the next one.
    void cleanup() { install_toolkit_translations(QStringLiteral("en")); }

    // Sets LANGUAGE to fr for the whole run, before any application is built, so the default
    // "system" choice meets a French environment. The texts the tests expect are the French ones.
    void initTestCase() { qputenv("LANGUAGE", "fr"); }

    // First in the run, so that no page has read the lists before: the home page has them read
    // on a worker thread, and the settings page shows what reading them directly gives.
    void lists_read_ahead_are_the_lists_read_directly()
    {
        TempHome home;
        FakePrompts prompts;
        FakeClock clock;
        ClavoraApp app(&prompts, &clock);
        app.resize(1024, 600);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // Waits up to a minute for the layouts read ahead in the background to be kept for the
        // language used for layout names.
        QTRY_VERIFY_WITH_TIMEOUT(registry_layouts_kept(layout_names_language()), 60000);
        app.show_page(QStringLiteral("settings"));
        auto* s = qobject_cast<SettingsPage*>(app.pages.value(QStringLiteral("settings")));
        QVERIFY(s);

        const QList<RegistryLayout> direct = read_registry_layouts(xkb_data_dir(), layout_names_language());
        QVERIFY(!direct.isEmpty());
        // The desktop's layouts fill the end of the list, so their first index is counted back
        // from the end. More than five entries must come before them, the built-ins among them.
        const int first = s->keyboard_var->count() - int(direct.size());
        QVERIFY(first > 5);
        for (int i = 0; i < direct.size(); ++i) {
            QCOMPARE(s->keyboard_var->itemText(first + i), direct[i].description);
            QCOMPARE(s->keyboard_var->itemData(first + i).toString(), direct[i].id.name());
        }
        QCOMPARE(s->font_var->count(), SettingsPage::FONT_FAMILIES.size());
        for (int i = 0; i < s->font_var->count(); ++i) {
            const QString family = SettingsPage::FONT_FAMILIES[i];
            const QString drawn = QFontInfo(QFont(family)).family();
            // A family drawn under its own name is listed plainly. Otherwise the label adds the
            // real family, for instance "Consolas (X)" when X draws it, while the item data keeps
            // the plain name.
            const QString want = drawn.compare(family, Qt::CaseInsensitive) == 0
                                     ? family
                                     : family + QStringLiteral(" (") + drawn + QLatin1Char(')');
            QCOMPARE(s->font_var->itemText(i), want);
            QCOMPARE(s->font_var->itemData(i).toString(), family);
        }
    }

    void controls_start_from_the_defaults()
    {
        Page p;
        SettingsPage& s = *p.page;
        // The five built-in layouts first; the desktop's follow them.
        QCOMPARE(labels_of(s.keyboard_var).mid(0, 5), (QStringList{"AZERTY", "QWERTY", "BÉPO", "DVORAK", "COLEMAK"}));
        QCOMPARE(s.keyboard_var->currentText(), QStringLiteral("AZERTY"));
        QCOMPARE(s.language_var->currentIndex(), 0);
        QCOMPARE(s._lang_choices.front().first, QStringLiteral("system"));
        QCOMPARE(s.font_var->currentData().toString(), QStringLiteral("Consolas"));
        QCOMPARE(s.fontsize_var->value(), 14);
        // Key sound is off by default; the virtual keyboard, highlight, cascade animation and
        // congratulations are on.
        QCOMPARE((QList<bool>{s.sound_var->isChecked(), s.vkb_var->isChecked(), s.highlight_key_var->isChecked(),
                              s.cascade_anim_var->isChecked(), s.congrats_var->isChecked()}),
                 (QList<bool>{false, true, true, true, true}));
        // With no custom folder, only the five built-in animations are offered.
        QCOMPARE(s.anim_combo->count(), 5);
        QCOMPARE(s.anim_label(), builtin_label(QStringLiteral("Feu d'artifice")));
        QCOMPARE(s.anim_dir_var->text(), QString());
        QVERIFY(!QFileInfo::exists(p.config->config_path));  // showing the page stores nothing
    }

    void controls_start_from_stored_values()
    {
        QTemporaryDir gifs;
        // A one-frame GIF in its own folder, so the stored folder adds exactly one custom entry
        // and the list grows to six.
        QVERIFY(write_gif(gifs.filePath("chat.gif"), 4, 4, {{Qt::red, 10}}));
        Page p("{\"keyboard_layout\": \"BÉPO\", \"language\": \"it\", \"font_family\": \"Monaco\", "
               "\"font_size\": 18, \"key_sound\": true, \"show_vkb\": false, \"cascade_anim_each_answer\": false, "
               "\"highlight_next_key\": false, \"show_congrats\": false, "
               "\"congrats_anim\": \"[GIF] chat.gif\", \"custom_anim_dir\": \""
               + gifs.path().toUtf8() + "\"}");
        SettingsPage& s = *p.page;
        QCOMPARE(s.keyboard_var->currentText(), QStringLiteral("BÉPO"));
        QCOMPARE(s.language_var->currentText(), QStringLiteral("Italiano"));
        QCOMPARE(s.font_var->currentData().toString(), QStringLiteral("Monaco"));
        QCOMPARE(s.fontsize_var->value(), 18);
        QCOMPARE((QList<bool>{s.sound_var->isChecked(), s.vkb_var->isChecked(), s.highlight_key_var->isChecked(),
                              s.cascade_anim_var->isChecked(), s.congrats_var->isChecked()}),
                 (QList<bool>{true, false, false, false, false}));
        QCOMPARE(s.anim_combo->count(), 6);
        QCOMPARE(s.anim_label(), QStringLiteral("[GIF] chat.gif"));
        QCOMPARE(s.anim_dir_var->text(), gifs.path());
    }

    void codes_that_are_not_offered_show_the_first_entry()
    {
        // A language nobody offers, and a GIF the folder does not hold.
        Page p(R"({"language": "xx", "congrats_anim": "[GIF] gone.gif", "custom_anim_dir": "/nowhere"})");
        QCOMPARE(p.page->language_var->currentIndex(), 0);
        // An unknown language falls back to index 0. A GIF missing from a missing folder falls
        // back to the first animation, and the list keeps only the five built-ins.
        QCOMPARE(p.page->anim_label(), p.page->_anim_choices.front().second);
        QCOMPARE(p.page->_anim_choices.size(), std::size_t(5));
    }

    void layout_change_reaches_the_sidebar_and_both_keyboards()
    {
        Program p;
        ClavoraApp& app = p.start();
        QCOMPARE(p.lessons_practice()->vkb->layout_name, QStringLiteral("AZERTY"));
        // Typing into the combo picks QWERTY. That one choice must reach the stored config, the
        // file, the sidebar label and both virtual keyboards.
        type_into(p.settings()->keyboard_var, QStringLiteral("QW"));

        QCOMPARE(p.settings()->keyboard_var->currentText(), QStringLiteral("QWERTY"));
        QCOMPARE(app.config_mgr->get(keys::keyboard_layout), QStringLiteral("QWERTY"));
        QVERIFY(read_file(app.config_mgr->config_path).contains("\"keyboard_layout\": \"QWERTY\""));
        QCOMPARE(app.keyboard_label->text(), QStringLiteral("⌨ QWERTY"));
        QCOMPARE(p.lessons_practice()->vkb->layout_name, QStringLiteral("QWERTY"));
        QCOMPARE(p.free_practice()->vkb->layout_name, QStringLiteral("QWERTY"));
    }

    void language_change_rebuilds_the_window_on_the_settings_page()
    {
        // Points translations at the test catalogues so Italian can load. The locale folder and
        // language are process-wide, hence their reset at the end.
        set_locale_dir(QStringLiteral(CLAVORA_TEST_LOCALE_DIR));
        Program p;
        ClavoraApp& app = p.start();
        QPointer<SettingsPage> old_page = p.settings();
        QCOMPARE(app.nav_buttons.value("lessons")->text(), QStringLiteral("  📚  Leçons"));

        type_into(old_page, QString());  // focus moves into the page first
        type_into(old_page->language_var, QStringLiteral("Ita"));
        // A QPointer turns null once its object is deleted. This waits until the old page is gone,
        // which shows the window was rebuilt rather than retranslated in place.
        QTRY_VERIFY(old_page.isNull());

        QCOMPARE(app.config_mgr->get(keys::language), QStringLiteral("it"));
        QCOMPARE(current_language(), QStringLiteral("it"));
        // The rebuilt window returns to the settings page, scrolled to the top, with its texts and
        // the navigation now in Italian.
        QCOMPARE(app.current_page, std::optional<QString>("settings"));
        SettingsPage* page = p.settings();
        QVERIFY(page && page->isVisible());
        QCOMPARE(page->language_var->currentText(), QStringLiteral("Italiano"));
        QCOMPARE(page->scroll->verticalScrollBar()->value(), 0);
        QCOMPARE(app.nav_buttons.value("lessons")->text(), QStringLiteral("  📚  Lezioni"));
        // The first QLabel found on the page is its title.
        QCOMPARE(page->findChild<QLabel*>()->text(), QStringLiteral("Impostazioni"));

        // Returns the language and locale folder to their defaults so later tests start from
        // French again.
        set_language(QStringLiteral("system"));
        set_locale_dir(QString());
    }

    // With the shipped catalogues: after choosing Deutsch, what is built later speaks German too:
    // a page opened for the first time, the result panel of an exercise, a message.
    void the_chosen_language_reaches_texts_built_later()
    {
        // Uses the catalogues built with the program. The de table maps each French source text to
        // its German text, so expected strings are derived rather than written out.
        set_locale_dir(QStringLiteral(CLAVORA_BUILD_DIR "/locale"));
        const QHash<QString, QString> de = translations_of(QStringLiteral("de"));
        Program p;
        ClavoraApp& app = p.start();
        QPointer<SettingsPage> old_page = p.settings();
        type_into(old_page, QString());
        type_into(old_page->language_var, QStringLiteral("Deu"));
        QTRY_VERIFY(old_page.isNull());
        QCOMPARE(current_language(), QStringLiteral("de"));

        app.show_page(QStringLiteral("free"));
        PracticeFrame* free = p.free_practice();
        QCOMPARE(free->lesson_title_lbl->text(), de.value(QStringLiteral("Pratique libre")));
        // Typing the whole text without a mistake ends the exercise and shows the result panel,
        // whose title fills {grade} with the translated grade.
        free->set_text(QStringLiteral("ab"));
        type_into(free->input_entry, QStringLiteral("ab"));
        QTRY_VERIFY(free->result_frame->isVisible());
        QCOMPARE(free->result_frame->title_lbl->text(),
                 fill(de.value(QStringLiteral("Terminé !  {grade}")),
                      {{QStringLiteral("grade"), QStringLiteral("🏆 ") + de.value(QStringLiteral("Excellent !"))}}));

        // A clipboard holding only spaces counts as empty, so paste shows the translated "empty
        // clipboard" message through the fake prompts.
        QGuiApplication::clipboard()->setText(QStringLiteral("   "));
        free->paste_btn->click();
        QCOMPARE(p.prompts.shown.size(), 1);
        QCOMPARE(p.prompts.shown[0].title, de.value(QStringLiteral("Presse-papiers vide")));
        QCOMPARE(p.prompts.shown[0].text, de.value(QStringLiteral("Le presse-papiers ne contient pas de texte.")));
        // french_left lists texts still in French in the window; they are joined into the failure
        // message so every leftover is named at once.
        QVERIFY2(french_left(&app, de).isEmpty(), qPrintable(french_left(&app, de).join(u'\n')));

        set_language(QStringLiteral("system"));
        set_locale_dir(QString());
    }

    // The toolkit's own dialogs (file and colour choosers) speak the chosen language, or the one
    // its speakers read them in.
    void standard_buttons_follow_the_interface_language_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("cancel");
        // Each row gives a language code and the Cancel text expected from the toolkit, compared
        // without its mnemonic ampersand.
        QTest::newRow("de") << "de" << "Abbrechen";
        QTest::newRow("lb") << "lb" << "Abbrechen";
        QTest::newRow("it") << "it" << "Annulla";
        QTest::newRow("oc") << "oc" << "Annuler";
        QTest::newRow("en") << "en" << "Cancel";
    }
    void standard_buttons_follow_the_interface_language()
    {
        QFETCH(QString, code);
        QFETCH(QString, cancel);
        // The German catalogue file stands for the whole set of toolkit translations; without it
        // every row is skipped.
        if (QLibraryInfo::path(QLibraryInfo::TranslationsPath).isEmpty()
            || !QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
            QSKIP("the toolkit's translations (qt6-translations-l10n) are not installed");
        Program p;
        ClavoraApp& app = p.start();
        QPointer<SettingsPage> page = p.settings();
        // Index 0 is "system", so a real language code must be found further down the list.
        const int index = page->language_var->findData(code);
        QVERIFY(index > 0);
        page->language_var->setCurrentIndex(index);
        // Called directly after the index is set, instead of through key input, to trigger the
        // rebuild for the chosen code.
        page->on_language_change();
        QTRY_VERIFY(page.isNull());
        // A button box built after the switch shows which toolkit translation is now installed.
        QDialogButtonBox box(QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), cancel);
        (void)app;
        set_language(QStringLiteral("system"));
    }

    void apply_changes_the_monospace_families_and_keeps_every_size()
    {
        Program p;
        // Built in a family of two words, to show it is read as one.
        ClavoraApp& app = p.start(R"({"font_family": "Courier New"})");
        // Records every widget whose font was set explicitly to the starting family, with its
        // point size; more than fifty of them shows the change reaches the whole window.
        QHash<QWidget*, int> sizes;
        for (QWidget* w : app.findChildren<QWidget*>())
            if (w->testAttribute(Qt::WA_SetFont) && w->font().family() == QLatin1String("Courier New"))
                sizes.insert(w, w->font().pointSize());
        QVERIFY(sizes.size() > 50);
        QLabel* glyph = app.sidebar->findChildren<QLabel*>().front();  // the sidebar's ⌨, default family
        const QFont glyph_font = glyph->font();
        QVERIFY(glyph_font.family() != QLatin1String("Courier New"));

        SettingsPage* s = p.settings();
        // "Mona" picks Monaco, and the size box is cleared and set to 16, before apply.
        type_into(s->font_var, QStringLiteral("Mona"));
        replace_text(s->fontsize_var, QStringLiteral("16"));
        click(s->apply_font_btn);

        // Every recorded widget switches to Monaco but keeps its own point size; 16 becomes the
        // app's font size, not each widget's.
        for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
            QCOMPARE(it.key()->font().family(), QStringLiteral("Monaco"));
            QCOMPARE(it.key()->font().pointSize(), it.value());
        }
        QCOMPARE(glyph->font(), glyph_font);
        QCOMPARE(app.current_font, QStringLiteral("Monaco"));
        QCOMPARE(app.current_font_size, 16);
        const QByteArray file = read_file(app.config_mgr->config_path);
        // The family and size are stored side by side, in that order, with the file's two-space
        // indentation.
        QVERIFY(file.contains("\"font_family\": \"Monaco\",\n  \"font_size\": 16,"));
    }

    // A family missing here (Consolas on Linux) is offered with the family that really draws
    // it, while the setting keeps the plain name.
    void font_list_names_the_family_really_drawn()
    {
        Page p;
        SettingsPage& s = *p.page;
        for (int i = 0; i < s.font_var->count(); ++i) {
            const QString family = s.font_var->itemData(i).toString();
            const QString drawn = QFontInfo(QFont(family)).family();
            const QString want = drawn.compare(family, Qt::CaseInsensitive) == 0
                                     ? family
                                     : family + QStringLiteral(" (") + drawn + QLatin1Char(')');
            QCOMPARE(s.font_var->itemText(i), want);
        }
        QCOMPARE(s.font_var->currentData().toString(), QStringLiteral("Consolas"));
        QVERIFY(s.font_var->currentText().contains(QFontInfo(QFont(QStringLiteral("Consolas"))).family()));

        // Applying keeps the plain family name in the app and the file, not the label that names
        // the drawn family.
        replace_text(s.fontsize_var, QStringLiteral("15"));
        click(s.apply_font_btn);
        QCOMPARE(p.app.current_font, QStringLiteral("Consolas"));
        QVERIFY(p.file().contains("\"font_family\": \"Consolas\",\n  \"font_size\": 15,"));
    }

    void apply_without_a_whole_number_changes_nothing()
    {
        Page p;
        p.page->font_var->setFocus();
        type_into(p.page->font_var, QStringLiteral("Mona"));
        // An empty size box holds no whole number, so apply must leave the app font, the file's
        // absence and the list's drawn font unchanged.
        replace_text(p.page->fontsize_var, QString());
        click(p.page->apply_font_btn);
        QCOMPARE(p.app.current_font, QStringLiteral("Consolas"));
        QVERIFY(!QFileInfo::exists(p.config->config_path));
        QCOMPARE(p.page->font_var->font().family(), QStringLiteral("Consolas"));
    }

    void options_store_seven_keys_in_order_and_rebuild_the_animation_list()
    {
        QTemporaryDir gifs;
        QVERIFY(write_gif(gifs.filePath("pluie.gif"), 4, 4, {{Qt::blue, 10}}));
        Page p;
        SettingsPage& s = *p.page;
        // The folder is typed with spaces around it; the stored value is trimmed, as the expected
        // file shows.
        type_into(s.anim_dir_var, QStringLiteral("  ") + gifs.path() + QStringLiteral(" "));
        QVERIFY(!QFileInfo::exists(p.config->config_path));  // typing stores nothing
        // One option change writes the whole config in a fixed key order, exercise look defaults
        // included. It also takes the typed folder, which rebuilds the animation list with
        // pluie.gif last.
        click(s.sound_var);

        const QString fireworks = QStringLiteral("Feu d'artifice");
        const QByteArray expected = "{\n  \"keyboard_layout\": \"AZERTY\",\n  \"language\": \"system\",\n  \"font_family\": \"Consolas\",\n"
                   "  \"font_size\": 14,\n  \"key_sound\": true,\n  \"show_vkb\": true,\n"
                   "  \"cascade_anim_each_answer\": true,\n  \"exercise_font_size\": 14,\n"
                   "  \"exercise_bg\": \"#16213e\",\n  \"exercise_text\": \"#eaeaea\",\n"
                   "  \"exercise_cursor\": \"#53d8fb\",\n  \"exercise_correct\": \"#4ecca3\",\n"
                   "  \"exercise_wrong\": \"#ff6b6b\",\n  \"exercise_pending\": \"#8892a4\",\n"
                   "  \"highlight_next_key\": true,\n  \"show_congrats\": true,\n"
                   "  \"congrats_anim\": \"" + fireworks.toUtf8() + "\",\n"
                   "  \"custom_anim_dir\": \"" + gifs.path().toUtf8() + "\"\n}";
        QCOMPARE(p.file(), expected);
        QCOMPARE(labels_of(s.anim_combo).last(), QStringLiteral("[GIF] pluie.gif"));
        QCOMPARE(s.anim_label(), builtin_label(fireworks));

        // The GIF chosen from the list is stored by its key, once the choice is confirmed: the
        // keys that move through the list store nothing on their own.
        s.anim_combo->setFocus();
        // End moves the current item to the last entry without storing; only Return confirms the
        // choice and writes its key.
        QTest::keyClick(s.anim_combo, Qt::Key_End);
        QCOMPARE(p.config->get(keys::congrats_anim), fireworks);
        QTest::keyClick(s.anim_combo, Qt::Key_Return);
        QCOMPARE(p.config->get(keys::congrats_anim), QStringLiteral("[GIF] pluie.gif"));

        // An emptied folder leaves the built-ins only; the label shown stays.
        replace_text(s.anim_dir_var, QString());
        // The vkb click is what commits the emptied folder, along with the options.
        click(s.vkb_var);
        QCOMPARE(p.config->get(keys::custom_anim_dir), QString());
        QCOMPARE(p.config->get(keys::show_vkb), false);
        QCOMPARE(s.anim_combo->count(), 5);
        // The label still shows the chosen GIF even though the rebuilt list no longer holds it.
        QCOMPARE(s.anim_label(), QStringLiteral("[GIF] pluie.gif"));
    }

    void folder_button_sets_the_folder_and_stores_the_options()
    {
        QTemporaryDir gifs;
        QVERIFY(write_gif(gifs.filePath("neige.gif"), 4, 4, {{Qt::white, 10}}));
        Page p;
        // With no answer queued the fake folder chooser counts as cancelled, so nothing is stored.
        click(p.page->browse_btn);  // cancelled
        QVERIFY(!QFileInfo::exists(p.config->config_path));
        p.app.fake_prompts.path_answers.enqueue(gifs.path());
        click(p.page->browse_btn);

        QCOMPARE(p.app.fake_prompts.shown.last().kind, QStringLiteral("folder"));
        QCOMPARE(p.app.fake_prompts.shown.last().title, QStringLiteral("Choisir le dossier d'animations GIF"));
        QCOMPARE(p.page->anim_dir_var->text(), gifs.path());
        QCOMPARE(p.config->get(keys::custom_anim_dir), gifs.path());
        QCOMPARE(p.page->anim_combo->count(), 6);
    }

    void test_button_plays_the_shown_animation_with_the_typed_folder()
    {
        QTemporaryDir gifs;
        Page p;
        p.page->anim_combo->setFocus();
        // Down moves the combo to the second built-in animation, whose key is read from the
        // built-in list.
        QTest::keyClick(p.page->anim_combo, Qt::Key_Down);
        const QString second = get_animation_list(std::nullopt)[1].first;
        // The folder is only typed, never confirmed, yet the test button passes it along; the
        // config keeps it empty.
        type_into(p.page->anim_dir_var, gifs.path());
        click(p.page->test_anim_btn);

        // TestApp records the animation requests instead of opening windows, so the parent, name
        // and folder can be compared.
        QCOMPARE(p.app.animations.size(), 1);
        QCOMPARE(p.app.animations[0].parent, &p.app.window);
        QCOMPARE(p.app.animations[0].name, second);
        QCOMPARE(p.app.animations[0].custom_dir, std::optional<QString>(gifs.path()));
        QCOMPARE(p.config->get(keys::custom_anim_dir), QString());  // not stored by testing
    }

    void test_button_lays_the_overlay_over_the_main_window()
    {
        Program p;
        ClavoraApp& app = p.start();
        click(p.settings()->test_anim_btn);
        const QList<AnimationWindow*> overlays = app.findChildren<AnimationWindow*>();
        // A single overlay, playing the default animation, covers exactly the main window's rect.
        QCOMPARE(overlays.size(), 1);
        QCOMPARE(overlays[0]->anim_name, QStringLiteral("Feu d'artifice"));
        QCOMPARE(overlays[0]->geometry(), app.rect());
    }

    void clearing_the_data_asks_first_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void clearing_the_data_asks_first()
    {
        QFETCH(bool, yes);
        Page p;
        // A second user gets its own session, so the test can show clearing touches only the
        // current user's data.
        const int other = p.db->create_user(QStringLiteral("Bea"));
        p.db->set_current_user(other, QStringLiteral("Bea"));
        // The arguments are the lesson title, file, then figures and the layout, the same for both
        // users apart from the figures.
        p.db->save_session("Rangée de base", "01_rangee_base_index.txt", 180, 36, 97.0, 1, 60.0, 120, "AZERTY");
        p.db->set_current_user(1, QStringLiteral("Défaut"));
        p.db->save_session("Rangée de base", "01_rangee_base_index.txt", 150, 30, 95.0, 2, 60.0, 120, "AZERTY");
        p.app.fake_prompts.yes_no_answers.enqueue(yes);
        click(p.page->clear_db_btn);

        const auto& asked = p.app.fake_prompts.shown.front();
        QCOMPARE(asked.kind, QStringLiteral("warning question"));
        QCOMPARE(asked.title, QStringLiteral("Confirmation"));
        QCOMPARE(asked.text, QStringLiteral("⚠️  Voulez-vous vraiment effacer TOUTES les données de progression ?\n\n"
                                            "Cette action est irréversible."));
        // A yes empties the current user's sessions and lesson progress, refreshes the home page
        // once and confirms with an info message. A no changes nothing; the other user's session
        // survives either way.
        QCOMPARE(session_count(*p.db, 1), yes ? 0 : 1);
        QCOMPARE(p.db->get_lesson_progress(QStringLiteral("01_rangee_base_index.txt")).has_value(), !yes);
        QCOMPARE(session_count(*p.db, other), 1);
        QCOMPARE(p.app.home_refreshes, yes ? 1 : 0);
        if (yes) {
            QCOMPARE(p.app.fake_prompts.kinds(), (QStringList{"warning question", "info"}));
            QCOMPARE(p.app.fake_prompts.shown.last().title, QStringLiteral("Base de données"));
            QCOMPARE(p.app.fake_prompts.shown.last().text, QStringLiteral("Données effacées avec succès."));
        } else {
            QCOMPARE(p.app.fake_prompts.kinds(), QStringList{"warning question"});
        }
    }

    void clearing_a_damaged_database_tells_why_and_claims_no_success()
    {
        Page p;
        QVERIFY(QFile::remove(p.db->db_path()));
        // The database file is replaced with 4096 bytes of 'x', which SQLite cannot read, so
        // clearing must fail.
        QVERIFY(write_file(p.db->db_path(), QByteArray(4096, 'x')));
        p.app.fake_prompts.yes_no_answers.enqueue(true);
        click(p.page->clear_db_btn);
        // The failure shows an error after the question, with no success message and no home
        // refresh.
        QCOMPARE(p.app.fake_prompts.kinds(), (QStringList{"warning question", "error"}));
        QCOMPARE(p.app.home_refreshes, 0);
    }

    void importing_a_lesson_reports_its_name()
    {
        Page p;
        QTemporaryDir outside;
        // The header line gives the lesson its name: the text after "Leçon 12 - ", here "Mes
        // phrases".
        QVERIFY(write_file(outside.filePath("texte.txt"), "# Leçon 12 - Mes phrases\n\nBonjour à tous"));
        p.app.fake_prompts.path_answers.enqueue(outside.filePath("texte.txt"));
        p.app.fake_prompts.path_answers.enqueue(outside.filePath("texte.txt"));
        click(p.page->import_btn);
        // The same file imported twice keeps both copies, the second stored as texte_1.txt, and
        // refreshes the lessons page each time.
        click(p.page->import_btn);

        const auto& chooser = p.app.fake_prompts.shown.front();
        QCOMPARE(chooser.kind, QStringLiteral("open"));
        QCOMPARE(chooser.title, QStringLiteral("Importer une leçon"));
        QCOMPARE(chooser.text, QStringLiteral("Fichiers texte (*.txt);;Tous les fichiers (*.*)"));
        QCOMPARE(p.app.fake_prompts.kinds(), (QStringList{"open", "info", "open", "info"}));
        QCOMPARE(p.app.fake_prompts.shown[1].title, QStringLiteral("Import réussi"));
        QCOMPARE(p.app.fake_prompts.shown[1].text, QStringLiteral("Leçon «Mes phrases» importée avec succès !"));
        QVERIFY(QFileInfo::exists(p.config->lessons_dir + QStringLiteral("/texte.txt")));
        QVERIFY(QFileInfo::exists(p.config->lessons_dir + QStringLiteral("/texte_1.txt")));
        QCOMPARE(p.lessons_page.refreshes, 2);
    }

    void import_offers_to_replace_what_the_keyboard_cannot_type_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QByteArray>("stored");
        // Only the body is rewritten: œ, … and — are replaced, while the header and the curly
        // apostrophe stay as written.
        QTest::newRow("replaced") << true << QByteArray("# Leçon 12 - L’œuvre…\n\nC’est l’oeuvre... - fin");
        QTest::newRow("kept") << false << QByteArray("# Leçon 12 - L’œuvre…\n\nC’est l’œuvre… — fin");
    }
    void import_offers_to_replace_what_the_keyboard_cannot_type()
    {
        QFETCH(bool, yes);
        QFETCH(QByteArray, stored);
        Page p;
        QTemporaryDir outside;
        QVERIFY(write_file(outside.filePath("texte.txt"), "# Leçon 12 - L’œuvre…\n\nC’est l’œuvre… — fin"));
        p.app.fake_prompts.path_answers.enqueue(outside.filePath("texte.txt"));
        p.app.fake_prompts.yes_no_answers.enqueue(yes);
        click(p.page->import_btn);

        // The question is asked with the keyboard layout named, and an info message follows
        // whether the learner accepts or not.
        QCOMPARE(p.app.fake_prompts.kinds(), (QStringList{"open", "question", "info"}));
        const auto& question = p.app.fake_prompts.shown[1];
        QCOMPARE(question.title, QStringLiteral("Caractères absents du clavier"));
        QCOMPARE(question.text, QStringLiteral("Ce texte contient des caractères que le clavier AZERTY ne permet pas de "
                                               "taper. Les remplacer ainsi ?\n\n    « œ »  →  « oe »\n"
                                               "    « … »  →  « ... »\n    « — »  →  « - »"));
        QCOMPARE(read_file(p.config->lessons_dir + QStringLiteral("/texte.txt")), stored);
    }

    // Shown checked by default, and stored only once the learner changes it.
    void the_guidance_box_stores_its_key_only_when_changed()
    {
        Page p;
        QVERIFY(p.page->guidance_var->isChecked());
        click(p.page->sound_var);
        // Another option change rewrites the file without key_guidance, since the box still holds
        // its default.
        QVERIFY(!p.file().contains("key_guidance"));
        click(p.page->guidance_var);
        QVERIFY(p.file().contains("\"key_guidance\": false"));
        QCOMPARE(p.config->get(keys::key_guidance), false);

        // A stored false shows the box unchecked on a fresh page.
        Page stored("{\"key_guidance\": false}");
        QVERIFY(!stored.page->guidance_var->isChecked());
    }

    void a_failed_import_shows_its_reason_and_a_cancelled_one_nothing()
    {
        Page p;
        const QStringList before = QDir(p.config->lessons_dir).entryList(QDir::Files);
        // A cancelled chooser shows nothing more. A missing file gives an error naming the file
        // and the reason, leaves the lessons folder as it was and refreshes nothing.
        click(p.page->import_btn);  // cancelled
        p.app.fake_prompts.path_answers.enqueue(p.home.path() + QStringLiteral("/absent.txt"));
        click(p.page->import_btn);

        QCOMPARE(p.app.fake_prompts.kinds(), (QStringList{"open", "open", "error"}));
        QCOMPARE(p.app.fake_prompts.shown.last().title, QStringLiteral("Erreur d'import"));
        QCOMPARE(p.app.fake_prompts.shown.last().text,
                 QStringLiteral("Impossible de lire le fichier absent.txt : le fichier n'existe pas."));
        QCOMPARE(QDir(p.config->lessons_dir).entryList(QDir::Files), before);
        QCOMPARE(p.lessons_page.refreshes, 0);
    }

    void the_exercise_button_opens_the_dialog_on_the_lessons_practice()
    {
        Program p;
        ClavoraApp& app = p.start();
        // The button opens a modal dialog aimed at the lessons practice frame.
        click(p.settings()->exercise_btn);
        auto* dialog = app.findChild<PracticeConfigDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->target.data(), p.lessons_practice());
        QVERIFY(dialog->isModal());

        // Preset 2 is the one whose background is #f5f0e8. Applying closes the dialog, which is
        // deleted, so the QPointer turns null.
        click(dialog->preset_buttons[2]);  // Sépia
        QPointer<PracticeConfigDialog> alive = dialog;
        click(dialog->apply_btn);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(p.lessons_practice()->ex_bg, QStringLiteral("#f5f0e8"));
        // The free practice page is built only now, so it starts from the stored look.
        QCOMPARE(p.free_practice()->ex_bg, QStringLiteral("#f5f0e8"));
    }

    void the_wheel_scrolls_one_unit_per_event_over_the_page_only()
    {
        Page p;
        QScrollBar* bar = p.page->scroll->verticalScrollBar();
        // The check needs a scroll range of more than three units, which the 1000 x 560 window
        // gives.
        QVERIFY2(bar->maximum() > 3 * p.page->scroll->unit(), "the column fits at 1000 x 560");
        const int unit = p.page->scroll->unit();

        // One notch down (-120) moves exactly one unit.
        wheel(p.page->scroll->viewport(), -120);
        QCOMPARE(bar->value(), unit);
        wheel(p.page->scroll->viewport(), -15);  // a small step is a whole unit too
        QCOMPARE(bar->value(), 2 * unit);
        // Four notches up (480) still move only one unit, back from two to one.
        wheel(p.page->scroll->viewport(), 480);
        QCOMPARE(bar->value(), unit);

        // Over a drop-down the page scrolls and the choice stays.
        wheel(p.page->keyboard_var, -120);
        QCOMPARE(bar->value(), 2 * unit);
        QCOMPARE(p.page->keyboard_var->currentText(), QStringLiteral("AZERTY"));
        // Over the spin box the page scrolls too, the value stays at 14 and nothing is stored.
        wheel(p.page->fontsize_var, 120);
        QCOMPARE(bar->value(), unit);
        QCOMPARE(p.page->fontsize_var->value(), 14);
        QVERIFY(!QFileInfo::exists(p.config->config_path));
    }

    void fits_a_small_screen_across()
    {
        Page p;
        // Nothing is cut at the right: the column never needs more than the page's width.
        QVERIFY2(p.page->column->minimumSizeHint().width() <= p.page->scroll->viewport()->width(),
                 qPrintable(QString::number(p.page->column->minimumSizeHint().width())));
        // These three buttons must lie wholly inside the column's rect, mapped into its
        // coordinates.
        for (QWidget* control : {static_cast<QWidget*>(p.page->apply_font_btn), static_cast<QWidget*>(p.page->browse_btn),
                                 static_cast<QWidget*>(p.page->clear_db_btn)}) {
            const QRect r(control->mapTo(p.page->column, QPoint()), control->size());
            QVERIFY(p.page->column->rect().contains(r));
        }
    }

    void every_control_has_a_name_for_screen_readers()
    {
        Page p;
        QList<QWidget*> controls;
        for (QWidget* w : p.page->findChildren<QWidget*>())
            if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QCheckBox*>(w)
                || qobject_cast<QLineEdit*>(w) || qobject_cast<FlatButton*>(w))
                controls << w;
        // The search covers combos, spin boxes, check boxes, line edits and flat buttons; at least
        // seventeen must be found.
        QVERIFY(controls.size() >= 17);
        for (QWidget* w : controls) {
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                continue;  // the spin box's own editor; the spin box is named
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            QVERIFY(face);
            QVERIFY2(!face->text(QAccessible::Name).trimmed().isEmpty(), w->metaObject()->className());
        }
        // The browse button carries the same name as the folder chooser it opens.
        QCOMPARE(QAccessible::queryAccessibleInterface(p.page->browse_btn)->text(QAccessible::Name),
                 QStringLiteral("Choisir le dossier d'animations GIF"));
    }
};

// QTEST_MAIN creates the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
