// The main window on small and common screens: every page, with a lesson loaded, after an
// exercise and in full-screen practice mode, must show all its widgets inside the window with
// their texts whole, and the on-screen keyboard must stay legible; in every interface language,
// with no French text left where the language's catalogue has a translation.
#include "core/i18n.h"
#include "core/store/config.h"
#include "fake_clock.h"
#include "fake_prompts.h"
#include "layout_check.h"
#include "interface_language.h"
#include "temp_home.h"
#include "typing.h"
#include "ui/common/flat_button.h"
#include "ui/pages/profile_dialog.h"
#include "ui/pages/lesson_selector.h"
#include "ui/practice/practice_frame.h"
#include "ui/practice/practice_view.h"
#include "ui/practice/result_panel.h"
#include "ui/practice/virtual_keyboard.h"
#include "ui/window/clavora_app.h"
#include "ui/window/sidebar.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QScrollBar>
#include <QTest>

using namespace clavora;
using namespace clavora::test;

namespace {

void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Types the rest of the practice frame's text without a mistake, a quarter of a second a key.
void type_to_the_end(PracticeFrame* practice, FakeClock& clock)
{
    const std::u32string text = practice->engine().text();
    for (std::size_t i = static_cast<std::size_t>(practice->engine().current_pos()); i < text.size(); ++i) {
        type_text(practice->input_entry, QString::fromUcs4(&text[i], 1));
        clock.advance(0.25);
    }
}

bool inside(const QWidget* w, const QWidget* window)
{
    return w->isVisible() && window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
}

// What must stay on screen on the practice screen, whatever the size: the metrics, the text
// with its scroll bar, the font-size buttons, the result panel's buttons when it shows, and the
// whole keyboard with labels one can read.
QStringList practice_problems(const PracticeFrame* practice, const QWidget* window, bool keyboard_expected)
{
    QStringList out;
    if (keyboard_expected && (!practice->vkb->isVisible() || practice->vkb->stepped_aside()))
        out << QStringLiteral("the keyboard is not shown");
    const QList<std::pair<const char*, const QWidget*>> musts = {
        {"metrics bar", practice->metrics_bar},
        {"text", practice->text_canvas},
        {"text scroll bar", practice->text_canvas->verticalScrollBar()},
        {"A-", practice->font_down_btn},
        {"A+", practice->font_up_btn},
        {"size", practice->font_size_lbl},
    };
    for (const auto& [name, w] : musts) {
        if (!inside(w, window))
            out << QStringLiteral("%1 is not on screen").arg(QLatin1String(name));
    }
    // At least two lines of text at the size in use.
    const int line = static_cast<int>(practice->exercise_font_size * 1.9);
    if (practice->text_canvas->viewport()->height() < 16 + 2 * line)
        out << QStringLiteral("the text shows %1 px, less than two lines").arg(practice->text_canvas->viewport()->height());
    if (practice->result_frame->isVisible()) {
        for (const FlatButton* b : practice->result_frame->buttons)
            if (!inside(b, window))
                out << describe(b) + QStringLiteral(" is not on screen");
    }
    if (practice->vkb->isVisible() && !practice->vkb->stepped_aside()) {
        const VirtualKeyboard* vkb = practice->vkb;
        for (const VirtualKey* key : vkb->all_keys()) {
            if (!inside(key, window)) {
                out << QStringLiteral("key \"%1\" is not on screen").arg(key->text());
                continue;
            }
            // The font the label is painted in, which may be smaller than the keyboard's.
            const QFont painted = key->label_placement().font;
            const QFontInfo info(painted);
            if (info.pixelSize() < 9)
                out << QStringLiteral("key \"%1\" is labelled in %2 px").arg(key->text()).arg(info.pixelSize());
            const QFontMetrics fm(painted);
            if (fm.horizontalAdvance(key->text()) > key->width() - 2 || fm.height() > key->height())
                out << QStringLiteral("key \"%1\" (%2x%3) does not hold its label").arg(key->text()).arg(key->width()).arg(key->height());
        }
        // Scaled as a whole: a two-unit key keeps the width-to-height ratio 108:48.
        const VirtualKey* letter = vkb->key_for(QStringLiteral("a"));
        if (letter && qAbs(letter->width() * 48.0 / 108.0 - letter->height()) > 1.5)
            out << QStringLiteral("a letter key is %1x%2, out of proportion").arg(letter->width()).arg(letter->height());
        // A keyboard one can learn from: across a good part of the screen, its letters at least half
        // the size of the practice text's at the text's usual size. A learner who chose the largest
        // text on a small screen gives the room to the text; the floor above still holds.
        if (vkb->width() < practice->width() * 2 / 5)
            out << QStringLiteral("the keyboard is %1 px wide on a %2 px screen").arg(vkb->width()).arg(practice->width());
        if (letter && practice->exercise_font_size <= keys::exercise_font_size.def) {
            QFont text_font(practice->text_canvas->font());
            text_font.setPointSize(practice->exercise_font_size);
            const int text_px = QFontInfo(text_font).pixelSize();
            const int label_px = QFontInfo(letter->label_placement().font).pixelSize();
            if (2 * label_px < text_px)
                out << QStringLiteral("key labels of %1 px beside a text of %2 px").arg(label_px).arg(text_px);
        }
    }
    return out;
}

struct Program {
    TempHome home;
    bool config_written;
    FakePrompts prompts;
    FakeClock clock;
    ClavoraApp app{&prompts, &clock};

    // `config_json`: a config.json in place before the program starts.
    explicit Program(const QByteArray& config_json = {})
        : config_written(config_json.isEmpty() || write_file(home.app_dir() + QStringLiteral("/config.json"), config_json))
    {
        app.setWindowState(Qt::WindowNoState);
        // The reward overlay would lie over the pages shown after a finished exercise.
        app.config_mgr->set(keys::show_congrats, false);
    }

    LessonSelector* lessons() { return dynamic_cast<LessonSelector*>(app.pages.value(QStringLiteral("lessons"))); }
    PracticeFrame* free_page() { return dynamic_cast<PracticeFrame*>(app.pages.value(QStringLiteral("free"))); }
};

} // namespace

class TestScreenSizes : public QObject {
    Q_OBJECT
private:
    QStringList _problems;
    QSize _size;
    QHash<QString, QString> _translations;
    QString _language;

    // `keyboard`: the on-screen keyboard must be on show (there is room for legible keys).
    void _check(Program& p, const QString& state, const PracticeFrame* practice = nullptr, bool keyboard = false)
    {
        QStringList found = layout_problems_at(&p.app, _size);
        if (practice)
            found += practice_problems(practice, &p.app, keyboard);
        found += french_left(&p.app, _translations);
        for (const QString& f : std::as_const(found))
            _problems << QStringLiteral("[%1] %2").arg(state, f);
        if (const QByteArray dir = qgetenv("CLAVORA_SHOTS"); !dir.isEmpty())
            p.app.grab().save(QStringLiteral("%1/%2x%3_%4_%5.png").arg(QString::fromLocal8Bit(dir)).arg(_size.width()).arg(_size.height()).arg(_language, state));
    }

private slots:
    void every_page_fits_the_screen_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        // A config.json in place at start-up, for the high-contrast look.
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("1000x560, a 1024x600 screen less a panel") << QSize(1000, 560) << "fr" << QByteArray();
        QTest::newRow("1024x600") << QSize(1024, 600) << "fr" << QByteArray();
        QTest::newRow("1280x720") << QSize(1280, 720) << "fr" << QByteArray();
        QTest::newRow("1366x768") << QSize(1366, 768) << "fr" << QByteArray();
        QTest::newRow("1920x1080") << QSize(1920, 1080) << "fr" << QByteArray();
        // Translations are longer or shorter than French; the smallest screen shows what is cut.
        for (const LanguageText& language : LANGUAGES)
            if (QLatin1String(language.code) != QLatin1String("fr"))
                QTest::addRow("1000x560 %s", language.code) << QSize(1000, 560) << QString::fromLatin1(language.code) << QByteArray();
        QTest::newRow("1920x1080 en") << QSize(1920, 1080) << "en" << QByteArray();
        QTest::newRow("1920x1080 de") << QSize(1920, 1080) << "de" << QByteArray();
        // Its colours leave the sizes alone, but every page is rebuilt in them.
        const QByteArray high = R"({"high_contrast": true})";
        for (const char* language : {"fr", "de"}) {
            QTest::addRow("1024x600 %s high contrast", language) << QSize(1024, 600) << language << high;
            QTest::addRow("1920x1080 %s high contrast", language) << QSize(1920, 1080) << language << high;
        }
    }

    void every_page_fits_the_screen()
    {
        QFETCH(QSize, size);
        QFETCH(QString, language);
        QFETCH(QByteArray, settings);
        _size = size;
        _problems.clear();
        _translations.clear();
        _language = settings.isEmpty() ? language : language + QStringLiteral("-hc");
        QVERIFY2(QFileInfo::exists(catalogue_source(language)), qPrintable(catalogue_source(language)));
        _translations = translations_of(language);
        const SystemLanguage installed(language);
        Program p(settings);
        QVERIFY(p.config_written);
        if (language != QLatin1String("fr"))
            QCOMPARE(_("Réglages"), _translations.value(QStringLiteral("Réglages")));
        const QSize min = p.app.minimumSizeHint();
        if (min.width() > 1000 || min.height() > 560)
            _problems << QStringLiteral("the window cannot be smaller than %1x%2").arg(min.width()).arg(min.height());
        _check(p, QStringLiteral("home"));

        p.app.show_page(QStringLiteral("lessons"));
        LessonSelector* lessons = p.lessons();
        // On a 1024 px screen the list leaves too little width for legible keys beside it: it
        // folds away while a lesson is typed. Before one is chosen, and beside a result, the
        // keyboard may step aside.
        const bool roomy = size.width() >= 1366;
        _check(p, QStringLiteral("lessons"), lessons->practice, roomy);
        click(lessons->launch_btn);
        _check(p, QStringLiteral("lessons-loaded"), lessons->practice, true);
        if (lessons->list_folded()) {
            click(lessons->unfold_btn);
            _check(p, QStringLiteral("lessons-unfolded"), lessons->practice, false);
            click(lessons->launch_btn);
        }
        // The targeted drill from the list's button, its description in the info panel.
        if (lessons->list_folded())
            click(lessons->unfold_btn);
        click(lessons->drill_btn);
        _check(p, QStringLiteral("lessons-drill"), lessons->practice, true);
        if (lessons->list_folded()) {
            click(lessons->unfold_btn);
            _check(p, QStringLiteral("lessons-drill-unfolded"), lessons->practice, false);
        }
        click(lessons->launch_btn);
        type_text(lessons->practice->input_entry, lessons->practice->engine().text_qstring().left(3));
        _check(p, QStringLiteral("lessons-typing"), lessons->practice, true);
        click(lessons->practice->fs_btn);
        QVERIFY(p.app.fullscreen());
        _check(p, QStringLiteral("lessons-fullscreen"), lessons->practice, true);
        type_to_the_end(lessons->practice, p.clock);
        QVERIFY(lessons->practice->result_frame->isVisible());
        _check(p, QStringLiteral("lessons-result-fullscreen"), lessons->practice, roomy);
        click(lessons->practice->fs_btn);
        _check(p, QStringLiteral("lessons-result"), lessons->practice, roomy);
        click(lessons->practice->fs_btn);

        p.app.show_page(QStringLiteral("free"));
        PracticeFrame* free = p.free_page();
        _check(p, QStringLiteral("free"), free, true);
        free->set_text(QStringLiteral("Un texte court."));
        type_to_the_end(free, p.clock);
        QVERIFY(free->result_frame->isVisible());
        _check(p, QStringLiteral("free-result"), free, roomy);

        p.app.show_page(QStringLiteral("home"));
        _check(p, QStringLiteral("home-sessions"));
        for (const char* key : {"stats", "settings", "profiles", "cascade"}) {
            p.app.show_page(QString::fromLatin1(key));
            _check(p, QString::fromLatin1(key));
        }
        for (const QString& line : std::as_const(_problems))
            qWarning("%s", qPrintable(line));
        QVERIFY2(_problems.isEmpty(), "some widgets are cut or off screen (listed above)");
    }

    // A hand-edited file may hold any whole number as a size; the program lays its pages out
    // with the nearest size it offers, and the file keeps what the learner wrote.
    void absurd_sizes_in_the_file_are_kept_within_reason_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("10^9") << QByteArray("1000000000");
        QTest::newRow("largest whole number") << QByteArray("2147483647");
        QTest::newRow("zero") << QByteArray("0");
        QTest::newRow("negative") << QByteArray("-5");
    }
    void absurd_sizes_in_the_file_are_kept_within_reason()
    {
        QFETCH(QByteArray, stored);
        _size = QSize(1280, 720);
        _problems.clear();
        _translations.clear();
        _language = QStringLiteral("fr");
        QByteArray saved;
        {
            Program p("{\n  \"font_size\": " + stored + ",\n  \"exercise_font_size\": " + stored + "\n}");
            QVERIFY(p.config_written);
            p.app.show_page(QStringLiteral("lessons"));
            click(p.lessons()->launch_btn);
            _check(p, QStringLiteral("lessons-loaded"), p.lessons()->practice);
            p.app.show_page(QStringLiteral("free"));
            _check(p, QStringLiteral("free"), p.free_page(), true);
            for (PracticeFrame* practice : {p.lessons()->practice, p.free_page()}) {
                const PracticeLayout& layout = practice->text_canvas->layout();
                QVERIFY2(layout.font_size() >= EXERCISE_FONT_SIZE_MIN && layout.font_size() <= EXERCISE_FONT_SIZE_MAX,
                         qPrintable(QString::number(layout.font_size())));
                QVERIFY(practice->text_canvas->minimumHeight() > 0);
                QVERIFY(practice->text_canvas->minimumHeight() < _size.height());
            }
            QVERIFY2(p.app.current_font_size >= FONT_SIZE_MIN && p.app.current_font_size <= FONT_SIZE_MAX,
                     qPrintable(QString::number(p.app.current_font_size)));
            for (const char* key : {"settings", "cascade"}) {
                p.app.show_page(QString::fromLatin1(key));
                _check(p, QString::fromLatin1(key));
            }
            p.app.config_mgr->save();  // as closing the window does
            saved = read_file(p.app.config_mgr->config_path);
        }
        for (const QString& line : std::as_const(_problems))
            qWarning("%s", qPrintable(line));
        QVERIFY2(_problems.isEmpty(), "some widgets are cut or off screen (listed above)");
        QVERIFY2(saved.contains("\"font_size\": " + stored + ",") && saved.contains("\"exercise_font_size\": " + stored + ","),
                 saved.constData());
    }

};

QTEST_MAIN(TestScreenSizes)
#include "test_screen_sizes.moc"
